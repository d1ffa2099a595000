#pragma once
// CTMGdiPlusDraw: the graphics surface over QPainter, on a widget, into a bitmap context or
// a QImage, and on a QPrinter. It lives for one paint or print pass.
//
// Device conventions every painter relies on (see ITMGraphics): pixel centres on whole
// coordinates (smoothed drawing gets a half-pixel device offset under the world transform;
// Qt's aliased rasteriser needs none), winding fills, flat caps, miter joins with limit 10,
// true-angle arcs, a clip kept in device space, text never clipped, metrics from the
// target device. Images and pattern tiles map their pixels onto whole device pixels.
//
// Pens, brushes and fonts are built from their descriptions per call (fonts come from a
// process-wide cache).

#include "graphics/TMGraphics.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPaintDevice;
class CTMGdiPlusDraw;

// A picture of what one painter draws, kept from one paint to the next (the chart's
// background, which most edits leave as it was). Paint runs the painter through it: on a
// screen image it first records the painter's calls, and while those calls and the surface's
// transform, size and settings are the ones of the last time, it copies the picture instead
// of drawing again; otherwise it draws into the picture and copies that. The picture starts
// transparent: only the pixels the painter covers wholly are copied; those it covers in part
// (a smoothed edge) depend on what was there, so the painter draws them itself, clipped to
// them, and those it leaves alone stay as they were. What those edge pixels showed before and
// after are kept too: the same calls over the same pixels copy them back without running the
// painter. Printing and surfaces that are not images always draw directly.
class CTMPaintLayer {
public:
    CTMPaintLayer();
    ~CTMPaintLayer();
    CTMPaintLayer(const CTMPaintLayer&) = delete;
    CTMPaintLayer& operator=(const CTMPaintLayer&) = delete;

    void Paint(ITMGraphics& graphics, const std::function<void(ITMGraphics&)>& paint);
    // Whether the last Paint copied the picture without drawing it, and its partly covered
    // pixels as well (for tests).
    bool WasReused() const { return m_reused; }
    bool EdgesWereReused() const { return m_edgesReused; }

private:
    friend class CTMGdiPlusDraw;
    // A rectangle of partly covered pixels: the surface's pixels before and after the
    // painter drew over them.
    struct Edge {
        QRect rect;
        QImage under;
        QImage over;
    };
    QImage m_image;
    QRegion m_opaque;  // device pixels m_image covers wholly
    QRegion m_partial; // device pixels it covers in part
    std::string m_key; // the surface's state and the painter's calls that drew m_image
    QRegion m_edgeRegion; // the partly covered pixels m_edges were drawn in, under m_key
    std::vector<Edge> m_edges;
    bool m_reused = false;
    bool m_edgesReused = false;
};

class CTMGdiPlusDraw : public ITMGraphics {
public:
    // Paints on a device (widget, QImage, QPrinter); the printing flag starts true for a
    // printer.
    explicit CTMGdiPlusDraw(QPaintDevice* device);
    // Paints through a painter that is already active (a paint event's); its state is
    // restored when this object goes.
    CTMGdiPlusDraw(QPainter& painter, bool printing);
    // Draws into the bitmap context in place; the context must outlive this object.
    explicit CTMGdiPlusDraw(TMBMContext& bitmap);
    ~CTMGdiPlusDraw() override;
    CTMGdiPlusDraw(const CTMGdiPlusDraw&) = delete;
    CTMGdiPlusDraw& operator=(const CTMGdiPlusDraw&) = delete;

    static std::unique_ptr<ITMGraphics> CreateForBitmap(TMBMContext& bitmap);

    QPainter* GetPainter() const { return m_painter; }

    void SetAntiAlias(bool on) override;
    double GetDpiY() const override;
    bool IsPrinting() const override { return m_printing; }
    void SetPrinting(bool printing) override { m_printing = printing; }
    void SetFontDpi(double dpi) override { m_fontDpi = dpi > 0.0 ? dpi : 0.0; }

    void BeginPath() override;
    void StartFigure(bool close) override;
    bool IsPathOpen() const override { return m_pathOpen; }
    void StrokePath(const CTMPen& pen) override;
    void FillPath(const CTMBrush& brush) override;
    CQNPoint GetLastPoint() const override;
    void FillAndStrokePath(const CTMPen& pen, const CTMBrush& brush) override;
    using ITMGraphics::AddLine;
    void AddLine(double x1, double y1, double x2, double y2) override;
    void AddLines(const CQNPoint* points, int count) override;
    using ITMGraphics::AddRectangle;
    void AddRectangle(double x, double y, double w, double h) override;
    void AddEllipse(double x, double y, double w, double h) override;
    using ITMGraphics::AddArc;
    void AddArc(double x, double y, double w, double h, double start, double sweep) override;
    void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) override;

    void Translate(double dx, double dy) override;
    void Rotate(double degrees) override;
    void RotateAt(double degrees, double cx, double cy) override;
    void Scale(double sx, double sy) override;
    void PushTransform() override;
    void PopTransform() override;

    void DrawImage(double x, double y, const TMBMContext& image, const CQNRect* clip = nullptr) override;
    void DrawImage(double x, double y, const CTMBitmapPtr& image, const CQNRect* clip = nullptr) override;
    void DrawImage(double x, double y, double w, double h, const TMBMContext& image,
                   const CQNRect* clip = nullptr) override;
    void DrawImage(double x, double y, double w, double h, const CTMBitmapPtr& image,
                   const CQNRect* clip = nullptr) override;

    int DrawString(double x, double y, double w, double h, const char16_t* text, int length, const CTMFont& font,
                   const CTMBrush& brush, uint32_t flags) override;
    int DrawStringAt(double x, double y, const char16_t* text, int length, const CTMFont& font,
                     const CTMBrush* brush, double* width) override;
    int GetCharWidths(const char16_t* text, int length, const CTMFont& font, double* widths, int max) override;
    int GetFontMetrics(const CTMFont& font, TMFontMetrics* metrics) override;

    void DrawPath(const TMRecordedPath* path, CQNPoint origin, CQNSize size, const CTMPen* pen,
                  const CTMBrush* brush) override;

    void PushClipRect(double x, double y, double w, double h) override;
    void PopClip() override;

    // Runs paint through the layer; false when this surface cannot hold one (the caller
    // draws directly then).
    bool PaintThroughLayer(CTMPaintLayer& layer, const std::function<void(ITMGraphics&)>& paint);

    // For tests and hit tests: the current path in world coordinates.
    const QPainterPath& GetPath() const { return m_path; }

private:
    void Init(bool printing);
    // The layer's partly covered pixels inside the clip: copied back when what is under them
    // is what they were drawn over, drawn by paint otherwise.
    void PaintLayerEdges(CTMPaintLayer& layer, const std::optional<QRegion>& clip,
                         const std::function<void(ITMGraphics&)>& paint);
    QTransform PainterTransform() const;
    void ApplyTransform();
    // A rectangle reaching beyond the clip cut to it (raster devices); any other path as it is.
    QPainterPath CutToClip(const QPainterPath& path) const;
    void ApplyClip();
    QRegion DeviceRegion(double x, double y, double w, double h) const;
    // Starts a segment at p: continues the open figure or begins a new one.
    void JoinTo(double x, double y);
    bool MakeBrush(const CTMBrush& brush, QBrush& out) const;
    void Fill(const QBrush& brush);
    QFont FontFor(const CTMFont& font) const;
    void DrawBitmap(double x, double y, double w, double h, const TMBMContext& image, const CQNRect* clip);

    std::unique_ptr<QImage> m_image; // wraps a bitmap context
    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter = nullptr;
    bool m_restorePainter = false;

    bool m_pathOpen = false;
    bool m_printing = false;
    double m_fontDpi = 0.0; // 0: the device's
    bool m_antiAlias = false;
    QPainterPath m_path;
    bool m_figureOpen = false;
    bool m_hasLastPoint = false;
    CQNPoint m_lastPoint;

    QTransform m_world;
    QTransform m_base;       // the painter's own transform when we started
    QTransform m_pixelShift; // half a pixel, then m_base (smoothed drawing only)
    std::deque<QTransform> m_transforms;

    std::optional<QRegion> m_clip; // device space; none = no clip
    // An image's own pixels, its clip while none is set: Qt strokes smoothed lines many times
    // faster under a clip than without one, and the image's bounds cut no pixel.
    QRegion m_bounds;
    std::vector<std::optional<QRegion>> m_clips;
};
