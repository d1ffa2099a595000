#pragma once
// Item 30 of the native file: the model kernel's object table (CQNObjectManagerT's record:
// format version, object count, objects), followed by the undo level limit (32-bit, 0 = none).
//
// Storing writes the serialisation manager's version as the format version (and makes it the
// object manager's format version to store). Loading refuses a format version newer than the
// serialisation manager's, re-creates the objects under new ids and leaves the remap table
// (stored id -> new id) filled, so that items read later find stored ids with
// FindStoredObject; AfterSerialize, which runs last for this item, empties it. A failed load
// of the table cancels its kernel update and empties the table at once; a load that fails in
// a later item empties it in OnSerializeFailed.

#include "kernel/QNSerializationItem.h"

#include <cstdint>

class CQNKernel;

class CQNSerializationKernelItem : public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 30;

    explicit CQNSerializationKernelItem(CQNKernel& kernel) : m_kernel(kernel) {}

    std::uint32_t GetItemID() const override { return kItemID; }
    void Serialize(CQNArch& archive) override;
    // Loading: forgets a remap table left by an earlier load that did not finish.
    void BeforeSerialize(CQNArch& archive) override;
    // Loading: empties the remap table (after a success or a failure).
    void AfterSerialize(CQNArch& archive) override;
    void OnSerializeFailed(CQNArch& archive) override { AfterSerialize(archive); }

private:
    CQNKernel& m_kernel;
};
