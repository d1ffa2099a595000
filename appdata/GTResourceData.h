#pragma once
// Resource rows: one CGTResourceData per resource, which the resource sheet's grid rows, its
// cell editors and the resource filters work on. Like task rows they keep no copy of a value.
//
// CGTResourceDataManager makes a row on the resource-added event, marks it deleted on the
// resource-deleted event and stores the rows as item 270: a 32-bit count, then the 32-bit
// object id of each row's resource, in id order.

#include "appdata/GTRowDataManager.h"
#include "appdata/GTTaskData.h"
#include "appdata/QNFilter.h"
#include "framework/QNInplaceEditBaseData.h"
#include "model/GTResource.h"

#include <cstdint>
#include <memory>
#include <string>


// The value the cost column's editor carries: the standard cost, the unit of its rate (0-4)
// and whether the resource is a worker, whose cost is a rate per unit.
struct SGTResourceCostValue {
    double cost = 0.0;
    std::int32_t unit = 2;
    bool rate = false;
};

using CGTResourceDataProp = CQNStateRecordT<CGTRowFields>;

class CGTResourceData : public CQNInplaceEditBaseData, public CQNStateUndoObject, public CQNFilterUserData {
public:
    // Registers with the kernel's undo manager, which owns the row from then on.
    CGTResourceData(CQNKernel& kernel, IGTResource& resource);

    IGTResource& GetResource() const { return m_resource; }
    std::int32_t GetObjectID() const;

    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    // EGTResourceType.
    int GetType() const;
    void SetType(int type);
    SGTResourceCostValue GetCost() const;
    // The cost editor's shapes. Setting changes the rate unit of a worker only; the rate
    // flag is not used.
    void GetCost(double& cost, int& unit, bool& rate) const;
    void SetCost(double cost, int unit, bool rate);
    std::u16string GetGroup() const;
    void SetGroup(const std::u16string& group);
    std::u16string GetEMail() const;
    void SetEMail(const std::u16string& email);
    std::u16string GetNote() const;
    void SetNote(const std::u16string& note);

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTResourceDataProp>();
    }

private:
    IGTResource& m_resource; // not owned
};

class CGTResourceDataManager final : public CGTRowDataManagerT<IGTResource, CGTResourceData> {
public:
    static constexpr std::uint32_t kItemID = 270;

    // Needs an open update of the kernel (the document's content creation).
    explicit CGTResourceDataManager(CQNKernel& kernel);

    CGTResourceData* GetResourceData(const IGTResource* resource) const { return Find(resource); }
    // True when it made a row (the resource had none).
    bool AddRow(IGTResource* resource);

    // A manager marked deleted takes its rows with it.
    void OnDelete() override { RemoveAll(); }

    void Serialize(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void OnObjectAdded(Event& event) override;
    void OnObjectDeleted(Event& event) override;
};

// Makes the resource data manager of a document's kernel (its undo manager owns it) and
// registers it as item 270.
CGTResourceDataManager& RegisterResourceRows(CQNKernel& kernel, CQNSerializationManager& items);
