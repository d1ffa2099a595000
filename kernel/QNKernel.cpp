/*
 * Runs nested updates on one counter and owns the parts they involve. The context only forwards to
 * its kernel, so code that holds a context can open and close updates without knowing the kernel.
 * The step of the counter from 0 to 1 opens the undo manager's update, and the step back to 0
 * closes or cancels it.
 */
#include "kernel/QNKernel.h"

#include "kernel/QNStateUndoManager.h"

void CQNKernelContext::BeginUpdate()
{
    if (m_kernel)
        m_kernel->BeginUpdate();
}

void CQNKernelContext::EndUpdate()
{
    if (m_kernel)
        m_kernel->EndUpdate();
}

void CQNKernelContext::CancelUpdate()
{
    if (m_kernel)
        m_kernel->CancelUpdate();
}

CQNStateUndoManager* CQNKernelContext::GetUndoManager() const
{
    return m_kernel ? m_kernel->GetUndoManager() : CQNContext_RTTITyped::GetUndoManager();
}

CQNKernel::CQNKernel(CQNStateUndoManager* undoManager)
    : m_undoManager(undoManager),
      m_secondEventManager(std::make_unique<CQNEventManagerT<CQNEventEnum>>(true, false)),
      m_kernelEventManager(std::make_unique<CQNKernelEventManager>(false, true)),
      m_messageBroadcaster(std::make_unique<CQNKernelMessageBroadcaster>())
{
    m_kernelEventManager->SetSecondEventManager(m_secondEventManager.get());
}

CQNKernel::~CQNKernel()
{
    // Objects hold a reference to the context and so go before it. The kernel event manager keeps
    // a raw pointer to the second manager and so goes before that.
    m_objectManager.reset();
    m_context.reset();
    m_messageBroadcaster.reset();
    m_kernelEventManager.reset();
    m_secondEventManager.reset();
}

void CQNKernel::SetContext(std::unique_ptr<CQNKernelContext> context)
{
    m_context = std::move(context);
    if (m_context && m_objectManager)
        m_objectManager->SetContext(m_context.get());
}

bool CQNKernel::SetObjectManager(std::unique_ptr<CQNObjectManager_RTTITyped> manager)
{
    m_objectManager = std::move(manager);
    if (m_objectManager)
        m_objectManager->SetContext(m_context.get());
    // With no update open this delivers at once. Inside an open one the count only goes from 1 to
    // 2 and back.
    BeginUpdate();
    EndUpdate();
    return true;
}

void CQNKernel::BeginUpdate()
{
    if (m_dispatching)
        return;
    if (m_updateCount++ > 0)
        return;
    ++m_updateSerial;
    if (m_undoManager)
        m_undoManager->BeginUpdate(nullptr);
}

void CQNKernel::EndUpdate()
{
    if (m_dispatching)
        return;
    // An unmatched call leaves the count at 0 instead of making it negative.
    if (!QN_ASSERT(m_updateCount > 0))
        return;
    if (--m_updateCount > 0)
        return;
    // The count is already 0 here. Without the flag, a listener's own bracket would count as
    // outermost and start a second dispatch inside this one.
    m_dispatching = true;
    m_kernelEventManager->DispatchEvents();
    m_secondEventManager->DispatchEvents();
    if (m_undoManager)
        m_undoManager->EndUpdate();
    m_dispatching = false;
}

void CQNKernel::CancelUpdate()
{
    if (m_dispatching)
        return;
    if (!QN_ASSERT(m_updateCount > 0))
        return;
    if (--m_updateCount > 0)
        return;
    m_kernelEventManager->DiscardEvents();
    m_secondEventManager->DiscardEvents();
    if (m_undoManager)
        m_undoManager->CancelUpdate();
}
