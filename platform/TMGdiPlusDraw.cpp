#include "platform/TMGdiPlusDraw.h"

#include "platform/TMFontCache.h"
#include "platform/TMQtImage.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMiterLimit = 10.0;
// Layout flags of the generic typographic format: no fit black box, line limit, no clip.
constexpr uint32_t kGenericTypographic = 0x0004 | 0x2000 | 0x4000;
// Device coordinates are clamped to this before rounding to whole pixels.
constexpr double kMaxDevice = double(1 << 28);

QColor ToQColor(const TM_COLOR& c) { return QColor::fromRgba(c.ToArgb()); }

bool Finite(double a) { return std::isfinite(a); }

// 8 x 8 tile: a set bit paints `one`, a clear bit `zero` (straight ARGB).
QImage TwoColourTile(const uint8_t* rows, QRgb zero, QRgb one)
{
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb pz = qPremultiply(zero), po = qPremultiply(one);
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x)
            line[x] = (rows[y] & (0x80 >> x)) ? po : pz;
    }
    return tile;
}

bool MakePen(const CTMPen& pen, QPen& out)
{
    const double w = pen.GetWidth();
    if (!(w > 0.0) || !Finite(w))
        return false;
    out = QPen(QBrush(ToQColor(pen.GetColor())), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    out.setMiterLimit(kMiterLimit);
    // Dash and gap lengths in pen widths; stored drawings were laid out with these.
    QList<qreal> dashes;
    switch (pen.GetStyle()) {
    case TM_DASH_DASH: dashes = {3, 1}; break;
    case TM_DASH_DOT: dashes = {1, 1}; break;
    case TM_DASH_DASHDOT: dashes = {3, 1, 1, 1}; break;
    case TM_DASH_DASHDOTDOT: dashes = {3, 1, 1, 1, 1, 1}; break;
    case TM_DASH_CUSTOM: {
        const auto& list = pen.GetDashes();
        const bool valid = !list.empty() && std::all_of(list.begin(), list.end(), [](double d) {
            return Finite(d) && d > 0.0 && d < 1e6;
        });
        if (!valid)
            break; // a list the surface refuses leaves the pen solid
        dashes = QList<qreal>(list.begin(), list.end());
        if (dashes.size() % 2 != 0) // an odd list repeats with dash and gap swapped
            dashes.append(QList<qreal>(list.begin(), list.end()));
        break;
    }
    default: break;
    }
    if (!dashes.isEmpty())
        out.setDashPattern(dashes);
    return true;
}

QString PrepareText(const char16_t* text, int n)
{
    QString s = QString::fromUtf16(text, n);
    if (std::any_of(text, text + n, [](char16_t c) { return c == u'\n' || c == u'\r'; })) {
        s.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        s.replace(QChar('\n'), QChar::LineSeparator);
        s.replace(QChar('\r'), QChar::LineSeparator);
    }
    return s;
}

struct TextLine {
    int start = 0;
    int length = 0;
    double width = 0.0;
};

double LineAdvance(const QFontMetricsF& fm, const QString& s, int start, int length, bool trailingSpaces)
{
    int end = start + length;
    if (!trailingSpaces)
        while (end > start && s.at(end - 1).isSpace())
            --end;
    return end > start ? fm.horizontalAdvance(s.mid(start, end - start)) : 0.0;
}

// Lines of the text: broken at line separators, and when wrapping at words (inside a word
// too when one word is wider than the width).
std::vector<TextLine> BreakLines(const QString& s, const QFont& font, const QPaintDevice* device,
                                 const QFontMetricsF& fm, double width, bool wrap, bool trailingSpaces)
{
    std::vector<TextLine> lines;
    int start = 0;
    const int n = int(s.size());
    while (start <= n) {
        int end = int(s.indexOf(QChar::LineSeparator, start));
        if (end < 0)
            end = n;
        const int length = end - start;
        const double advance = LineAdvance(fm, s, start, length, trailingSpaces);
        if (!wrap || advance <= width || length == 0) {
            lines.push_back({start, length, advance});
        } else {
            QTextLayout layout(s.mid(start, length), font, device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.setCacheEnabled(false);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                const int ls = start + line.textStart();
                lines.push_back({ls, line.textLength(), LineAdvance(fm, s, ls, line.textLength(), trailingSpaces)});
            }
            layout.endLayout();
        }
        if (end == n)
            break;
        start = end + 1;
    }
    return lines;
}

double MaxWidth(const std::vector<TextLine>& lines, size_t count)
{
    double w = 0.0;
    for (size_t i = 0; i < std::min(count, lines.size()); ++i)
        w = std::max(w, lines[i].width);
    return w;
}

int Round(double v) { return int(std::lround(std::clamp(v, -kMaxDevice, kMaxDevice))); }

// How a text breaks into lines, and the font's line metrics, for one device: measuring shapes
// the text, and a repaint would otherwise measure every visible cell's text again.
struct TextLayout {
    std::vector<TextLine> lines;
    double lineHeight = 0.0;
    double ascent = 0.0;
    // Each line shaped into glyphs, on first use: drawing glyphs saves shaping the text again
    // at every paint (a grid's visible cells), and gives drawText's pixels where the painter
    // only translates.
    struct Shaped {
        QList<QGlyphRun> runs; // none: drawn as text (right-to-left runs may land otherwise)
        double ascent = 0.0; // of the shaped line: the runs' origin lies this far above the baseline
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        bool done = false;
    };
    std::vector<Shaped> shaped;
};

// The line of text as drawText shapes it, on a device of the layout's resolution.
TextLayout::Shaped ShapeLine(const QString& text, const QFont& font, QPaintDevice* device,
                             Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    if (std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) { return run.isRightToLeft(); }))
        runs.clear();
    return {std::move(runs), line.isValid() ? line.ascent() : 0.0, direction, true};
}

class TextLayoutCache {
public:
    static constexpr std::size_t kMaxEntries = 8192;

    // The layout, measured and kept on first use; the reference lasts until the next call.
    TextLayout& Get(const QString& s, const QFont& font, const QPaintDevice* device, double width, bool wrap,
                    bool trailing)
    {
        Key key{s, font, device->devType(), device->logicalDpiX(), device->logicalDpiY(), wrap ? width : 0.0, wrap,
                trailing};
        if (const auto it = m_layouts.find(key); it != m_layouts.end())
            return it->second;
        if (m_layouts.size() >= kMaxEntries)
            m_layouts.clear();
        const QFontMetricsF fm(font, device);
        TextLayout layout{BreakLines(s, font, device, fm, width, wrap, trailing), fm.lineSpacing(), fm.ascent(), {}};
        return m_layouts.emplace(std::move(key), std::move(layout)).first->second;
    }

private:
    struct Key {
        QString text;
        QFont font;
        int device = 0;
        int dpiX = 0;
        int dpiY = 0;
        double width = 0.0;
        bool wrap = false;
        bool trailing = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::size_t h = qHash(k.text, qHash(k.font));
            return qHashMulti(h, k.device, k.dpiX, k.dpiY, k.width, int(k.wrap), int(k.trailing));
        }
    };
    std::unordered_map<Key, TextLayout, KeyHash> m_layouts;
};

// Painting runs on the GUI thread; a report drawn on another keeps its own.
TextLayoutCache& Layouts()
{
    thread_local TextLayoutCache cache;
    return cache;
}

} // namespace

// --- construction ---------------------------------------------------------------------

CTMGdiPlusDraw::CTMGdiPlusDraw(QPaintDevice* device)
{
    bool printing = false;
    if (device) {
        printing = device->devType() == QInternal::Printer;
        m_ownPainter = std::make_unique<QPainter>(device);
        m_painter = m_ownPainter.get();
    }
    Init(printing);
}

CTMGdiPlusDraw::CTMGdiPlusDraw(QPainter& painter, bool printing) : m_painter(&painter)
{
    if (painter.isActive()) {
        painter.save();
        m_restorePainter = true;
    }
    Init(printing);
}

CTMGdiPlusDraw::CTMGdiPlusDraw(TMBMContext& bitmap)
{
    m_image = std::make_unique<QImage>(WrapBitmap(bitmap));
    if (!m_image->isNull()) {
        m_ownPainter = std::make_unique<QPainter>(m_image.get());
        m_painter = m_ownPainter.get();
    }
    Init(false);
}

CTMGdiPlusDraw::~CTMGdiPlusDraw()
{
    if (m_restorePainter && m_painter)
        m_painter->restore();
}

std::unique_ptr<ITMGraphics> CTMGdiPlusDraw::CreateForBitmap(TMBMContext& bitmap)
{
    return std::make_unique<CTMGdiPlusDraw>(bitmap);
}

void CTMGdiPlusDraw::Init(bool printing)
{
    m_printing = printing;
    m_path.setFillRule(Qt::WindingFill);
    if (m_painter && !m_painter->isActive())
        m_painter = nullptr; // nothing to draw on: every operation is without effect
    if (!m_painter)
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_base = m_painter->transform();
    m_pixelShift = QTransform::fromTranslate(0.5, 0.5) * m_base;
    ApplyTransform();
    QPaintDevice* device = m_painter->device();
    if (!printing && device && device->devType() == QInternal::Image && !m_painter->hasClipping()) {
        // The clip is set under no world transform: in logical pixels, which a pixel ratio
        // below 1 makes more than the image's.
        const auto& image = *static_cast<const QImage*>(device);
        const double ratio = std::min(1.0, image.devicePixelRatio());
        m_bounds = QRegion(0, 0, int(std::ceil(image.width() / ratio)), int(std::ceil(image.height() / ratio)));
        ApplyClip();
    }
}

void CTMGdiPlusDraw::SetAntiAlias(bool on)
{
    m_antiAlias = on;
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, on);
    ApplyTransform();
}

double CTMGdiPlusDraw::GetDpiY() const
{
    if (m_painter && m_painter->device())
        return m_painter->device()->logicalDpiY();
    return 96.0;
}

// --- path -----------------------------------------------------------------------------

void CTMGdiPlusDraw::BeginPath()
{
    m_path = QPainterPath();
    m_path.setFillRule(Qt::WindingFill);
    m_figureOpen = false;
    m_hasLastPoint = false;
    m_pathOpen = true;
}

void CTMGdiPlusDraw::StartFigure(bool close)
{
    if (close && m_figureOpen)
        m_path.closeSubpath();
    m_figureOpen = false;
}

void CTMGdiPlusDraw::JoinTo(double x, double y)
{
    const QPointF p(x, y);
    if (!m_figureOpen) {
        m_path.moveTo(p);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != p) {
        m_path.lineTo(p);
    }
}

void CTMGdiPlusDraw::AddLine(double x1, double y1, double x2, double y2)
{
    if (!m_pathOpen || !Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2))
        return;
    JoinTo(x1, y1);
    m_path.lineTo(x2, y2);
    m_lastPoint = {x2, y2};
    m_hasLastPoint = true;
}

void CTMGdiPlusDraw::AddLines(const CQNPoint* points, int count)
{
    if (!m_pathOpen || !points || count < 2)
        return;
    for (int i = 0; i < count; ++i)
        if (!Finite(points[i].x) || !Finite(points[i].y))
            return;
    JoinTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        m_path.lineTo(points[i].x, points[i].y);
    m_lastPoint = points[count - 1];
    m_hasLastPoint = true;
}

void CTMGdiPlusDraw::AddRectangle(double x, double y, double w, double h)
{
    if (!m_pathOpen || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h))
        return;
    // Corners clockwise on screen from the top left, a closed figure of its own.
    m_path.moveTo(x, y);
    m_path.lineTo(x + w, y);
    m_path.lineTo(x + w, y + h);
    m_path.lineTo(x, y + h);
    m_path.closeSubpath();
    m_figureOpen = false;
    m_lastPoint = {x, y + h};
    m_hasLastPoint = true;
}

void CTMGdiPlusDraw::AddEllipse(double x, double y, double w, double h)
{
    if (!m_pathOpen || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h))
        return;
    const QRectF r(x, y, w, h);
    // Starts at 3 o'clock and runs clockwise on screen (negative sweep in Qt's angles),
    // so that overlapping figures wind alike.
    m_path.arcMoveTo(r, 0.0);
    m_path.arcTo(r, 0.0, -360.0);
    m_path.closeSubpath();
    m_figureOpen = false;
    m_lastPoint = {x + w, y + h * 0.5};
    m_hasLastPoint = true;
}

void CTMGdiPlusDraw::AddArc(double x, double y, double w, double h, double start, double sweep)
{
    if (!m_pathOpen || !Finite(x) || !Finite(y) || !Finite(start) || !Finite(sweep) || !(w > 0.0) ||
        !(h > 0.0) || !Finite(w) || !Finite(h))
        return;
    const double startDeg = start * kRadiansToDegrees;
    const double sweepDeg = std::clamp(sweep * kRadiansToDegrees, -360.0, 360.0);
    const double rx = w * 0.5, ry = h * 0.5;
    // True angle (on the ray from the centre, clockwise on screen) to the ellipse's
    // parameter, unwrapped so that it moves monotonically with the angle: both lie in the
    // same quadrant, so they differ by less than a quarter turn.
    auto parameter = [rx, ry](double degrees) {
        const double a = degrees * kPi / 180.0;
        const double t = std::atan2(rx * std::sin(a), ry * std::cos(a));
        return a + std::remainder(t - a, 2.0 * kPi);
    };
    const double t0 = parameter(startDeg);
    const double t1 = parameter(startDeg + sweepDeg);
    // Qt's arc angles are parametric and counter-clockwise on screen.
    const QRectF r(x, y, w, h);
    const double qtStart = -t0 * 180.0 / kPi;
    const double qtSweep = -(t1 - t0) * 180.0 / kPi;
    if (m_figureOpen) {
        m_path.arcTo(r, qtStart, qtSweep); // bridges from the figure's last point
    } else {
        m_path.arcMoveTo(r, qtStart);
        m_path.arcTo(r, qtStart, qtSweep);
        m_figureOpen = true;
    }
    m_lastPoint = {x + rx + rx * std::cos(t1), y + ry + ry * std::sin(t1)};
    m_hasLastPoint = true;
}

void CTMGdiPlusDraw::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4)
{
    if (!m_pathOpen)
        return;
    for (double v : {x1, y1, x2, y2, x3, y3, x4, y4})
        if (!Finite(v))
            return;
    JoinTo(x1, y1);
    m_path.cubicTo(x2, y2, x3, y3, x4, y4);
    m_lastPoint = {x4, y4};
    m_hasLastPoint = true;
}

CQNPoint CTMGdiPlusDraw::GetLastPoint() const { return m_hasLastPoint ? m_lastPoint : CQNPoint(); }

void CTMGdiPlusDraw::StrokePath(const CTMPen& pen)
{
    QPen qpen;
    if (!m_painter || !m_pathOpen || !MakePen(pen, qpen))
        return;
    m_painter->strokePath(m_path, qpen);
}

void CTMGdiPlusDraw::FillPath(const CTMBrush& brush)
{
    QBrush qbrush;
    if (!m_painter || !m_pathOpen || !MakeBrush(brush, qbrush))
        return;
    Fill(qbrush);
}

namespace {

// A repeating gradient as a padded one over just the repeats the path meets: the same
// pixels. A PDF writes a repeating gradient as a repeat for every step across the whole page,
// for every fill (90 KB for a phase bar whose ends lie below its gradient's band); the padded
// one costs a few stops per repeat it paints. manyRepeats: a path over several repeats may be
// padded too (else only one within a single repeat).
QBrush AsPaddedRepeats(const QBrush& brush, const QPainterPath& path, bool manyRepeats)
{
    constexpr double kMaxRepeats = 64.0; // beyond, the page's own repeats cost no more
    const QGradient* gradient = brush.gradient();
    if (!gradient || gradient->type() != QGradient::LinearGradient || gradient->spread() != QGradient::RepeatSpread ||
        !brush.transform().isIdentity())
        return brush;
    const auto& linear = *static_cast<const QLinearGradient*>(gradient);
    const QPointF a = linear.start();
    const QPointF d = linear.finalStop() - a;
    const double length2 = QPointF::dotProduct(d, d);
    if (!(length2 > 0.0))
        return brush;
    const QRectF r = path.boundingRect();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const QPointF& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const double t = QPointF::dotProduct(p - a, d) / length2;
        low = std::min(low, t);
        high = std::max(high, t);
    }
    // A hair past a repeat's end is rounding, not the next repeat.
    const double from = std::floor(low + 1e-9);
    const double to = std::max(from + 1.0, std::ceil(high - 1e-9));
    if (!std::isfinite(from) || !std::isfinite(to) || to - from > kMaxRepeats || (to - from > 1.0 && !manyRepeats))
        return brush;
    const int repeats = static_cast<int>(to - from);
    QLinearGradient padded(a + from * d, a + to * d);
    padded.setSpread(QGradient::PadSpread);
    // Each repeat's stops in its share of the span; a repeat ends a hair before the next one
    // begins, since two stops at one position are one.
    const double share = 1.0 / repeats;
    QGradientStops stops;
    for (int k = 0; k < repeats; ++k)
        for (const QGradientStop& stop : linear.stops()) {
            const double within = repeats == 1 ? stop.first : std::clamp(stop.first, 0.0, 1.0 - 1e-4);
            stops.append({std::min(1.0, (k + within) * share), stop.second});
        }
    padded.setStops(stops);
    return QBrush(padded);
}

// The path as one rectangle along the axes (AddRectangle's figure), or false.
bool AsOneRectangle(const QPainterPath& path, QRectF& rect)
{
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo())
        return false;
    const QPainterPath::Element a = path.elementAt(0);
    const QPainterPath::Element b = path.elementAt(1);
    const QPainterPath::Element c = path.elementAt(2);
    const QPainterPath::Element d = path.elementAt(3);
    const QPainterPath::Element e = path.elementAt(4);
    for (const QPainterPath::Element& l : {b, c, d, e})
        if (!l.isLineTo())
            return false;
    if (a.y != b.y || b.x != c.x || c.y != d.y || d.x != a.x || e.x != a.x || e.y != a.y)
        return false;
    rect = QRectF(QPointF(std::min(a.x, b.x), std::min(a.y, c.y)), QPointF(std::max(a.x, b.x), std::max(a.y, c.y)));
    return true;
}

} // namespace

QPainterPath CTMGdiPlusDraw::CutToClip(const QPainterPath& path) const
{
    // Scaled and moved, never flipped: each side of the rectangle stays that side on the device.
    const QTransform t = m_painter->transform();
    QRectF world;
    if (!m_clip || m_printing || !m_painter->paintEngine() || m_painter->paintEngine()->type() != QPaintEngine::Raster ||
        t.type() > QTransform::TxScale || !(t.m11() > 0.0) || !(t.m22() > 0.0) || !AsOneRectangle(path, world))
        return path;
    // A unit wide of the clip: the pixels inside it stay as covered as before.
    const QRectF keep = QRectF(m_clip->boundingRect()).adjusted(-1.0, -1.0, 1.0, 1.0);
    const QRectF device = t.mapRect(world);
    if (keep.contains(device))
        return path;
    // Only the sides beyond the clip move; the others keep their own coordinates.
    const QRectF cut = t.inverted().mapRect(keep);
    QRectF inside = world;
    if (device.left() < keep.left())
        inside.setLeft(cut.left());
    if (device.right() > keep.right())
        inside.setRight(cut.right());
    if (device.top() < keep.top())
        inside.setTop(cut.top());
    if (device.bottom() > keep.bottom())
        inside.setBottom(cut.bottom());
    QPainterPath out;
    if (inside.width() > 0.0 && inside.height() > 0.0)
        out.addRect(inside);
    return out;
}

void CTMGdiPlusDraw::Fill(const QBrush& brush)
{
    // Pattern tiles keep hard cell edges when scaled: sample them, do not filter them.
    const bool tile = brush.style() == Qt::TexturePattern;
    if (tile)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The brush as the whole path asks; the path cut to the clip, since the raster engine
    // spreads a fill's rows over threads before it clips them (a hatched band down the
    // chart, repainted in a strip, woke them all for nothing).
    // Several repeats in one padded gradient share its colour table: for a page's bytes only,
    // the screen keeps the exact repeats.
    const QPaintEngine* engine = m_painter->paintEngine();
    const bool manyRepeats = m_printing || (engine && engine->type() != QPaintEngine::Raster);
    m_painter->fillPath(CutToClip(m_path), AsPaddedRepeats(brush, m_path, manyRepeats));
    if (tile)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void CTMGdiPlusDraw::FillAndStrokePath(const CTMPen& pen, const CTMBrush& brush)
{
    QPen qpen;
    if (!m_painter || !m_pathOpen || !MakePen(pen, qpen))
        return; // a pen of width 0: not even the fill
    QBrush qbrush;
    if (MakeBrush(brush, qbrush))
        Fill(qbrush);
    m_painter->strokePath(m_path, qpen);
}

bool CTMGdiPlusDraw::MakeBrush(const CTMBrush& brush, QBrush& out) const
{
    const QTransform painterTransform = PainterTransform();
    switch (brush.GetType()) {
    case TM_BRUSH_SOLID: out = QBrush(ToQColor(brush.GetColor1())); return true;
    case TM_BRUSH_HATCH: {
        out = QBrush(TwoColourTile(GetHatchMask(brush.GetHatchIndex()), brush.GetColor2().ToArgb(),
                                   brush.GetColor1().ToArgb()));
        // Hatches stay on the device's pixel grid whatever the world transform.
        out.setTransform(painterTransform.inverted());
        return true;
    }
    case TM_BRUSH_GRADIENT: {
        const CQNPoint a = brush.GetStartPoint(), b = brush.GetEndPoint();
        if (IsEqualDoublePair(a, b) || !Finite(a.x) || !Finite(a.y) || !Finite(b.x) || !Finite(b.y))
            return false;
        QLinearGradient g(a.x, a.y, b.x, b.y);
        g.setColorAt(0.0, ToQColor(brush.GetColor1()));
        g.setColorAt(1.0, ToQColor(brush.GetColor2()));
        g.setSpread(QGradient::RepeatSpread);
        out = QBrush(g);
        return true;
    }
    case TM_BRUSH_PATTERN: {
        if (!brush.GetPattern())
            return false;
        out = QBrush(TwoColourTile(brush.GetPattern(), brush.GetColor1().ToArgb(), brush.GetColor2().ToArgb()));
        // Patterns follow the world transform, cell (i, j) of the tile on world pixel (i, j)
        // without the half-pixel shift.
        out.setTransform(m_world * m_base * painterTransform.inverted());
        return true;
    }
    default: return false;
    }
}

// --- transform ------------------------------------------------------------------------

QTransform CTMGdiPlusDraw::PainterTransform() const
{
    // Qt's aliased rasteriser already samples pixels at whole coordinates; its smoothed one
    // centres them on the halves, so only smoothed drawing is shifted.
    return m_world * (m_antiAlias ? m_pixelShift : m_base);
}

void CTMGdiPlusDraw::ApplyTransform()
{
    if (m_painter)
        m_painter->setTransform(PainterTransform());
}

// A non-finite factor would leave a transform that draws nothing ever after: ignore it.
void CTMGdiPlusDraw::Translate(double dx, double dy)
{
    if (!Finite(dx) || !Finite(dy))
        return;
    m_world.translate(dx, dy);
    ApplyTransform();
}

void CTMGdiPlusDraw::Rotate(double degrees)
{
    if (!Finite(degrees))
        return;
    m_world.rotate(degrees);
    ApplyTransform();
}

void CTMGdiPlusDraw::RotateAt(double degrees, double cx, double cy)
{
    if (!Finite(degrees) || !Finite(cx) || !Finite(cy))
        return;
    m_world.translate(cx, cy);
    m_world.rotate(degrees);
    m_world.translate(-cx, -cy);
    ApplyTransform();
}

void CTMGdiPlusDraw::Scale(double sx, double sy)
{
    if (!Finite(sx) || !Finite(sy))
        return;
    m_world.scale(sx, sy);
    ApplyTransform();
}

void CTMGdiPlusDraw::PushTransform() { m_transforms.push_back(m_world); }

void CTMGdiPlusDraw::PopTransform()
{
    if (m_transforms.empty())
        return;
    m_world = m_transforms.back();
    m_transforms.pop_back();
    ApplyTransform();
}

// --- clip -----------------------------------------------------------------------------

QRegion CTMGdiPlusDraw::DeviceRegion(double x, double y, double w, double h) const
{
    if (!Finite(x) || !Finite(y) || !Finite(w) || !Finite(h))
        return {};
    const QTransform t = m_world * m_base;
    const QRectF r = QRectF(x, y, w, h).normalized();
    if (t.type() <= QTransform::TxScale) {
        // A pixel is inside when its centre, on whole coordinates, is (left and top edges
        // included).
        const QRectF d = t.mapRect(r);
        auto edge = [](double v) { return int(std::ceil(std::clamp(v, -kMaxDevice, kMaxDevice))); };
        const int l = edge(d.left()), tp = edge(d.top()), rr = edge(d.right()), b = edge(d.bottom());
        if (rr <= l || b <= tp)
            return {};
        return QRegion(l, tp, rr - l, b - tp);
    }
    QPolygonF poly = t.map(QPolygonF(r));
    QPolygon pixels;
    for (const QPointF& p : poly)
        pixels << QPoint(Round(p.x()), Round(p.y()));
    return QRegion(pixels, Qt::WindingFill);
}

void CTMGdiPlusDraw::ApplyClip()
{
    if (!m_painter)
        return;
    if (m_clip || !m_bounds.isEmpty()) {
        const QTransform saved = m_painter->transform();
        m_painter->setTransform(QTransform());
        m_painter->setClipRegion(m_clip ? *m_clip : m_bounds);
        m_painter->setTransform(saved);
    } else {
        m_painter->setClipping(false);
    }
}

void CTMGdiPlusDraw::PushClipRect(double x, double y, double w, double h)
{
    m_clips.push_back(m_clip);
    const QRegion r = DeviceRegion(x, y, w, h);
    m_clip = m_clip ? m_clip->intersected(r) : r;
    ApplyClip();
}

void CTMGdiPlusDraw::PopClip()
{
    if (m_clips.empty())
        return;
    m_clip = m_clips.back();
    m_clips.pop_back();
    ApplyClip();
}

// --- images ---------------------------------------------------------------------------

void CTMGdiPlusDraw::DrawBitmap(double x, double y, double w, double h, const TMBMContext& image,
                                const CQNRect* clip)
{
    if (!m_painter || !image.IsValid())
        return;
    if (clip) {
        // Replaces the clip while drawing and leaves none behind.
        m_clip = DeviceRegion(clip->left, clip->top, clip->Width(), clip->Height());
        ApplyClip();
    }
    // Image pixel (i, j) covers world pixel (i, j) exactly: no half-pixel shift here.
    m_painter->setTransform(m_world * m_base);
    m_painter->drawImage(QRectF(x, y, w, h), WrapBitmap(image));
    ApplyTransform();
    if (clip) {
        m_clip.reset();
        ApplyClip();
    }
}

void CTMGdiPlusDraw::DrawImage(double x, double y, const TMBMContext& image, const CQNRect* clip)
{
    DrawBitmap(x, y, image.GetWidth(), image.GetHeight(), image, clip);
}

void CTMGdiPlusDraw::DrawImage(double x, double y, const CTMBitmapPtr& image, const CQNRect* clip)
{
    if (image.Get())
        DrawImage(x, y, *image.Get(), clip);
}

void CTMGdiPlusDraw::DrawImage(double x, double y, double w, double h, const TMBMContext& image,
                               const CQNRect* clip)
{
    DrawBitmap(x, y, w, h, image, clip);
}

void CTMGdiPlusDraw::DrawImage(double x, double y, double w, double h, const CTMBitmapPtr& image,
                               const CQNRect* clip)
{
    if (image.Get())
        DrawBitmap(x, y, w, h, *image.Get(), clip);
}

// --- text -----------------------------------------------------------------------------

QFont CTMGdiPlusDraw::FontFor(const CTMFont& font) const
{
    const double device = GetDpiY();
    if (m_fontDpi <= 0.0 || device <= 0.0)
        return TMResolveFont(font, device);
    // Qt turns points into pixels at the device's resolution, and the world transform
    // scales them again: the size is taken down by the ratio to land at the font's dpi.
    QFont f = TMResolveFont(font, m_fontDpi);
    f.setPointSizeF(f.pointSizeF() * m_fontDpi / device);
    return f;
}

int CTMGdiPlusDraw::DrawString(double x, double y, double w, double h, const char16_t* text, int length,
                               const CTMFont& font, const CTMBrush& brush, uint32_t flags)
{
    QBrush qbrush;
    if (!m_painter || !MakeBrush(brush, qbrush))
        return TM_OK;
    const int n = TMTextLength(text, length);
    if (n == 0 || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h))
        return TM_OK;
    const uint32_t format = kGenericTypographic | (flags & 0xFFFF);
    int hAlign = int((flags >> 16) & 3);
    const int vAlign = int((flags >> 18) & 3);
    if (format & TM_TEXT_RIGHT_TO_LEFT)
        hAlign = hAlign == 0 ? 2 : hAlign == 2 ? 0 : hAlign;
    const bool trailing = format & TM_TEXT_MEASURE_TRAILING_SPACES;
    const bool wrap = !(format & TM_TEXT_NO_WRAP) && w > 0.0;

    const QString s = PrepareText(text, n);
    const QFont qfont = FontFor(font);
    const QPaintDevice* device = m_painter->device();
    TextLayout& layout = Layouts().Get(s, qfont, device, w, wrap, trailing);
    const auto& lines = layout.lines;
    const double lineHeight = layout.lineHeight;

    if (flags & TM_TEXT_GROW_HEIGHT) {
        const QFontMetricsF fm(qfont, device);
        // Only whole lines count as laid out in the rectangle: a rectangle lower than one
        // line measures 0, and then gets as many line heights as the wrapped text needs.
        const size_t fitting = h > 0.0 ? size_t(std::max(0.0, std::floor(h / lineHeight))) : lines.size();
        if (MaxWidth(lines, fitting) == 0.0 && w > 0.0) {
            const auto single = BreakLines(s, qfont, device, fm, 0.0, false, trailing);
            const double uw = MaxWidth(single, single.size());
            const double uh = double(single.size()) * lineHeight;
            if (uw > w)
                h = (uw / w + 0.99) * uh;
        }
    }

    const double total = double(lines.size()) * lineHeight;
    double top = y;
    if (vAlign == 1)
        top = y + (h - total) * 0.5;
    else if (vAlign == 2)
        top = y + h - total;

    m_painter->setPen(QPen(qbrush, 0));
    m_painter->setFont(qfont);
    // Only on images, and where the painter only translates: glyphs drawn under a scale, or
    // into a PDF, may land otherwise than drawText's.
    const bool glyphs = device->devType() == QInternal::Image &&
                        m_painter->combinedTransform().type() <= QTransform::TxTranslate;
    const Qt::LayoutDirection direction = m_painter->layoutDirection();
    if (glyphs && layout.shaped.size() != lines.size())
        layout.shaped.assign(lines.size(), {});
    const double ascent = layout.ascent;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        if (line.length == 0)
            continue;
        double left = x;
        if (hAlign == 1)
            left = x + (w - line.width) * 0.5;
        else if (hAlign == 2)
            left = x + w - line.width;
        const QPointF baseline(left, top + double(i) * lineHeight + ascent);
        const QString text = line.start == 0 && line.length == s.size() ? s : s.mid(line.start, line.length);
        TextLayout::Shaped* shaped = glyphs ? &layout.shaped[i] : nullptr;
        if (shaped && (!shaped->done || shaped->direction != direction))
            *shaped = ShapeLine(text, qfont, m_painter->device(), direction);
        if (!shaped || shaped->runs.isEmpty()) {
            m_painter->drawText(baseline, text);
            continue;
        }
        for (const QGlyphRun& run : shaped->runs)
            m_painter->drawGlyphRun(baseline - QPointF(0.0, shaped->ascent), run);
    }
    return TM_OK;
}

int CTMGdiPlusDraw::DrawStringAt(double x, double y, const char16_t* text, int length, const CTMFont& font,
                                 const CTMBrush* brush, double* width)
{
    if (!m_painter)
        return TM_GENERIC_ERROR;
    QBrush qbrush;
    if (brush && !MakeBrush(*brush, qbrush))
        return TM_OK;
    const int n = TMTextLength(text, length);
    if (n == 0) {
        if (width)
            *width = 0.0;
        return TM_OK;
    }
    const QString s = PrepareText(text, n);
    const QFont qfont = FontFor(font);
    const QFontMetricsF fm(qfont, m_painter->device());
    const auto lines = BreakLines(s, qfont, m_painter->device(), fm, 0.0, false, false);
    if (brush && Finite(x) && Finite(y)) {
        m_painter->setPen(QPen(qbrush, 0));
        m_painter->setFont(qfont);
        const double lineHeight = fm.lineSpacing();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].length > 0)
                m_painter->drawText(QPointF(x, y + double(i) * lineHeight + fm.ascent()),
                                    s.mid(lines[i].start, lines[i].length));
    }
    if (width)
        *width = MaxWidth(lines, lines.size());
    return TM_OK;
}

int CTMGdiPlusDraw::GetCharWidths(const char16_t* text, int length, const CTMFont& font, double* widths, int max)
{
    if (!text || !widths || !m_painter)
        return 0;
    const int total = TMTextLength(text, length);
    const int n = std::min(total, max);
    if (n <= 0)
        return 0;
    const QFontMetricsF fm(FontFor(font), m_painter->device());
    // A space alone measures as nothing in the typographic layout; measure it before a letter.
    const double space = fm.horizontalAdvance(QStringLiteral(" A")) - fm.horizontalAdvance(QStringLiteral("A"));
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u' ') {
            widths[i] = space;
        } else if (QChar::isHighSurrogate(c) && i + 1 < total && QChar::isLowSurrogate(text[i + 1])) {
            // A pair is one character: its width goes to the first unit.
            widths[i] = fm.horizontalAdvance(QString::fromUtf16(text + i, 2));
            if (i + 1 < n)
                widths[++i] = 0.0;
        } else {
            widths[i] = fm.horizontalAdvance(QChar(c));
        }
    }
    return n;
}

int CTMGdiPlusDraw::GetFontMetrics(const CTMFont& font, TMFontMetrics* metrics)
{
    if (!metrics)
        return TM_INVALID_PARAMETER;
    if (!m_painter)
        return TM_GENERIC_ERROR;
    const QFontMetricsF fm(FontFor(font), m_painter->device());
    const double ascent = fm.ascent();
    const int thickness = std::max(1, Round(fm.lineWidth()));
    metrics->ascent = Round(ascent);
    metrics->descent = Round(fm.descent());
    metrics->externalLeading = Round(fm.leading());
    metrics->underlineOffset = Round(ascent + fm.underlinePos());
    metrics->underlineThickness = thickness;
    metrics->strikeOutOffset = Round(ascent - fm.strikeOutPos());
    metrics->strikeOutThickness = thickness;
    return TM_OK;
}

void CTMGdiPlusDraw::DrawPath(const TMRecordedPath* path, CQNPoint origin, CQNSize size, const CTMPen* pen,
                              const CTMBrush* brush)
{
    if (path)
        ReplayRecordedPath(*this, *path, origin, size, pen, brush);
}

// --- layers ---------------------------------------------------------------------------

namespace {

void AppendBytes(std::string& key, const void* bytes, std::size_t size)
{
    key.append(static_cast<const char*>(bytes), size);
}

template <class... T>
void AppendValues(std::string& key, const T&... values)
{
    (AppendBytes(key, &values, sizeof(values)), ...);
}

// Writes each call of a painter into a key: two runs that give the same key draw the same
// pixels on surfaces in the same state. Measures are asked of the surface itself; a call
// whose effect the key cannot hold (images, recorded paths) makes the run unrepeatable.
class CallRecorder final : public ITMGraphics {
public:
    CallRecorder(ITMGraphics& surface, std::string& key) : m_surface(surface), m_key(key) {}

    bool IsRepeatable() const { return m_repeatable; }

    void SetAntiAlias(bool on) override { Put('a', on); }
    double GetDpiY() const override { return m_surface.GetDpiY(); }
    bool IsPrinting() const override { return m_printing; }
    void SetPrinting(bool printing) override
    {
        m_printing = printing;
        Put('P', printing);
    }
    void SetFontDpi(double dpi) override { Put('d', dpi); }

    void BeginPath() override
    {
        m_pathOpen = true;
        Put('b');
    }
    void StartFigure(bool close) override { Put('f', close); }
    bool IsPathOpen() const override { return m_pathOpen; }
    void StrokePath(const CTMPen& pen) override
    {
        Put('s');
        PutPen(pen);
    }
    void FillPath(const CTMBrush& brush) override
    {
        Put('F');
        PutBrush(brush);
    }
    CQNPoint GetLastPoint() const override
    {
        m_repeatable = false;
        return {};
    }
    void FillAndStrokePath(const CTMPen& pen, const CTMBrush& brush) override
    {
        Put('S');
        PutPen(pen);
        PutBrush(brush);
    }
    void AddLine(double x1, double y1, double x2, double y2) override { Put('l', x1, y1, x2, y2); }
    void AddLines(const CQNPoint* points, int count) override
    {
        Put('L', count);
        for (int i = 0; points && i < count; ++i)
            Put(points[i].x, points[i].y);
    }
    void AddRectangle(double x, double y, double w, double h) override { Put('r', x, y, w, h); }
    void AddEllipse(double x, double y, double w, double h) override { Put('e', x, y, w, h); }
    void AddArc(double x, double y, double w, double h, double start, double sweep) override
    {
        Put('A', x, y, w, h, start, sweep);
    }
    void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override
    {
        Put('z', x1, y1, x2, y2, x3, y3, x4, y4);
    }

    void Translate(double dx, double dy) override { Put('t', dx, dy); }
    void Rotate(double degrees) override { Put('o', degrees); }
    void RotateAt(double degrees, double cx, double cy) override { Put('O', degrees, cx, cy); }
    void Scale(double sx, double sy) override { Put('x', sx, sy); }
    void PushTransform() override { Put('['); }
    void PopTransform() override { Put(']'); }

    void DrawImage(double, double, const TMBMContext&, const CQNRect*) override { m_repeatable = false; }
    void DrawImage(double, double, const CTMBitmapPtr&, const CQNRect*) override { m_repeatable = false; }
    void DrawImage(double, double, double, double, const TMBMContext&, const CQNRect*) override
    {
        m_repeatable = false;
    }
    void DrawImage(double, double, double, double, const CTMBitmapPtr&, const CQNRect*) override
    {
        m_repeatable = false;
    }

    int DrawString(double x, double y, double w, double h, const char16_t* text, int length, const CTMFont& font,
                   const CTMBrush& brush, uint32_t flags) override
    {
        Put('T', x, y, w, h, flags);
        PutText(text, length);
        PutFont(font);
        PutBrush(brush);
        return TM_OK;
    }
    int DrawStringAt(double x, double y, const char16_t* text, int length, const CTMFont& font, const CTMBrush* brush,
                     double* width) override
    {
        Put('W', x, y, brush != nullptr);
        PutText(text, length);
        PutFont(font);
        if (brush)
            PutBrush(*brush);
        // Without a brush the surface only measures.
        return width ? m_surface.DrawStringAt(x, y, text, length, font, nullptr, width) : TM_OK;
    }
    int GetCharWidths(const char16_t* text, int length, const CTMFont& font, double* widths, int max) override
    {
        return m_surface.GetCharWidths(text, length, font, widths, max);
    }
    int GetFontMetrics(const CTMFont& font, TMFontMetrics* metrics) override
    {
        return m_surface.GetFontMetrics(font, metrics);
    }

    void DrawPath(const TMRecordedPath*, CQNPoint, CQNSize, const CTMPen*, const CTMBrush*) override
    {
        m_repeatable = false;
    }

    void PushClipRect(double x, double y, double w, double h) override { Put('c', x, y, w, h); }
    void PopClip() override { Put('C'); }

private:
    template <class... T>
    void Put(const T&... values)
    {
        AppendValues(m_key, values...);
    }
    void PutBytes(const void* bytes, std::size_t size) { AppendBytes(m_key, bytes, size); }
    void PutText(const char16_t* text, int length)
    {
        const int n = text ? TMTextLength(text, length) : 0;
        Put(n);
        if (n > 0)
            PutBytes(text, std::size_t(n) * sizeof(char16_t));
    }
    void PutPen(const CTMPen& pen)
    {
        Put(pen.GetStyle(), pen.GetWidth(), pen.GetColor().ToArgb(), pen.GetDashes().size());
        for (double d : pen.GetDashes())
            Put(d);
    }
    void PutBrush(const CTMBrush& brush)
    {
        Put(brush.GetType(), brush.GetColor1().ToArgb(), brush.GetColor2().ToArgb(), brush.GetHatchIndex(),
            brush.GetStartPoint().x, brush.GetStartPoint().y, brush.GetEndPoint().x, brush.GetEndPoint().y,
            brush.GetPattern() != nullptr);
        if (brush.GetPattern())
            PutBytes(brush.GetPattern(), 8);
    }
    void PutFont(const CTMFont& font)
    {
        Put(font.GetSize(), font.GetStyle(), font.GetUnit(), font.GetFace().size());
        PutBytes(font.GetFace().data(), font.GetFace().size() * sizeof(char16_t));
    }

    ITMGraphics& m_surface;
    std::string& m_key;
    bool m_printing = false;
    bool m_pathOpen = false;
    mutable bool m_repeatable = true;
};

void PutTransform(std::string& key, const QTransform& t)
{
    AppendValues(key, t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33());
}

// The pixels of a picture on a transparent base that are covered wholly and in part, as
// rectangles of rows with the same runs (a picture's edges make few of them).
void CoverageOf(const QImage& image, QRegion& opaque, QRegion& partial)
{
    opaque = QRegion();
    partial = QRegion();
    using Runs = std::vector<std::pair<int, int>>;
    Runs lastOpaque, lastPartial;
    int from = 0;
    auto flush = [&](int to) {
        for (const auto& [x1, x2] : lastOpaque)
            opaque += QRect(x1, from, x2 - x1, to - from);
        for (const auto& [x1, x2] : lastPartial)
            partial += QRect(x1, from, x2 - x1, to - from);
    };
    for (int y = 0; y < image.height(); ++y) {
        Runs rowOpaque, rowPartial;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            const int alpha = qAlpha(line[x]);
            int end = x + 1;
            const auto kind = [](int a) { return a == 255 ? 2 : a == 0 ? 0 : 1; };
            while (end < image.width() && kind(qAlpha(line[end])) == kind(alpha))
                ++end;
            if (alpha == 255)
                rowOpaque.emplace_back(x, end);
            else if (alpha != 0)
                rowPartial.emplace_back(x, end);
            x = end;
        }
        if (rowOpaque != lastOpaque || rowPartial != lastPartial) {
            flush(y);
            lastOpaque = std::move(rowOpaque);
            lastPartial = std::move(rowPartial);
            from = y;
        }
    }
    flush(image.height());
}

constexpr QPainter::RenderHint kRenderHints[] = {
    QPainter::Antialiasing,        QPainter::TextAntialiasing,           QPainter::SmoothPixmapTransform,
    QPainter::VerticalSubpixelPositioning, QPainter::LosslessImageRendering, QPainter::NonCosmeticBrushPatterns,
};

} // namespace

CTMPaintLayer::CTMPaintLayer() = default;

CTMPaintLayer::~CTMPaintLayer() = default;

void CTMPaintLayer::Paint(ITMGraphics& graphics, const std::function<void(ITMGraphics&)>& paint)
{
    m_reused = false;
    auto* surface = dynamic_cast<CTMGdiPlusDraw*>(&graphics);
    if (!surface || !surface->PaintThroughLayer(*this, paint))
        paint(graphics);
}

bool CTMGdiPlusDraw::PaintThroughLayer(CTMPaintLayer& layer, const std::function<void(ITMGraphics&)>& paint)
{
    // Only an image whose pixels can be left transparent, painted plainly: the copy must put
    // back exactly what the painter would have drawn.
    if (!m_painter || m_printing || !m_painter->device() || m_painter->device()->devType() != QInternal::Image)
        return false;
    const auto& device = *static_cast<const QImage*>(m_painter->device());
    if (device.format() != QImage::Format_ARGB32_Premultiplied || m_painter->opacity() != 1.0 ||
        m_painter->compositionMode() != QPainter::CompositionMode_SourceOver || !m_painter->brushOrigin().isNull() ||
        m_painter->backgroundMode() != Qt::TransparentMode)
        return false;

    std::string key;
    AppendValues(key, device.width(), device.height(), device.dotsPerMeterX(), device.dotsPerMeterY(),
                 device.devicePixelRatio());
    PutTransform(key, m_world);
    PutTransform(key, m_base);
    AppendValues(key, m_antiAlias, m_fontDpi);
    for (const QPainter::RenderHint hint : kRenderHints)
        AppendValues(key, m_painter->testRenderHint(hint));
    CallRecorder recorder(*this, key);
    paint(recorder);
    if (!recorder.IsRepeatable()) {
        layer.m_key.clear();
        return false;
    }

    layer.m_reused = key == layer.m_key && !layer.m_image.isNull();
    if (!layer.m_reused) {
        if (layer.m_image.size() != device.size())
            layer.m_image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.m_image.isNull()) {
            layer.m_key.clear();
            return false;
        }
        layer.m_image.setDotsPerMeterX(device.dotsPerMeterX());
        layer.m_image.setDotsPerMeterY(device.dotsPerMeterY());
        layer.m_image.setDevicePixelRatio(device.devicePixelRatio());
        layer.m_image.fill(Qt::transparent);
        CTMGdiPlusDraw picture(&layer.m_image);
        if (!picture.m_painter) {
            layer.m_key.clear();
            return false;
        }
        for (const QPainter::RenderHint hint : kRenderHints)
            picture.m_painter->setRenderHint(hint, m_painter->testRenderHint(hint));
        picture.m_world = m_world;
        picture.m_base = m_base;
        picture.m_pixelShift = m_pixelShift;
        picture.m_antiAlias = m_antiAlias;
        picture.m_fontDpi = m_fontDpi;
        picture.ApplyTransform();
        paint(picture);
        picture.m_painter->end();
        CoverageOf(layer.m_image, layer.m_opaque, layer.m_partial);
        layer.m_key = std::move(key);
    }
    // The wholly covered pixels from the picture, on whole device pixels.
    const std::optional<QRegion> clip = m_clip;
    const QTransform saved = m_painter->transform();
    m_painter->setTransform(QTransform());
    m_painter->setClipRegion(clip ? clip->intersected(layer.m_opaque) : layer.m_opaque);
    m_painter->drawImage(QPointF(0.0, 0.0), layer.m_image);
    m_painter->setTransform(saved);
    PaintLayerEdges(layer, clip, paint);
    return true;
}

void CTMGdiPlusDraw::PaintLayerEdges(CTMPaintLayer& layer, const std::optional<QRegion>& clip,
                                     const std::function<void(ITMGraphics&)>& paint)
{
    const auto& device = *static_cast<const QImage*>(m_painter->device());
    const QRegion edges = clip ? clip->intersected(layer.m_partial) : layer.m_partial;
    auto sameAsUnder = [&device](const CTMPaintLayer::Edge& edge) {
        const auto bytes = std::size_t(edge.rect.width()) * sizeof(QRgb);
        for (int y = 0; y < edge.rect.height(); ++y)
            if (std::memcmp(device.constScanLine(edge.rect.top() + y) + std::size_t(edge.rect.left()) * sizeof(QRgb),
                            edge.under.constScanLine(y), bytes) != 0)
                return false;
        return true;
    };
    if (!layer.m_reused || edges != layer.m_edgeRegion) {
        layer.m_edgeRegion = edges;
        layer.m_edges.clear();
        for (const QRect& rect : edges)
            layer.m_edges.push_back({rect, QImage(), QImage()});
    }
    // A rectangle whose pixels are still what it was drawn over is copied back; the others
    // (their picture not kept yet) are drawn again.
    QRegion stale;
    for (CTMPaintLayer::Edge& edge : layer.m_edges)
        if (edge.over.isNull() || !sameAsUnder(edge)) {
            stale += edge.rect;
            edge.under = device.copy(edge.rect);
            edge.over = QImage();
        }
    layer.m_edgesReused = !edges.isEmpty() && stale.isEmpty();
    if (stale != edges) {
        const QTransform saved = m_painter->transform();
        m_painter->setTransform(QTransform());
        m_painter->setClipRegion(edges.subtracted(stale));
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        for (const CTMPaintLayer::Edge& edge : layer.m_edges)
            if (!edge.over.isNull())
                m_painter->drawImage(QPointF(edge.rect.topLeft()) / device.devicePixelRatio(), edge.over);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->setTransform(saved);
    }
    // Drawn over what is there: a rectangle at a time keeps each clip a rectangle, which Qt
    // handles fastest; many go in one.
    constexpr int kMaxBands = 8;
    const bool oneGo = stale.rectCount() > kMaxBands;
    for (const QRect& band : stale) {
        m_clip = oneGo ? stale : QRegion(band);
        ApplyClip();
        paint(*this);
        if (oneGo)
            break;
    }
    m_clip = clip;
    ApplyClip();
    for (CTMPaintLayer::Edge& edge : layer.m_edges)
        if (edge.over.isNull())
            edge.over = device.copy(edge.rect);
}
