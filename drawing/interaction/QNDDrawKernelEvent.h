#pragma once
// Events of the draw kernel. The kernel never changes the application's data: the
// interaction states and the draw manager post these events to the draw manager's queue and
// the application's controllers, listening to that queue, change the model.
//
// Events are heap objects: the queue takes ownership at PostEvent and deletes each one after
// the flush that delivered it (or at once, when it is posted during a flush). A listener
// must not keep an event pointer past OnEndEvents.
//
// Drawings travel as observing pointers; they stay valid for the flush that delivers them.

#include "kernel/QNEventManager.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CQNDDrawing;

// Kernel values 0-4, 11-14 and 16; the application's own from 0x1000 up.
enum CQNDDrawKernelEventEnum : std::int32_t {
    DKE_RESIZE_DRAWING = 0,
    DKE_MOVE_DRAWING = 1,
    DKE_BEFORE_END_MOVING = 2,
    DKE_MOVING_DRAWING = 3,
    DKE_CLICK_ON_FREE_SPACE = 4,
    DKE_CHANGE_SELECTION = 11,
    DKE_END_USER_DRAG = 12,
    DKE_MOUSE_RIGHT_UP = 13,
    DKE_ADD_RELATION = 14,
    DKE_START_DRAG_N_DROP = 16,
    DKE_TASK_COMPLETE_UPDATE = 0x1000,
    DKE_TASK_DEADLINE_UPDATE = 0x1001,
};

using CQNDDrawKernelEvent = CQNEventT<CQNDDrawKernelEventEnum>;
using CQNDDrawKernelEventListener = CQNEventListenerT<CQNDDrawKernelEventEnum>;

// The draw manager's queue: events posted while a flush runs are dropped, a flush delivers
// only what was queued before it started, and a flush started from inside a listener
// returns at once.
class CQNDDrawKernelEventQueue : public CQNEventManagerT<CQNDDrawKernelEventEnum> {
public:
    CQNDDrawKernelEventQueue() : CQNEventManagerT<CQNDDrawKernelEventEnum>(true, false) {}
    // Takes ownership; flushNow flushes before returning.
    void PostEvent(std::unique_ptr<CQNDDrawKernelEvent> event, bool flushNow)
    {
        QueueEvent(std::move(event), flushNow);
    }
    void Flush() { DispatchEvents(); }
    bool IsFlushing() const { return IsDispatching(); }
};

// An event of one fixed type.
template <CQNDDrawKernelEventEnum Id>
class CQNDDrawKernelEventT : public CQNDDrawKernelEvent {
public:
    static constexpr CQNDDrawKernelEventEnum kId = Id;
    CQNDDrawKernelEventEnum GetID() const override { return Id; }
};

// One entry per drawing: the drawing and a point (an origin, in document units).
struct CDrawKernelDataEventEntry {
    CQNDDrawing* drawing = nullptr;
    double x = 0.0;
    double y = 0.0;
};

class CDrawKernelDataEventArray {
public:
    void AddEntry(CQNDDrawing* drawing, double x, double y) { m_entries.push_back({drawing, x, y}); }
    const std::vector<CDrawKernelDataEventEntry>& GetEntries() const { return m_entries; }
    std::size_t GetEntryCount() const { return m_entries.size(); }
    const CDrawKernelDataEventEntry& GetEntry(std::size_t index) const { return m_entries[index]; }

private:
    std::vector<CDrawKernelDataEventEntry> m_entries;
};

// Released over a resize handle: the drawing's size after the resize.
class CQNDDrawKernelEventResizeDrawing : public CQNDDrawKernelEventT<DKE_RESIZE_DRAWING> {
public:
    CQNDDrawKernelEventResizeDrawing(CQNDDrawing* drawing, double width, double height)
        : m_drawing(drawing), m_width(width), m_height(height)
    {
    }
    CQNDDrawing* GetDrawing() const { return m_drawing; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }

private:
    CQNDDrawing* m_drawing;
    double m_width;
    double m_height;
};

// After the selected drawings moved: each with its new origin, in selection order.
class CQNDDrawKernelEventMoveDrawing : public CQNDDrawKernelEventT<DKE_MOVE_DRAWING>,
                                        public CDrawKernelDataEventArray {
};

// Flushed at a release before the drawings move. A listener that writes non-zero into the
// veto byte keeps them in place. Entries hold each selected drawing's origin before the move.
class CQNDDrawKernelEventBeforeEndMoving : public CQNDDrawKernelEventT<DKE_BEFORE_END_MOVING>,
                                           public CDrawKernelDataEventArray {
public:
    CQNDDrawKernelEventBeforeEndMoving(double dx, double dy, std::int32_t modifiers, std::uint8_t* veto)
        : m_dx(dx), m_dy(dy), m_modifiers(modifiers), m_veto(veto)
    {
    }
    double GetDX() const { return m_dx; }
    double GetDY() const { return m_dy; }
    std::int32_t GetModifiers() const { return m_modifiers; }
    // The poster's byte (0 when posted); null only for an event built without one.
    std::uint8_t* GetVeto() const { return m_veto; }
    void Veto() const
    {
        if (m_veto)
            *m_veto = 1;
    }

private:
    double m_dx;
    double m_dy;
    std::int32_t m_modifiers;
    std::uint8_t* m_veto;
};

// Every move of a live drag: one entry, the first selected drawing with the view origin of
// the drawing being dragged live.
class CQNDDrawKernelEventMovingDrawing : public CQNDDrawKernelEventT<DKE_MOVING_DRAWING>,
                                          public CDrawKernelDataEventArray {
};

class CQNDDrawKernelEventClickOnFreeSpace : public CQNDDrawKernelEventT<DKE_CLICK_ON_FREE_SPACE> {
public:
    CQNDDrawKernelEventClickOnFreeSpace(double x, double y) : m_x(x), m_y(y) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }

private:
    double m_x;
    double m_y;
};

// Listeners read the selection from the selection manager.
class CQNDDrawKernelEventChangeSelection : public CQNDDrawKernelEventT<DKE_CHANGE_SELECTION> {
};

// A dragged drawing dropped on the view (posted by an application's draw manager).
class CQNDDrawKernelEventEndUserDrag : public CQNDDrawKernelEventT<DKE_END_USER_DRAG> {
public:
    CQNDDrawKernelEventEndUserDrag(CQNDDrawing* target, CQNDDrawing* source, double x, double y)
        : m_target(target), m_source(source), m_x(x), m_y(y)
    {
    }
    CQNDDrawing* GetTarget() const { return m_target; }
    CQNDDrawing* GetSource() const { return m_source; }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }

private:
    CQNDDrawing* m_target;
    CQNDDrawing* m_source;
    double m_x;
    double m_y;
};

// Right button released; drawing null over empty space.
class CQNDDrawKernelEventMouseRightUp : public CQNDDrawKernelEventT<DKE_MOUSE_RIGHT_UP> {
public:
    CQNDDrawKernelEventMouseRightUp(double x, double y, CQNDDrawing* drawing) : m_x(x), m_y(y), m_drawing(drawing) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    CQNDDrawing* GetDrawing() const { return m_drawing; }

private:
    double m_x;
    double m_y;
    CQNDDrawing* m_drawing;
};

// A connector drawn from start to end. Kind is always 1.
class CQNDDrawKernelEventAddRelation : public CQNDDrawKernelEventT<DKE_ADD_RELATION> {
public:
    CQNDDrawKernelEventAddRelation(CQNDDrawing* start, CQNDDrawing* end, std::int32_t kind = 1)
        : m_start(start), m_end(end), m_kind(kind)
    {
    }
    CQNDDrawing* GetStart() const { return m_start; }
    CQNDDrawing* GetEnd() const { return m_end; }
    std::int32_t GetKind() const { return m_kind; }
    std::int32_t GetSpare() const { return 0; }

private:
    CQNDDrawing* m_start;
    CQNDDrawing* m_end;
    std::int32_t m_kind;
};

// The pointer left the view during a live move with a selection.
class CQNDDrawKernelEventStartDragNDrop : public CQNDDrawKernelEventT<DKE_START_DRAG_N_DROP> {
};
