#pragma once
// A shape figure: shapes chained into one open or closed outline. The figure refers to its
// shapes (separate kernel objects) in outline order; a shape drawing refers to its figures and
// is the only owner of figures. Deleting a figure marks its shapes deleted too, so undo brings
// them back together.
//
// The figure's start and end points (unit coordinates) are where its first shape begins and
// its last shape ends; the editing operations keep them, nothing recomputes them from the
// shapes. AddShape joins a shape that starts elsewhere with a connecting line; InsertShape
// never does.
//
// Stored form after the object part: the closed flag (one byte), start x, y, end x, y
// (doubles), the shape count (unsigned 32-bit) and one id per shape (-1 for a shape that no
// longer exists).

#include "drawing/shapes/QNDShape.h"
#include "kernel/QNCowList.h"

#include <cstdint>

class CTMBrush;
class CTMPen;

struct CQNDShapeFigureFields {
    CQNCowList<CQNObjectRefT<CQNDShape>> shapes;
    CQNPoint start;
    CQNPoint end;
    bool closed = false;
    bool operator==(const CQNDShapeFigureFields&) const = default;
};
using CQNDShapeFigureProp = TQNPropT<CQNDObjectProp, CQNDShapeFigureFields>;

class CQNDShapeFigure : public CQNDObject {
public:
    QN_RTTI_CLASS(CQNDShapeFigure)
    using Prop = CQNDShapeFigureProp;
    using CQNDObject::CQNDObject;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;
    // Shapes that did not load leave the list.
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;
    // Marks every shape deleted with the figure.
    void OnDelete() override;

    // A new figure with the same points and closed flag holding a clone of each shape.
    virtual CQNDShapeFigure* Clone();
    // Nothing for a null shape. start and end are the shape's own, in unit coordinates.
    virtual void AddShape(CQNDShape* shape, const CQNPoint& start, const CQNPoint& end);
    // A position beyond the count appends.
    virtual void InsertShape(CQNDShape* shape, const CQNPoint& start, const CQNPoint& end, unsigned position);
    virtual unsigned GetShapeCount() const;
    // A null reference (id -1) out of range.
    virtual CQNObjectRefT<CQNDShape> GetShape(unsigned index) const;
    // Nothing when already closed; the closing line leaves the end point as it was.
    virtual void Close(bool addClosingLine);
    // Closed: filled and stroked (filled only without a pen width). Open: stroked, then the
    // arrowheads of the figure table at both ends. (w, h): the drawing's size.
    virtual void Paint(ITMGraphics& graphics, double w, double h, const CTMPen& pen, const CTMBrush& brush,
                       int startKind, int endKind) const;
    // A closed figure is hit on its inside (even-odd), any figure on its outline.
    virtual bool HitTest(const CQNPoint& point, double sx, double sy, double tolerance) const;
    virtual bool IntersectsRect(const CQNRect& rect, const CQNRect& frame) const;

    CQNPoint GetStartPoint() const;
    CQNPoint GetEndPoint() const;
    bool IsClosed() const;

private:
    const Prop* R() const { return ReadStateT<Prop>(); }
    int InsideCount(const CQNPoint& point, double sx, double sy) const;
};
