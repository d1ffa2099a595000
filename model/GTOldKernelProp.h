#pragma once
// Reader of the unit settings of files of format version 9 or older (class 0x1025): a bool
// and three doubles, which become the kernel properties 257, 259, 260 and 258. It writes
// nothing and reads nothing from newer files.

#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"

struct CGTOldKernelPropFields {
    bool operator==(const CGTOldKernelPropFields&) const = default;
};
using CGTOldKernelPropProp = CQNStateRecordT<CGTOldKernelPropFields>;

class CGTOldKernelProp : public CQNKernelManager {
public:
    explicit CGTOldKernelProp(CQNKernelContext& context) : CQNKernelManager(context) {}
    nb_ClassID GetClassID() const override { return kGTClassOldKernelProp; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassOldKernelProp; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTOldKernelPropProp>();
    }
    void Serialize(CQNArch& archive) override;
};
