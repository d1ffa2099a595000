#pragma once
// The object-kernel templates, generic over the type K of a class id.
//
//   CQNContextT<K>        the record every object holds: its object manager, its undo manager
//                         and the update bracket of its kernel (empty here).
//   CQNObjectT<K>         base of every kernel object: an id from the manager's counter, filed
//                         in the manager's table from construction to destruction.
//   CQNManagerT<K>        the manager face of an object that exists once per kernel.
//   CQNObjectManagerT<K>  the object table: objects by id, factories by class id, managers by
//                         class id (with a lookup cache), the id counter and the load seams.
//
// Two instantiations exist:
//   - nb_ClassID (project model, QNKernel.h): CQNObject_RTTITyped, CQNContext_RTTITyped,
//     CQNManager_RTTITyped, CQNObjectManager_RTTITyped.
//   - const ClassID* (grid and draw kernels): CQNObject_RTTIObject, CQNContext_RTTIObject,
//     CQNManager_RTTIObject, CQNObjectManager_RTTIObject. Class records are the same class when
//     their names are equal, and maps order them by name.
//
// Building a class-record kernel (a grid or draw kernel):
//     class CMyContext : public CQNContext_RTTIObject { ...BeginUpdate/EndUpdate/CancelUpdate... };
//     class CMyObject : public CQNObject_RTTIObject, public CQNStateUndoObject {
//         QN_RTTI_CLASS(CMyObject)
//         explicit CMyObject(CQNContext_RTTIObject& c) : CQNObject_RTTIObject(c) {
//             if (auto* undo = c.GetUndoManager()) undo->RegisterObject(this); }
//     };
//     class CMyManager : public CMyObject, public CQNManager_RTTIObject {
//         void RegisterClasses(FactoryMap& f) override { f[CMyObject::StaticClassID()] = &MakeObject<CMyObject>; }
//     };
//     CQNObjectManager_RTTIObject table;  CMyContext context;  context.SetUndoManager(&undo);
//     table.SetContext(&context);
//     undo.BeginUpdate();  table.RegisterManagerClass(CMyManager::StaticClassID(), &MakeObject<CMyManager>);
//     auto* o = table.CreateObject(CMyObject::StaticClassID());  ...  undo.EndUpdate();
//
// Ownership: an object files itself in its constructor and leaves in its destructor. The
// table deletes the objects still filed when it is destroyed; the state-undo manager deletes
// the ones its rules discard (see QNStateUndoManager.h). Nothing else deletes kernel objects.

#include "kernel/QNAssert.h"
#include "kernel/RTTIObject.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_set>
#include <vector>

class CQNArch; // the archive; kernel objects are stored by the object store
class CQNStateUndoManager;

template <class K>
class CQNObjectManagerT;

// Ordering and sameness of class ids: plain values compare as values; class records by name.
template <class K>
struct CQNClassIDTraits {
    static bool IsSame(K a, K b) { return a == b; }
    struct Less {
        bool operator()(K a, K b) const { return a < b; }
    };
};

template <>
struct CQNClassIDTraits<const ClassID*> {
    static bool IsSame(const ClassID* a, const ClassID* b)
    {
        return a == b || (a && b && std::strcmp(a->GetName(), b->GetName()) == 0);
    }
    struct Less {
        bool operator()(const ClassID* a, const ClassID* b) const
        {
            if (!a || !b)
                return !a && b;
            return std::strcmp(a->GetName(), b->GetName()) < 0;
        }
    };
};

template <class K>
class CQNContextT {
public:
    CQNContextT() = default;
    CQNContextT(const CQNContextT&) = delete;
    CQNContextT& operator=(const CQNContextT&) = delete;
    virtual ~CQNContextT() = default;

    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void CancelUpdate() {}

    CQNObjectManagerT<K>* GetObjectManager() const { return m_objectManager; }
    void SetObjectManagerField(CQNObjectManagerT<K>* manager) { m_objectManager = manager; }
    // The undo manager into which the kernel's objects record (may be null).
    virtual CQNStateUndoManager* GetUndoManager() const { return m_undoManager; }
    void SetUndoManager(CQNStateUndoManager* undo) { m_undoManager = undo; }

private:
    CQNObjectManagerT<K>* m_objectManager = nullptr;
    CQNStateUndoManager* m_undoManager = nullptr;
};

template <class K>
class CQNObjectT {
public:
    // Takes the next id from the context's object manager and files the object there.
    explicit CQNObjectT(CQNContextT<K>& context) : m_context(&context)
    {
        CQNObjectManagerT<K>* manager = context.GetObjectManager();
        if (!QN_ASSERT(manager))
            return;
        m_id = manager->TakeNextID();
        manager->AddObject(this);
    }
    CQNObjectT(const CQNObjectT&) = delete;
    CQNObjectT& operator=(const CQNObjectT&) = delete;
    virtual ~CQNObjectT()
    {
        if (CQNObjectManagerT<K>* manager = m_context->GetObjectManager())
            manager->RemoveObject(this);
    }

    virtual bool IsAlive() const { return true; }
    // Reads or writes the object's fields; filled in by the object store's users.
    virtual void Serialize(CQNArch& /*archive*/) {}
    // Runs once after a factory made the object.
    virtual void Init() {}
    virtual std::int32_t GetID() const { return m_id; }
    virtual bool IsKindOf(K) const { return false; }
    virtual K GetClassID() const = 0;

    CQNContextT<K>& GetContext() const { return *m_context; }

private:
    friend class CQNObjectManagerT<K>;
    CQNContextT<K>* m_context;
    std::int32_t m_id = -1;
};

template <class K>
using CQNFactoryMapT = std::map<K, std::unique_ptr<CQNObjectT<K>> (*)(CQNContextT<K>&),
                                typename CQNClassIDTraits<K>::Less>;

// The manager face; every hook is empty here.
template <class K>
class CQNManagerT {
public:
    using FactoryMap = CQNFactoryMapT<K>;
    virtual ~CQNManagerT() = default;
    // Adds the factories of the object classes this manager makes.
    virtual void GetObjectClasses(FactoryMap&) {}
    // Right after the manager was registered (it may register further classes here).
    virtual void OnRegistered() {}
    virtual void OnBeginLoad() {}
    virtual void OnEndLoad() {}
    // Adds the ids of the objects that must be copied with the listed ones.
    virtual void CollectRelatedObjects(std::vector<std::int32_t>& /*ids*/) {}
    // Objects were pasted: their new ids and the caller's paste parameters.
    virtual void OnObjectsPasted(const std::vector<std::int32_t>& /*newIds*/,
                                 const std::map<std::uint32_t, std::uint32_t>& /*params*/)
    {
    }
};

// Translates stored class ids by format version (used by the object store).
template <class K>
class CQNClassIDDecoderT {
public:
    virtual ~CQNClassIDDecoderT() = default;
    virtual K Decode(K stored, std::int32_t version) const = 0;
};

// Makes an object of class T on the context; T's constructor takes the context (or, with
// TContext, the derived context the kernel hands out).
template <class T, class TContext = void, class K>
std::unique_ptr<CQNObjectT<K>> MakeKernelObject(CQNContextT<K>& context)
{
    if constexpr (std::is_void_v<TContext>)
        return std::make_unique<T>(context);
    else
        return std::make_unique<T>(static_cast<TContext&>(context));
}

template <class K>
class CQNObjectManagerT {
public:
    using Object = CQNObjectT<K>;
    using Context = CQNContextT<K>;
    using Manager = CQNManagerT<K>;
    using Factory = std::unique_ptr<Object> (*)(Context&);
    using FactoryMap = CQNFactoryMapT<K>;
    using Less = typename CQNClassIDTraits<K>::Less;

    CQNObjectManagerT() = default;
    CQNObjectManagerT(const CQNObjectManagerT&) = delete;
    CQNObjectManagerT& operator=(const CQNObjectManagerT&) = delete;
    virtual ~CQNObjectManagerT()
    {
        // Lowest id first; each destructor takes its object out of the table.
        while (!m_objects.empty()) {
            Object* object = m_objects.begin()->second;
            delete object;
            if (!m_objects.empty() && m_objects.begin()->second == object)
                m_objects.erase(m_objects.begin()); // an object that failed to leave
        }
        if (m_context && m_context->GetObjectManager() == this)
            m_context->SetObjectManagerField(nullptr);
    }

    virtual void SetContext(Context* context)
    {
        m_context = context;
        if (context)
            context->SetObjectManagerField(this);
    }
    virtual void SetClassIDDecoder(CQNClassIDDecoderT<K>* decoder) { m_decoder = decoder; }
    virtual bool IsSameClass(K a, K b) const { return CQNClassIDTraits<K>::IsSame(a, b); }
    // Stored form of a class id; filled in by the object store.
    virtual void WriteClassID(CQNArch& /*archive*/, K /*id*/) {}
    virtual K ReadClassID(CQNArch& /*archive*/) { return K{}; }

    Context* GetContext() const { return m_context; }
    CQNClassIDDecoderT<K>* GetClassIDDecoder() const { return m_decoder; }

    // Files an object under its id; an id of -1, or one already taken, is replaced by the
    // next counter value. Called by the object constructor only.
    void AddObject(Object* object)
    {
        if (!object)
            return;
        if (object->m_id == -1 || m_objects.count(object->m_id))
            object->m_id = TakeNextID();
        m_objects.emplace(object->m_id, object);
    }
    void RemoveObject(std::int32_t id)
    {
        const auto it = m_objects.find(id);
        if (it != m_objects.end())
            RemoveObject(it->second);
    }
    void RemoveObject(Object* object)
    {
        const auto it = m_objects.find(object->m_id);
        if (it == m_objects.end() || it->second != object)
            return;
        m_objects.erase(it);
        if (m_managerObjects.erase(object))
            ForgetManager(object);
        for (auto s = m_singletons.begin(); s != m_singletons.end();)
            s = s->second == object ? m_singletons.erase(s) : std::next(s);
    }

    // The existing object for a manager (or single-instance) class; otherwise a new object
    // made by the class's factory, whose Init then runs. Null when no factory is filed.
    Object* CreateObject(K classId)
    {
        const bool single = m_managerClasses.count(classId) != 0;
        if (single)
            if (Object* existing = FindSingleton(classId))
                return existing;
        const auto factory = m_factories.find(classId);
        if (factory == m_factories.end() || !factory->second || !QN_ASSERT(m_context))
            return nullptr;
        Object* object = factory->second(*m_context).release(); // filed in the table by its constructor
        if (!object)
            return nullptr;
        if (single)
            m_singletons[classId] = object;
        object->Init();
        return object;
    }

    // Files the factory, makes the manager, adds the classes it makes and runs OnRegistered.
    // Refused (false) when the class already has a factory or a manager.
    bool RegisterManagerClass(K classId, Factory factory)
    {
        if (m_factories.count(classId) || m_managers.count(classId) || !factory)
            return false;
        m_factories.emplace(classId, factory);
        Object* object = CreateObject(classId);
        Manager* manager = dynamic_cast<Manager*>(object);
        QN_ASSERT(manager && "a manager class must make an object with a manager face");
        m_managers[classId] = {object, manager};
        m_managerClasses.insert(classId);
        if (object) {
            m_managerObjects.insert(object);
            m_singletons[classId] = object;
        }
        if (manager) {
            FactoryMap classes;
            manager->GetObjectClasses(classes);
            for (const auto& [id, f] : classes)
                m_factories.emplace(id, f); // an existing factory is kept
            manager->OnRegistered();
        }
        return true;
    }

    // Makes a class single-instance: CreateObject answers its existing object, if any.
    void AddManagerClass(K classId) { m_managerClasses.insert(classId); }
    bool IsManagerClass(K classId) const { return m_managerClasses.count(classId) != 0; }
    bool HasFactory(K classId) const { return m_factories.count(classId) != 0; }

    // The manager of the class, or the first manager (in class-id order) that is a kind of
    // it; answers are cached, misses are not.
    Manager* GetManager(K classId) { return LookupManager(classId).manager; }
    Object* GetManagerObject(K classId) { return LookupManager(classId).object; }

    // Looks the id up after translating it through the remap table of a load or paste.
    Object* FindObject(std::int32_t id) const
    {
        const auto remap = m_remap.find(id);
        if (remap != m_remap.end())
            id = remap->second;
        const auto it = m_objects.find(id);
        return it == m_objects.end() ? nullptr : it->second;
    }

    const std::map<std::int32_t, Object*>& GetObjects() const { return m_objects; }
    std::size_t GetObjectCount() const { return m_objects.size(); }
    std::int32_t TakeNextID() { return m_nextId++; }
    std::int32_t PeekNextID() const { return m_nextId; }

    // Load and paste seams of the object store.
    std::map<std::int32_t, std::int32_t>& GetIDRemap() { return m_remap; }
    void SetRecordingIDs(bool on) { m_recordingIds = on; }
    bool IsRecordingIDs() const { return m_recordingIds; }
    void SetLoading(bool on) { m_loading = on; }
    bool IsLoading() const { return m_loading; }
    void SetStoredFormatVersion(std::int32_t v) { m_storedVersion = v; }
    std::int32_t GetStoredFormatVersion() const { return m_storedVersion; }
    void SetFormatVersion(std::int32_t v) { m_formatVersion = v; }
    std::int32_t GetFormatVersion() const { return m_formatVersion; }
    // Every registered manager, in class-id order.
    std::vector<Manager*> GetManagers() const
    {
        std::vector<Manager*> result;
        for (const auto& [id, entry] : m_managers)
            if (entry.manager)
                result.push_back(entry.manager);
        return result;
    }

private:
    struct ManagerEntry {
        Object* object = nullptr;
        Manager* manager = nullptr;
    };

    ManagerEntry LookupManager(K classId)
    {
        const auto cached = m_cache.find(classId);
        if (cached != m_cache.end() && cached->second.manager)
            return cached->second;
        const auto direct = m_managers.find(classId);
        if (direct != m_managers.end()) {
            m_cache[classId] = direct->second;
            if (direct->second.manager)
                return direct->second;
        }
        for (const auto& [id, entry] : m_managers)
            if (entry.object && entry.object->IsKindOf(classId)) {
                m_cache[classId] = entry;
                return entry;
            }
        return {};
    }

    Object* FindSingleton(K classId)
    {
        const auto it = m_singletons.find(classId);
        if (it != m_singletons.end())
            return it->second;
        // An object of the class made some other way: the first one in id order.
        for (const auto& [id, object] : m_objects)
            if (IsSameClass(object->GetClassID(), classId)) {
                m_singletons[classId] = object;
                return object;
            }
        return nullptr;
    }

    void ForgetManager(Object* object)
    {
        for (auto it = m_managers.begin(); it != m_managers.end(); ++it)
            if (it->second.object == object)
                it->second = {};
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = it->second.object == object ? m_cache.erase(it) : std::next(it);
    }

    std::map<std::int32_t, Object*> m_objects;
    std::map<K, Factory, Less> m_factories;
    std::map<K, ManagerEntry, Less> m_managers;
    std::map<K, ManagerEntry, Less> m_cache;
    std::map<K, Object*, Less> m_singletons; // first object of each manager class
    std::set<K, Less> m_managerClasses;
    std::unordered_set<const Object*> m_managerObjects;
    std::map<std::int32_t, std::int32_t> m_remap;
    Context* m_context = nullptr;
    CQNClassIDDecoderT<K>* m_decoder = nullptr;
    std::int32_t m_nextId = 0;
    bool m_recordingIds = false;
    bool m_loading = false;
    std::int32_t m_storedVersion = -1;
    std::int32_t m_formatVersion = 1;
};

// ---- Class-record instantiation (grid and draw kernels) --------------------------------

using CQNContext_RTTIObject = CQNContextT<const ClassID*>;
using CQNObjectManager_RTTIObject = CQNObjectManagerT<const ClassID*>;

class CQNObject_RTTIObject : public CQNObjectT<const ClassID*>, public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNObject_RTTIObject)
    explicit CQNObject_RTTIObject(CQNContext_RTTIObject& context) : CQNObjectT<const ClassID*>(context) {}
    bool IsKindOf(const ClassID* target) const override { return RTTIObject::IsKindOf(target); }
};

// The manager face under the names the grid and draw kernels use; each forwards from the
// generic hook of the same slot.
class CQNManager_RTTIObject : public CQNManagerT<const ClassID*> {
public:
    virtual void RegisterClasses(FactoryMap&) {}
    virtual void InitManager() {}
    virtual void OnBeforeLoad() {}
    virtual void OnLoadEnded() {}
    virtual void CollectDependencies(std::vector<std::int32_t>& /*ids*/) {}
    virtual void AfterPaste(const std::vector<std::int32_t>& /*pastedIds*/) {}

    void GetObjectClasses(FactoryMap& classes) final { RegisterClasses(classes); }
    void OnRegistered() final { InitManager(); }
    void OnBeginLoad() final { OnBeforeLoad(); }
    void OnEndLoad() final { OnLoadEnded(); }
    void CollectRelatedObjects(std::vector<std::int32_t>& ids) final { CollectDependencies(ids); }
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>&) final
    {
        AfterPaste(newIds);
    }
};

template <class T, class TContext = void>
std::unique_ptr<CQNObjectT<const ClassID*>> MakeObject(CQNContextT<const ClassID*>& context)
{
    return MakeKernelObject<T, TContext, const ClassID*>(context);
}
