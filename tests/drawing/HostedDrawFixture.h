#pragma once
// A draw kernel shown in a real host window (offscreen), an owner that logs the draw-kernel
// events it receives (and may veto a move), and helpers that send real Qt mouse events to
// the host's client area.

#include "DrawManagerFixture.h"

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qn::test {

// Writes down each event it hears: its id, and the fields the tests read.
class EventLog : public CQNDDrawKernelEventListener {
public:
    struct Entry {
        std::int32_t id = -1;
        std::vector<CDrawKernelDataEventEntry> entries; // the three move events
        CQNDDrawing* drawing = nullptr;                 // resize and right-up
        double a = 0.0, b = 0.0;                        // resize size, before-move delta, points
    };

    int OnBeginEvents(const EventList& events) override
    {
        batches.push_back(static_cast<int>(events.size()));
        return 0;
    }
    int OnEvent(Event* event) override
    {
        Entry e;
        e.id = event->GetID();
        if (auto* m = dynamic_cast<CDrawKernelDataEventArray*>(event))
            e.entries = m->GetEntries();
        if (auto* r = dynamic_cast<CQNDDrawKernelEventResizeDrawing*>(event)) {
            e.drawing = r->GetDrawing();
            e.a = r->GetWidth();
            e.b = r->GetHeight();
        }
        if (auto* r = dynamic_cast<CQNDDrawKernelEventMouseRightUp*>(event)) {
            e.drawing = r->GetDrawing();
            e.a = r->GetX();
            e.b = r->GetY();
        }
        if (auto* r = dynamic_cast<CQNDDrawKernelEventBeforeEndMoving*>(event)) {
            e.a = r->GetDX();
            e.b = r->GetDY();
            if (veto)
                r->Veto();
        }
        if (auto* r = dynamic_cast<CQNDDrawKernelEventClickOnFreeSpace*>(event)) {
            e.a = r->GetX();
            e.b = r->GetY();
        }
        log.push_back(e);
        if (onEvent)
            onEvent(event);
        return 0;
    }

    // The ids heard, with runs of DKE_MOVING_DRAWING folded into one.
    std::vector<std::int32_t> Ids(bool foldMoving = true) const
    {
        std::vector<std::int32_t> ids;
        for (const Entry& e : log)
            if (!(foldMoving && e.id == DKE_MOVING_DRAWING && !ids.empty() && ids.back() == DKE_MOVING_DRAWING))
                ids.push_back(e.id);
        return ids;
    }
    int Count(std::int32_t id) const
    {
        int n = 0;
        for (const Entry& e : log)
            n += e.id == id;
        return n;
    }
    const Entry* Last(std::int32_t id) const
    {
        for (std::size_t i = log.size(); i-- > 0;)
            if (log[i].id == id)
                return &log[i];
        return nullptr;
    }
    void Clear()
    {
        log.clear();
        batches.clear();
    }

    std::vector<Entry> log;
    std::vector<int> batches;
    bool veto = false;
    std::function<void(Event*)> onEvent;
};

// Keeps the document from (0, 0) on, so that view units are client pixels unscrolled.
class ExtentFromOrigin : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        auto* m = dynamic_cast<CQNDrawKernelNotificationMessage*>(n);
        if (CQNRect* rect = m ? m->GetRect() : nullptr) {
            rect->left = std::min(rect->left, 0.0);
            rect->top = std::min(rect->top, 0.0);
        }
        return false;
    }
};

struct HostedDrawFixture : DrawKernelFixture {
    HostedDrawFixture()
    {
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            Table().RegisterManagerClass(&QN_CLASS_RECORD(CPaintBoxFactory), &MakeObject<CPaintBoxFactory>);
        }
        Undo().ClearAll();
        window.resize(420, 320);
        window.show();
        QApplication::processEvents();
        Manager().AddListener(&extent);
        window.GetView()->AddListener(&Manager().GetView());
        Manager().GetEventQueue().AddListener(&events);
    }
    ~HostedDrawFixture() { window.GetView()->RemoveListener(&Manager().GetView()); }

    CPaintBox* Box(CQNRect rect, const ClassID* cls = &QN_CLASS_RECORD(CPaintBox))
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* box = dynamic_cast<CPaintBox*>(Manager().CreateDrawing(cls));
        box->SetOrigin(rect.TopLeft());
        box->SetSize(rect.Size());
        return box;
    }
    // A box and its history cleared, so a test's first undo step is its own.
    CPaintBox* FreshBox(CQNRect rect)
    {
        CPaintBox* box = Box(rect);
        Undo().ClearAll();
        return box;
    }

    // Real Qt events on the client area; points in view units (the host may be scrolled).
    void Send(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const CQNPoint scroll = window.GetView()->GetScrollPosition();
        const QPointF p(x - scroll.x, y - scroll.y);
        QWidget* client = window.viewport();
        QMouseEvent e(type, p, client->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(client, &e);
    }
    void Move(double x, double y, bool down = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, x, y, Qt::NoButton, down ? Qt::LeftButton : Qt::NoButton, mods);
    }
    void Press(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Release(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, mods);
    }
    void RightClick(double x, double y)
    {
        Move(x, y);
        Send(QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
        Send(QEvent::MouseButtonRelease, x, y, Qt::RightButton, Qt::NoButton);
    }
    // Hover, press, drag through the points with the button down, release at the last one.
    void Drag(CQNPoint from, std::initializer_list<CQNPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Move(from.x, from.y, false, mods);
        Press(from.x, from.y, mods);
        CQNPoint last = from;
        for (const CQNPoint& p : path) {
            Move(p.x, p.y, true, mods);
            last = p;
        }
        Release(last.x, last.y, mods);
    }
    std::int32_t State() { return Manager().GetStateManagerObject().GetStateNumber(); }
    std::vector<CQNDDrawing*> Selected()
    {
        std::vector<CQNDDrawing*> list;
        if (CQNDSelectionManager* s = Manager().GetSelectionManager())
            for (std::size_t i = 0; i < s->Count(); ++i)
                list.push_back(dynamic_cast<CQNDDrawing*>(s->At(i)));
        return list;
    }

    ExtentFromOrigin extent;
    CWQNViewWin window;
    EventLog events;
};

} // namespace qn::test
