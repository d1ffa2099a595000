#pragma once
// A graphics surface that draws nothing and records every call, for tests of painting
// code that check what was drawn, in which order, with which pen, brush and font.
//
// Text measures with a fixed-pitch fake: every character is half the font size wide, a
// line is the font size high (ascent 0.8, descent 0.2 of it). The recorder also keeps the
// push/pop depths so a test can check that painting left them balanced.

#include "graphics/TMGraphics.h"

#include <optional>
#include <string>
#include <vector>

namespace qn::test {

struct GraphicsCall {
    std::string op;            // the operation's name, e.g. "AddLine", "StrokePath"
    std::vector<double> args;  // numbers in argument order
    std::u16string text;       // DrawString / DrawStringAt / GetCharWidths
    std::optional<CTMPen> pen;
    std::optional<CTMBrush> brush;
    std::optional<CTMFont> font;
    uint32_t flags = 0;
};

class RecordingGraphics : public ITMGraphics {
public:
    const std::vector<GraphicsCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }
    // Operation names in order.
    std::vector<std::string> Ops() const;
    int Count(const std::string& op) const;
    // The calls of one operation, in order.
    std::vector<GraphicsCall> CallsOf(const std::string& op) const;
    // Every call with its numbers, "op a b;op c;": two paintings compare as one string.
    std::string Transcript() const;

    int TransformDepth() const { return m_transformDepth; }
    int ClipDepth() const { return m_clipDepth; }
    bool AntiAlias() const { return m_antiAlias; }

    void SetAntiAlias(bool on) override;
    double GetDpiY() const override { return 96.0; }
    bool IsPrinting() const override { return m_printing; }
    void SetPrinting(bool printing) override { m_printing = printing; }

    void BeginPath() override;
    void StartFigure(bool close) override;
    bool IsPathOpen() const override { return m_pathOpen; }
    void StrokePath(const CTMPen& pen) override;
    void FillPath(const CTMBrush& brush) override;
    CQNPoint GetLastPoint() const override { return m_last; }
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

    // The fake text measure.
    static double CharWidth(const CTMFont& font) { return font.GetSize() * 0.5; }

private:
    GraphicsCall& Record(std::string op, std::vector<double> args = {});

    std::vector<GraphicsCall> m_calls;
    bool m_pathOpen = false;
    bool m_printing = false;
    bool m_antiAlias = false;
    CQNPoint m_last;
    int m_transformDepth = 0;
    int m_clipDepth = 0;
};

} // namespace qn::test
