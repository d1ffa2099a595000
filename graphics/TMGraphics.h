#pragma once
// ITMGraphics: the one drawing surface of the program. Grids, drawings, charts, the month
// calendar and printing paint only through it, on screen, into bitmaps and on the printer.
//
// Model: a current path (BeginPath, then Add..., then StrokePath / FillPath /
// FillAndStrokePath), a world transform with a stack, a clip stack, images and text.
// Coordinates are doubles in the caller's units; the world transform maps them to device
// pixels, whose centres lie on whole coordinates (a 1-unit line at y = 5 under the identity
// transform covers exactly pixel row 5).
//
// Paths fill by the winding rule. Lines, Béziers and arcs join the open figure (a gap to
// the figure's last point is bridged by a straight segment); rectangles and ellipses are
// closed figures of their own, after which the next segment starts a new figure.
// Angles: AddArc takes radians on true ellipse angles (the point at angle a lies on the ray
// from the centre at a, clockwise from the x axis on screen); Rotate takes degrees.
//
// Failures are silent: an operation that cannot be carried out has no visible effect.
// Callers keep pushes and pops balanced within one drawing operation.

#include "graphics/TMBMContext.h"
#include "graphics/TMBrush.h"
#include "graphics/TMFont.h"
#include "graphics/TMPen.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <vector>

// Font metrics in device pixels of the graphics' device.
struct TMFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t externalLeading = 0;
    int32_t underlineOffset = 0; // from the top of the line
    int32_t underlineThickness = 0;
    int32_t strikeOutOffset = 0; // from the top of the line
    int32_t strikeOutThickness = 0;
};

// Text flags of DrawString: the low 16 bits are layout flags ORed into the generic
// typographic format; bits 16-17 the horizontal and 18-19 the vertical alignment
// (0 near, 1 centre, 2 far); bit 28 grows the layout height to fit wrapped lines.
enum TMTextFlagsEnum : uint32_t {
    TM_TEXT_RIGHT_TO_LEFT = 0x0001,
    TM_TEXT_MEASURE_TRAILING_SPACES = 0x0800,
    TM_TEXT_NO_WRAP = 0x1000,
    TM_TEXT_HCENTER = 0x10000,
    TM_TEXT_HFAR = 0x20000,
    TM_TEXT_VCENTER = 0x40000,
    TM_TEXT_VFAR = 0x80000,
    TM_TEXT_GROW_HEIGHT = 0x10000000,
};

// Status of the integer-returning operations; callers ignore it.
enum TMStatusEnum : int { TM_OK = 0, TM_GENERIC_ERROR = 1, TM_INVALID_PARAMETER = 2 };

// One element of a recorded path (see DrawPath). Kinds: 0 begin path, 1 new figure,
// 2 close figure, 3 move to, 4 line to, 5/6/7 first control point, second control point and
// end of a Bézier (a 5 must be followed by 6 and 7), 8 ellipse; other kinds are skipped.
// Anchor modes pin a coordinate to the near or far edge of the box it is replayed into:
// x: 1, 5, 6 from the left edge; 3, 7, 8 from the right edge; else scaled by the width.
// y: 2, 5, 7 from the top edge; 4, 6, 8 from the bottom edge; else scaled by the height.
struct TMPathElement {
    CQNPoint point;
    int anchor = 0;
    int kind = 0;
};

struct TMRecordedPath {
    std::vector<TMPathElement> elements;
};

class ITMGraphics {
public:
    virtual ~ITMGraphics() = default;

    virtual void SetAntiAlias(bool on) = 0;
    virtual double GetDpiY() const = 0;
    virtual bool IsPrinting() const { return false; }
    virtual void SetPrinting(bool /*printing*/) {}
    // Sizes of fonts resolve as on a device of this resolution (0: the device's own). A page
    // drawn in screen units under a scaling transform keeps its text in proportion so.
    virtual void SetFontDpi(double /*dpi*/) {}

    // Path.
    virtual void BeginPath() = 0;
    // true closes the current figure; false starts a new one.
    virtual void StartFigure(bool close) = 0;
    virtual bool IsPathOpen() const = 0;
    // Nothing when the pen's width is 0.
    virtual void StrokePath(const CTMPen& pen) = 0;
    virtual void FillPath(const CTMBrush& brush) = 0;
    virtual CQNPoint GetLastPoint() const = 0;
    // Nothing at all (not even the fill) when the pen's width is 0.
    virtual void FillAndStrokePath(const CTMPen& pen, const CTMBrush& brush) = 0;
    virtual void AddLine(double x1, double y1, double x2, double y2) = 0;
    void AddLine(const CQNPoint& a, const CQNPoint& b) { AddLine(a.x, a.y, b.x, b.y); }
    virtual void AddLines(const CQNPoint* points, int count) = 0;
    virtual void AddRectangle(double x, double y, double w, double h) = 0;
    void AddRectangle(const CQNPoint& a, const CQNPoint& b)
    {
        CQNRect r(a, b);
        AddRectangle(r);
    }
    // Normalises the rectangle in place.
    void AddRectangle(CQNRect& r)
    {
        r.Normalize();
        AddRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    virtual void AddEllipse(double x, double y, double w, double h) = 0;
    // Arc of the ellipse inscribed in (x, y, w, h); start and sweep in radians.
    virtual void AddArc(double x, double y, double w, double h, double start, double sweep) = 0;
    void AddArc(const CQNRect& r, double start, double sweep)
    {
        AddArc(r.left, r.top, r.right - r.left, r.bottom - r.top, start, sweep);
    }
    virtual void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4) = 0;

    // World transform; each of these applies before what was there (local coordinates).
    virtual void Translate(double dx, double dy) = 0;
    virtual void Rotate(double degrees) = 0;
    // Rotation about (cx, cy) in the current coordinates.
    virtual void RotateAt(double degrees, double cx, double cy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    virtual void PushTransform() = 0;
    virtual void PopTransform() = 0;

    // Images at their natural size or scaled into (x, y, w, h). With a clip rectangle the
    // clip is replaced by it while drawing and removed afterwards (no clip remains).
    virtual void DrawImage(double x, double y, const TMBMContext& image, const CQNRect* clip = nullptr) = 0;
    virtual void DrawImage(double x, double y, const CTMBitmapPtr& image, const CQNRect* clip = nullptr) = 0;
    virtual void DrawImage(double x, double y, double w, double h, const TMBMContext& image,
                           const CQNRect* clip = nullptr) = 0;
    virtual void DrawImage(double x, double y, double w, double h, const CTMBitmapPtr& image,
                           const CQNRect* clip = nullptr) = 0;

    // Text; a negative length runs to the terminating zero. Text is never clipped to the
    // rectangle and wraps at words unless TM_TEXT_NO_WRAP is set. Returns a status.
    virtual int DrawString(double x, double y, double w, double h, const char16_t* text, int length,
                           const CTMFont& font, const CTMBrush& brush, uint32_t flags) = 0;
    // Top-left corner of the text at (x, y); draws only with a brush, stores the width
    // when asked.
    virtual int DrawStringAt(double x, double y, const char16_t* text, int length, const CTMFont& font,
                             const CTMBrush* brush, double* width) = 0;
    // Width of each of the first min(length, max) characters; answers how many were written.
    virtual int GetCharWidths(const char16_t* text, int length, const CTMFont& font, double* widths,
                              int max) = 0;
    virtual int GetFontMetrics(const CTMFont& font, TMFontMetrics* metrics) = 0;

    // Replays a recorded path into the box (origin, size); see ReplayRecordedPath.
    virtual void DrawPath(const TMRecordedPath* path, CQNPoint origin, CQNSize size, const CTMPen* pen,
                          const CTMBrush* brush) = 0;

    // The clip is kept in device space: later transforms do not move it.
    virtual void PushClipRect(double x, double y, double w, double h) = 0;
    virtual void PopClip() = 0;
};

// DrawPath's replay through the path operations of any graphics: builds the path, then
// strokes, fills or both by what was drawn and whether a figure was closed.
void ReplayRecordedPath(ITMGraphics& graphics, const TMRecordedPath& path, CQNPoint origin, CQNSize size,
                        const CTMPen* pen, const CTMBrush* brush);

// Length of a text argument: a negative length runs to the terminating zero.
int TMTextLength(const char16_t* text, int length);
