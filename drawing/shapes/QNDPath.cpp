/*
 * Collects lines, arcs, curves, boxes and measured text into one Qt painter path and answers hit
 * tests and bounds from it. The Add methods test their numbers first, then either continue the
 * open figure or end it, with m_figureOpen carrying that state from call to call. Outline strokes
 * the path by the pen width: a filled path is stroked afresh for a point test, while an unfilled
 * one is replaced once by its stroke in Widen. A failed call leaves its status behind, and later
 * successful calls do not clear it.
 */
#include "drawing/shapes/QNDPath.h"

#include "graphics/TMGraphics.h"
#include "platform/TMFontCache.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPathStroker>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Flatness of the widening: curves are flattened to within this many units first.
constexpr double kWidenFlatness = 0.25;
// Height of a layout box whose height is not bounded.
constexpr double kUnboundedHeight = 100000.0;

// Widths of the lines of the text: broken at line breaks, and at words within `width` when
// wrapping.
std::vector<double> LineWidths(const QString& text, const QFont& font, double width, bool wrap)
{
    // Two line breaks in a row yield an entry of 0 for the empty paragraph, so a blank line still
    // adds to the height AddText computes.
    std::vector<double> widths;
    const QFontMetricsF fm(font);
    for (const QString& paragraph : text.split(QChar('\n'))) {
        QString line = paragraph;
        // A carriage return before the line break would otherwise be measured as part of the line.
        line.remove(QChar('\r'));
        const double advance = fm.horizontalAdvance(line);
        if (!wrap || advance <= width || line.isEmpty()) {
            widths.push_back(advance);
            continue;
        }
        QTextLayout layout(line, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            // The width must be set before the line is measured and before the next createLine,
            // which goes on where this line ends.
            l.setLineWidth(width);
            widths.push_back(std::min(l.naturalTextWidth(), width));
        }
        layout.endLayout();
    }
    return widths;
}

} // namespace

CQNDPath::CQNDPath(double penWidth, bool filled, bool alternate) : m_filled(filled), m_penWidth(penWidth)
{
    m_path.setFillRule(alternate ? Qt::OddEvenFill : Qt::WindingFill);
}

bool CQNDPath::Check(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) {
            m_status = TM_INVALID_PARAMETER;
            return false;
        }
    return true;
}

void CQNDPath::JoinTo(double x, double y)
{
    const QPointF p(x, y);
    if (!m_figureOpen) {
        m_path.moveTo(p);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != p) {
        // A start that equals the current position adds no zero-length bridge.
        m_path.lineTo(p);
    }
}

void CQNDPath::AddLine(double x1, double y1, double x2, double y2)
{
    if (!Check({x1, y1, x2, y2}))
        return;
    // Narrowed to single precision like the end below, so that a next line given the same doubles
    // starts at the current position and needs no bridge.
    JoinTo(float(x1), float(y1));
    m_path.lineTo(float(x2), float(y2));
}

void CQNDPath::AddArc(double x, double y, double w, double h, double start, double sweep)
{
    if (!Check({x, y, w, h, start, sweep}))
        return;
    if (w == 0.0 || h == 0.0) {
        m_status = TM_INVALID_PARAMETER;
        return;
    }
    const QRectF box = QRectF(x, y, w, h).normalized();
    const double rx = box.width() * 0.5, ry = box.height() * 0.5;
    // True angle to the ellipse's parameter, unwrapped so that it moves with the angle.
    auto parameter = [rx, ry](double degrees) {
        // Example: in a box 200 by 100, 45 degrees gives atan2(2, 1), about 63.43 degrees. For 405
        // degrees atan2 gives the same 63.43, and the remainder term adds the lost turn back:
        // 423.43. Without it, a sweep across the seam of atan2 would get the wrong length.
        const double a = degrees * kPi / 180.0;
        const double t = std::atan2(rx * std::sin(a), ry * std::cos(a));
        return a + std::remainder(t - a, 2.0 * kPi);
    };
    const double clamped = std::clamp(sweep, -360.0, 360.0);
    const double t0 = parameter(start);
    const double t1 = parameter(start + clamped);
    // Qt's arc angles are parametric and counter-clockwise on screen.
    const double qtStart = -t0 * 180.0 / kPi;
    const double qtSweep = -(t1 - t0) * 180.0 / kPi;
    if (m_figureOpen) {
        // arcTo itself draws the straight bridge from the current position to the arc's start.
        m_path.arcTo(box, qtStart, qtSweep);
    } else {
        m_path.arcMoveTo(box, qtStart);
        m_path.arcTo(box, qtStart, qtSweep);
        m_figureOpen = true;
    }
}

void CQNDPath::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (!Check({x1, y1, x2, y2, x3, y3, x4, y4}))
        return;
    JoinTo(float(x1), float(y1));
    m_path.cubicTo(float(x2), float(y2), float(x3), float(y3), float(x4), float(y4));
}

void CQNDPath::AddLines(const TMPointF* points, int count)
{
    if (!points || count < 1) {
        m_status = TM_INVALID_PARAMETER;
        return;
    }
    // The points are all tested before the first is added, so a bad one leaves the path unchanged.
    for (int i = 0; i < count; ++i)
        if (!Check({points[i].x, points[i].y}))
            return;
    JoinTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        m_path.lineTo(points[i].x, points[i].y);
}

void CQNDPath::AddEllipse(double x, double y, double w, double h)
{
    if (!Check({x, y, w, h}))
        return;
    m_path.addEllipse(QRectF(float(x), float(y), float(w), float(h)).normalized());
    // The next line, arc or curve then starts with its own move-to instead of a bridge from the
    // ellipse.
    m_figureOpen = false;
}

void CQNDPath::AddRectangle(double x, double y, double w, double h)
{
    if (!Check({x, y, w, h}))
        return;
    m_path.addRect(QRectF(float(x), float(y), float(w), float(h)).normalized());
    m_figureOpen = false;
}

void CQNDPath::AddText(const std::u16string& text, const CTMFont& font, double x, double y, double w, double h,
                       bool boundedHeight, uint32_t textFlags)
{
    if (!Check({x, y, w, h}))
        return;
    // The measure needs the screen's fonts; without a GUI application there is none.
    if (!QGuiApplication::instance()) {
        m_status = TM_GENERIC_ERROR;
        return;
    }
    if (text.empty())
        return; // an empty text measures nothing
    // The whole text up to its terminating zero.
    const size_t end = text.find(u'\0');
    const QString s = QString::fromUtf16(text.data(), qsizetype(end == std::u16string::npos ? text.size() : end));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QFont qfont = TMResolveFont(font, screen ? screen->logicalDotsPerInchY() : 96.0);
    const double lineHeight = QFontMetricsF(qfont).lineSpacing();
    // h decides this even when the height is not bounded: with h at 0 the text is measured as from
    // a point, unwrapped and uncapped.
    const bool inBox = w > 0.0 && h > 0.0;
    const double height = boundedHeight ? h : kUnboundedHeight;
    const bool wrap = inBox && !(textFlags & TM_TEXT_NO_WRAP);
    const auto widths = LineWidths(s, qfont, w, wrap);
    double width = 0.0;
    for (double lw : widths)
        width = std::max(width, lw);
    // Example: three lines of 15 units in a box 30 high give 45, capped to 30 when the height is
    // bounded and left at 45 when it is not.
    double total = double(widths.size()) * lineHeight;
    if (inBox) {
        width = std::min(width, w);
        total = std::min(total, height);
    }
    m_path.addRect(QRectF(x, y, width, total));
    m_figureOpen = false;
}

QPainterPath CQNDPath::Outline() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(m_penWidth > 0.0 && std::isfinite(m_penWidth) ? m_penWidth : 0.0);
    // A solid pen's flat ends and mitred corners, as the outline is drawn.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10.0);
    stroker.setCurveThreshold(kWidenFlatness);
    return stroker.createStroke(m_path);
}

void CQNDPath::Widen()
{
    // A second pass would stroke the stroke and thicken the outline again.
    if (m_widened)
        return;
    m_path = Outline();
    // The stroked outline can overlap itself; with even-odd filling the overlaps would become
    // holes.
    m_path.setFillRule(Qt::WindingFill);
    m_widened = true;
    m_figureOpen = false;
}

bool CQNDPath::HitTestPoint(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    const QPointF p(x, y);
    if (m_filled)
        return m_path.contains(p) || Outline().contains(p);
    Widen();
    return m_path.contains(p);
}

bool CQNDPath::HitTestRect(double x, double y, double w, double h)
{
    if (!Check({x, y, w, h}))
        return false;
    if (!m_filled)
        Widen();
    const QRectF r = QRectF(x, y, w, h).normalized();
    // A rectangle without area still tests its points (a line or a single point).
    if (r.width() == 0.0 || r.height() == 0.0)
        return m_path.contains(r.topLeft()) || m_path.contains(r.bottomRight()) ||
               m_path.intersects(r.adjusted(-1e-9, -1e-9, 1e-9, 1e-9));
    return m_path.intersects(r);
}

CQNRect CQNDPath::GetBounds() const
{
    if (m_path.isEmpty()) // a fill rule set on an empty path leaves a lone move-to
        return {};
    // These are the bounds of the curves, not of their control points. Once a hit test has widened
    // an unfilled path they include the pen width, so the order of the calls changes the answer.
    const QRectF b = m_path.boundingRect();
    return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}
