/*
 * Stands in for a drawing surface by turning painting calls into entries of m_calls, which the
 * query methods then scan in call order. Drawing methods pass their name and numbers to Record,
 * and those with a pen, brush, font or text add it to the entry Record returns. Beside the list
 * they keep running state: the last path point, whether a path was begun, and the transform and
 * clip depths. Text sizes are worked out from the font size alone.
 */
#include "tests/support/RecordingGraphics.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qn::test {

// The reference points into m_calls, so the caller must fill the entry in before anything else is
// recorded: the next push_back may move the vector's storage.
GraphicsCall& RecordingGraphics::Record(std::string op, std::vector<double> args)
{
    m_calls.push_back(GraphicsCall{std::move(op), std::move(args), {}, {}, {}, {}, 0});
    return m_calls.back();
}

std::vector<std::string> RecordingGraphics::Ops() const
{
    std::vector<std::string> ops;
    ops.reserve(m_calls.size());
    for (const auto& c : m_calls)
        ops.push_back(c.op);
    return ops;
}

// Numbers use the stream's default six significant digits, so 100.00001 and 100 read the same.
// Pens, brushes, fonts, text and flags do not appear. A line from 0,0 to 10,5 gives "AddLine 0 0
// 10 5;".
std::string RecordingGraphics::Transcript() const
{
    std::ostringstream out;
    for (const auto& c : m_calls) {
        out << c.op;
        for (double v : c.args)
            out << ' ' << v;
        out << ';';
    }
    return out.str();
}

int RecordingGraphics::Count(const std::string& op) const
{
    int n = 0;
    for (const auto& c : m_calls)
        n += c.op == op;
    return n;
}

std::vector<GraphicsCall> RecordingGraphics::CallsOf(const std::string& op) const
{
    std::vector<GraphicsCall> out;
    for (const auto& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

void RecordingGraphics::SetAntiAlias(bool on)
{
    m_antiAlias = on;
    Record("SetAntiAlias", {on ? 1.0 : 0.0});
}

void RecordingGraphics::BeginPath()
{
    m_pathOpen = true;
    // Resets the point so that GetLastPoint does not answer the end of the previous path.
    m_last = {};
    Record("BeginPath");
}

void RecordingGraphics::StartFigure(bool close) { Record("StartFigure", {close ? 1.0 : 0.0}); }

void RecordingGraphics::StrokePath(const CTMPen& pen) { Record("StrokePath").pen = pen; }

void RecordingGraphics::FillPath(const CTMBrush& brush) { Record("FillPath").brush = brush; }

void RecordingGraphics::FillAndStrokePath(const CTMPen& pen, const CTMBrush& brush)
{
    auto& c = Record("FillAndStrokePath");
    c.pen = pen;
    c.brush = brush;
}

void RecordingGraphics::AddLine(double x1, double y1, double x2, double y2)
{
    Record("AddLine", {x1, y1, x2, y2});
    m_last = {x2, y2};
}

void RecordingGraphics::AddLines(const CQNPoint* points, int count)
{
    std::vector<double> args;
    // A null array, like a count of zero or less, is recorded as a call without numbers.
    for (int i = 0; points && i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    Record("AddLines", std::move(args));
    // Without points there is no new end, so m_last keeps the earlier one.
    if (points && count > 0)
        m_last = points[count - 1];
}

void RecordingGraphics::AddRectangle(double x, double y, double w, double h)
{
    Record("AddRectangle", {x, y, w, h});
    // The path ends at the corner below the start: 10, 20, 30, 5 leaves the point at 10, 25.
    m_last = {x, y + h};
}

void RecordingGraphics::AddEllipse(double x, double y, double w, double h)
{
    Record("AddEllipse", {x, y, w, h});
    // The path ends in the middle of the right edge: 10, 20, 30, 10 leaves the point at 40, 25.
    m_last = {x + w, y + h / 2};
}

void RecordingGraphics::AddArc(double x, double y, double w, double h, double start, double sweep)
{
    Record("AddArc", {x, y, w, h, start, sweep});
}

void RecordingGraphics::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4)
{
    Record("AddBezier", {x1, y1, x2, y2, x3, y3, x4, y4});
    m_last = {x4, y4};
}

void RecordingGraphics::Translate(double dx, double dy) { Record("Translate", {dx, dy}); }
void RecordingGraphics::Rotate(double degrees) { Record("Rotate", {degrees}); }
void RecordingGraphics::RotateAt(double degrees, double cx, double cy) { Record("RotateAt", {degrees, cx, cy}); }
void RecordingGraphics::Scale(double sx, double sy) { Record("Scale", {sx, sy}); }

void RecordingGraphics::PushTransform()
{
    ++m_transformDepth;
    Record("PushTransform");
}

void RecordingGraphics::PopTransform()
{
    // A pop without a push takes the depth below zero, so it shows up in the final depth as an
    // unmatched push does.
    --m_transformDepth;
    Record("PopTransform");
}

// Takes the size from the image and hands over to the sized overload, so the call is recorded once
// and looks the same as one given that size.
void RecordingGraphics::DrawImage(double x, double y, const TMBMContext& image, const CQNRect* clip)
{
    DrawImage(x, y, image.GetWidth(), image.GetHeight(), image, clip);
}

void RecordingGraphics::DrawImage(double x, double y, const CTMBitmapPtr& image, const CQNRect* clip)
{
    DrawImage(x, y, image.GetWidth(), image.GetHeight(), image, clip);
}

void RecordingGraphics::DrawImage(double x, double y, double w, double h, const TMBMContext&, const CQNRect* clip)
{
    std::vector<double> args{x, y, w, h};
    // A clip makes it eight numbers instead of four; the image itself is not kept.
    if (clip)
        args.insert(args.end(), {clip->left, clip->top, clip->right, clip->bottom});
    Record("DrawImage", std::move(args));
}

void RecordingGraphics::DrawImage(double x, double y, double w, double h, const CTMBitmapPtr& image,
                                  const CQNRect* clip)
{
    // The overload called here does the recording, so nothing is recorded twice. An empty pointer
    // is recorded directly, without dereferencing it.
    if (image.Get())
        DrawImage(x, y, w, h, *image.Get(), clip);
    else
        Record("DrawImage", {x, y, w, h});
}

int RecordingGraphics::DrawString(double x, double y, double w, double h, const char16_t* text, int length,
                                  const CTMFont& font, const CTMBrush& brush, uint32_t flags)
{
    auto& c = Record("DrawString", {x, y, w, h});
    // The empty literal keeps a null pointer from reaching assign.
    c.text.assign(text ? text : u"", size_t(TMTextLength(text, length)));
    c.font = font;
    c.brush = brush;
    c.flags = flags;
    return TM_OK;
}

int RecordingGraphics::DrawStringAt(double x, double y, const char16_t* text, int length, const CTMFont& font,
                                    const CTMBrush* brush, double* width)
{
    const int n = TMTextLength(text, length);
    auto& c = Record("DrawStringAt", {x, y});
    c.text.assign(text ? text : u"", size_t(n));
    c.font = font;
    // Without a brush the entry's optional stays empty, which a test can tell from a brush that
    // was passed.
    if (brush)
        c.brush = *brush;
    // Five characters at font size 12 measure 5 * 6 = 30.
    if (width)
        *width = n * CharWidth(font);
    return TM_OK;
}

// Adds no entry to the call list. Writes at most max widths and answers how many were written; a
// negative max writes none and answers 0.
int RecordingGraphics::GetCharWidths(const char16_t* text, int length, const CTMFont& font, double* widths, int max)
{
    if (!text || !widths)
        return 0;
    const int n = std::min(TMTextLength(text, length), max);
    for (int i = 0; i < n; ++i)
        widths[i] = CharWidth(font);
    return std::max(n, 0);
}

int RecordingGraphics::GetFontMetrics(const CTMFont& font, TMFontMetrics* metrics)
{
    if (!metrics)
        return TM_INVALID_PARAMETER;
    const double size = font.GetSize();
    // Size 12 gives ascent 10 (from 9.6), descent 2 (from 2.4), underline offset 11 and strike-out
    // offset 5.
    metrics->ascent = int(std::lround(size * 0.8));
    metrics->descent = int(std::lround(size * 0.2));
    metrics->externalLeading = 0;
    metrics->underlineOffset = metrics->ascent + 1;
    metrics->underlineThickness = 1;
    metrics->strikeOutOffset = metrics->ascent / 2;
    metrics->strikeOutThickness = 1;
    return TM_OK;
}

// The replay draws on this same recorder, so the calls it makes follow the DrawPath entry in the
// list. A null path leaves just that entry.
void RecordingGraphics::DrawPath(const TMRecordedPath* path, CQNPoint origin, CQNSize size, const CTMPen* pen,
                                 const CTMBrush* brush)
{
    Record("DrawPath", {origin.x, origin.y, size.cx, size.cy});
    if (path)
        ReplayRecordedPath(*this, *path, origin, size, pen, brush);
}

void RecordingGraphics::PushClipRect(double x, double y, double w, double h)
{
    ++m_clipDepth;
    Record("PushClipRect", {x, y, w, h});
}

void RecordingGraphics::PopClip()
{
    --m_clipDepth;
    Record("PopClip");
}

} // namespace qn::test
