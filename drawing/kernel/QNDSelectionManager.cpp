/*
 * Keeps the selection in three places that must agree: an ordered list of references, a selected
 * flag on each drawing, and a map from drawing to list position. Additions and removals change
 * list and flag together. The map is patched where that is cheap and otherwise marked stale, so
 * that the next IndexOf rebuilds it.
 */
#include "drawing/kernel/QNDSelectionManager.h"

#include "drawing/kernel/QNDDrawing.h"
#include "kernel/QNStateUndoManager.h"

CQNDSelectionManager::CQNDSelectionManager(CQNContext_RTTIObject& context) : CQNDManager(context)
{
    // The pointer is kept so that the destructor leaves the same broadcaster without asking the
    // context again; it stays null when there is no undo manager.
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
    // Appending shifts no other entry, so a valid index just takes the new one: with three
    // drawings listed, this one gets position 3. A stale index is left for Reindex.
    if (m_positionsValid)
        m_positions[drawing] = m_list.items.size();
    m_list.items.push_back(MakeObjectRef<CQNDActiveZone>(drawing));
    drawing->SetSelectedFlag(true);
    drawing->Invalidate();
}

void CQNDSelectionManager::Reindex() const
{
    m_positions.clear();
    m_positions.reserve(m_list.items.size());
    std::size_t i = 0;
    for (const auto& ref : m_list.items)
        m_positions.emplace(ref.Get(), i++);
    m_positionsValid = true;
}

std::int32_t CQNDSelectionManager::IndexOf(const CQNDActiveZone* drawing) const
{
    if (!drawing)
        return -1;
    if (!m_positionsValid)
        Reindex();
    const auto it = m_positions.find(drawing);
    return it == m_positions.end() ? -1 : static_cast<std::int32_t>(it->second);
}

void CQNDSelectionManager::MoveTo(CQNDActiveZone* drawing, std::size_t index)
{
    const std::int32_t at = IndexOf(drawing);
    if (at < 0 || index >= m_list.items.size() || static_cast<std::size_t>(at) == index)
        return;
    // The reference is copied before its entry is erased. The index counts in the shortened list:
    // moving A to 2 in A B C D leaves B C D, then gives B C A D.
    const auto ref = m_list.items[static_cast<std::size_t>(at)];
    m_list.items.erase(static_cast<std::size_t>(at));
    m_list.items.insert(index, ref);
    m_positionsValid = false;
}

bool CQNDSelectionManager::Remove(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = zone ? zone->ToDrawing() : nullptr;
    if (!drawing || !drawing->IsSelected())
        return false;
    const std::int32_t at = IndexOf(drawing);
    if (at >= 0) {
        m_list.items.erase(static_cast<std::size_t>(at));
        // The positions after it moved down by one; the last item's stays right.
        if (static_cast<std::size_t>(at) == m_list.items.size())
            m_positions.erase(drawing);
        else
            m_positionsValid = false;
    }
    drawing->SetSelectedFlag(false);
    drawing->Invalidate();
    return true;
}

void CQNDSelectionManager::RemoveMany(const std::unordered_set<CQNDDrawing*>& drawings)
{
    if (drawings.empty())
        return;
    // One rebuilt list replaces an erase and shift per drawing. The kept ones stay in order, and a
    // drawing in the set that is not listed is left untouched.
    decltype(m_list.items) kept;
    for (const auto& ref : m_list.items) {
        auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get());
        if (drawing && drawings.count(drawing)) {
            drawing->SetSelectedFlag(false);
            drawing->Invalidate();
        } else {
            kept.push_back(ref);
        }
    }
    m_list.items = std::move(kept);
    m_positionsValid = false;
}

void CQNDSelectionManager::DeselectAll()
{
    // Flags are cleared while the list still leads to the drawings.
    for (const auto& ref : m_list.items)
        if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()))
            drawing->SetSelectedFlag(false);
    m_list.items.clear();
    m_positions.clear();
    m_positionsValid = true;
}

bool CQNDSelectionManager::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    auto* undo = dynamic_cast<CQNStateUndoNotification*>(notification);
    // Notifications of another type or code leave the selection as it is.
    if (!undo || (undo->GetCode() != 0 && undo->GetCode() != 1))
        return false;
    DeselectAll();
    return true;
}
