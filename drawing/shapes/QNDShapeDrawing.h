#pragma once
// A shape drawing: a drawing whose content is a list of shape figures, painted in list order.
// The drawing kernel's drawing tools make one and grow it shape by shape; the point-dragging
// state edits its points. Figures hold unit coordinates of the drawing's frame, so moving or
// resizing the drawing with its handles moves or stretches them without touching them.
//
// Invariant: there is always a last figure to append to (Init leaves one empty figure,
// ResetFigures replaces every figure by one empty figure, the closed-figure appends leave a
// fresh empty figure behind them).
//
// Edits change snapshot records: the caller brackets them in a kernel update like any other
// drawing edit (each operation also brackets itself). A figure index beyond the last figure
// (also -1 read as unsigned) means the last figure.
//
// The overhang (how far the figures stick out of the frame, plus 12) is kept outside the undo
// history and the file; UpdateOverhang feeds it to the width that invalidation adds around
// the drawing, keeping the previous one for one more repaint after a shrink.

#include "drawing/kernel/QNDDrawing.h"
#include "drawing/shapes/QNDShapeFigure.h"
#include "kernel/QNCowList.h"

#include <cstdint>
#include <memory>
#include <vector>

// The style values a drawing tool gives a new shape drawing. A colour holds red in its lowest
// byte, then green, blue and alpha.
struct ShapeStyleValues {
    std::uint32_t lineColor = 0;
    std::int32_t lineStyle = 0;
    std::int32_t lineWidth = 0;
    std::uint32_t fillColor = 0;
    std::uint32_t fillBackColor = 0;
    std::int32_t fillKind = 0;
    std::int32_t arrowStart = 0;
    std::int32_t arrowEnd = 0;
};

// Kinds of an editable point found by HitPoints.
enum QNDShapePointKind : std::int32_t {
    kQNDPointJointStart = 0,  // start of a shape that is not the figure's first
    kQNDPointJointEnd = 1,    // end of a shape that is not the figure's last
    kQNDPointFigureStart = 2, // start of the figure's first shape
    kQNDPointFigureEnd = 3,   // end of the figure's last shape
    kQNDPointControl1 = 4,    // first control point of a Bezier curve
    kQNDPointControl2 = 5,    // second control point of a Bezier curve
};

struct ShapePointHit {
    unsigned figure = 0;
    unsigned shape = 0;
    std::int32_t kind = 0;
    CQNPoint point; // view units
};

class CQNDShapeDrawing;

// The editable points near a point; owned by the caller.
struct ShapePointHitList {
    static constexpr std::size_t kMaxEntries = 100;
    CQNDShapeDrawing* drawing = nullptr;
    std::vector<ShapePointHit> entries;
    std::size_t GetCount() const { return entries.size(); }
};

struct CQNDShapeDrawingFields {
    CQNCowList<CQNObjectRefT<CQNDShapeFigure>> figures;
    bool operator==(const CQNDShapeDrawingFields&) const = default;
};
using CQNDShapeDrawingProp = TQNPropT<CQNDDrawingProp, CQNDShapeDrawingFields>;

class CQNDShapeDrawing : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CQNDShapeDrawing)
    using Prop = CQNDShapeDrawingProp;
    using CQNDDrawing::CQNDDrawing;
    // Markers of point editing are this many screen pixels across, whatever the zoom.
    static constexpr double kMarkerRadius = 4.0;
    // Point handles and HitPoints answer within this distance (view units).
    static constexpr double kPointReach = 4.0;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    // The drawing's defaults, one empty figure and all eight handles. A drawing made by a load
    // gets neither: its stored figures and handles replace them.
    void Init() override;
    // Nothing at all for a live copy.
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;
    // The figures (and through them their shapes) are deleted with the drawing.
    void OnDelete() override;

    // The drawing itself when a figure meets the rectangle; no child zones.
    std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect) override;
    // Outline hits within the pen width + 20, insides of closed figures, point handles within
    // 4; a selected drawing also answers its handles and its box.
    CQNDActiveZone* HitTest(const CQNPoint& point) override;
    void DrawContent(ITMGraphics& graphics) override;

    // ---- editing ----
    virtual void ApplyStyleValues(const ShapeStyleValues* values);
    virtual void ResetFigures();
    virtual void StartNewFigure(bool closeLast);
    virtual void AppendLine(double x1, double y1, double x2, double y2);
    virtual void AppendLine(const CQNPoint& start, const CQNPoint& end);
    virtual void AppendRectangle(double x, double y, double width, double height);
    virtual void AppendRectangle(const CQNPoint& corner1, const CQNPoint& corner2);
    virtual void AppendRectangle(const CQNRect& rect);
    virtual void AppendEllipse(double x, double y, double width, double height);
    virtual void AppendArc(double x, double y, double width, double height, double start, double sweep);
    virtual void AppendArc(const CQNRect& rect, double start, double sweep);
    virtual void AppendBezier(const CQNPoint& start, const CQNPoint& control1, const CQNPoint& control2,
                              const CQNPoint& end);
    virtual CQNObjectRefT<CQNDShapeFigure> NewFigure();
    virtual unsigned GetFigureCount() const;
    // A null reference (id -1) out of range.
    virtual CQNObjectRefT<CQNDShapeFigure> GetFigure(unsigned index) const;
    // Lines and Bezier curves keep their place in view units while the frame changes.
    virtual void RemapFigures(const CQNRect& oldFrame, const CQNRect& newFrame);
    // The frame becomes the extent of the lines and curves (at least 1 x 1).
    virtual void FitFrameToFigures();
    virtual void UpdateOverhang();
    virtual void InsertLine(double x1, double y1, double x2, double y2, unsigned figure, unsigned position);
    virtual void InsertLine(const CQNPoint& start, const CQNPoint& end, unsigned figure, unsigned position);
    virtual void InsertArc(double x, double y, double width, double height, double start, double sweep,
                           unsigned figure, unsigned position);
    virtual void InsertArc(const CQNRect& rect, double start, double sweep, unsigned figure, unsigned position);
    virtual void InsertBezier(const CQNPoint& start, const CQNPoint& control1, const CQNPoint& control2,
                              const CQNPoint& end, unsigned figure, unsigned position);
    // The editable points within 4 of the point (view units), at most 100.
    virtual std::unique_ptr<ShapePointHitList> HitPoints(const CQNPoint& point);
    // Painting of point editing: a diamond at an end point, a dot on a line to a control point.
    virtual void DrawPointMarker(ITMGraphics& graphics, const CQNPoint& point, double scale);
    virtual void DrawControlMarker(ITMGraphics& graphics, const CQNPoint& control, const CQNPoint& end, double scale);
    // The other's run-time flags and line width, then a clone of each of its figures appended
    // to this drawing's own.
    virtual void CopyFigures(const CQNDShapeDrawing& other);
    // A copy (a clone, a live copy while dragging) holds clones of the source's figures.
    void CopyProperties(const CQNDDrawing& source) override;

    double GetOverhang() const { return m_overhang; }

protected:
    const Prop* ReadS() const { return ReadStateT<Prop>(); }
    Prop* WriteS() { return GetStateT<Prop>(); }
    // The pending tool mode of the draw manager (0 when there is none).
    std::int32_t GetToolMode() const;

private:
    void DropFigures();
    void AppendRectangleFrom(const CQNRect& rect, const CQNPoint& anchor);
    CQNDShapeFigure* LastFigure();
    CQNDShapeFigure* FigureAt(unsigned index);
    CQNDShapeFigure* MakeFigure();
    template <class T>
    T* MakeShape();

    double m_overhang = 0.0;
};
