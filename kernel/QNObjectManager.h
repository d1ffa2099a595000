#pragma once
// The object-kernel templates, generic over the type K of a class id.
//
//   CQNContextT<K>        the record every object holds: its object manager, its undo manager
//                         and the update bracket of its kernel (empty here).
//   CQNObjectT<K>         base of every kernel object: an id from the manager's counter, filed
//                         in the manager's table from construction to destruction.
//   CQNManagerT<K>        the manager face of an object that exists once per kernel.
//   CQNObjectManagerT<K>  the object table: objects by id, factories by class id, managers by
//                         class id (with a lookup cache), the id counter, and the object
//                         store: the table's record in an archive, copy and paste.
//   CQNObjectPtrBaseT<K>  a reference to an object by pointer and id (typed: QNObjectPtr.h).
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

#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNHandleRegistry.h"
#include "kernel/QNIDTable.h"
#include "kernel/RTTIObject.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <stdexcept>
#include <vector>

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
    // The number by which the kernel's objects find the context (CQNHandleRegistryT).
    std::uint32_t GetHandle() const { return m_handle.Get(); }

private:
    CQNHandleT<CQNContextT> m_handle{this};
    CQNObjectManagerT<K>* m_objectManager = nullptr;
    CQNStateUndoManager* m_undoManager = nullptr;
};

template <class K>
class CQNObjectT {
public:
    // Takes the next id from the context's object manager and files the object there.
    explicit CQNObjectT(CQNContextT<K>& context) : m_context(context.GetHandle())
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
        if (CQNContextT<K>* context = CQNHandleRegistryT<CQNContextT<K>>::Get(m_context))
            if (CQNObjectManagerT<K>* manager = context->GetObjectManager())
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

    CQNContextT<K>& GetContext() const { return *CQNHandleRegistryT<CQNContextT<K>>::Get(m_context); }

private:
    friend class CQNObjectManagerT<K>;
    std::int32_t m_id = -1;
    // Every object of a kernel shares its context: a number, which packs with the id.
    std::uint32_t m_context;
};

// A reference from one kernel object to another: the object (null for none) and its id (-1
// for none). Not owning, not counted. Stored as the id (CQNObjectManagerT::WriteObjectRef);
// loaded as the stored id, then re-linked by the object store once every object exists.
//
// While a load or paste waits to re-link a reference, the reference is queued in its object
// manager; a queued reference that is copied queues its copy too and leaves the queue when
// destroyed, so references may move (vector growth, copy-on-write lists, record copies)
// between being read and being re-linked. CQNObjectPtrT<T> (QNObjectPtr.h) is the typed form.
// A reference has no vtable (a drawing, a cell and a link hold several each): the queue keeps
// the function that re-links it by its own type's rule.
template <class K>
class CQNObjectPtrBaseT {
public:
    using Object = CQNObjectT<K>;
    using Rebinder = void (*)(CQNObjectPtrBaseT&, Object*);

    CQNObjectPtrBaseT() = default;
    CQNObjectPtrBaseT(const CQNObjectPtrBaseT& other) : m_object(other.m_object), m_id(other.m_id)
    {
        if (other.m_queued)
            CQNObjectManagerT<K>::QueueOf(other.m_queued)->QueueCopy(*this, other);
    }
    CQNObjectPtrBaseT& operator=(const CQNObjectPtrBaseT& other)
    {
        if (this == &other)
            return *this;
        Leave();
        m_object = other.m_object;
        m_id = other.m_id;
        if (other.m_queued)
            CQNObjectManagerT<K>::QueueOf(other.m_queued)->QueueCopy(*this, other);
        return *this;
    }
    ~CQNObjectPtrBaseT() { Leave(); }

    std::int32_t GetID() const { return m_id; }
    Object* GetObject() const { return m_object; }
    bool IsNone() const { return m_object == nullptr; }

    // Points at object (none for null), taking its current id. The typed form hides it with
    // one that takes only objects of its type.
    void Bind(Object* object)
    {
        m_object = object;
        m_id = object ? object->GetID() : -1;
    }
    void Reset() { Bind(nullptr); }
    // Loading: the id as stored, not yet pointing anywhere.
    void SetStoredID(std::int32_t id)
    {
        m_object = nullptr;
        m_id = id;
    }
    // The queue's way to Bind a reference of this type (the typed form hides it too).
    static void Rebind(CQNObjectPtrBaseT& ref, Object* object) { ref.Bind(object); }
    bool IsQueued() const { return m_queued != 0; }

    // Same target and id (records compare their references this way).
    bool operator==(const CQNObjectPtrBaseT& other) const
    {
        return m_object == other.m_object && m_id == other.m_id;
    }

private:
    friend class CQNObjectManagerT<K>;
    void Leave()
    {
        if (m_queued)
            CQNObjectManagerT<K>::QueueOf(m_queued)->ForgetObjectRef(*this);
    }

    Object* m_object = nullptr;
    std::int32_t m_id = -1;
    // While queued for re-linking: the queue's number (CQNObjectManagerT::QueueOf) above its
    // place in the queue; 0 otherwise. A number, not a pointer: a plan holds hundreds of
    // thousands of references, and a word each is a tenth of their records.
    std::uint32_t m_queued = 0;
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

// Stored id -> new id while a load or paste re-links its references. Files store ids
// ascending and close together: while they come in order, an entry is found by the stored
// id's offset from the first one, with no node and no search per lookup. Ids out of order (a
// paste lists its objects in the copier's order), or spread far wider than their count, switch
// it to a hash index. Iterates in the order the entries came.
class CQNIDRemap {
public:
    using Entry = std::pair<std::int32_t, std::int32_t>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // Gives the memory back too: a load's table is as long as its file.
    void clear() { *this = CQNIDRemap(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    // The caller's count is bounded by the bytes that remain; the offset table may span twice
    // as many ids before it gives way to the hash index.
    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        m_slots.reserve(count);
        m_expected = std::max(m_expected, count);
    }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // False, and nothing changes, for a stored id already present.
    bool insert(std::int32_t stored, std::int32_t current);
    const_iterator find(std::int32_t stored) const;
    std::map<std::int32_t, std::int32_t> ToMap() const { return {m_entries.begin(), m_entries.end()}; }

private:
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;
    static constexpr std::size_t kSlack = 4096; // gaps a short table may have whatever its count
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_slots; // stored id - first stored id -> entry, while ascending
    std::unordered_map<std::int32_t, std::size_t> m_index; // stored id -> entry, once out of order
    std::size_t m_expected = 0;
    bool m_ascending = true;
};

template <class K>
class CQNObjectManagerT {
public:
    using Object = CQNObjectT<K>;
    using Context = CQNContextT<K>;
    using IDTable = CQNIDTableT<Object>;
    using Manager = CQNManagerT<K>;
    using Factory = std::unique_ptr<Object> (*)(Context&);
    using FactoryMap = CQNFactoryMapT<K>;
    using Less = typename CQNClassIDTraits<K>::Less;

    CQNObjectManagerT() = default;
    CQNObjectManagerT(const CQNObjectManagerT&) = delete;
    CQNObjectManagerT& operator=(const CQNObjectManagerT&) = delete;
    virtual ~CQNObjectManagerT()
    {
        ClearObjectRefs();
        // Lowest id first; each destructor takes its object out of the table.
        for (std::size_t id = m_byId.Next(0); id != IDTable::npos; id = m_byId.Next(id + 1)) {
            Object* object = m_byId.Find(id);
            delete object;
            if (m_byId.Find(id) == object) { // an object that failed to leave
                m_byId.Erase(id);
                --m_objectCount;
            }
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
    // Stored form of a class id: a value as unsigned 32-bit; a class record as its name
    // (WriteString), read back through the class registry (null for an unknown name).
    virtual void WriteClassID(CQNArch& archive, K id)
    {
        if constexpr (std::is_pointer_v<K>)
            archive.WriteString(id ? id->GetName() : "");
        else
            archive.WriteUInt(static_cast<std::uint32_t>(id));
    }
    virtual K ReadClassID(CQNArch& archive)
    {
        if constexpr (std::is_pointer_v<K>) {
            // Runs once per stored object, and a table holds a handful of classes: the name's
            // bytes are matched against the classes already met, and only a new name goes to
            // the registry.
            std::uint32_t length = 0;
            if (!archive.ReadCount(length, 1) || length == 0)
                return nullptr;
            m_className.resize(length);
            if (archive.Read(m_className.data(), m_className.size(), kQNSizeBytes) != m_className.size())
                return nullptr;
            for (const auto& [known, size] : m_classesByName)
                if (size == m_className.size() && std::memcmp(known->GetName(), m_className.data(), size) == 0)
                    return known;
            K found = FindClassIDByName(m_className.c_str());
            if (found && m_classesByName.size() < kClassesKept)
                m_classesByName.emplace_back(found, std::strlen(found->GetName()));
            return found;
        } else {
            std::uint32_t value = 0;
            archive.ReadUInt(value);
            return static_cast<K>(static_cast<std::int32_t>(value));
        }
    }

    Context* GetContext() const { return m_context; }
    CQNClassIDDecoderT<K>* GetClassIDDecoder() const { return m_decoder; }

    // Files an object under its id; an id of -1, or one already taken, is replaced by the
    // next counter value. Called by the object constructor only.
    void AddObject(Object* object)
    {
        if (!object)
            return;
        if (object->m_id < 0 || FindObject(object->m_id))
            object->m_id = TakeNextID();
        m_byId.Set(static_cast<std::size_t>(object->m_id), object);
        ++m_objectCount;
    }
    void RemoveObject(std::int32_t id)
    {
        if (Object* object = FindObject(id))
            RemoveObject(object);
    }
    void RemoveObject(Object* object)
    {
        if (FindObject(object->m_id) != object)
            return;
        m_byId.Erase(static_cast<std::size_t>(object->m_id));
        --m_objectCount;
        if (m_managerObjects.erase(object))
            ForgetManager(object);
        for (auto s = m_singletons.begin(); s != m_singletons.end();)
            s = s->second == object ? m_singletons.erase(s) : std::next(s);
    }

    // The existing object for a manager (or single-instance) class; otherwise a new object
    // made by the class's factory, whose Init then runs. Null when no factory is filed.
    Object* CreateObject(K classId)
    {
        // A load asks for the same class many times in a row, and class records compare by
        // name: the last class's answers are kept.
        const LastMade made = ClassToMake(classId);
        const bool single = made.single;
        if (single)
            if (Object* existing = FindSingleton(classId))
                return existing;
        const Factory factory = made.factory;
        if (!factory || !QN_ASSERT(m_context))
            return nullptr;
        Object* object = factory(*m_context).release(); // filed in the table by its constructor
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
        ForgetClassesMade();
        Object* object = CreateObject(classId);
        Manager* manager = dynamic_cast<Manager*>(object);
        QN_ASSERT(manager && "a manager class must make an object with a manager face");
        m_managers[classId] = {object, manager};
        m_managerClasses.insert(classId);
        ForgetClassesMade();
        if (object) {
            m_managerObjects.insert(object);
            m_singletons[classId] = object;
        }
        if (manager) {
            FactoryMap classes;
            manager->GetObjectClasses(classes);
            for (const auto& [id, f] : classes)
                m_factories.emplace(id, f); // an existing factory is kept
            ForgetClassesMade();
            manager->OnRegistered();
        }
        return true;
    }

    // A new object of the class filed under id, an id the counter gave out that no object
    // holds (one a stand-in kept, see SetStandInReader); null otherwise.
    Object* CreateObjectAt(K classId, std::int32_t id)
    {
        if (id < 0 || id >= m_nextId || FindObject(id) || !QN_ASSERT(m_givenId < 0))
            return nullptr;
        m_givenId = id;
        Object* object = CreateObject(classId);
        m_givenId = -1;
        if (object && !QN_ASSERT(object->GetID() == id))
            return nullptr;
        return object;
    }

    // Makes a class single-instance: CreateObject answers its existing object, if any.
    void AddManagerClass(K classId)
    {
        m_managerClasses.insert(classId);
        ForgetClassesMade();
    }
    bool IsManagerClass(K classId) const { return m_managerClasses.count(classId) != 0; }
    bool HasFactory(K classId) const { return m_factories.count(classId) != 0; }

    // The manager of the class, or the first manager (in class-id order) that is a kind of
    // it; answers are cached, misses are not.
    Manager* GetManager(K classId) { return LookupManager(classId).manager; }
    Object* GetManagerObject(K classId) { return LookupManager(classId).object; }

    // Two lookups, never mixed: a current id is looked up as it is (also while a load or
    // paste fills the remap table, whose stored ids may equal unrelated current ids); an id
    // read from a file or the clipboard only through the remap table, so an id the load did
    // not remap finds nothing.
    Object* FindObject(std::int32_t id) const
    {
        return id >= 0 ? m_byId.Find(static_cast<std::size_t>(id)) : nullptr;
    }
    Object* FindStoredObject(std::int32_t storedId) const
    {
        const auto remap = m_remap.find(storedId);
        return remap == m_remap.end() ? nullptr : FindObject(remap->second);
    }

    // The filed objects in ascending id order, as pairs of id and object.
    class ObjectTable {
    public:
        using value_type = std::pair<const std::int32_t, Object*>;
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = ObjectTable::value_type;
            using difference_type = std::ptrdiff_t;
            using reference = value_type;
            struct pointer {
                value_type pair;
                const value_type* operator->() const { return &pair; }
            };

            const_iterator() = default;
            value_type operator*() const { return {static_cast<std::int32_t>(m_at), m_table->Find(m_at)}; }
            pointer operator->() const { return {**this}; }
            const_iterator& operator++()
            {
                m_at = m_table->Next(m_at + 1);
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator old = *this;
                ++*this;
                return old;
            }
            // The end compares equal to every iterator that ran past the last object, also
            // after objects were filed during the walk (they are visited, as ids only grow).
            bool operator==(const const_iterator& other) const
            {
                return AtEnd() ? other.AtEnd() : !other.AtEnd() && m_at == other.m_at;
            }

        private:
            friend class ObjectTable;
            const_iterator(const IDTable* table, std::size_t at) : m_table(table), m_at(table->Next(at)) {}
            bool AtEnd() const { return !m_table || m_at == IDTable::npos; }

            const IDTable* m_table = nullptr;
            std::size_t m_at = 0;
        };
        using iterator = const_iterator;

        const_iterator begin() const { return {m_table, 0}; }
        const_iterator end() const { return {}; }
        // The first object whose id is id or more.
        const_iterator lower_bound(std::int32_t id) const { return {m_table, static_cast<std::size_t>(std::max(id, 0))}; }
        const_iterator find(std::int32_t id) const
        {
            return id >= 0 && m_table->Find(static_cast<std::size_t>(id)) ? const_iterator(m_table, static_cast<std::size_t>(id))
                                                                          : end();
        }
        // Like a map's at(): the object filed under id, or std::out_of_range.
        Object* at(std::int32_t id) const
        {
            const const_iterator it = find(id);
            if (it == end())
                throw std::out_of_range("object id");
            return m_table->Find(static_cast<std::size_t>(id));
        }
        std::size_t count(std::int32_t id) const { return find(id) != end() ? 1 : 0; }
        std::size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }

    private:
        friend class CQNObjectManagerT;
        // No parameter is named slots: Qt code defines it as an empty macro, which left the
        // table null (a walk visited nothing) wherever Qt's headers came first.
        ObjectTable(const IDTable* table, std::size_t count) : m_table(table), m_count(count) {}
        const IDTable* m_table;
        std::size_t m_count;
    };
    ObjectTable GetObjects() const { return {&m_byId, m_objectCount}; }
    std::size_t GetObjectCount() const { return m_objectCount; }
    std::int32_t TakeNextID() { return m_givenId >= 0 ? std::exchange(m_givenId, -1) : m_nextId++; }
    std::int32_t PeekNextID() const { return m_nextId; }
    // Room for count more ids. A batch larger than the table (a load, or a new plan's view
    // filling) gives it its room once, with an eighth more for the objects later edits make,
    // instead of doubling as the ids come (and keeping up to twice the room a large plan
    // needs); a small batch leaves the table its own amortised growth.
    void ReserveIDs(std::size_t count)
    {
        if (const std::size_t ids = static_cast<std::size_t>(m_nextId) + count;
            ids > m_byId.capacity() && count >= m_byId.span())
            m_byId.reserve(ids + count / 8);
    }

    // A load may keep the records of some classes without making their objects: the reader
    // reads a record's data (after its id, which the table has recorded against id) and
    // either keeps it where its owner finds it, or makes the object at id (CreateObjectAt)
    // and fills it; false when the data is damaged. The id stays taken either way, so the
    // ids that follow are the ones the objects would have left. Null: every record makes its
    // object. Set by the caller for one load; a paste never uses it.
    class IStandInReader {
    public:
        virtual ~IStandInReader() = default;
        virtual bool ReadStandIn(CQNArch& archive, K classId, std::int32_t storedId, std::int32_t id) = 0;
    };
    void SetStandInReader(K classId, IStandInReader* reader) { SetStandInReader(std::vector<K>{classId}, reader); }
    void SetStandInReader(std::vector<K> classIds, IStandInReader* reader)
    {
        m_standInClasses = reader ? std::move(classIds) : std::vector<K>{};
        m_standInReader = reader;
    }

    // Load and paste seams of the object store.
    CQNIDRemap& GetIDRemap() { return m_remap; }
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

    // ---- Object store --------------------------------------------------------------------
    //
    // Record of an object table (all values little-endian, 32-bit):
    //     format version, object count, then per object in ascending id order:
    //     class id (WriteClassID), object id, the object's own data (its Serialize).
    // Only live objects are written. Loading re-creates every object through its factory (a
    // manager class reads into the existing manager) under a new id, records stored id -> new
    // id in the remap table and re-links the queued references through that table only. A
    // caller may keep records of one class without objects (SetStandInReader) and store them
    // again in their places (StoreObjectsWith).
    //
    // A load or paste runs inside one update of the context. It fails (false, the reason on
    // the archive) on a short read, a count larger than the data, an unknown class, an object
    // id given twice or negative, or a format version newer than the caller reads; the update
    // is then cancelled (at the outermost level that destroys what the load made and puts
    // back what it changed), the remap table and the queue are emptied and every manager
    // still hears OnEndLoad.

    // Opens the load bracket: update, loading flag, OnBeginLoad, empty queue, recording on.
    void BeginLoad()
    {
        if (m_context)
            m_context->BeginUpdate();
        m_loading = true;
        for (Manager* manager : GetManagers())
            manager->OnBeginLoad();
        ClearObjectRefs();
        m_loadRefused = false;
        m_recordingIds = true;
    }
    // Closes a load that succeeded: OnEndLoad, loading flag off, update closed (which delivers
    // the queued events).
    void EndLoad()
    {
        m_recordingIds = false;
        for (Manager* manager : GetManagers())
            manager->OnEndLoad();
        m_loading = false;
        if (m_context)
            m_context->EndUpdate();
    }
    // Closes a load that failed.
    void AbortLoad()
    {
        m_recordingIds = false;
        ClearObjectRefs();
        m_remap.clear();
        // Cancelled before the managers hear the end, so they see what is left, not objects
        // that the cancel is about to destroy.
        if (m_context)
            m_context->CancelUpdate();
        for (Manager* manager : GetManagers())
            manager->OnEndLoad();
        m_loading = false;
    }

    // Load bracket for a scope: aborts unless Commit ran.
    class LoadScope {
    public:
        explicit LoadScope(CQNObjectManagerT& manager) : m_manager(&manager) { manager.BeginLoad(); }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
        ~LoadScope()
        {
            if (m_manager)
                m_manager->AbortLoad();
        }
        void Commit()
        {
            if (m_manager)
                m_manager->EndLoad();
            m_manager = nullptr;
        }

    private:
        CQNObjectManagerT* m_manager;
    };

    // Stored id -> new id while recording; false (and nothing recorded) for an id already
    // recorded, which keeps its first entry.
    bool RecordRemappedID(std::int32_t storedId, std::int32_t newId)
    {
        if (!m_recordingIds)
            return true;
        return m_remap.insert(storedId, newId);
    }

    // While recording, queues the reference for ResolveObjectPtrs, which re-links it by the
    // rule of its type Ref (a CQNObjectPtrBaseT<K> or a typed form).
    template <class Ref>
    void QueueObjectRef(Ref& ref)
    {
        Queue(ref, &Ref::Rebind);
    }
    // A copy of a queued reference is queued under the original's rule.
    void QueueCopy(CQNObjectPtrBaseT<K>& copy, const CQNObjectPtrBaseT<K>& original)
    {
        const std::uint32_t at = original.m_queued & kQueuePlaceMask;
        if (QN_ASSERT(QueueOf(original.m_queued) == this && at < m_refs.size()))
            Queue(copy, m_refs[at].rebind);
    }
    void ForgetObjectRef(CQNObjectPtrBaseT<K>& ref)
    {
        const std::uint32_t at = ref.m_queued & kQueuePlaceMask;
        if (!ref.m_queued || QueueOf(ref.m_queued) != this || !QN_ASSERT(at < m_refs.size()))
            return;
        const QueuedRef last = m_refs.back();
        m_refs[at] = last;
        last.ref->m_queued = (last.ref->m_queued & ~kQueuePlaceMask) | at;
        m_refs.pop_back();
        ref.m_queued = 0;
    }
    // The manager whose queue a reference's m_queued names.
    static CQNObjectManagerT* QueueOf(std::uint32_t queued) { return QueueSlot(queued >> kQueuePlaceBits); }
    std::size_t GetQueuedRefCount() const { return m_refs.size(); }

    // Recording off; every queued reference is re-linked through the remap table: a stored id
    // that was remapped points at the new object (when of the reference's type) and takes its
    // id; -1, an id not remapped, or an object of another type become none.
    void ResolveObjectPtrs()
    {
        m_recordingIds = false;
        std::vector<QueuedRef> refs;
        refs.swap(m_refs);
        for (const QueuedRef& queued : refs) {
            queued.ref->m_queued = 0;
            queued.rebind(*queued.ref, queued.ref->m_id == -1 ? nullptr : FindStoredObject(queued.ref->m_id));
        }
        ReleaseQueueNumber();
    }

    // One reference as its id, or -1 when it names no live object of the table (an object
    // deleted but kept for undo, one filed under another id, or none at all).
    void WriteObjectRef(CQNArch& archive, const CQNObjectPtrBaseT<K>& ref) const
    {
        std::int32_t id = ref.GetID();
        if (id != -1) {
            const Object* object = FindObject(id);
            if (!object || object != ref.GetObject() || !object->IsAlive())
                id = -1;
        }
        archive.WriteInt(id);
    }
    // A list of references: the count, then one id each as WriteObjectRef writes it.
    template <class Refs>
    void WriteObjectRefs(CQNArch& archive, const Refs& refs) const
    {
        archive.WriteUInt(static_cast<std::uint32_t>(refs.size()));
        for (const auto& ref : refs)
            WriteObjectRef(archive, ref);
    }
    // Reads a reference's stored id. While a load records, it is queued for re-linking;
    // otherwise (an item read after the objects) it is re-linked at once through the remap
    // table.
    template <class Ref>
    void ReadObjectRef(CQNArch& archive, Ref& ref)
    {
        std::int32_t id = -1;
        archive.ReadInt(id);
        TakeStoredRef(archive.IsFailed() ? -1 : id, ref);
    }
    // The same for a stored id read already (a stand-in reader's, for the object it makes).
    template <class Ref>
    void TakeStoredRef(std::int32_t id, Ref& ref)
    {
        if (id == -1) {
            ref.Reset();
            return;
        }
        ref.SetStoredID(id);
        if (m_recordingIds)
            QueueObjectRef(ref);
        else
            ref.Bind(FindStoredObject(id));
    }
    // A list written by WriteObjectRefs into a container with resize and operator[].
    template <class Refs>
    bool ReadObjectRefs(CQNArch& archive, Refs& refs)
    {
        std::uint32_t count = 0;
        if (!archive.ReadCount(count, 4))
            return false;
        refs.clear();
        refs.resize(count);
        for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i)
            ReadObjectRef(archive, refs[i]);
        return !archive.IsFailed();
    }

    // Storing: the object's id, then its data. Loading: reads the stored id, records it
    // against the object's own id, then the data; false for a damaged id.
    bool SerializeWithID(CQNArch& archive, Object& object)
    {
        if (archive.IsStoring()) {
            archive.WriteInt(object.GetID());
            object.Serialize(archive);
            return !archive.IsFailed();
        }
        std::int32_t storedId = -1;
        archive.ReadInt(storedId);
        if (archive.IsFailed())
            return false;
        // Ids are never negative, and one id names one object: a second record under the
        // same id would take the first one's references.
        if (storedId < 0 || !RecordRemappedID(storedId, object.GetID())) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return false;
        }
        object.Serialize(archive);
        return !archive.IsFailed();
    }

    // The whole table with records in place of objects: standIns, ascending by id, each
    // with an id the counter gave out. A stand-in under a live object's id replaces that
    // object's record; the others stand for objects not made. The records of objects and
    // stand-ins go in one ascending id order; writeStandIn(archive, standIn) writes a
    // stand-in's class id, id and data as its object would.
    template <class StandIn, class WriteStandIn>
    bool StoreObjectsWith(CQNArch& archive, const std::vector<StandIn>& standIns, WriteStandIn&& writeStandIn)
    {
        archive.WriteUInt(static_cast<std::uint32_t>(m_formatVersion));
        std::size_t alive = 0;
        for (const auto& [id, object] : GetObjects())
            if (object->IsAlive())
                ++alive;
        std::size_t replacing = 0;
        for (const StandIn& standIn : standIns)
            if (Object* object = FindObject(standIn.id); object && object->IsAlive())
                ++replacing;
        archive.WriteUInt(static_cast<std::uint32_t>(alive + standIns.size() - replacing));
        auto next = standIns.begin();
        const auto writeStandInsBefore = [&](std::int64_t id) {
            for (; next != standIns.end() && next->id < id && !archive.IsFailed(); ++next)
                writeStandIn(archive, *next);
        };
        for (const auto& [id, object] : GetObjects()) {
            if (!object->IsAlive())
                continue;
            writeStandInsBefore(static_cast<std::int64_t>(id));
            if (archive.IsFailed())
                return false;
            if (next != standIns.end() && static_cast<std::int64_t>(next->id) == static_cast<std::int64_t>(id)) {
                writeStandIn(archive, *next++);
                continue;
            }
            WriteClassID(archive, object->GetClassID());
            SerializeWithID(archive, *object);
        }
        writeStandInsBefore(INT64_MAX);
        return !archive.IsFailed();
    }

    // Writes the format version to store, then the live objects of the table (all when ids is
    // null, else those listed, in list order, each once).
    bool StoreObjects(CQNArch& archive, const std::vector<std::int32_t>* ids = nullptr)
    {
        archive.WriteUInt(static_cast<std::uint32_t>(m_formatVersion));
        std::vector<Object*> objects;
        if (ids) {
            std::unordered_set<std::int32_t> seen;
            for (std::int32_t id : *ids)
                if (Object* object = FindObject(id); object && object->IsAlive() && seen.insert(id).second)
                    objects.push_back(object);
        } else {
            objects.reserve(m_objectCount);
            for (const auto& [id, object] : GetObjects())
                if (object->IsAlive())
                    objects.push_back(object);
        }
        archive.WriteUInt(static_cast<std::uint32_t>(objects.size()));
        for (Object* object : objects) {
            if (archive.IsFailed())
                return false;
            WriteClassID(archive, object->GetClassID());
            SerializeWithID(archive, *object);
        }
        return !archive.IsFailed();
    }

    // Inside a load bracket: reads the format version (refused when newer than maxVersion,
    // unless that is negative) and the objects; the new ids in reading order go to newIds.
    bool LoadObjects(CQNArch& archive, std::int64_t maxVersion = -1, std::vector<std::int32_t>* newIds = nullptr)
    {
        std::uint32_t version = 0;
        archive.ReadUInt(version);
        if (archive.IsFailed())
            return false;
        m_storedVersion = static_cast<std::int32_t>(version);
        if (maxVersion >= 0 && version > static_cast<std::uint64_t>(maxVersion)) {
            archive.SetFailure(EQNArchFailure::NewerVersion);
            return false;
        }
        // An object takes at least its class id and its id.
        std::uint32_t count = 0;
        if (!archive.ReadCount(count, 8))
            return false;
        m_remap.reserve(m_remap.size() + count); // bounded by the bytes that remain
        ReserveIDs(count); // each record takes the next id
        if (newIds)
            newIds->reserve(newIds->size() + count);
        for (; count > 0; --count) {
            K classId = ReadClassID(archive);
            if (archive.IsFailed())
                return false;
            if (m_decoder)
                classId = m_decoder->Decode(classId, m_storedVersion);
            if (m_standInReader && IsStandInClass(classId)) {
                const std::int32_t id = TakeNextID();
                std::int32_t storedId = -1;
                archive.ReadInt(storedId);
                if (archive.IsFailed())
                    return false;
                if (storedId < 0 || !RecordRemappedID(storedId, id)) {
                    archive.SetFailure(EQNArchFailure::BadValue);
                    return false;
                }
                if (!m_standInReader->ReadStandIn(archive, classId, storedId, id) || archive.IsFailed())
                    return false;
                if (newIds)
                    newIds->push_back(id);
                continue;
            }
            Object* object = CreateObject(classId);
            // Records carry no length: an object that cannot be made leaves the rest unreadable.
            if (!object) {
                archive.SetFailure(EQNArchFailure::UnknownClass);
                return false;
            }
            if (!SerializeWithID(archive, *object))
                return false;
            if (newIds)
                newIds->push_back(object->GetID());
        }
        return true;
    }

    // The whole table: stored, or loaded in its own load bracket (the remap table stays
    // filled after a successful load, for what is read next; the caller empties it).
    bool SerializeObjects(CQNArch& archive)
    {
        if (archive.IsStoring())
            return StoreObjects(archive);
        m_remap.clear();
        LoadScope load(*this);
        if (!LoadObjects(archive))
            return false;
        ResolveObjectPtrs();
        load.Commit();
        return true;
    }

    // Copy: the listed objects and those the managers add (CollectRelatedObjects), live ones
    // only, each once, in the record form above. Ids are current ids.
    bool CopyObjects(CQNArch& archive, std::vector<std::int32_t> ids)
    {
        for (Manager* manager : GetManagers())
            manager->CollectRelatedObjects(ids);
        return StoreObjects(archive, &ids);
    }

    // Paste: the copied objects are made anew under new ids inside one update (one undo
    // step); references between them are re-linked to the new copies, references to anything
    // else become none. The remap table (stored id -> new id) moves into remap; every manager
    // hears OnObjectsPasted with the new ids in reading order and the caller's parameters,
    // then OnEndLoad. Refuses data newer than GetFormatVersion.
    //
    // Fails (false, remap untouched) when the data is damaged, or when a manager refuses what
    // was pasted (RefuseLoad, or a failure it set on the archive, such as a tree of the wrong
    // shape). The paste then cancels its own update. Nested in a caller's updates that cancel
    // only closes a level: the caller must cancel its own brackets (the kernel's, then the
    // undo manager's) for the paste to be rolled back; closing them normally would deliver and
    // record the half-made objects.
    bool PasteObjects(CQNArch& archive, std::map<std::int32_t, std::int32_t>& remap,
                      const std::map<std::uint32_t, std::uint32_t>& params)
    {
        m_remap.clear();
        BeginLoad();
        std::vector<std::int32_t> newIds;
        bool ok = LoadObjects(archive, m_formatVersion, &newIds);
        std::map<std::int32_t, std::int32_t> pasted;
        if (ok) {
            ResolveObjectPtrs();
            pasted = m_remap.ToMap();
            m_remap.clear();
            for (Manager* manager : GetManagers())
                manager->OnObjectsPasted(newIds, std::map<std::uint32_t, std::uint32_t>(params));
            m_recordingIds = false;
            for (Manager* manager : GetManagers())
                manager->OnEndLoad();
            if (m_loadRefused && !archive.IsFailed())
                archive.SetFailure(EQNArchFailure::BadValue);
            ok = !archive.IsFailed();
        }
        if (!ok) {
            AbortLoad();
            return false;
        }
        m_loading = false;
        if (m_context)
            m_context->EndUpdate();
        remap = std::move(pasted);
        return true;
    }

    // A manager that cannot place what a paste brought (OnObjectsPasted, OnEndLoad) refuses
    // it: the paste fails. Cleared when a load or paste begins.
    void RefuseLoad() { m_loadRefused = true; }
    bool IsLoadRefused() const { return m_loadRefused; }

private:
    void ClearObjectRefs()
    {
        for (const QueuedRef& queued : m_refs)
            queued.ref->m_queued = 0;
        m_refs.clear();
        ReleaseQueueNumber();
    }
    void Queue(CQNObjectPtrBaseT<K>& ref, typename CQNObjectPtrBaseT<K>::Rebinder rebind)
    {
        if (!m_recordingIds || (ref.m_queued && QueueOf(ref.m_queued) == this))
            return;
        if (ref.m_queued)
            QueueOf(ref.m_queued)->ForgetObjectRef(ref);
        // Past the numbers or the places a reference can name it stays unlinked (none).
        if (!TakeQueueNumber() || !QN_ASSERT(m_refs.size() <= kQueuePlaceMask))
            return;
        ref.m_queued = (m_queueNumber << kQueuePlaceBits) | static_cast<std::uint32_t>(m_refs.size());
        m_refs.push_back({&ref, rebind});
    }

    // Managers with references queued, by number (1 to 15), per thread: loads nest (a view's
    // grid and drawings are read inside the document's load), so a few are open at once.
    static constexpr unsigned kQueuePlaceBits = 28;
    static constexpr std::uint32_t kQueuePlaceMask = (std::uint32_t{1} << kQueuePlaceBits) - 1;
    static CQNObjectManagerT*& QueueSlot(std::uint32_t number)
    {
        static thread_local std::array<CQNObjectManagerT*, 16> queues{};
        return queues[number & 15u];
    }
    bool TakeQueueNumber()
    {
        for (std::uint32_t number = 1; m_queueNumber == 0 && number < 16; ++number)
            if (!QueueSlot(number)) {
                QueueSlot(number) = this;
                m_queueNumber = number;
            }
        return QN_ASSERT(m_queueNumber != 0);
    }
    void ReleaseQueueNumber()
    {
        if (m_queueNumber != 0 && m_refs.empty()) {
            QueueSlot(m_queueNumber) = nullptr;
            m_queueNumber = 0;
        }
    }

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
        for (const auto& [id, object] : GetObjects())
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

    std::map<K, Factory, Less> m_factories;
    std::map<K, ManagerEntry, Less> m_managers;
    std::map<K, ManagerEntry, Less> m_cache;
    std::map<K, Object*, Less> m_singletons; // first object of each manager class
    std::set<K, Less> m_managerClasses;
    std::unordered_set<const Object*> m_managerObjects;
    struct LastMade {
        K classId{};
        Factory factory = nullptr;
        bool single = false;
    };
    // A load alternates among a handful of classes, and class records compare by name: the
    // answers for the classes met last are kept.
    LastMade ClassToMake(K classId)
    {
        for (const LastMade& made : m_lastMade)
            if (made.classId == classId)
                return made;
        const auto factory = m_factories.find(classId);
        const LastMade made{classId, factory == m_factories.end() ? nullptr : factory->second,
                            m_managerClasses.count(classId) != 0};
        if (m_lastMade.size() < kClassesKept) {
            m_lastMade.push_back(made);
        } else {
            m_lastMade[m_nextReplaced] = made;
            m_nextReplaced = (m_nextReplaced + 1) % kClassesKept;
        }
        return made;
    }
    void ForgetClassesMade()
    {
        m_lastMade.clear();
        m_nextReplaced = 0;
    }
    static constexpr std::size_t kClassesKept = 16;
    std::vector<LastMade> m_lastMade; // CreateObject's classes met last
    std::size_t m_nextReplaced = 0;
    // The table: ids come from the counter, so a bit per id answers FindObject and keeps id
    // order without a node per object.
    IDTable m_byId;
    std::size_t m_objectCount = 0;
    std::string m_className;                            // ReadClassID's buffer
    std::vector<std::pair<K, std::size_t>> m_classesByName; // ReadClassID's classes met, name lengths
    CQNIDRemap m_remap;
    struct QueuedRef {
        CQNObjectPtrBaseT<K>* ref;
        typename CQNObjectPtrBaseT<K>::Rebinder rebind;
    };
    std::vector<QueuedRef> m_refs; // queued for re-linking; each knows its index
    std::uint32_t m_queueNumber = 0; // while references are queued (QueueSlot)
    Context* m_context = nullptr;
    CQNClassIDDecoderT<K>* m_decoder = nullptr;
    std::int32_t m_nextId = 0;
    std::int32_t m_givenId = -1; // the id CreateObjectAt hands the object it makes
    bool IsStandInClass(K classId) const
    {
        for (const K& standIn : m_standInClasses)
            if (IsSameClass(classId, standIn))
                return true;
        return false;
    }
    std::vector<K> m_standInClasses;
    IStandInReader* m_standInReader = nullptr;
    bool m_recordingIds = false;
    bool m_loading = false;
    bool m_loadRefused = false;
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
