/*
 * Marks each new model object with its family, which AsKernelObject checks before casting, then
 * registers it for undo.
 */
#include "kernel/QNKernelObject.h"

#include "kernel/QNStateUndoManager.h"

CQNKernelObject::CQNKernelObject(CQNKernelContext& context)
    : CQNObject_RTTITyped(context), CQNStateUndoObject(nullptr)
{
    SetFamily(EFamily::kModel);
    if (CQNStateUndoManager* undo = context.GetUndoManager())
        undo->RegisterObject(this);
}
