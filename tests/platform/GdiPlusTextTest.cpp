/*
 * Draws short strings with m_graphics on a small bitmap and checks either the painted pixels or
 * the numbers reported by the measuring calls. A picture test opens a surface, draws, calls Finish
 * and then reads the ink bounds or pixel counts, so the order of these calls matters. Expected
 * widths and line heights come from Qt's own metrics for the same resolved font at 96 dpi, not
 * from stored images. The tests therefore depend on one known font face, which the fixture checks
 * before each test body.
 */
#include "platform/TMFontCache.h"
#include "tests/platform/RenderFixture.h"
#include "tests/support/TestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

using qn::test::RenderTest;

const CTMFont kArial(u"Arial", 10.0);
const CTMBrush kInk(TM_BRUSH_SOLID, TM_COLOR());
// Needs more than 290 px on one line, so an 80 px wide rectangle has to wrap it, while each single
// word still fits that width.
const std::u16string kLong = u"The quick brown fox jumps over the lazy dog again and again";

class GdiPlusText : public RenderTest {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so a machine without the
    // font reports this one cause instead of many pixel mismatches.
    void SetUp() override
    {
        // Every picture test here needs the real metric-compatible face, not a fallback.
        ASSERT_EQ(TMResolvedFamily(kArial), "Liberation Sans");
    }
    // Distance from one baseline to the next, leading included, which makes it the step between
    // wrapped lines.
    double LineHeight() const { return QFontMetricsF(TMResolveFont(kArial, 96), &m_probe).lineSpacing(); }
    double Advance(const QString& s) const
    {
        return QFontMetricsF(TMResolveFont(kArial, 96), &m_probe).horizontalAdvance(s);
    }
    int Draw(double x, double y, double w, double h, const std::u16string& text, uint32_t flags,
             const CTMBrush& brush = kInk)
    {
        return m_graphics->DrawString(x, y, w, h, text.c_str(), int(text.size()), kArial, brush, flags);
    }

    // 3780 dots per metre times 0.0254 gives 96.01, which rounds to 96 dpi. This has to match the
    // 96 passed to TMResolveFont, or the expected sizes would belong to another resolution.
    QImage m_probe = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
};

TEST_F(GdiPlusText, ArialResolvesToAMetricCompatibleFace)
{
    // Uses another size and weight than kArial, to show that the family found does not depend on
    // either.
    EXPECT_EQ(TMResolvedFamily(CTMFont(u"Arial", 8, TM_FONT_BOLD)), "Liberation Sans");
}

TEST_F(GdiPlusText, TextWrapsAtWordsAndOverflowsUnclipped)
{
    Open(200, 120);
    // The rectangle ends at y = 22, room for less than two lines. Ink more than three line heights
    // below y = 10 therefore proves that a fourth line was drawn outside it.
    Draw(10, 10, 80, 12, kLong, 0);
    Finish();
    const QRect ink = PaintedBounds();
    EXPECT_GE(ink.left(), 9) << "smoothed glyph edges may reach into the next pixel";
    EXPECT_LE(ink.right(), 91) << "wrapped inside the width";
    EXPECT_GT(ink.bottom(), 10 + 3 * LineHeight()) << "lines below the rectangle are drawn, not clipped";
    EXPECT_GT(CountPainted(10, 30, 90, 120), 0);
}

// A line is drawn with the pixels QPainter::drawText gives it, the first time and again when
// its shaped glyphs are kept from an earlier paint, under a shift, a scale and with or
// without smoothing.
TEST_F(GdiPlusText, LineHasDrawTextPixelsFirstAndWhenDrawnAgain)
{
    // Each string strains shaping differently: pairs that fonts often kern, letters that may join,
    // a tab and repeated spaces, accents, leading spaces, symbols that may need another font, and
    // right-to-left text at the start or end of a line.
    const std::u16string texts[] = {u"Task 12", u"Mon 16/12/26", u"AVAWAy fi ffl", u"a  b\tc", u"\u00dcn\u00efc\u00f6d\u00e9 \u00df",
                                    u"  lead", u"\u2192 \u2713 fallback",
                                    u"\u05e9\u05dc\u05d5\u05dd abc", u"abc \u05e9\u05dc\u05d5\u05dd"};
    // Fractional offsets put glyphs between whole pixels, so a kept line that was reused at a
    // rounded position would show up as different pixels.
    struct Surface {
        const char* name;
        double dx, dy, scale;
        bool smooth;
    } const surfaces[] = {
        {"plain", 0.0, 0.0, 1.0, true},
        {"shifted by fractions", 3.25, 0.77, 1.0, true},
        {"shifted back", -0.3, 7.5, 1.0, true},
        {"without smoothing", 0.4, 0.6, 1.0, false},
        {"scaled", 0.0, 0.0, 1.25, true},
    };
    for (const Surface& surface : surfaces)
        for (const std::u16string& text : texts)
            for (int time = 0; time < 2; ++time) {
                SCOPED_TRACE(std::string(surface.name) + " " + QString::fromStdU16String(text).toStdString() +
                             (time ? " again" : ""));
                Open(220, 40);
                m_graphics->SetAntiAlias(surface.smooth);
                m_graphics->Translate(surface.dx, surface.dy);
                m_graphics->Scale(surface.scale, surface.scale);
                // Transform and direction are copied while the painter is still active, so the
                // reference picture gets exactly the same state without repeating how Translate
                // and Scale combine.
                const QTransform transform = m_graphics->GetPainter()->transform();
                const Qt::LayoutDirection direction = m_graphics->GetPainter()->layoutDirection();
                Draw(5.3, 6.0, 0.0, 0.0, text, TM_TEXT_NO_WRAP);
                Finish();
                QImage expected(220, 40, QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::white);
                {
                    // The inner block destroys this painter, and so ends painting on the image,
                    // before the comparison reads it.
                    QPainter p(&expected);
                    p.setRenderHint(QPainter::Antialiasing, surface.smooth);
                    p.setTransform(transform);
                    p.setLayoutDirection(direction);
                    p.setPen(QPen(QBrush(Qt::black), 0));
                    const QFont font = TMResolveFont(kArial, expected.logicalDpiY());
                    p.setFont(font);
                    // drawText takes the baseline, whereas DrawString takes the top of the line,
                    // so the ascent is added to y = 6.0.
                    p.drawText(QPointF(5.3, 6.0 + QFontMetricsF(font, &expected).ascent()),
                               QString::fromStdU16String(text));
                }
                // The comparison has no tolerance: a single differing pixel fails it.
                EXPECT_TRUE(WrapBitmap(m_bitmap) == expected);
            }
}

TEST_F(GdiPlusText, NoWrapFlagKeepsOneLine)
{
    Open(500, 60);
    Draw(10, 10, 80, 12, kLong, TM_TEXT_NO_WRAP);
    Finish();
    const QRect ink = PaintedBounds();
    EXPECT_GT(ink.right(), 300) << "one line, far past the rectangle";
    EXPECT_LT(ink.bottom(), 10 + LineHeight() + 1);
}

TEST_F(GdiPlusText, WordWiderThanTheRectangleBreaksInside)
{
    Open(200, 200);
    // The word offers no space to break at, so staying left of x = 10 + 40 = 50 is only possible
    // by splitting it between letters.
    Draw(10, 10, 40, 10, u"Pneumonoultramicroscopicsilicovolcanoconiosis", 0);
    Finish();
    EXPECT_LE(PaintedBounds().right(), 50);
}

TEST_F(GdiPlusText, AlignmentBitsPlaceTheLinesInTheRectangle)
{
    // Rectangle (20, 20, 160, 60); the text's ink box against the rectangle's edges.
    const std::u16string text = u"Hxg";
    const double width = Advance("Hxg"), line = LineHeight();
    // Edges follow from the rectangle: right 20 + 160 = 180, bottom 20 + 60 = 80, centre (100,
    // 50). A far-aligned text 26 px wide would start at 180 - 26 = 154.
    struct Case {
        const char* name;
        uint32_t flags;
        double left, top; // expected layout box corner
    } cases[] = {
        {"near near", 0, 20, 20},
        {"centre near", TM_TEXT_HCENTER, 100 - width / 2, 20},
        {"far near", TM_TEXT_HFAR, 180 - width, 20},
        {"near centre", TM_TEXT_VCENTER, 20, 50 - line / 2},
        {"far far", TM_TEXT_HFAR | TM_TEXT_VFAR, 180 - width, 80 - line},
        {"centre centre", TM_TEXT_HCENTER | TM_TEXT_VCENTER, 100 - width / 2, 50 - line / 2},
        {"right to left swaps near and far", 0x0001, 180 - width, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(200, 100);
        Draw(20, 20, 160, 60, text, c.flags);
        Finish(c.name);
        const QRect ink = PaintedBounds();
        // Ink is not the layout box: glyphs have side bearings, hence 3 px of play sideways.
        // Vertically the ink only has to stay within the line's box.
        EXPECT_NEAR(ink.left(), c.left, 3.0);
        EXPECT_NEAR(ink.right() + 1, c.left + width, 3.0);
        EXPECT_GE(ink.top(), c.top);
        EXPECT_LE(ink.bottom(), c.top + line + 1);
    }
}

TEST_F(GdiPlusText, GrowFlagGivesALowRectangleTheHeightOfItsWrappedLines)
{
    // A rectangle lower than one line, text centred vertically: without the flag the lines
    // centre on the low rectangle (most of them above it); with it the rectangle grows to
    // the wrapped lines' height and they start at its top. The width stays.
    Open(200, 200);
    // The rectangle's middle is y = 102. Four lines of about 15 px centred there would begin near
    // y = 72, well above the rectangle's top at 100.
    Draw(10, 100, 80, 4, kLong, TM_TEXT_VCENTER);
    Finish("plain");
    const QRect plain = PaintedBounds();
    Open(200, 200);
    Draw(10, 100, 80, 4, kLong, TM_TEXT_VCENTER | TM_TEXT_GROW_HEIGHT);
    Finish("grown");
    const QRect grown = PaintedBounds();
    EXPECT_LT(plain.top(), 100 - LineHeight());
    EXPECT_GT(grown.top(), plain.top() + LineHeight());
    EXPECT_LE(grown.right(), 90);
    EXPECT_EQ(grown.height(), plain.height()) << "the same lines, only moved";
}

TEST_F(GdiPlusText, DrawStringAtPlacesTheTopLeftCornerAndMeasures)
{
    Open(200, 60);
    double width = 0;
    // A length of -1 takes the text up to its terminating null.
    m_graphics->DrawStringAt(30, 20, u"Hello", -1, kArial, &kInk, &width);
    Finish();
    const QRect ink = PaintedBounds();
    EXPECT_NEAR(ink.left(), 30, 2);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LT(ink.top(), 20 + LineHeight() / 2);
    EXPECT_NEAR(width, Advance("Hello"), 1e-9);

    double trailing = 0, measured = 0;
    Open(10, 10);
    // A null brush asks for the width alone, unlike a TM_BRUSH_NONE brush, which returns before
    // measuring.
    m_graphics->DrawStringAt(0, 0, u"Hello   ", -1, kArial, nullptr, &trailing);
    EXPECT_EQ(trailing, width) << "trailing spaces do not count";
    m_graphics->DrawStringAt(0, 0, u"Hello", -1, kArial, nullptr, &measured);
    Finish("measure only");
    EXPECT_EQ(CountPainted(0, 0, 10, 10), 0) << "without a brush nothing is drawn";
    EXPECT_EQ(measured, width);
}

TEST_F(GdiPlusText, FaceThatIsNotInstalledFallsBackInsteadOfVanishing)
{
    Open(200, 40);
    m_graphics->DrawString(0, 0, 200, 40, u"Still readable", -1, CTMFont(u"No Such Face Anywhere", 10), kInk, 0);
    Finish();
    EXPECT_GT(CountPainted(0, 0, 200, 40), 50);
}

TEST_F(GdiPlusText, BrushWithoutFillDrawsNoText)
{
    Open(100, 40);
    EXPECT_EQ(Draw(0, 0, 100, 40, u"Hidden", 0, CTMBrush(TM_BRUSH_NONE, TM_COLOR())), TM_OK);
    // No real width is negative, so -1 still being there afterwards proves the output was left
    // untouched.
    double width = -1;
    const CTMBrush none(TM_BRUSH_NONE, TM_COLOR());
    EXPECT_EQ(m_graphics->DrawStringAt(0, 0, u"Hidden", -1, kArial, &none, &width), TM_OK);
    EXPECT_EQ(width, -1) << "a brush that yields nothing stops before measuring";
    Finish();
    EXPECT_EQ(CountPainted(0, 0, 100, 40), 0);
}

TEST_F(GdiPlusText, CharWidthsMeasureSpacesBeforeALetter)
{
    Open(10, 10);
    double widths[8] = {};
    EXPECT_EQ(m_graphics->GetCharWidths(u"a b", -1, kArial, widths, 8), 3);
    EXPECT_DOUBLE_EQ(widths[0], Advance("a"));
    // The expected space width is the difference between two strings ending in a letter, because a
    // space at the end of a string may not count towards its measured width.
    EXPECT_DOUBLE_EQ(widths[1], Advance(" A") - Advance("A"));
    EXPECT_GT(widths[1], 0.0);
    EXPECT_DOUBLE_EQ(widths[2], Advance("b"));

    // The count returned is the smaller of text length and capacity: six letters with room for 4
    // give 4, and a length of 2 with room for 8 gives 2. Null or empty text gives 0.
    struct Case {
        const char* name;
        const char16_t* text;
        int length, max, count;
    } cases[] = {
        {"capacity limits", u"abcdef", -1, 4, 4},
        {"length limits", u"abcdef", 2, 8, 2},
        {"empty", u"", -1, 8, 0},
        {"zero length", u"abc", 0, 8, 0},
        {"no capacity", u"abc", -1, 0, 0},
        {"no text", nullptr, -1, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_graphics->GetCharWidths(c.text, c.length, kArial, widths, c.max), c.count);
    }
    EXPECT_EQ(m_graphics->GetCharWidths(u"abc", -1, kArial, nullptr, 8), 0);
    // A surrogate pair is one character: its width on the first unit, 0 on the second.
    EXPECT_EQ(m_graphics->GetCharWidths(u"a\U0001D11Eb", -1, kArial, widths, 8), 4);
    EXPECT_GT(widths[1], 0.0);
    EXPECT_EQ(widths[2], 0.0);
    Finish();
}

TEST_F(GdiPlusText, MetricsComeFromTheTargetDevice)
{
    Open(10, 10);
    TMFontMetrics screen;
    ASSERT_EQ(m_graphics->GetFontMetrics(kArial, &screen), TM_OK);
    EXPECT_EQ(m_graphics->GetFontMetrics(kArial, nullptr), TM_INVALID_PARAMETER);
    Finish();
    // 10 pt at 96 dpi is 13.3 px; Liberation Sans ascends 0.905 em and descends 0.212 em.
    EXPECT_EQ(screen.ascent, 12);
    // Whole pixels are expected: 13.33 * 0.905 = 12.07 becomes 12, and 13.33 * 0.212 = 2.83
    // becomes 3.
    EXPECT_EQ(screen.descent, 3);
    // Offsets count down from the top of the line, so the underline lies between baseline and
    // descent and the strike-out lies above the baseline.
    EXPECT_GE(screen.underlineOffset, screen.ascent);
    EXPECT_LE(screen.underlineOffset, screen.ascent + screen.descent);
    EXPECT_LT(screen.strikeOutOffset, screen.ascent);
    EXPECT_GE(screen.underlineThickness, 1);
    EXPECT_GE(screen.strikeOutThickness, 1);

    // Declared before the printer and the drawing object, so it is destroyed after both and the
    // folder outlives their use of the PDF file.
    qn::test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "page.pdf").string()));
    CTMGdiPlusDraw onPrinter(&printer);
    EXPECT_TRUE(onPrinter.IsPrinting());
    TMFontMetrics paper;
    ASSERT_EQ(onPrinter.GetFontMetrics(kArial, &paper), TM_OK);
    const double ratio = onPrinter.GetDpiY() / 96.0;
    EXPECT_GT(ratio, 1.5);
    // The screen ascent is already rounded, and scaling enlarges that error: half a pixel in 12 is
    // about 4 percent, which the 10 percent margin covers.
    EXPECT_NEAR(paper.ascent, screen.ascent * ratio, 0.1 * paper.ascent);
    double widths[1];
    onPrinter.GetCharWidths(u"W", 1, kArial, widths, 1);
    EXPECT_NEAR(widths[0], Advance("W") * ratio, 0.05 * widths[0]);
}

} // namespace
