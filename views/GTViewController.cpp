/*
 * Connects a controller to its document: construction subscribes it to the document's
 * notifications and the kernel's events, and undo or redo of its creation switches both listener
 * bases off and on together. It also keeps the view's filter id and marks the document as printing
 * between OnBeginPrinting and OnEndPrinting, which is what IsDocumentBusy reports.
 */
#include "views/GTViewController.h"

#include "kernel/QNKernel.h"
#include "model/GTDocument.h"
#include "views/GTActiveController.h"
#include "views/print/GTPagePrinter.h"

CGTViewController::CGTViewController(CGTDocument* document, bool registerUndo, bool subscribe)
    : CQNStateUndoObject(document && registerUndo ? document->GetStateUndoManager() : nullptr), m_document(document)
{
    if (!document || !subscribe)
        return;
    document->AddListener(this);
    if (CQNKernel* kernel = document->GetKernel())
        kernel->GetSecondEventManager()->AddListener(this);
}

CGTViewController::~CGTViewController()
{
    // The slot only observes its controller, so it must drop the pointer before the object is
    // gone.
    if (m_activeSlot)
        m_activeSlot->Forget(this);
}

CGTViewController* CGTViewController::GetActive() const
{
    return m_activeSlot ? m_activeSlot->Get() : nullptr;
}

void CGTViewController::Deactivate()
{
    if (m_activeSlot)
        m_activeSlot->Deactivate(this);
}

bool CGTViewController::IsDocumentBusy() const
{
    return m_document && m_document->IsPrinting();
}

void CGTViewController::SetFilter(std::int32_t filterId)
{
    if (filterId != -1 && !AcceptsFilter(filterId))
        return;
    // Stored before ApplyFilter, because the row test reads the id back through GetFilter.
    m_filterId = filterId;
    ApplyFilter();
}

void CGTViewController::ResetState()
{
    CQNEventListener::Enable(false);
    CQNListener::Enable(false);
}

void CGTViewController::OnUndoNotify(std::int32_t kind)
{
    // Other kinds leave the listening state as it is.
    if (kind != kRestoredCreated && kind != kRestoredDeleted)
        return;
    const bool listening = kind == kRestoredCreated;
    CQNEventListener::Enable(listening);
    CQNListener::Enable(listening);
}

bool CGTViewController::OnNotify(CQNBroadcaster* /*sender*/, CQNNotification* /*notification*/)
{
    return true;
}

void CGTViewController::OnBeginPrinting()
{
    if (m_document)
        m_document->SetPrinting(true);
}

void CGTViewController::OnEndPrinting()
{
    if (m_document)
        m_document->SetPrinting(false);
}
