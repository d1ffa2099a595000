#include "drawing/kernel/QNDSelectionManager.h"

#include "drawing/kernel/QNDDrawing.h"
#include "kernel/QNStateUndoManager.h"

CQNDSelectionManager::CQNDSelectionManager(CQNContext_RTTIObject& context) : CQNDManager(context)
{
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager()) {
        m_undo = undo;
        undo->AddListener(this);
    }
}

CQNDSelectionManager::~CQNDSelectionManager()
{
    if (m_undo)
        m_undo->RemoveListener(this);
}

void CQNDSelectionManager::Add(CQNDActiveZone* zone)
{
    auto* drawing = dynamic_cast<CQNDDrawing*>(zone);
    if (!drawing || drawing->IsSelected())
        return;
    m_list.items.push_back(MakeObjectRef<CQNDActiveZone>(drawing));
    drawing->SetSelectedFlag(true);
    drawing->Invalidate();
}

bool CQNDSelectionManager::Remove(CQNDActiveZone* zone)
{
    auto* drawing = dynamic_cast<CQNDDrawing*>(zone);
    if (!drawing || !drawing->IsSelected())
        return false;
    for (std::size_t i = 0; i < m_list.items.size(); ++i)
        if (m_list.items[i].Get() == drawing) {
            m_list.items.erase(i);
            break;
        }
    drawing->SetSelectedFlag(false);
    drawing->Invalidate();
    return true;
}

void CQNDSelectionManager::DeselectAll()
{
    for (const auto& ref : m_list.items)
        if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()))
            drawing->SetSelectedFlag(false);
    m_list.items.clear();
}

bool CQNDSelectionManager::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    auto* undo = dynamic_cast<CQNStateUndoNotification*>(notification);
    if (!undo || (undo->GetCode() != 0 && undo->GetCode() != 1))
        return false;
    DeselectAll();
    return true;
}
