/*
 * Gives tests a working kernel whose undo history starts empty. Model connects the undo manager,
 * kernel, context and object manager, and Create and SetValue each open their own update bracket.
 * Called alone, each files its change as one undo step; inside an outer bracket the changes join
 * that update. State, Alive and RecordCount walk the object table to compare whole models or to
 * spot leftover records.
 */
#pragma once
// A small project-model kernel for the kernel tests: a thing manager (class 0x1001) that
// makes things (0x1005, a kind of 0x1008), each holding a value and a name.

#include "kernel/QNKernelObject.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kt {

constexpr nb_ClassID kThingManagerID = nb_ClassID(0x1001);
constexpr nb_ClassID kThingID = nb_ClassID(0x1005);
constexpr nb_ClassID kThingFamilyID = nb_ClassID(0x1008);

struct ThingFields {
    int value = 0;
    std::string name;
    // Compares value and name, which lets whole State() maps be compared with ==.
    bool operator==(const ThingFields&) const = default;
};
using ThingProp = CQNStateRecordT<ThingFields>;

class Thing : public CQNKernelObject {
public:
    explicit Thing(CQNKernelContext& context) : CQNKernelObject(context) {}
    nb_ClassID GetClassID() const override { return kThingID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kThingID || id == kThingFamilyID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<ThingProp>(); }
    void Init() override { ++initCalls; }
    void OnStateRestored(std::int32_t kind) override { restoredKinds.push_back(kind); }

    // A deleted thing has no state to read and gives -1, so tests should keep to values of 0 and
    // up.
    int Value() const { return ReadStateT<ThingProp>() ? ReadStateT<ThingProp>()->value : -1; }
    void SetValue(int v)
    {
        CQNUpdateBracket<CQNKernelContext> update(GetKernelContext());
        // Null for a deleted thing, in which case nothing is written and the update stays empty.
        if (ThingProp* p = GetStateT<ThingProp>())
            p->value = v;
    }

    int initCalls = 0;
    // Restore kinds in the order they arrive: undoing and redoing a creation leaves {3, 1},
    // undoing a value change leaves {2}.
    std::vector<std::int32_t> restoredKinds;
};

class ThingManager : public CQNKernelManager {
public:
    explicit ThingManager(CQNKernelContext& context) : CQNKernelManager(context) {}
    nb_ClassID GetClassID() const override { return kThingManagerID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kThingManagerID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<ThingProp>(); }
    // CreateObject(kThingID) depends on this entry to find the function that makes a Thing.
    void GetObjectClasses(FactoryMap& classes) override { classes[kThingID] = &MakeModelObject<Thing>; }
    void OnRegistered() override { ++registeredCalls; }
    int registeredCalls = 0;
};

// The kernel as the model sets it up, recording into its own undo manager.
struct Model {
    // Declared before the kernel, which is given its address, so that it is built first and
    // destroyed last.
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel;

    Model()
    {
        kernel = std::make_unique<CQNKernel>(&undo);
        kernel->SetContext(std::make_unique<CQNKernelContext>(kernel.get()));
        kernel->BeginUpdate();
        kernel->SetObjectManager(std::make_unique<CQNObjectManager_RTTITyped>());
        objects().RegisterManagerClass(kThingManagerID, &MakeModelObject<ThingManager>);
        kernel->EndUpdate();
        // Drops whatever the setup recorded, so that tests can count undo steps from 0.
        undo.ClearAll();
    }
    ~Model() { kernel.reset(); }

    CQNObjectManager_RTTITyped& objects() { return *kernel->GetObjectManager(); }
    Thing* Create(int value = 0)
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        auto* thing = static_cast<Thing*>(objects().CreateObject(kThingID));
        // Written in the same update as the creation, so both form one step and a redo brings the
        // thing back with this value.
        thing->GetStateT<ThingProp>()->value = value;
        return thing;
    }
    // Every object's id, alive flag and fields, for whole-state comparisons.
    std::map<std::int32_t, std::pair<bool, ThingFields>> State()
    {
        std::map<std::int32_t, std::pair<bool, ThingFields>> state;
        for (const auto& [id, object] : objects().GetObjects())
            if (auto* thing = dynamic_cast<Thing*>(object)) {
                // Null for a deleted thing, whose entry becomes {false, default fields}. Other
                // kinds of object, such as the manager, are passed over by the cast above.
                const ThingProp* p = thing->ReadStateT<ThingProp>();
                state[id] = {thing->IsAlive(), p ? static_cast<const ThingFields&>(*p) : ThingFields{}};
            }
        return state;
    }
    // The fields of the live objects by id.
    std::map<std::int32_t, ThingFields> Alive()
    {
        std::map<std::int32_t, ThingFields> alive;
        for (const auto& [id, entry] : State())
            if (entry.first)
                alive[id] = entry.second;
        return alive;
    }
    std::size_t RecordCount()
    {
        // Deleted objects that the history still keeps in the table count too, so records left
        // behind by dropped steps raise the sum.
        std::size_t n = 0;
        for (const auto& [id, object] : objects().GetObjects())
            if (auto* o = dynamic_cast<CQNStateUndoObject*>(object))
                n += o->GetRecordCount();
        return n;
    }
};

} // namespace kt
