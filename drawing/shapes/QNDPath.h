#pragma once
// Outline paths for geometry queries (never painted): lines, arcs, Béziers, polylines,
// ellipses, rectangles and text boxes collected into one path that answers whether a point
// or a rectangle touches it and gives its bounds. The vector drawing keeps one set per pen
// width and takes its picture's bounds from them.
//
// A filled path counts its inside (by its fill mode) and its outline drawn with a solid pen
// of the path's width. An unfilled path counts only its outline: the first hit test widens
// the path in place by the pen width, so anything added afterwards joins the widened area,
// not the outline first given.
//
// Figures join as on the graphics surface: a line, arc or Bézier continues the open figure
// (a gap is bridged by a straight segment); rectangles, ellipses and text boxes are closed
// figures of their own. Arc angles are true angles in degrees, clockwise on screen.
// Coordinates must be finite: a call with a non-finite value adds nothing and leaves
// TM_INVALID_PARAMETER as the path's status.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <QPainterPath>

#include <cstdint>

// A single-precision point of a polyline.
struct TMPointF {
    float x = 0.0f;
    float y = 0.0f;
};

class IQNDPath {
public:
    virtual ~IQNDPath() = default;

    virtual void AddLine(double x1, double y1, double x2, double y2) = 0;
    // Arc of the ellipse in (x, y, w, h); angles in degrees.
    virtual void AddArc(double x, double y, double w, double h, double start, double sweep) = 0;
    virtual void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4) = 0;
    virtual void AddLines(const TMPointF* points, int count) = 0;
    virtual void AddEllipse(double x, double y, double w, double h) = 0;
    virtual void AddRectangle(double x, double y, double w, double h) = 0;
    // Adds the measured box of the text (not its glyphs): laid out in (x, y, w, h) when both
    // w and h are above 0 (100000 high unless boundedHeight), else from the point (x, y).
    // Text flags as for ITMGraphics::DrawString (low 16 bits: layout flags).
    virtual void AddText(const std::u16string& text, const CTMFont& font, double x, double y, double w, double h,
                         bool boundedHeight, uint32_t textFlags) = 0;
    virtual bool HitTestPoint(double x, double y) = 0;
    // Whether any part of the rectangle lies in the path's area.
    virtual bool HitTestRect(double x, double y, double w, double h) = 0;
    // (left, top, left + width, top + height); an empty path gives 0.
    virtual CQNRect GetBounds() const = 0;
};

class CQNDPath : public IQNDPath {
public:
    // alternate: even-odd fill mode, else winding.
    CQNDPath(double penWidth, bool filled, bool alternate);

    void AddLine(double x1, double y1, double x2, double y2) override;
    void AddArc(double x, double y, double w, double h, double start, double sweep) override;
    void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) override;
    void AddLines(const TMPointF* points, int count) override;
    void AddEllipse(double x, double y, double w, double h) override;
    void AddRectangle(double x, double y, double w, double h) override;
    void AddText(const std::u16string& text, const CTMFont& font, double x, double y, double w, double h,
                 bool boundedHeight, uint32_t textFlags) override;
    bool HitTestPoint(double x, double y) override;
    bool HitTestRect(double x, double y, double w, double h) override;
    CQNRect GetBounds() const override;

    bool IsFilled() const { return m_filled; }
    bool IsWidened() const { return m_widened; }
    double GetPenWidth() const { return m_penWidth; }
    // TM_OK, or the status of the last call that failed.
    int GetStatus() const { return m_status; }
    bool IsEmpty() const { return m_path.isEmpty(); }

private:
    // Starts a segment at (x, y): continues the open figure or begins a new one.
    void JoinTo(double x, double y);
    bool Check(std::initializer_list<double> values);
    QPainterPath Outline() const;
    void Widen();

    bool m_filled;
    QPainterPath m_path;
    int m_status = 0;
    double m_penWidth;
    bool m_widened = false;
    bool m_figureOpen = false;
};
