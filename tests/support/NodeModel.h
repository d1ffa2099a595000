#pragma once
// A small model kernel for object-store tests, benchmarks and fuzz targets: a node manager
// (class 0x1101) making nodes (0x1105) that carry a value, a name, one reference to a node and
// a list of references to nodes, and marks (0x1106, no data) as objects of another type; the
// kernel property object (class 2); item 30 in a serialisation manager of version 10.
// Header-only and free of the test framework, so benchmarks and fuzz targets can use it.

#include "kernel/QNArch.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNObjectPtr.h"
#include "kernel/QNSerializationKernelItem.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qn::test {

constexpr nb_ClassID kNodeManagerID = nb_ClassID(0x1101);
constexpr nb_ClassID kNodeID = nb_ClassID(0x1105);
constexpr nb_ClassID kMarkID = nb_ClassID(0x1106);

class Node;

struct NodeFields {
    std::int32_t value = 0;
    std::u16string name;
    CQNObjectPtrT<Node> next;
    std::vector<CQNObjectPtrT<Node>> links;
    bool operator==(const NodeFields&) const = default;
};
using NodeProp = CQNStateRecordT<NodeFields>;

class NodeManager : public CQNKernelManager {
public:
    explicit NodeManager(CQNKernelContext& context) : CQNKernelManager(context) {}
    nb_ClassID GetClassID() const override { return kNodeManagerID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kNodeManagerID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<NodeProp>(); }
    void GetObjectClasses(FactoryMap& classes) override;

    void OnBeginLoad() override { log.push_back("begin"); }
    void OnEndLoad() override { log.push_back("end"); }
    void CollectRelatedObjects(std::vector<std::int32_t>& ids) override
    {
        if (collect)
            collect(ids);
    }
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override
    {
        log.push_back("pasted");
        pastedIds = newIds;
        pasteParams = params;
    }

    std::vector<std::string> log;
    std::vector<std::int32_t> pastedIds;
    std::map<std::uint32_t, std::uint32_t> pasteParams;
    std::function<void(std::vector<std::int32_t>&)> collect;
    std::function<void()> duringNodeLoad; // runs inside every node's loading Serialize
};

class Node : public CQNKernelObject {
public:
    explicit Node(CQNKernelContext& context) : CQNKernelObject(context) {}
    nb_ClassID GetClassID() const override { return kNodeID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kNodeID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<NodeProp>(); }

    const NodeProp& Fields() const { return *ReadStateT<NodeProp>(); }
    NodeProp& Edit() { return *GetStateT<NodeProp>(); }

    void Serialize(CQNArch& a) override
    {
        CQNObjectManager_RTTITyped& objects = *GetKernel()->GetObjectManager();
        if (a.IsStoring()) {
            const NodeProp& p = Fields();
            a.WriteInt(p.value);
            a.WriteWString(p.name);
            objects.WriteObjectRef(a, p.next);
            objects.WriteObjectRefs(a, p.links);
            return;
        }
        NodeProp& p = Edit();
        a.ReadInt(p.value);
        a.ReadWString(p.name);
        objects.ReadObjectRef(a, p.next);
        objects.ReadObjectRefs(a, p.links);
        if (auto* manager = static_cast<NodeManager*>(objects.GetManagerObject(kNodeManagerID)); manager && manager->duringNodeLoad)
            manager->duringNodeLoad();
    }
};

class Mark : public CQNKernelObject {
public:
    explicit Mark(CQNKernelContext& context) : CQNKernelObject(context) {}
    nb_ClassID GetClassID() const override { return kMarkID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kMarkID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<NodeProp>(); }
};

inline void NodeManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kNodeID] = &MakeModelObject<Node>;
    classes[kMarkID] = &MakeModelObject<Mark>;
}

// A model kernel set up the way the workspace sets up its own, with item 30 registered in a
// container of version 10.
struct NodeModel {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel;
    std::unique_ptr<CQNSerializationKernelItem> item;
    CQNSerializationManager container;

    NodeModel()
    {
        kernel = std::make_unique<CQNKernel>(&undo);
        kernel->SetContext(std::make_unique<CQNKernelContext>(kernel.get()));
        kernel->BeginUpdate();
        kernel->SetObjectManager(std::make_unique<CQNObjectManager_RTTITyped>());
        objects().RegisterManagerClass(kNodeManagerID, &MakeModelObject<NodeManager>);
        objects().RegisterManagerClass(kQNKernelPropertyClassID, &MakeModelObject<CQNKernelProperty>);
        kernel->EndUpdate();
        undo.ClearAll();
        objects().SetFormatVersion(10);
        container.SetVersion(10);
        item = std::make_unique<CQNSerializationKernelItem>(*kernel);
        container.AddItem(*item);
    }
    ~NodeModel()
    {
        item.reset();
        kernel.reset();
    }

    CQNObjectManager_RTTITyped& objects() { return *kernel->GetObjectManager(); }
    NodeManager& manager() { return *static_cast<NodeManager*>(objects().GetManagerObject(kNodeManagerID)); }
    CQNKernelProperty& properties()
    {
        return *static_cast<CQNKernelProperty*>(objects().GetManagerObject(kQNKernelPropertyClassID));
    }

    // Inside an open update (or one of its own).
    Node* Add(std::int32_t value, const std::u16string& name = {})
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        auto* node = static_cast<Node*>(objects().CreateObject(kNodeID));
        node->Edit().value = value;
        node->Edit().name = name;
        return node;
    }
    // The live nodes in id order.
    std::vector<Node*> Nodes()
    {
        std::vector<Node*> nodes;
        for (const auto& [id, object] : objects().GetObjects())
            if (object->IsAlive() && object->GetClassID() == kNodeID)
                nodes.push_back(static_cast<Node*>(object));
        return nodes;
    }
    Node* FindByName(const std::u16string& name)
    {
        for (Node* node : Nodes())
            if (node->Fields().name == name)
                return node;
        return nullptr;
    }

    // The whole container as bytes.
    std::vector<std::uint8_t> Save()
    {
        auto file = CreateQNMemoryFile(0, 4096);
        CQNArch archive(*file, false);
        if (!container.Serialize(archive))
            return {};
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    }
    // Loads the container; the failure, if any, goes to failure.
    bool Load(const std::vector<std::uint8_t>& bytes, EQNArchFailure* failure = nullptr)
    {
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        const bool ok = container.Serialize(archive);
        if (failure)
            *failure = archive.GetFailure();
        return ok;
    }
};

} // namespace qn::test
