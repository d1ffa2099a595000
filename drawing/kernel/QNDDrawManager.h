#pragma once
// The draw manager: the view of one diagram, the top-level drawing storage, the layer manager
// with its current layer, the update bracket of its kernel and the class table it registers.
//
// Update bracket: CQNDContext::BeginUpdate/EndUpdate/CancelUpdate (or the object's own)
// count levels here. The first level opens an update of the undo manager; when the count
// returns to 0 the end step flushes the rectangles invalidated meanwhile, recomputes the
// document size when a drawing changed it, and closes the undo update, so the whole bracket
// is one undo step; a bracket cancelled at any level runs the cancel step instead, which
// rolls the snapshot records back. The cancel mark is cleared when the outermost level
// closes, so only that bracket rolls back.
//
// Spaces: drawings live in document space, which is the view's space (client pixels plus
// the scroll position, divided by the zoom). Invalidation takes document rectangles and
// converts them to client pixels exactly once, in the view (InvalidateViewRect). When a
// bracket ends with more than kMaxSeparateInvalidations rectangles pending they reach the
// window as their one bounding rectangle: moving ten thousand bars is one repaint, not ten
// thousand region updates.
//
// Showing it: the application adds GetView() to a view host (CWQNView) as a listener; the
// host paints through it, and the zoom and scroll position are the view's.
//
// Paints and hit tests (HitTest, FindDrawingAt) go through a coarse grid over the top-level
// drawings' hit bounds (CQNDHitIndex), kept current drawing by drawing: each drawing whose
// place, size, visibility or listing changes notes itself (NoteHitBoundsChanged), an undo
// notes what it restored, and the next query files those again. So a paint or a pointer
// over thousands of drawings looks only at the few near it, and an edit costs what it moved.

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDDrawingsExtent.h"
#include "drawing/kernel/QNDHitIndex.h"
#include "drawing/kernel/QNDLayer.h"
#include "framework/QNSubstrateInplaceEdit.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNNotification.h"
#include "kernel/QNUpdaterBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class CQNDDrawView;
class CQNDDrawing;
class CQNDSelectionManager;
class CQNDState;
class CQNDStateManager;
class CQNDStyleManager;
class CQNDWYSIWYGManager;
class CQNCustomInplaceEdit;
class CQNStateUndoManager;
class CQNView;
class ITMGraphics;

class CQNDDrawManager;
// A batch removal of the draw manager for the scope; none for a null manager.
class CQNDBatchRemoval {
public:
    explicit CQNDBatchRemoval(CQNDDrawManager* manager);
    ~CQNDBatchRemoval();
    CQNDBatchRemoval(const CQNDBatchRemoval&) = delete;
    CQNDBatchRemoval& operator=(const CQNDBatchRemoval&) = delete;

private:
    CQNDDrawManager* m_manager;
};

struct CQNDDrawManagerFields : CQNDDrawingStorageFields {
    bool operator==(const CQNDDrawManagerFields&) const = default;
};
// The layer list and the top-level drawings.
using CQNDDrawManagerProp = TQNPropT<CQNDLayerManagerProp, CQNDDrawManagerFields>;

// Paints the background of a diagram instead of the plain window colour (the Gantt chart's
// time grid). docRect: the area to repaint; viewRect: the client area in view units.
class IQNDBackgroundDrawListener {
public:
    virtual ~IQNDBackgroundDrawListener() = default;
    virtual void DrawBackground(ITMGraphics& graphics, const CQNRect& docRect, const CQNRect& viewRect) = 0;
};

// The draw manager's broadcast to its listeners. Kind 0 carries, as its subject, the
// document size (view units, zoomed) that UpdateDocumentSize is about to set; a listener may
// widen it. The interaction states ask with kind 1 (may the subject drawing be an end of a
// new connector?) and kind 2 (is it a drop target?), reading the answer at once.
class CQNDrawKernelNotificationMessage : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CQNDrawKernelNotificationMessage)
    CQNDrawKernelNotificationMessage(std::int32_t kind, void* subject)
        : CQNNotificationMessage(kind, reinterpret_cast<std::intptr_t>(subject), 0)
    {
    }
    void* GetSubject() const { return reinterpret_cast<void*>(GetFirst()); }
    // Kinds 1 and 2: non-zero when a listener accepts the subject drawing.
    std::int32_t GetAnswer() const { return static_cast<std::int32_t>(GetSecond()); }
    void SetAnswer(std::int32_t answer) { SetSecond(answer); }
    CQNRect* GetRect() const { return GetCode() == 0 ? static_cast<CQNRect*>(GetSubject()) : nullptr; }
};

class CQNDDrawManager : public CQNDLayerManager,
                        public CQNDDrawingStorage,
                        public CQNUpdaterBase,
                        public CQNSubstrateInplaceEdit {
public:
    QN_RTTI_CLASS(CQNDDrawManager)
    using Prop = CQNDDrawManagerProp;
    // Beyond this many rectangles, one bracket repaints their bounding rectangle.
    static constexpr std::size_t kMaxSeparateInvalidations = 32;

    explicit CQNDDrawManager(CQNContext_RTTIObject& context);
    ~CQNDDrawManager() override;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    const CQNDDrawingStorageFields* ReadStorage() const override { return ReadStateT<Prop>(); }
    CQNDDrawingStorageFields* WriteStorage() override { return GetStateT<Prop>(); }

    // ---- the view ----
    CQNDDrawView& GetView() const { return *m_view; }
    // The view's zoom factors (1, 1 unless the application zooms).
    double GetZoomX() const;
    double GetZoomY() const;
    void SetZoom(double x, double y);

    // ---- update bracket (both the object face and the updater face) ----
    void BeginUpdate() override { UpdaterBegin(); }
    void EndUpdate() override { UpdaterEnd(); }
    void CancelUpdate() override { UpdaterCancel(); }
    // A view rectangle to repaint when the outermost bracket ends.
    // Beyond kMaxSeparateInvalidations only their bounding rectangle is kept.
    void AddPendingInvalidation(const CQNRect& rect);
    // The first kMaxSeparateInvalidations + 1 pending rectangles, in order.
    const std::vector<CQNRect>& GetPendingInvalidations() const { return m_pendingInvalidations; }
    // Repaints a document rectangle (null: the whole view): collected while a bracket is
    // open, handed to the view at once otherwise (redrawn at once with repaintNow). Nothing
    // while printing or while invalidation is suspended.
    void InvalidateRect(const CQNRect* docRect, bool repaintNow = false);
    void InvalidateDocRect(const CQNRect& rect) { InvalidateRect(&rect, false); }
    // Between these, a drawing whose geometry stays out of the history moves without
    // repainting its old and new place one by one, and its connectors only note that their
    // route is stale: for moves of thousands of drawings (rows inserted above them). The
    // outermost end repaints the whole view once.
    void BeginQuietMoves() { ++m_quietMoves; }
    void EndQuietMoves();
    bool AreMovesQuiet() const { return m_quietMoves > 0; }
    std::int32_t GetQuietMoveDepth() const { return m_quietMoves; }
    virtual void SuspendInvalidation() { m_invalidationSuspended = true; }
    virtual void ResumeInvalidation() { m_invalidationSuspended = false; }
    bool IsInvalidationSuspended() const { return m_invalidationSuspended; }
    // Shift, Ctrl or Alt held at the last mouse move (0: none); handles keep the aspect by it.
    virtual std::uint32_t GetLastModifiers() const { return m_lastModifiers; }
    void SetLastModifiers(std::uint32_t modifiers) { m_lastModifiers = modifiers; }
    // A drawing being deleted leaves the interaction parts (hot drawing, selection).
    virtual void DropFromInteraction(CQNDActiveZone* drawing);
    // A zone's hit bounds, visibility or listing changed (also outside a bracket, for
    // unrecorded origins): its top-level drawing is filed again before the next paint or hit
    // test. A child or attached zone stands for the top-level drawing it belongs to. Repaints
    // alone (hot drawing, selection) need no note.
    void NoteHitBoundsChanged(const CQNDActiveZone* zone);
    // A top-level drawing whose filing a derived manager leaves for later, noting it again
    // before any query that meets the y range [top, bottom] (which holds its hit bounds): a
    // note it has waits with it, when it is filed within that range too (else every query
    // would have to know of it).
    void DropHitNote(const CQNDActiveZone& zone, double top, double bottom);
    // Every top-level drawing is filed anew before the next query (a load).
    void MarkHitIndexStale() { m_hitRefile = true; }
    // Work a derived manager left for later on drawings out of sight is done for what the
    // query may meet before the index answers it, and all of it (null) before the drawings
    // are stored or copied.
    virtual void BringUpToDate(const CQNDHitIndex::Query* query) { (void)query; }
    // Whether a listed drawing filed where the query looks lies outside it all the same: what
    // a derived manager left for later stays filed where it last stood until it is done.
    // Asked after BringUpToDate, for each candidate before it is looked up in the layers.
    virtual bool WaitsOutside(const CQNDActiveZone& zone, const CQNDHitIndex::Query& query) const
    {
        (void)zone;
        (void)query;
        return false;
    }
    // Listed top-level drawings the caller has just moved, each with all its parts, by its
    // dy vertically, quietly (no notice sent, no hit-index or extent note made): the hit
    // index, the drawings extent and the document size follow them in one pass. The index
    // moves what it filed by dy instead of measuring each drawing again.
    struct SShifted {
        CQNDActiveZone* drawing = nullptr;
        double dy = 0.0;
    };
    void NoteDrawingsShifted(const std::vector<SShifted>& drawings);
    // The same for one drawing, while the caller still has it at hand; the caller updates
    // the document size once after the last (UpdateDocumentSizeNowOrAtEnd). False when it
    // did not move.
    bool NoteDrawingShifted(CQNDActiveZone* drawing, double dy);
    // The same, leaving the drawing filed in the hit index where it stood: the derived manager
    // files it again (FileShiftedNow) in its BringUpToDate before any query that may meet
    // where it stood or stands, so that a shift of every bar below a row files the few in sight.
    bool NoteDrawingShiftedLeavingHit(CQNDActiveZone* drawing, double dy);
    // A drawing left so is filed where it stands now (nothing when it is noted or not listed:
    // the next query files it anyway).
    void FileShiftedNow(const CQNDActiveZone& drawing);
    // The same for a drawing moved by (dx, dy), all of it (zones, children and what its hit
    // bounds hold, such as a label), quietly: a bar whose dates moved keeps its size. One
    // whose size changed, or a part of which stayed (a handle placed at a date of its own),
    // is noted the plain way (CQNDDrawing::NoteMovedQuietly).
    bool NoteDrawingMoved(CQNDActiveZone* drawing, double dx, double dy);
    // The document size is recomputed at most once per outermost bracket.
    void SetExtentDirty() { m_extentDirty = true; }
    bool IsExtentDirty() const { return m_extentDirty; }

    // ---- document size ----
    // The union of the visible top-level drawings (connectors never count); only the first
    // may have no width or height. (0, 0, 0, 0) when nothing counts. Of all drawings it costs
    // the drawings changed since the last time (CQNDDrawingsExtent).
    void GetDrawingsExtent(CQNRect& extent, bool selectedOnly) const;
    // A drawing's origin, size, visibility or record changed, or it was deleted.
    void NoteDrawingChanged(const CQNDActiveZone* drawing);
    // A drawing's origin or size just changed: measured now, while it is at hand, not read
    // again at the next question (a reschedule moves a hundred thousand bars).
    void NoteDrawingMeasured(const CQNDActiveZone* drawing);
    const CQNDDrawingsExtent& GetExtentTracker() const { return m_extent; }
    // The extent at the view's zoom, offered to the listeners (kind 0), set as the view's
    // scrollable content. Asked during an undo or redo before its notification reached this
    // manager (a view that heard first placed its drawings), it follows the list put back
    // from the list before, as the notification would, instead of measuring every drawing.
    void UpdateDocumentSize();
    // The same now, or once at the end of the update under way.
    void UpdateDocumentSizeNowOrAtEnd();

    // ---- coordinates (document space is view space; see the header comment) ----
    void ViewToDocRectIn(const CQNRect& client, CQNRect& rect) const;
    void ViewToDocPointIn(const CQNRect& client, CQNPoint& point) const;
    void ViewToDocRect(CQNRect& rect) const;
    // Document to the view's unscrolled client frame (editor placement): the scroll position
    // is subtracted, except while printing.
    void DocToViewRectIn(const CQNRect& client, CQNRect& rect) const;
    void DocToViewPointIn(const CQNRect& client, CQNPoint& point) const;
    void DocToViewRect(CQNRect& rect) const;
    void DocToViewPoint(CQNPoint& point) const;

    // ---- painting ----
    // The view's drawing delegate: Paint, then the interaction overlay.
    virtual void OnDraw(ITMGraphics& graphics, const CQNRect& viewRect);
    // Background, then the visible layers from the bottom, each with its connectors first,
    // then the marquee. viewRect null: the client area.
    virtual void Paint(ITMGraphics& graphics, const CQNRect* viewRect);
    // Layer by layer from the bottom, connectors first in each. Area null: everything.
    virtual void PaintDrawings(ITMGraphics& graphics, const CQNRect* area);
    void SetBackgroundPainter(IQNDBackgroundDrawListener* painter) { m_background = painter; }
    IQNDBackgroundDrawListener* GetBackgroundPainter() const { return m_background; }
    // The rubber band of the selecting state (document units).
    void SetMarqueeRect(const CQNRect& rect);
    const CQNRect& GetMarqueeRect() const { return m_marquee; }

    // ---- printing (the view's own printing face) ----
    virtual void GetPageCount(std::int32_t& count);
    virtual void OnBeginPrinting();
    virtual void OnEndPrinting() {}
    virtual void PrintPage(std::int32_t page, ITMGraphics& graphics);
    const CQNRect& GetPrintableRect() const { return m_printable; }
    const CQNRect& GetHeaderRect() const { return m_header; }
    const CQNRect& GetFooterRect() const { return m_footer; }
    // The part of the diagram on the current page and which of its edges are cut lines
    // (top, left, right, bottom): set by a pagination that uses this printing face.
    void SetPageRect(const CQNRect& rect, const std::array<bool, 4>& edges);

    // ---- input (the interaction states plug in here) ----
    // Mouse kinds as the view delivers them (0 enter, 1 leave, 2 move, 3 left double click,
    // 4 left down, 6 left up, 7 right down, 9 right up); point in view units. Moves always
    // reach the current state; the other kinds only inside the client area. Left and right
    // presses first commit an open in-place edit.
    virtual std::int32_t OnViewMouse(std::int32_t kind, const CQNPoint& point, std::int32_t modifiers);
    // Key kinds 0 down, 1 up (Esc drops a half-drawn tool stroke or the pending tool),
    // 2 character (a letter, digit, space or any code above 255 starts editing the first
    // selected drawing's text in place).
    virtual std::int32_t OnViewKey(std::int32_t kind, std::int32_t key, std::int32_t modifiers);

    // ---- draw-kernel events ----
    // The queue the application's controllers listen to. Delivered events are deleted.
    CQNDDrawKernelEventQueue& GetEventQueue() { return m_events; }
    void PostEvent(std::unique_ptr<CQNDDrawKernelEvent> event, bool flushNow) { m_events.PostEvent(std::move(event), flushNow); }

    // ---- interaction state machine ----
    // Made on first use; lives as long as the draw manager.
    CQNDStateManager& GetStateManagerObject();
    CQNDStateManager* GetStateManager() const { return m_stateManager.get(); }
    // The current state (the machine is made on first use).
    CQNDState* GetCurrentState();
    // State 7 (scrolling by hand) when on, else idle.
    void SetHandScroll(bool on);
    // The armed drawing tool: 1 line, 2 rectangle, 3 ellipse, 4 curve; 0 none.
    std::int32_t GetPendingToolMode() const { return m_pendingToolMode; }
    void SetPendingToolMode(std::int32_t mode) { m_pendingToolMode = mode; }
    // Whether a drag may leave the live move for a drag onto another drawing (state 6); the
    // kernel never lets it. The four hooks of that drag do nothing here.
    virtual bool CanUserDrag(const CQNPoint&) { return false; }
    virtual void OnUserDragStart() {}
    virtual void OnUserDragStop() {}
    virtual void OnUserDragOver(const CQNPoint&) {}
    virtual void OnUserDragDrop(std::int32_t /*modifiers*/, const CQNPoint&) {}

    // ---- live move ----
    // Bound on first use (the draw manager becomes its owner).
    CQNDWYSIWYGManager* GetWYSIWYGManager();
    // Answers the bound manager and unbinds it.
    CQNDWYSIWYGManager* DetachWYSIWYGManager();
    bool HasWYSIWYGManager() const { return m_liveManager != nullptr; }
    bool IsLiveMoving() const { return m_liveMoving; }
    // Opens a bracket that EndLiveMove closes and copies the selection into the live manager.
    // zone: a handle (or another attached zone) to drag: only its drawing is copied and the
    // answer is the copy's zone of the same class; a drawing or null: every selected drawing
    // is copied and the answer is null. Null (and nothing opened) without a live manager.
    CQNDActiveZone* BeginLiveMove(CQNDActiveZone* zone);
    // Deletes the copies and closes BeginLiveMove's bracket (one undo step).
    void EndLiveMove();

    // ---- hot drawing, the face the application uses ----
    // A zone that is no drawing counts as none.
    void SetHotDrawing(CQNDActiveZone* drawing);
    CQNDDrawing* GetHotDrawing() const { return GetHot(); }
    bool IsHotDrawing(const CQNDActiveZone* drawing) const;

    // ---- in-place text editing (the draw manager is the edit host) ----
    // The editor opened over the zone's bounding rectangle (unscaled) with the typed key, or
    // null when the zone's drawing offers none.
    CQNCustomInplaceEdit* BeginTextEdit(CQNDActiveZone* zone, std::int32_t character);
    // The same at a clicked point, over the rectangle at the view's zoom (never smaller than
    // unscaled).
    CQNCustomInplaceEdit* BeginTextEditAt(CQNDActiveZone* zone, const CQNPoint& point);
    CQNDActiveZone* GetEditedZone() const { return m_editedZone; }
    // Clearing the editor clears the edited zone too.
    void SetEdit(CQNCustomInplaceEdit* editor) override;
    void RestoreFocus() override;
    CQNView* GetEditView() override;

    // ---- manager face ----
    // The classes this manager makes (each with the factory of its own class).
    void RegisterClasses(FactoryMap& classes) override;
    // ResetInteraction.
    void InitManager() override { ResetInteraction(); }
    // Keeps a layer and a current layer, puts top-level drawings that lost their layer into
    // it, then AttachStateManager. A paste that left the list and the layers as they were
    // made new objects only: just those re-attach, and nothing listed is filed again.
    void OnLoadEnded() override;
    void OnBeforeLoad() override;
    void AfterPaste(const std::vector<std::int32_t>& pastedIds) override;

    // Creates the first layer and makes it current; the interaction parts start afresh.
    virtual void ResetInteraction();
    // After a load: every loaded zone re-attaches its stored listeners (the interaction
    // state manager stands in for empty references once it exists).
    virtual void AttachStateManager();

    // ---- drawings ----
    // A new drawing of the class, on top of the top-level list and in the current layer;
    // null (and nothing made) for a class that is no drawing.
    virtual CQNDDrawing* CreateDrawing(const ClassID* drawingClass);
    // Count new drawings of the class, as CreateDrawing makes them one by one (on top of the
    // list in order, in the current layer), in one update: the top-level list, the layer's
    // list and the extent take them in one pass each, and the hit index files them at its
    // next query. Empty (nothing made) for a class that is no drawing.
    std::vector<CQNDDrawing*> CreateDrawings(const ClassID* drawingClass, std::size_t count);
    // Before a view makes about count top-level drawings (a new plan's view filling): the
    // slot and extent tables take their room once, with an eighth more for the next edits,
    // as after a load, instead of doubling as the drawings come.
    void ReserveDrawings(std::size_t count);
    // Takes a drawing from wherever it is listed into the top-level list and the current
    // layer; nothing for a drawing this draw manager already owns.
    void Add(CQNDActiveZone* drawing) override;
    // Out of the top-level list and its layer; false unless this draw manager owns it.
    bool Remove(CQNDActiveZone* drawing) override;
    // A top-level drawing is marked deleted (its deletion takes it out of the list).
    bool Delete(CQNDActiveZone* drawing) override;
    // Between these (in an update of their own), drawings removed or deleted beyond the
    // first sixteenth of the list leave the top-level list and their layers' lists at the
    // outermost end, each list made anew in one pass instead of a search and an erase per
    // drawing (Select All and Delete takes thousands). Meanwhile the lists still name them,
    // so only removals and deletions belong in between; an Add ends the wait first.
    void BeginBatchRemoval();
    void EndBatchRemoval();
    // Removes every top-level drawing, in one bracket.
    void Clear() override;
    // From the top layer down, the visible and enabled layers' zones.
    std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect) override;
    // The top-most zone at the point among the visible and enabled layers, or null.
    CQNDActiveZone* HitTest(const CQNPoint& point) override;
    // The clone hooks of drawings; no drawing is cloned here.
    virtual CQNDDrawing* MakeCloneObject(CQNDDrawing* source, const ClassID* cls);
    // The first drawing, from the top of the list, whose rectangle holds the point (with
    // excludeSelected: not selected; with cls: of that class). Null when none.
    virtual CQNDDrawing* FindDrawingAt(double x, double y, bool excludeSelected, const ClassID* cls);
    // The first drawing from the top that meets the rectangle and is not selected.
    virtual CQNDDrawing* FindDrawingInRect(const CQNRect& rect);
    CQNDDrawing* DrawingAtPoint(double x, double y, bool excludeSelected, const ClassID* cls)
    {
        return FindDrawingAt(x, y, excludeSelected, cls);
    }
    // The corners in any order.
    CQNDDrawing* DrawingInRect(double x1, double y1, double x2, double y2)
    {
        return FindDrawingInRect(CQNRect(x1, y1, x2, y2));
    }
    // Scrolls so that the document rectangle is centred when it is not inside the client.
    virtual void ScrollIntoView(const CQNRect& docRect);

    // ---- hot drawing (highlighted under the pointer) ----
    virtual void SetHot(CQNDDrawing* drawing);
    virtual CQNDDrawing* GetHot() const { return m_hot; }
    virtual bool IsHot(const CQNDDrawing* drawing) const { return drawing && drawing == m_hot; }

    // ---- selection (outside the undo history) ----
    CQNDSelectionManager* GetSelectionManager() const;
    bool HasSelectionManager() const { return GetSelectionManager() != nullptr; }
    // The selection manager is looked up in the kernel at every use, so there is no binding
    // to drop: answers the manager.
    CQNDSelectionManager* DetachSelectionManager() const { return GetSelectionManager(); }
    virtual void Select(CQNDActiveZone* drawing);
    virtual void Deselect(CQNDActiveZone* drawing);
    virtual void ClearSelection();
    // Deselects every listed drawing in one pass over the selection.
    void DeselectMany(const std::unordered_set<CQNDDrawing*>& drawings);
    // Clears, then selects every top-level drawing in list order.
    virtual void SelectAll();
    // Each selected drawing repaints its own area.
    virtual void InvalidateSelection();

    // ---- layers ----
    // A new layer, appended on top of the list.
    virtual CQNDLayer* NewLayer();
    // False for the last layer and for a layer not listed. The layer's drawings are marked
    // deleted (undo brings them back with the layer); the first layer becomes current when
    // the current one goes.
    virtual bool DeleteLayer(CQNDLayer* layer);
    // False for a layer not in the list.
    virtual bool SetCurrentLayer(CQNDLayer* layer);
    virtual CQNDLayer* GetCurrentLayer() const;

    // The kernel's style manager, looked up each time.
    CQNDStyleManager* GetStyleManager() const;

    // The top-level drawings, then the layers: marked deleted (also when the draw manager
    // itself is deleted).
    void RemoveAll() override;
    void OnDelete() override;

    // Top-level storage, layer list, current layer (id, -1 for none).
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;

    // Undo notifications (whole view repainted, document size renewed), drawings' moves
    // (extent dirty).
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;
    // Keeps the top-level list as it was before the restore, so that the hit index and the
    // extent follow the drawings that came back or went instead of going over every drawing.
    void OnBeforeStateRestored() override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCancelUpdate() override;
    // End step: hands the pending rectangles to the view and empties the list.
    virtual void FlushInvalidations();
    // The undo listener's two steps: an undo or a redo of the kernel's undo manager ran.
    virtual void OnUndone();
    virtual void OnRedone();
    // Hands a view rectangle to the window (RedrawRect with repaintNow).
    void InvalidateViewNow(const CQNRect& viewRect, bool repaintNow);
    // The top-level drawings the query meets (as CQNDHitIndex::Meets finds them over the
    // list, less those that wait outside it), each with its place in its layer (its place in
    // the list is left -1: a paint does not ask it). The index is first brought up to date
    // with the drawings noted since the last query.
    void HitCandidates(const CQNDHitIndex::Query& query, std::vector<CQNDHitIndex::Entry>& out);

private:
    // Add for a drawing; made: just made by CreateDrawing and listed nowhere, so it is appended
    // without a search of the list (the first search after a load or an undo indexes it whole).
    void AddDrawing(CQNDDrawing* drawing, bool made);
    bool IsPrintingNow() const;
    void PrintFrameAndTexts(ITMGraphics& graphics);

    std::unique_ptr<CQNDDrawView> m_view;
    CQNStateUndoManager* m_undo = nullptr; // listened to; called only while it is notifying
    std::vector<CQNRect> m_pendingInvalidations;
    CQNRect m_pendingBounds; // of every pending rectangle
    CQNObjectRefT<CQNDLayer> m_currentLayer; // outside the record: undo never changes it
    // Read by a load; becomes current only when the load succeeds.
    CQNObjectRefT<CQNDLayer> m_loadedCurrentLayer;
    CQNObjectRefT<CQNDLayer> m_currentAtLoad; // the current layer before the running load
    bool m_extentDirty = false;
    CQNDTopSlots m_topSlots; // the top-level drawings' numbers, for the hit index and the extent
    mutable CQNDDrawingsExtent m_extent{m_topSlots};
    bool m_invalidationSuspended = false;
    std::int32_t m_quietMoves = 0;
    std::int32_t m_batchRemoval = 0;
    std::size_t m_batchEager = 0; // removals of the batch still made at once
    // Drawings of the open batch removal by address and id (an id names the list entry), and
    // the layers that listed them.
    std::vector<std::pair<CQNDActiveZone*, std::int32_t>> m_batchRemoved;
    std::vector<CQNObjectRefT<CQNDLayer>> m_batchLayers;
    std::vector<std::uint32_t> m_batchSlots; // let go of at the end of the batch
    const CQNDActiveZone* m_deleting = nullptr; // the drawing Delete is marking deleted
    std::uint32_t m_lastModifiers = 0;
    CQNRect m_printable;
    CQNRect m_page;
    std::array<bool, 4> m_pageEdges{}; // top, left, right, bottom
    CQNRect m_header;
    CQNRect m_footer;
    CQNRect m_marquee;
    IQNDBackgroundDrawListener* m_background = nullptr;
    CQNDDrawing* m_hot = nullptr;
    // Files the noted drawings (everything after a load or a rollback) in the hit index.
    void RefreshHitIndex();
    void NoteTopLevel(const CQNDActiveZone* zone);
    void NoteSlot(std::uint32_t slot);
    // The zone's slot is let go: the zone left the list (it may be gone by now).
    void DropTopSlot(std::uint32_t slot);
    // Out of the hit index in one sweep, then free for other drawings.
    void EraseAndReleaseSlots(const std::vector<std::uint32_t>& gone);
    // The rest of a removal once the drawing has left the top list: out of its layer (or the
    // layer noted, to leave its list when the batch ends), no longer heard nor owned.
    void Part(CQNDDrawing& drawing, bool layerListLater);
    // The layer a drawing joins when it is listed: the current one, made when there is none.
    CQNDLayer* LayerForNewDrawings();
    // Compares the table of slots with the list: slots of drawings no longer listed go,
    // drawings listed anew are noted.
    void SweepTopSlots();
    // The same after a restore, from the list before it to the list put back: only the
    // drawings that left or joined are touched, and the extent is told. False where the
    // slots are not known to describe before (slotsKnown, or found otherwise): the sweep
    // must run.
    bool FollowRestoredList(const CQNCowList<CQNObjectRefT<CQNDActiveZone>>& before, bool slotsKnown);
    // Follows the list put back so far, ahead of the restore notification (see
    // UpdateDocumentSize); nothing outside a restore.
    void FollowRestoreAhead();
    bool NoteMoved(CQNDActiveZone* drawing, double dx, double dy, bool fileHit);
    // The slots describe the list as this manager last saw it (no rollback, nothing waiting).
    bool AreSlotsKnown() const;
    // Takes the drawings of the batch removal out of the lists that still name them.
    void FlushBatchRemoval();
    // The plain walk over the list that the hit index answers for (debug checks).
    void WalkHitCandidates(const CQNDHitIndex::Query& query, std::vector<CQNDActiveZone*>& out) const;

    // The list and the layers as the running load found them, and what a paste made.
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> m_itemsAtLoad;
    CQNCowList<CQNObjectRefT<CQNDLayer>> m_layersAtLoad;
    std::vector<std::int32_t> m_pastedIds;
    bool m_pasted = false;
    CQNDHitIndex m_hitIndex;
    std::vector<std::uint32_t> m_hitNoted; // slots to file again or take out
    std::vector<std::uint32_t> m_hitScratch;
    bool m_hitRefile = true;  // file every listed drawing anew
    bool m_hitResync = false; // the list itself was restored: compare it with the index
    // The list before the undo or redo under way first put this manager's record back; the
    // restore notification takes it (all drawings it names are alive until then).
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> m_listBeforeRestore;
    bool m_restoring = false;
    bool m_restoreFollowed = false; // followed ahead: the notification has nothing left to do
    std::uint64_t m_hitRollbacks = 0;
    CQNDDrawKernelEventQueue m_events;
    std::unique_ptr<CQNDStateManager> m_stateManager;
    CQNDWYSIWYGManager* m_liveManager = nullptr; // a manager of the kernel's table
    bool m_liveMoving = false;
    std::int32_t m_pendingToolMode = 0;
    CQNDActiveZone* m_editedZone = nullptr;
};
