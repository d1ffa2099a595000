#pragma once
// The abstract base of resources (class 0x1013, is-a only): what an assignment refers to as
// its resource. It has no data and no operations of its own; no factory makes it.

#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"

class CGTResAssignObjectProp : public CQNStateUndoObjectData {
public:
    bool IsEqual(const CQNStateUndoObjectData&) const override { return true; }
    void CopyFrom(const CQNStateUndoObjectData&) override {}
};

class CGTResAssignObject : public CQNKernelObject {
public:
    explicit CGTResAssignObject(CQNKernelContext& context) : CQNKernelObject(context) {}
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassResAssignObject; }
};
