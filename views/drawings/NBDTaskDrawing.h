#pragma once
// One task of the Gantt chart in its drawing: the bar of a task, a summary task (phase) or a
// milestone, with its progress part, the label right of it, the deadline marker, a critical
// outline and, during a drag onto another bar, a highlight. It knows no tasks or dates: the
// chart feeds it x positions from the time scale and turns positions back into dates when
// one of its two events arrives.
//
// Origin, size and visibility live outside the undo history (they follow the model); the
// label, kind, deadline and critical flag are in the snapshot record.
// Handles: the kernel's left and right edge handles and the completion handle (plain task
// bars only), the deadline handle (while the deadline shows). A bar keeps them as values
// (their ids, enabled flags and the places that do not follow from its rectangle) and makes
// their objects only when something asks for them: a hit test or a rectangle that meets one,
// GetZone or FindZoneOfClass (a drag, a cursor), a change of an enabled flag that an undo
// step must be able to take back. The store writes the records the objects would write.
// Coordinates are view units relative to the bar's top left unless called chart x.

#include "appdata/GTBarStyle.h"
#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "drawing/kernel/QNDDrawing.h"
#include "framework/QNStyle.h"
#include "kernel/QNCowText.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class CNBGanttDrawManager;

QN_DECLARE_CLASS_RECORD(CNBDTaskDrawing);
QN_DECLARE_CLASS_RECORD(CNBDTaskCompleteActiveZone);
QN_DECLARE_CLASS_RECORD(CNBDTaskDeadlineActiveZone);

// The face the Gantt chart drives a bar through.
class INBDTaskDrawing : public IGTBarKind {
public:
    // An empty text clears the label; the label is measured again on the next paint.
    virtual void SetLabel(const std::u16string& label) = 0;
    virtual std::u16string GetLabel() const = 0;
    // Chart x of start and finish (the bar is never under 3 wide) and the row's centre y; a
    // milestone is a 10 x 10 square centred on the start.
    virtual void SetBounds(double xStart, double xFinish, double yCentre) = 0;
    // The same across the chart, the bar's height where its row placed it.
    virtual void SetSpan(double xStart, double xFinish) = 0;
    virtual void SetKind(std::int32_t kind) = 0;
    // Chart x of the completion, clamped onto the bar; maxWidth -1 stands for the bar's width.
    virtual void SetCompleteX(double x, double maxWidth) = 0;
    virtual void SetDeadline(double x, bool shown) = 0;
    virtual double GetDeadlineOffset() const = 0;
    // The completion relative to the bar's left edge, 0 to the bar's width.
    virtual double GetCompleteX() const = 0;
    virtual void SetCritical(bool critical) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void SetCentreY(double y) = 0;
};

// The handle on the completion (10 wide, full height).
class CNBDTaskCompleteActiveZone : public CQNDActiveZone {
public:
    QN_RTTI_CLASS(CNBDTaskCompleteActiveZone)
    using CQNDActiveZone::CQNDActiveZone;
};

// The handle on the deadline marker (10 wide, full height).
class CNBDTaskDeadlineActiveZone : public CQNDActiveZone {
public:
    QN_RTTI_CLASS(CNBDTaskDeadlineActiveZone)
    using CQNDActiveZone::CQNDActiveZone;
};

// A bar's completion or deadline was dragged: the receiver reads the new position from it.
template <CQNDDrawKernelEventEnum Id>
class CNBDDrawKernelEventTaskT : public CQNDDrawKernelEventT<Id> {
public:
    explicit CNBDDrawKernelEventTaskT(INBDTaskDrawing* drawing) : m_drawing(drawing) {}
    bool IsKindOf(CQNDDrawKernelEventEnum id) const override { return id == Id; }
    INBDTaskDrawing* GetDrawing() const { return m_drawing; }

private:
    INBDTaskDrawing* m_drawing;
};
using CNBDDrawKernelEventTaskCompleteUpdate = CNBDDrawKernelEventTaskT<DKE_TASK_COMPLETE_UPDATE>;
using CNBDDrawKernelEventTaskDeadlineUpdate = CNBDDrawKernelEventTaskT<DKE_TASK_DEADLINE_UPDATE>;

// The kind sits with the flags: no padding, so a bar's record takes one allocator size class
// less.
struct CNBDTaskDrawingFields {
    CQNCowText label; // shared by the record's copies, none when empty: a bar is one of thousands
    double deadlineOffset = 0.0;
    // The bar's x the offset was measured at. A hidden marker that follows keeps its chart x
    // while the bar moves (its offset is read against the bar's x now): moving a bar writes no
    // record for it.
    double deadlineBarX = 0.0;
    std::int32_t kind = INBDTaskDrawing::kTask;
    bool deadlineShown = false;
    bool deadlineFollows = false;
    bool critical = false;
    bool operator==(const CNBDTaskDrawingFields&) const = default;
};
using CNBDTaskDrawingProp = TQNPropT<CQNDDrawingProp, CNBDTaskDrawingFields>;

// The style face (IQNStyleContainer) lets the format pane edit a bar as it edits a grid row:
// the container style is the one that applies, the own style a private copy made on first use.
class CNBDTaskDrawing : public CQNDDrawing, public INBDTaskDrawing, public IQNStyleContainer {
public:
    QN_RTTI_CLASS(CNBDTaskDrawing)
    using Prop = CNBDTaskDrawingProp;
    // Height of every bar; width of the two own handles.
    static constexpr double kBarHeight = 10.0;
    static constexpr double kHandleWidth = 10.0;
    static constexpr double kMinWidth = 3.0;
    // The label's gap to the bar.
    static constexpr double kLabelGap = 6.0;

    using CQNDDrawing::CQNDDrawing;
    // Handles made from kept values outlive the bar in the object table: they learn it went.
    ~CNBDTaskDrawing() override;
    // The bar behind the chart's face (the one class that has it), without a cross cast:
    // block commands ask it for thousands of bars.
    static CNBDTaskDrawing* Of(INBDTaskDrawing* bar) { return static_cast<CNBDTaskDrawing*>(bar); }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Init() override;
    void Serialize(CQNArch& archive) override;

    void SetLabel(const std::u16string& label) override;
    std::u16string GetLabel() const override;
    void SetBounds(double xStart, double xFinish, double yCentre) override;
    void SetSpan(double xStart, double xFinish) override;
    // The handles' places follow the bar outside the history, as the bar's own do, and
    // their view origins are read through the bar: a bar shifted with its row writes into
    // the bar alone.
    void KeepHandlesLive();
    bool ZonesFollowOrigin() const override;
    // After a load the stored handles are made to follow the bar as placed ones do: left in
    // the history, every shift of the bar would write a record for each of them.
    void ReattachListeners(CQNListener* fallback) override;
    // Its links hear it through their chain; the draw manager, which joined first, straight.
    bool LetsManagerHearStraight() const override { return true; }
    CQNDConnectorChain* ConnectorChain() const override { return &m_links; }
    void SetKind(std::int32_t kind) override;
    std::int32_t GetKind() const override;
    void SetCompleteX(double x, double maxWidth) override;
    void SetDeadline(double x, bool shown) override;
    double GetDeadlineOffset() const override;
    bool IsDeadlineShown() const;
    double GetCompleteX() const override;
    void SetCritical(bool critical) override;
    bool IsCritical() const;
    void SetShown(bool shown) override;
    void SetCentreY(double y) override;
    // Out of sight a reschedule moves the bar's rectangle alone (CNBGanttDrawManager::
    // BringUpToDate): its handles and its filing in the hit index follow here.
    void PlaceLeftParts();
    // The next paint measures the label again (after the time scale changed). A bar without
    // a label has nothing to measure: left unmeasured it would paint in every repaint.
    void ResetLabelWidth() { m_labelMeasured = GetLabel().empty(); }
    bool IsLabelMeasured() const { return m_labelMeasured; }
    double GetLabelWidth() const { return m_labelWidth; }

    // A bar moves sideways only; the deadline marker keeps its place in the chart.
    void MoveBy(const CQNPoint& delta) override;
    void CopyProperties(const CQNDDrawing& source) override;
    void PlaceHandles() override;
    bool IsPaintNeeded(const CQNRect* area) override;
    void DrawContent(ITMGraphics& graphics) override;
    // The label and the deadline marker are painted outside the bar: repaints and the hit
    // index cover them through this.
    void WidenArea(CQNRect& rect) const override;
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;
    // A link of the bar was laid: its links are read at its next move (a link put back by
    // undo or redo, or given new ends, is marked stale itself).
    void ForgetLinksNotedStale() { m_linksNotedStale = false; }

    // A quiet move reads, past the zone's head and origin, the drawing's children mark and
    // the bar's handle list and flags, which lie together after it: a shift of thousands of
    // bars asks for those lines ahead too.
    void PrefetchForMove() const
    {
        PrefetchSelf();
        const char* flags = reinterpret_cast<const char*>(&m_madeHandles);
        __builtin_prefetch(flags - 32);
        __builtin_prefetch(&m_deadlineHeld);
    }
    // Placing a bar (a reschedule's relayout) reads the same, then its handles, its links'
    // chain and, when it resizes, the sizes it had before: a vector behind a pointer, whose
    // head and items come in two steps some bars apart (withItems on the later one).
    void PrefetchForPlace() const
    {
        PrefetchForMove();
        __builtin_prefetch(&m_beforeResizes);
        __builtin_prefetch(&m_links);
    }
    void PrefetchResizes(bool withItems) const
    {
        if (const std::vector<SBeforeResize>* kept = m_beforeResizes.get())
            __builtin_prefetch(withItems ? static_cast<const void*>(kept->data()) : kept);
    }

    // ---- handles kept as values ----
    // Whether the handles are still values (no object made for them).
    bool AreHandlesUnmade() const { return m_handlesHeld && !m_madeHandles; }
    // Makes the objects of handles kept as values, at their ids: in the open update when the
    // bar was made in it (undone with the bar), else as if they had been there all along.
    void MakeHandles() const;
    // While a load that files no undo step reads: a handle's record that stands where placing
    // the bar would put it, heard by the bar alone, is kept as values, not made.
    bool KeepLoadedZone(const ClassID* zoneClass, std::int32_t storedId, std::int32_t id, std::int32_t storedOwner,
                        const CQNDActiveZone::SLoadedZone& zone) override;
    // After the load linked its references: all four kept, the bar holds them as values;
    // some, the kept ones are made in their places, as the others were.
    void ResolveRefs() override;
    std::size_t GetZoneCount() const override;
    CQNDActiveZone* GetZone(std::size_t index) const override;
    std::int32_t IndexOfZone(const CQNDActiveZone* zone) const override;
    CQNDActiveZone* FindZoneOfClass(const ClassID* zoneClass) const override;
    CQNDActiveZone* AddZone(std::int32_t cursor, const ClassID* zoneClass) override;
    void MoveZoneTo(CQNDActiveZone* zone, std::size_t index) override;
    CQNDActiveZone* HitTest(const CQNPoint& point) override;
    std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect) override;
    CQNRect GetHitBounds() const override;
    void CollectUnmadeZones(std::vector<SQNDUnmadeZone>& zones) const override;
    void StoreUnmadeZone(CQNArch& archive, int index) const override;

    // IQNStyleContainer, as a grid row has it: the set style becomes the own one (null: none);
    // a style of another kernel is refused.
    IQNStyle* GetContainerStyle() override { return GetStyle(false); }
    void SetContainerStyle(IQNStyle* style) override;
    IQNStyle* GetContainerOwnStyle() override { return GetOwnStyle(); }

protected:
    const CQNDZoneList* KeptZones() const override;
    CQNDZoneList* EditKeptZones() override;
    void StoreZoneRefs(CQNArch& archive) const override;

private:
    const Prop* ReadT() const { return ReadStateT<Prop>(); }
    Prop* WriteT() { return GetStateT<Prop>(); }
    // The handle objects made so far (none while they are values).
    CQNDActiveZone* CompleteHandle() const { return CQNDDrawing::FindZoneOfClass(&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone)); }
    CQNDActiveZone* DeadlineHandle() const { return CQNDDrawing::FindZoneOfClass(&QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)); }
    void EnableKindHandles(std::int32_t kind);
    // Enables or disables the handles of the mask (a bit per handle in the kept order).
    void EnableHandles(std::uint32_t mask, bool on);
    // Kept values have no history: they change only where no undo step can hold what they
    // were (the bar is new in the open update, or the update files no step, or nothing
    // records the bar).
    bool MayChangeHeldValues() const;
    // The kernel's part of placing the handles: the edge handles (a kept one's place follows
    // the bar's size by itself).
    void PlaceEdgeHandles();
    // Where a kept handle sits relative to the bar, and its rectangle in the view.
    CQNDHandleBox HeldBox(int index) const;
    bool IsHeldEnabled(int index) const { return (m_heldEnabled & (1u << index)) != 0; }
    // The object of kept handle index, at its id, holding its values; unregistered: made
    // with no undo manager (the caller has it adopted).
    CQNDActiveZone* MakeHeldHandle(CQNObjectManager_RTTIObject& table, int index, bool unregistered);
    CQNRect HeldRect(int index) const;
    // The deadline handle's left edge, made or kept; false without one.
    bool DeadlineLeft(double& left) const;
    // f on the first zone of each of the classes (at most 32), in one pass over the zones.
    template <class F>
    void ForEachHandle(std::initializer_list<const ClassID*> classes, F&& f) const;
    void Place(double xStart, double xFinish, double top);
    // The completion and deadline handles, the deadline's left edge at deadlineLeft.
    void PlaceOwnHandles(double deadlineLeft);
    // Where placing the handles now puts the deadline handle's left edge.
    double HeldDeadlineLeft() const;
    // Whether a quiet move to (origin, size) may leave the parts for later: sideways only,
    // out of the view's band, handles out of the history, filed in cells before and after.
    bool MayLeaveParts(CNBGanttDrawManager& manager, const CQNPoint& origin, const CQNSize& size) const;
    // GetCompleteX for a completion handle whose left edge is left.
    double CompleteXOf(double left) const;
    void OnCompleteHandleMoved(double dx);
    void OnDeadlineHandleMoved(double dx);
    // What WidenArea adds on the left (negative) and right of the bar.
    void OutsideExtent(double& left, double& right) const;
    void DrawLabel(ITMGraphics& graphics, const std::u16string& label, double w, double h);

    // The handle objects once made, in the order of m_held's; the list stays out of the
    // record, as the handles never change with undo. Read with the flags below at every quiet
    // move, so kept beside them.
    mutable std::unique_ptr<CQNDZoneList> m_madeHandles;
    double m_labelWidth = 0.0;
    bool m_labelMeasured = false;
    // The handles are kept as values (m_held) instead of objects.
    bool m_handlesHeld = false;
    // Every handle is out of the history (KeepHandlesLive found all four): a bar keeps its
    // zones for its life, so later placements need not walk them for that.
    bool m_handlesLive = false;
    // All four handles read their view origins through the bar (a loaded handle whose stored
    // view origin was not its bar's sum keeps it, and the bar renews it on every move).
    bool m_handlesFollow = false;
    // Bits: a bar is one of a hundred thousand, and a flag more would take it a size class up.
    // Handles and hit-index filing wait for the bar to come into sight; a resize among the
    // moves left keeps where its deadline handle goes.
    bool m_partsLeft : 1 = false;
    bool m_leftResized : 1 = false;
    // Shifted up or down with its hit-index filing left where it stood, until its shift run
    // reaches it (CNBGanttDrawManager::ShiftBars): a move meanwhile files it afresh.
    bool m_filingLeft : 1 = false;
    // Every link of the bar was marked stale and none was laid since: a further move while
    // its parts wait reads none of them.
    bool m_linksNotedStale : 1 = false;
    // While Place moves the bar, a hidden marker's offset stays the one it had before the
    // move: the handles it places sit where they sat before the offset followed the bar.
    // Place keeps the held values on its stack (a bar is placed at a time, and thousands of
    // bars keep no room for them).
    bool m_deadlineHeld = false;
    // Of the handles kept as values (m_held), a bit each in its order: which are enabled, and
    // which a load is keeping. Beside the flags, where they take no word of their own.
    std::uint8_t m_heldEnabled = 0;
    std::uint8_t m_heldLoadKept = 0;
    double m_leftDeadlineLeft = 0.0; // the deadline handle's place after m_leftResized
    // The bar's x and width before each of its last resizes, newest last, and its deadline
    // handle's left edge then (where a pending placement would have put it). Made at the first
    // resize after the bar's first placement.
    struct SBeforeResize {
        double x;
        double width;
        double deadlineLeft;
    };
    static constexpr std::size_t kBeforeResizesKept = 8;
    std::unique_ptr<std::vector<SBeforeResize>> m_beforeResizes;
    void KeepBeforeResize(const SBeforeResize& before);
    // The four handles (left and right edge, completion, deadline) while the bar keeps them
    // (m_handlesHeld): their ids, then values of objects not made yet. The edge handles' places
    // follow from the bar's size; the completion and deadline handles keep their left edges
    // (their tops are 0) and share a size.
    struct SHeldHandles {
        double completeLeft = 0.0;
        double deadlineLeft = 0.0;
        CQNSize ownSize{2.0, 2.0};
        std::int32_t ids[4] = {-1, -1, -1, -1};
    } m_held;
    // The links that hear the bar.
    mutable CQNDConnectorChain m_links;

    friend class CNBGanttDrawManager;
};
