#pragma once
// The kernel property object: one per model kernel (a manager class, class id 2), holding the
// workspace-wide settings as a table property id -> CQNVariant. The table lives in the
// object's snapshot record, so a property change is undone with its update; every change runs
// in a kernel update and posts one CQNEventUpdateKernelProp.
//
// Found with GetManager(kQNKernelPropertyClassID). Setters compare first: a value that equals
// the stored one in the setter's own type (the variant's conversions: to bool, to double
// exactly, to unsigned 32-bit, text unit by unit) changes nothing and posts nothing.
//
// Archive form: count (32-bit), then per entry in ascending id order the id (32-bit) and the
// variant. Loading adds to the table and replaces what it names; ids the data lacks keep their
// values (the defaults of the kernel set-up).

#include "kernel/QNKernelEventManager.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNVariant.h"

#include <cstdint>
#include <map>
#include <memory>

constexpr nb_ClassID kQNKernelPropertyClassID = nb_ClassID(2);
constexpr CQNEventEnum kQNEventUpdateKernelProp = CQNEventEnum(1);

// Snapshot record of CQNKernelProperty.
class CQNKernelPropertyProp : public CQNStateUndoObjectData {
public:
    // Same ids and, pair by pair, equal variants (doubles within the variant's tolerance).
    bool IsEqual(const CQNStateUndoObjectData& other) const override;
    void CopyFrom(const CQNStateUndoObjectData& other) override;

    std::map<std::int32_t, CQNVariant> values;
};

class IQNKernelProperty : public virtual IQNKernelObject {
public:
    virtual void SetBool(std::int32_t id, bool value) = 0;
    // Copies the zero-terminated text (null reads as empty).
    virtual void SetString(std::int32_t id, const char16_t* text) = 0;
    virtual void SetDouble(std::int32_t id, double value) = 0;
    // Stored as the unsigned 32-bit kind.
    virtual void SetInt(std::int32_t id, std::int32_t value) = 0;
    // The stored value, or null for an id never set. Points into the current snapshot record,
    // which the end of an update, undo and redo replace: use it at once, never keep it.
    virtual const CQNVariant* GetValue(std::int32_t id) const = 0;
};

class CQNKernelProperty : public IQNKernelProperty, public CQNKernelManager {
public:
    explicit CQNKernelProperty(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kQNKernelPropertyClassID; }
    bool IsKindOf(nb_ClassID id) const override { return id == kQNKernelPropertyClassID; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNKernelPropertyProp>();
    }

    void SetBool(std::int32_t id, bool value) override;
    void SetString(std::int32_t id, const char16_t* text) override;
    void SetDouble(std::int32_t id, double value) override;
    void SetInt(std::int32_t id, std::int32_t value) override;
    const CQNVariant* GetValue(std::int32_t id) const override;

    // Loading opens no update and posts nothing: the object store runs inside its own update.
    void Serialize(CQNArch& archive) override;

private:
    template <class Same, class Store>
    void Set(std::int32_t id, Same same, Store store);
};

// Posted for every property change; event id 1.
class CQNEventUpdateKernelProp : public CQNKernelEventBase {
public:
    explicit CQNEventUpdateKernelProp(std::int32_t propertyId) : m_propertyId(propertyId) {}
    CQNEventEnum GetID() const override { return kQNEventUpdateKernelProp; }
    std::unique_ptr<CQNKernelEventBase> Clone() const override
    {
        return std::make_unique<CQNEventUpdateKernelProp>(m_propertyId);
    }
    std::int32_t GetPropertyID() const { return m_propertyId; }

private:
    std::int32_t m_propertyId;
};
