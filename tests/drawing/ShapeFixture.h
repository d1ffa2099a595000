/*
 * Supplies the shape tests with a draw kernel attached to a view host that records marker
 * rectangles, and with helpers that make shapes and drawings. A test calls a helper, which creates
 * the object and sets its values inside an update bracket. These brackets nest, so a helper may
 * also be called while the test holds one open.
 */
#pragma once
// A draw kernel shown through a recording view host that also offers the view service's
// rectangle painter (recorded), with helpers that make shapes and shape drawings.

#include "DrawKernelFixture.h"
#include "RecordingViewHost.h"

#include "drawing/kernel/QNDDrawView.h"
#include "drawing/shapes/QNDShapeDrawing.h"
#include "framework/QNView.h"

#include <vector>

namespace qn::test {

class ServiceViewHost : public RecordingViewHost, public IQNViewService {
public:
    struct MarkerRect {
        CQNRect rect;
        CTMPen pen;
        CTMBrush brush;
    };
    IQNViewService* GetViewService() override { return this; }
    TM_COLOR GetSystemColor(std::int32_t) override { return TM_COLOR(); }
    void DrawMarkerRect(ITMGraphics&, const CQNRect& rect, const CTMPen* pen, const CTMBrush* brush) override
    {
        // Pen and brush are copied, so a record stays usable after the caller's objects are gone;
        // a null one is recorded as a default pen or brush.
        markers.push_back({rect, pen ? *pen : CTMPen(), brush ? *brush : CTMBrush()});
    }
    void DrawDottedRect(ITMGraphics&, const CQNRect&) override {}
    void DrawDragMark(ITMGraphics&, const CQNRect&, std::int32_t) override {}
    void DrawExpander(ITMGraphics&, const CQNRect&, bool) override {}
    void DrawRaisedFrame(ITMGraphics&, const CQNRect&) override {}

    std::vector<MarkerRect> markers;
};

struct ShapeFixture : DrawKernelFixture {
    ShapeFixture()
    {
        // Attaching comes before Reset, so the reset also covers whatever attaching left in the
        // host.
        host.AddListener(&Manager().GetView());
        host.Reset();
    }
    // The host is a member here and is destroyed before the base's kernel, so the view is detached
    // while both still exist.
    ~ShapeFixture() { host.RemoveListener(&Manager().GetView()); }

    template <class T>
    T* Make()
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Create<T>(T::StaticClassID());
    }
    CQNDShapeLine* Line(double x1, double y1, double x2, double y2)
    {
        // This outer bracket joins the creation inside Make and the setting of the points into one
        // change.
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Make<CQNDShapeLine>()->SetLine(x1, y1, x2, y2);
    }
    // Takes two corners, unlike Ellipse and Arc, which take a corner with width and height.
    CQNDShapeRectangle* Rectangle(double l, double t, double r, double b)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Make<CQNDShapeRectangle>()->SetRect(CQNPoint(l, t), CQNPoint(r, b));
    }
    CQNDShapeEllipse* Ellipse(double x, double y, double w, double h)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Make<CQNDShapeEllipse>()->SetEllipse(x, y, w, h);
    }
    CQNDShapeArc* Arc(double x, double y, double w, double h, double start, double sweep)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Make<CQNDShapeArc>()->SetArc(x, y, w, h, start, sweep);
    }
    CQNDShapeBezier* Bezier(CQNPoint a, CQNPoint b, CQNPoint c, CQNPoint d)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Make<CQNDShapeBezier>()->SetBezier(a, b, c, d);
    }
    // A shape drawing on the diagram at the frame.
    CQNDShapeDrawing* Drawing(const CQNRect& frame)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* d = dynamic_cast<CQNDShapeDrawing*>(Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDShapeDrawing)));
        // The frame is given by its corners: {10, 10, 110, 60} makes a drawing of 100 x 50 at (10,
        // 10).
        d->SetOrigin(frame.TopLeft());
        d->SetSize(frame.Size());
        return d;
    }

    ServiceViewHost host;
};

} // namespace qn::test
