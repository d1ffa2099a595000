#include "views/GTViewController.h"

#include "kernel/QNKernel.h"
#include "model/GTDocument.h"

namespace {
CGTViewController* s_active = nullptr;
} // namespace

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
    if (s_active == this)
        s_active = nullptr;
}

void CGTViewController::SetActive(CGTViewController* controller, bool activate)
{
    if (activate) {
        if (s_active)
            s_active->OnDeactivate();
        s_active = controller;
        if (controller)
            controller->OnActivate();
    } else if (controller && controller == s_active) {
        controller->OnDeactivate();
        s_active = nullptr;
    }
}

CGTViewController* CGTViewController::GetActive()
{
    return s_active;
}

bool CGTViewController::IsDocumentBusy() const
{
    return m_document && m_document->IsPrinting();
}

void CGTViewController::SetFilter(std::int32_t filterId)
{
    if (filterId != -1 && !AcceptsFilter(filterId))
        return;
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
