/*
 * Drives the draw kernel's mouse interaction as a set of states: each one turns pointer input into
 * selection changes, live moves or posted events and names its successor through SetState. The
 * states share the press point, the hot zone and the add-to-selection flag; a state fills these in
 * before it hands over, because the next one reads them. A typical drag goes from idle to
 * hovering, holding and live move, then back to idle at release. Live moves shift copies only, and
 * the originals change once, at release, after listeners had a chance to veto. Two further states
 * pick the start and end drawing of a connector.
 */
#include "drawing/interaction/QNDKernelStates.h"

#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"

#include <cmath>
#include <unordered_set>

namespace {

// Bits of the modifiers argument, tested with a mask: 3 means both keys are held.
constexpr std::int32_t kShift = 1;
constexpr std::int32_t kCtrl = 2;

// Null for a null zone and for a zone that is not itself a drawing, such as a resize handle. To
// get from a part to its drawing, go through GetOwnerDrawing first.
CQNDDrawing* AsDrawing(CQNDActiveZone* zone) { return dynamic_cast<CQNDDrawing*>(zone); }

CQNDSelectionManager* Selection(CQNDDrawManager& dm) { return dm.GetSelectionManager(); }

// Counts as empty when the draw manager has no selection manager.
std::size_t SelectionCount(CQNDDrawManager& dm)
{
    CQNDSelectionManager* s = Selection(dm);
    return s ? s->Count() : 0;
}

CQNDDrawing* FirstSelected(CQNDDrawManager& dm)
{
    CQNDSelectionManager* s = Selection(dm);
    return s ? AsDrawing(s->At(0)) : nullptr;
}

// Index 0 is what FirstSelected returns and what the moving event reports, so the grabbed drawing
// has to be brought there. A null or unselected drawing leaves the order untouched.
void MakeFirst(CQNDDrawManager& dm, CQNDDrawing* drawing)
{
    if (CQNDSelectionManager* s = Selection(dm); s && drawing && drawing->IsSelected())
        s->MoveTo(drawing, 0);
}

// Returns a copy in selection order, so callers can select, deselect or run listeners while they
// walk through it. Entries that are not drawings are left out.
std::vector<CQNDDrawing*> SelectedDrawings(CQNDDrawManager& dm)
{
    std::vector<CQNDDrawing*> list;
    if (CQNDSelectionManager* s = Selection(dm)) {
        list.reserve(s->Count());
        for (std::size_t i = 0; i < s->Count(); ++i)
            if (CQNDDrawing* d = AsDrawing(s->At(i)))
                list.push_back(d);
    }
    return list;
}

// A zone is a handle when its class id maps to a non-zero handle bit.
bool IsHandle(const CQNDActiveZone* zone) { return zone && QNDHandleBitOf(zone->GetClassID()) != 0; }

double Distance(const CQNPoint& a, const CQNPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

CQNPoint Centre(const CQNRect& r) { return CQNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Kinds 1 and 2 of the draw manager's question to its listeners.
bool Ask(CQNDDrawManager& dm, std::int32_t kind, CQNDDrawing* drawing)
{
    // No drawing means "no" without asking the listeners. A true answer therefore also tells the
    // caller that the drawing is not null.
    if (!drawing)
        return false;
    // The message lives on the stack, and its answer is read as soon as the broadcast returns, so
    // a listener has to answer during the call.
    CQNDrawKernelNotificationMessage message(kind, drawing);
    dm.BroadcastNotification(&message);
    return message.GetAnswer() != 0;
}

} // namespace

// Gives null for a number without a case here. That includes kQNDStateBeginDraw, although the idle
// and hover states switch to it.
std::unique_ptr<CQNDState> QNDMakeKernelState(std::int32_t number, CQNDStateManager& manager)
{
    switch (number) {
    case kQNDStateNothing: return std::make_unique<CQNDStateNothing>(manager);
    case kQNDStateMouseOn: return std::make_unique<CQNDStateMouseOn>(manager);
    case kQNDStateHolding: return std::make_unique<CQNDStateHolding>(manager);
    case kQNDStateWYSIWYG: return std::make_unique<CQNDStateWYSIWYG>(manager);
    case kQNDStateSelecting: return std::make_unique<CQNDStateSelecting>(manager);
    case kQNDStateTextAZMouseDown: return std::make_unique<CQNDStateTextAZMouseDown>(manager);
    case kQNDStateUserDrag: return std::make_unique<CQNDUserDrag>(manager);
    case kQNDStateHandScroll: return std::make_unique<CQNDStateHandScroll>(manager);
    case kQNDStatePrepareRelation: return std::make_unique<CQNDStatePrepareRelation>(manager);
    case kQNDStateProcessRelation: return std::make_unique<CQNDStateProcessRelation>(manager);
    default: return nullptr;
    }
}

// ---- 0: idle -------------------------------------------------------------------------------

void CQNDStateNothing::MouseMove(std::int32_t, const CQNPoint& point)
{
    // The zone is stored before the switch because the hover state takes its cursor and its
    // pressed drawing from it.
    SetHotZone(GetDrawManager().HitTest(point));
    if (GetHotZone())
        SetState(kQNDStateMouseOn);
}

void CQNDStateNothing::LButtonDown(std::int32_t modifiers, const CQNPoint& point)
{
    // Must precede the state change: the rubber band copies the press point on entry and keeps it
    // as the band's fixed corner.
    PressPoint() = point;
    if (GetDrawManager().GetPendingToolMode() != 0) {
        SetState(kQNDStateBeginDraw);
        return;
    }
    // Ctrl alone chooses add mode; Shift has no effect on the band. The flag stays set until the
    // rubber band state is left.
    GetStateManager().SetAddToSelection((modifiers & kCtrl) != 0);
    SetState(kQNDStateSelecting);
}

void CQNDStateNothing::RButtonUp(std::int32_t, const CQNPoint& point)
{
    GetDrawManager().ClearSelection();
    Post(std::make_unique<CQNDDrawKernelEventMouseRightUp>(point.x, point.y, GetHotDrawing()));
}

void CQNDStateNothing::LButtonDblClk(std::int32_t, const CQNPoint& point)
{
    Post(std::make_unique<CQNDDrawKernelEventClickOnFreeSpace>(point.x, point.y));
}

// ---- 1: over a zone ------------------------------------------------------------------------

void CQNDStateMouseOn::MouseMove(std::int32_t, const CQNPoint& point)
{
    SetHotZone(GetDrawManager().HitTest(point));
    if (!GetHotZone())
        SetState(kQNDStateNothing);
}

void CQNDStateMouseOn::LButtonDown(std::int32_t modifiers, const CQNPoint& point)
{
    PressPoint() = point;
    CQNDDrawManager& dm = GetDrawManager();
    CQNDDrawing* drawing = GetHotDrawing();
    // Done on each press, so that a drag of several selected drawings reports the grabbed one as
    // first.
    MakeFirst(dm, drawing);
    if (dm.GetPendingToolMode() != 0) {
        // A tool press goes to the shapes' state 8, which tells a grab of a shape's control
        // points from a new stroke.
        SetState(kQNDStateBeginDraw);
    } else {
        // A plain press on an unselected drawing replaces the selection at once, so a drag that
        // follows moves that drawing. A press on a selected one changes nothing yet, which lets a
        // whole group be dragged. With Shift or Ctrl the decision waits for the holding state: a
        // drag adds the drawing, a release toggles it.
        if (drawing && !drawing->IsSelected() && (modifiers & (kShift | kCtrl)) == 0) {
            dm.ClearSelection();
            dm.Select(drawing);
            PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
        }
        SetState(kQNDStateHolding);
    }
    InvalidateView();
}

void CQNDStateMouseOn::RButtonUp(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    CQNDDrawing* drawing = GetHotDrawing();
    // A right click inside the selection keeps the group; one on an unselected drawing replaces
    // it. The change event goes out in both cases.
    if (drawing && !drawing->IsSelected()) {
        if (SelectionCount(dm) > 0)
            dm.ClearSelection();
        dm.Select(drawing);
    }
    PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
    InvalidateView();
    MakeFirst(dm, drawing);
    Post(std::make_unique<CQNDDrawKernelEventMouseRightUp>(point.x, point.y, drawing));
}

void CQNDStateMouseOn::LButtonDblClk(std::int32_t, const CQNPoint& point)
{
    CQNDActiveZone* zone = GetHotZone();
    // A clickable zone takes the double click for itself and the selection stays as it was.
    // Elsewhere the double click leaves just the hot drawing selected.
    if (zone && zone->IsKindOf(&QN_CLASS_RECORD(CQNDClicableActiveZone))) {
        zone->OnClick(point);
        return;
    }
    GetDrawManager().ClearSelection();
    if (CQNDDrawing* drawing = GetHotDrawing())
        GetDrawManager().Select(drawing);
}

std::int32_t CQNDStateMouseOn::GetCursor() const
{
    CQNDActiveZone* zone = GetHotZone();
    return zone ? zone->GetCursor() : 1;
}

// ---- 2: holding ----------------------------------------------------------------------------

void CQNDStateHolding::MouseMove(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDActiveZone* zone = GetHotZone();
    // Dragging a text zone drags its drawing.
    if (zone && zone->IsKindOf(&QN_CLASS_RECORD(CQNDEditTextActiveZone)))
        SetHotZone(zone->GetOwnerDrawing());
    // The distance must exceed the threshold; one exactly equal to it still counts as a click.
    // Written as a negation, the test also rejects a distance that is not a number.
    if (!(Distance(point, PressPoint()) > kQNDDragThreshold))
        return;
    CQNDDrawManager& dm = GetDrawManager();
    CQNDDrawing* drawing = GetHotDrawing();
    // Completes a Shift or Ctrl press that the hover state left undecided: once it becomes a drag,
    // the drawing joins the selection and travels with it.
    if ((modifiers & (kShift | kCtrl)) != 0 && drawing && !drawing->IsSelected()) {
        dm.Select(drawing);
        PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
    }
    // Without a WYSIWYG manager the state stays in holding, and the release is then handled as a
    // click however far the pointer went.
    if (dm.HasWYSIWYGManager()) {
        SetState(kQNDStateWYSIWYG);
        // The live state starts from the press point, so it needs this move too. With a press at
        // (10, 10) and the pointer now at (18, 10), its first step is (8, 0) and the distance used
        // up by the threshold is not lost.
        HandOnMouseMove(modifiers, point);
    }
}

void CQNDStateHolding::LButtonDown(std::int32_t, const CQNPoint&)
{
    CQNDDrawManager& dm = GetDrawManager();
    CQNDDrawing* drawing = GetHotDrawing();
    if (!drawing)
        return;
    // A selected drawing is only moved to the front; an unselected one replaces the selection.
    if (drawing->IsSelected()) {
        MakeFirst(dm, drawing);
        return;
    }
    dm.ClearSelection();
    dm.Select(drawing);
    PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
}

void CQNDStateHolding::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    CQNDDrawing* drawing = GetHotDrawing();
    // A release without a drag settles the click. With A and B selected, a plain click on B leaves
    // B alone, while Ctrl or Shift on B leaves A. The modifiers are those at the release, not at
    // the press.
    if ((modifiers & (kShift | kCtrl)) == 0) {
        dm.ClearSelection();
        dm.Select(drawing);
    } else if (drawing && drawing->IsSelected()) {
        dm.Deselect(drawing);
    } else {
        dm.Select(drawing);
    }
    PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
    // The listener may have deleted the zone: look it up again.
    if (CQNDActiveZone* zone = GetHotZone(); zone && zone->IsKindOf(&QN_CLASS_RECORD(CQNDClicableActiveZone)))
        zone->OnClick(point);
    SetState(kQNDStateMouseOn);
    InvalidateView();
}

std::int32_t CQNDStateHolding::GetCursor() const
{
    CQNDActiveZone* zone = GetHotZone();
    return zone ? zone->GetCursor() : 5;
}

// ---- 3: live move or resize ----------------------------------------------------------------

void CQNDStateWYSIWYG::Enter()
{
    // Opens an update that Leave closes, so the live move and the final move of the originals both
    // fall inside it.
    CQNDDrawManager& dm = GetDrawManager();
    dm.BeginUpdate();
    // Tells Leave that there is an update and a live move to close.
    m_open = true;
    CQNDActiveZone* hot = GetHotZone();
    CQNDActiveZone* copy = dm.BeginLiveMove(hot);
    m_zones.clear();
    // A drawing drags every copy; a handle (or another zone) drags its one copy.
    if (AsDrawing(hot) && dm.IsLiveMoving())
        if (CQNDWYSIWYGManager* live = dm.GetWYSIWYGManager())
            for (std::size_t i = 0; i < live->Count(); ++i)
                if (CQNDActiveZone* c = live->At(i))
                    m_zones.push_back(c);
    // Reached for a handle or another zone that is no drawing, and also when the live manager
    // yielded no copies for a drawing.
    if (m_zones.empty() && copy)
        m_zones.push_back(copy);
    // Starting from the press point makes the first step cover the whole distance already
    // travelled.
    m_lastPoint = PressPoint();
}

void CQNDStateWYSIWYG::Leave()
{
    // Keeps BeginUpdate and EndUpdate paired: a call without a preceding Enter, or a second one,
    // does nothing.
    if (!m_open)
        return;
    m_open = false;
    CQNDDrawManager& dm = GetDrawManager();
    dm.EndLiveMove();
    // The list only points at copies of the live move, so it is emptied together with it.
    m_zones.clear();
    m_lastPoint = PressPoint();
    dm.EndUpdate();
}

void CQNDStateWYSIWYG::MouseMove(std::int32_t, const CQNPoint& point)
{
    if (point == m_lastPoint)
        return;
    // Steps are relative to the previous move: x going from 10 to 13 to 17 shifts the copies by 3,
    // then by 4.
    const CQNPoint delta(point.x - m_lastPoint.x, point.y - m_lastPoint.y);
    m_lastPoint = point;
    CQNDDrawManager& dm = GetDrawManager();
    if (dm.CanUserDrag(point)) {
        // The switch leaves this state and so ends the live move; returning here keeps the code
        // below from working on copies that are gone.
        SetState(kQNDStateUserDrag);
        return;
    }
    for (CQNDActiveZone* zone : m_zones)
        zone->MoveByNotify(delta);
    auto event = std::make_unique<CQNDDrawKernelEventMovingDrawing>();
    // The position is read from the copy, since the original has not moved yet, while the entry
    // names the selected original. Without copies the point is a default one.
    CQNDActiveZone* first = m_zones.empty() ? nullptr : m_zones.front()->GetOwnerDrawing();
    const CQNPoint at = first ? first->GetViewOrigin() : CQNPoint();
    event->AddEntry(FirstSelected(dm), at.x, at.y);
    Post(std::move(event));
}

void CQNDStateWYSIWYG::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    // The originals get the whole distance from press to release in one step, independent of the
    // moves in between: press (100, 100) and release (130, 90) give (30, -10). A release exactly
    // on the press point moves nothing and posts nothing.
    const CQNPoint press = PressPoint();
    if (point != press) {
        const CQNPoint delta(point.x - press.x, point.y - press.y);
        CQNDDrawManager& dm = GetDrawManager();
        CQNDActiveZone* hot = GetHotZone();
        if (AsDrawing(hot)) {
            // Taken before listeners run, so the veto event and the final move work from the same
            // list even if a listener changes the selection.
            const std::vector<CQNDDrawing*> selected = SelectedDrawings(dm);
            // The event holds a pointer to this local byte, so it has to be delivered before the
            // function returns.
            std::uint8_t veto = 0;
            auto before = std::make_unique<CQNDDrawKernelEventBeforeEndMoving>(delta.x, delta.y, modifiers, &veto);
            for (CQNDDrawing* d : selected) {
                const CQNPoint o = d->GetOrigin();
                before->AddEntry(d, o.x, o.y);
            }
            // Appended, then flushed whatever the flushing state: the veto must be known
            // before anything moves.
            dm.GetEventQueue().PostEvent(std::move(before), false);
            dm.GetEventQueue().Flush();
            if (veto == 0) {
                auto moved = std::make_unique<CQNDDrawKernelEventMoveDrawing>();
                for (CQNDDrawing* d : selected) {
                    // A listener may have deleted a drawing during the flush. Such drawings are
                    // neither moved nor reported, so the move event can even arrive with no
                    // entries.
                    if (d->IsDeleted())
                        continue;
                    SetHotZone(d);
                    d->MoveByNotify(delta);
                    // Read back after the move instead of computed, so the event carries the
                    // origin the drawing really has.
                    const CQNPoint o = d->GetOrigin();
                    moved->AddEntry(d, o.x, o.y);
                }
                Post(std::move(moved));
            }
        } else if (hot) {
            hot->MoveByNotify(delta);
            // Moving a handle is reported as a resize of its owner, with the size read after the
            // move. Other zones move without a kernel event.
            if (IsHandle(hot))
                if (CQNDDrawing* drawing = AsDrawing(hot->GetOwnerDrawing())) {
                    const CQNSize size = drawing->GetSize();
                    Post(std::make_unique<CQNDDrawKernelEventResizeDrawing>(drawing, size.cx, size.cy));
                }
        }
    }
    // Comes after the originals have moved: leaving the state removes the copies and closes the
    // update.
    SetState(kQNDStateNothing);
    // Lets the idle state find the zone under the pointer right away instead of at the next mouse
    // move.
    HandOnMouseMove(modifiers, point);
}

void CQNDStateWYSIWYG::MouseLeave(std::int32_t modifiers, const CQNPoint& point)
{
    // The event is flushed while the live move is still active. The originals stay where they
    // were, since only copies had been shifted.
    if (SelectionCount(GetDrawManager()) > 0)
        PostAndFlush(std::make_unique<CQNDDrawKernelEventStartDragNDrop>());
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

std::int32_t CQNDStateWYSIWYG::GetCursor() const { return m_zones.empty() ? 5 : m_zones.front()->GetCursor(); }

// ---- 4: rubber band ------------------------------------------------------------------------

void CQNDStateSelecting::Enter() { m_lastPoint = PressPoint(); }

// Resetting the flag on exit keeps one Ctrl press from affecting the next band, however this one
// ended.
void CQNDStateSelecting::Leave() { GetStateManager().SetAddToSelection(false); }

void CQNDStateSelecting::MouseMove(std::int32_t, const CQNPoint& point)
{
    if (point == m_lastPoint)
        return;
    CQNDDrawManager& dm = GetDrawManager();
    const bool add = GetStateManager().GetAddToSelection();
    // Starts as the current selection and loses each drawing the band touches; what remains is
    // deselected. With A and B selected and a band over B and C, it shrinks to A, so B and C end
    // up selected. In add mode it stays empty and nothing is deselected.
    std::unordered_set<CQNDDrawing*> leaving;
    if (!add)
        for (CQNDDrawing* d : SelectedDrawings(dm))
            leaving.insert(d);
    const CQNRect band(PressPoint(), point);
    std::vector<CQNDActiveZone*> zones;
    dm.CollectZonesInRect(zones, band);
    for (CQNDActiveZone* zone : zones) {
        CQNDDrawing* d = AsDrawing(zone->GetOwnerDrawing());
        if (!d)
            continue;
        dm.Select(d);
        // A drawing may turn up through several of its zones, or not have been selected before;
        // erasing it is harmless either way.
        leaving.erase(d);
    }
    if (!leaving.empty())
        dm.DeselectMany(leaving);
    SetHotZone(zones.empty() ? nullptr : zones.back());
    dm.SetMarqueeRect(band);
    m_lastPoint = point;
}

void CQNDStateSelecting::LButtonUp(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    dm.SetMarqueeRect(CQNRect());
    // Must be read before the state change, which resets the flag.
    if (!GetStateManager().GetAddToSelection())
        dm.ClearSelection();
    // A release on the press point is a click on empty space: it clears the selection, or keeps it
    // in add mode.
    if (point != PressPoint()) {
        std::vector<CQNDActiveZone*> zones;
        dm.CollectZonesInRect(zones, CQNRect(PressPoint(), point));
        for (CQNDActiveZone* zone : zones) {
            SetHotZone(zone);
            if (CQNDDrawing* d = AsDrawing(zone->GetOwnerDrawing()))
                dm.Select(d);
        }
    }
    // The moves change the selection without posting, so listeners get one event for the whole
    // gesture.
    PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
    SetState(kQNDStateNothing);
    InvalidateView();
}

// Leaving the view completes the band as a release at that point would.
void CQNDStateSelecting::MouseLeave(std::int32_t modifiers, const CQNPoint& point) { LButtonUp(modifiers, point); }

// ---- 5: text zone pressed ------------------------------------------------------------------

void CQNDStateTextAZMouseDown::MouseMove(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    // There is no threshold here: any move off the press point starts a live move, provided there
    // is a WYSIWYG manager.
    if (point == PressPoint() || !dm.HasWYSIWYGManager())
        return;
    // The owner replaces the text zone, so that the live move drags the whole drawing.
    if (CQNDActiveZone* zone = GetHotZone())
        SetHotZone(zone->GetOwnerDrawing());
    SetState(kQNDStateWYSIWYG);
    HandOnMouseMove(modifiers, point);
}

void CQNDStateTextAZMouseDown::LButtonUp(std::int32_t, const CQNPoint& point)
{
    if (CQNDActiveZone* zone = GetHotZone())
        zone->OnClick(point);
    SetState(kQNDStateNothing);
}

// ---- 6: user drag --------------------------------------------------------------------------

void CQNDUserDrag::Enter()
{
    // The press point stays fixed in m_press; m_current follows the pointer and is the free end of
    // the overlay line.
    m_current = m_press = PressPoint();
    GetDrawManager().OnUserDragStart();
}

// Runs on every way out, so each drag start is matched by a stop, with or without a drop.
void CQNDUserDrag::Leave() { GetDrawManager().OnUserDragStop(); }

void CQNDUserDrag::MouseMove(std::int32_t, const CQNPoint& point)
{
    if (point == m_press)
        return;
    m_current = point;
    CQNDDrawManager& dm = GetDrawManager();
    if (dm.CanUserDrag(point))
        SetState(kQNDStateWYSIWYG);
    else
        dm.OnUserDragOver(point);
}

void CQNDUserDrag::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    // The drop is reported before the state change, because leaving the state reports the stop.
    GetDrawManager().OnUserDragDrop(modifiers, point);
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

void CQNDUserDrag::MouseLeave(std::int32_t modifiers, const CQNPoint& point)
{
    // Ends the drag without a drop; the draw manager only hears of the stop.
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

void CQNDUserDrag::DrawOverlay(ITMGraphics& graphics)
{
    CQNDDrawing* drawing = GetHotDrawing();
    // The listeners are asked again on each paint, and the line from the drawing's centre to the
    // pointer appears only if they agree.
    if (!drawing || !Ask(GetDrawManager(), 2, drawing))
        return;
    const CQNPoint from = Centre(drawing->GetBoundingRect());
    graphics.BeginPath();
    graphics.AddLine(from, m_current);
    graphics.StrokePath(CTMPen(TM_COLOR(), 1.0, 0));
}

// ---- 7: hand scroll ------------------------------------------------------------------------

void CQNDStateHandScroll::LButtonDown(std::int32_t, const CQNPoint& point) { m_lastPoint = point; }

void CQNDStateHandScroll::MouseMove(std::int32_t, const CQNPoint& point)
{
    CQNDDrawView& view = GetDrawManager().GetView();
    const CQNPoint scroll = view.GetScrollPosition();
    // Adds the pointer's step to the scroll position: from scroll x 100, a pointer going from 50
    // to 60 gives 110.
    view.ScrollTo(scroll.x + (point.x - m_lastPoint.x), scroll.y + (point.y - m_lastPoint.y));
    m_lastPoint = point;
}

// ---- 14: connector tool armed --------------------------------------------------------------

bool& CQNDStatePrepareRelation::HighlightFlag()
{
    // One value for all instances of this state, kept when the state is left. The state that draws
    // the connector has a separate flag.
    static bool flag = false;
    return flag;
}

void CQNDStatePrepareRelation::MouseMove(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    CQNDActiveZone* hit = dm.HitTest(point);
    CQNDDrawing* old = GetHotDrawing();
    // Moving between zones of one drawing updates the hot zone only; the highlight stays and the
    // listeners are not asked again.
    if (hit && old && hit->GetOwnerDrawing() == old) {
        SetHotZone(hit);
        return;
    }
    if (GetHotZone() && HighlightFlag()) {
        if (old) {
            old->SetHighlighted(false);
            old->InvalidateOwnArea();
        }
        SetHotZone(nullptr);
        HighlightFlag() = false;
    }
    if (!hit)
        return;
    SetHotZone(hit);
    CQNDDrawing* drawing = GetHotDrawing();
    // Listeners decide which drawings may take part in a relation. A refused one still becomes the
    // hot zone, but without a highlight.
    if (Ask(dm, 1, drawing)) {
        drawing->SetHighlighted(true);
        drawing->InvalidateOwnArea();
        HighlightFlag() = true;
    }
}

void CQNDStatePrepareRelation::LButtonDown(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    if (CQNDDrawing* old = GetHotDrawing()) {
        old->SetHighlighted(false);
        old->InvalidateOwnArea();
    }
    CQNDActiveZone* hit = dm.HitTest(point);
    // A press on empty space disarms the tool and returns to idle.
    if (!hit) {
        SetHotZone(nullptr);
        SetState(kQNDStateNothing);
        return;
    }
    CQNDDrawing* drawing = AsDrawing(hit->GetOwnerDrawing());
    // When the listeners refuse, the tool stays armed and the user can press on another drawing.
    if (!Ask(dm, 1, drawing))
        return;
    // The connector state takes its start drawing from the hot zone, so the zone has to be set
    // before the switch.
    SetHotZone(hit);
    drawing->SetHighlighted(true);
    drawing->InvalidateOwnArea();
    SetState(kQNDStateProcessRelation);
}

// ---- 15: drawing a connector ---------------------------------------------------------------

bool& CQNDStateProcessRelation::HighlightFlag()
{
    static bool flag = false;
    return flag;
}

void CQNDStateProcessRelation::Enter()
{
    m_start = nullptr;
    m_moved = false;
}

void CQNDStateProcessRelation::MouseMove(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    m_current = point;
    // The start is caught on the first move, before the hit test below replaces the hot zone.
    if (!m_moved) {
        m_moved = true;
        m_start = GetHotDrawing();
        m_last = point;
    }
    if (m_start) {
        const CQNPoint c = Centre(m_start->GetBoundingRect());
        // The area to repaint spans the line to m_last and the line to the new point, plus 5 on
        // each side for the pen's width. With centre (50, 50), m_last (80, 60) and the pointer at
        // (70, 90), the union is (50, 50)-(80, 90) and (45, 45)-(85, 95) is invalidated.
        CQNRect area(c, m_last);
        const CQNRect now(c, m_current);
        area.left = std::min(area.left, now.left);
        area.top = std::min(area.top, now.top);
        area.right = std::max(area.right, now.right);
        area.bottom = std::max(area.bottom, now.bottom);
        area = CQNRect(area.left - 5, area.top - 5, area.right + 5, area.bottom + 5);
        dm.InvalidateRect(&area);
    }
    // Both are read before SetHotZone, after which the old zone and its drawing could no longer be
    // looked up.
    CQNDActiveZone* oldZone = GetHotZone();
    CQNDDrawing* oldDrawing = GetHotDrawing();
    auto clearOld = [&] {
        // The start drawing is skipped, so it keeps its highlight while the pointer passes over
        // other drawings.
        if (HighlightFlag() && oldDrawing && oldDrawing != m_start) {
            oldDrawing->SetHighlighted(false);
            oldDrawing->InvalidateOwnArea();
        }
    };
    if (CQNDActiveZone* hit = dm.HitTest(point)) {
        SetHotZone(hit);
        if (hit == oldZone || hit->GetOwnerDrawing() == oldDrawing)
            return;
        clearOld();
        CQNDDrawing* drawing = AsDrawing(hit->GetOwnerDrawing());
        if (Ask(dm, 1, drawing)) {
            drawing->SetHighlighted(true);
            drawing->InvalidateOwnArea();
            HighlightFlag() = true;
        }
    } else if (oldZone) {
        SetHotZone(nullptr);
        clearOld();
    }
    m_last = m_current;
}

void CQNDStateProcessRelation::LButtonUp(std::int32_t, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    m_current = point;
    CQNDActiveZone* hit = dm.HitTest(point);
    CQNDDrawing* hot = GetHotDrawing();
    // Without any move since the press the start is still unset, so the pressed drawing is used.
    if (!m_start)
        m_start = hot;
    for (CQNDDrawing* d : {hot, m_start})
        if (d) {
            d->SetHighlighted(false);
            d->InvalidateOwnArea();
        }
    SetHotZone(nullptr);
    // Kept in a local because the member is cleared before the state change, which also stops the
    // overlay from drawing the line.
    CQNDDrawing* start = m_start;
    m_start = nullptr;
    SetState(kQNDStateNothing);
    CQNDDrawing* end = hit ? AsDrawing(hit->GetOwnerDrawing()) : nullptr;
    // Released over empty space or back on the start drawing, the gesture ends without a relation.
    if (end && end != start)
        Post(std::make_unique<CQNDDrawKernelEventAddRelation>(start, end, 1));
    InvalidateView();
}

void CQNDStateProcessRelation::DrawOverlay(ITMGraphics& graphics)
{
    // There is no line until the first move has set the start.
    if (!m_start)
        return;
    graphics.BeginPath();
    graphics.AddLine(Centre(m_start->GetBoundingRect()), m_current);
    graphics.StrokePath(CTMPen(TM_COLOR(), 2.0, 10));
}
