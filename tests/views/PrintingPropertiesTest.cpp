/*
 * Checks the print settings a document carries: their defaults, the link between range and dates,
 * their way through a saved file, the repair of bad values, and a cut-off item. Most checks turn a
 * settings object into one line of text with Picture and compare that line or a piece of it. Store
 * and Load run the same Serialize in its two directions over plain bytes, so bad values and short
 * data are tried without a document. The round trip of every field goes through Workspace and a
 * whole saved workspace instead.
 */
#include "appdata/GTPrintingProperties.h"

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "views/GTDocumentViews.h"
#include "tests/model/DocumentWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Every stored field, as text, so that a round trip compares them all at once.
std::string Picture(const CGTPrintingProperties& p)
{
    const std::u16string title = p.GetTitleText();
    std::string t;
    for (char16_t c : title)
        t += c < 128 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(static_cast<int>(c));
    // std::to_string gives doubles six decimals, so smaller differences do not show here. The
    // range dates come through their getters and read 0 unless the dates range is set.
    return "reserved " + std::to_string(p.reservedSetting) + " margins " + std::to_string(p.leftMargin) + " " +
           std::to_string(p.topMargin) + " " + std::to_string(p.rightMargin) + " " + std::to_string(p.bottomMargin) +
           " scaling " + std::to_string(p.scalingMode) + " pages " + std::to_string(p.pagesAcross) + "x" +
           std::to_string(p.pagesDown) + " range " + std::to_string(p.GetPrintRange()) + " " +
           std::to_string(p.GetRangeFrom()) + ".." + std::to_string(p.GetRangeTo()) + " title " +
           std::to_string(p.GetTitleMode()) + " '" + t + "' legend " + std::to_string(p.GetLegendMode()) +
           " numbers " + std::to_string(p.GetPrintPageNumbers()) + " from " + std::to_string(p.GetFirstPageNumber()) +
           " border " + std::to_string(p.GetBorderMode()) + " " + std::to_string(p.GetBorderWidth());
}

// Takes a non-const object because Serialize is one method for both directions. The archive is
// flushed before the bytes are copied, and its position gives their count.
std::vector<std::uint8_t> Store(CGTPrintingProperties& p)
{
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(1024, 1024);
    CQNArch out(*file, false);
    p.Serialize(out);
    out.Flush();
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + out.Tell());
}

// The result tells whether the archive ran into a failure, not whether the values were in range.
bool Load(CGTPrintingProperties& p, const std::vector<std::uint8_t>& bytes)
{
    CQNArch in(bytes.data(), bytes.size(), true);
    p.Serialize(in);
    return !in.IsFailed();
}

// The order of the members matters: w is built from settings and views, so both must be declared
// before it, and they are destroyed after it.
struct Workspace {
    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};
    CGTPrintingProperties& printing() { return *views.GetPrintingProperties(); }
};

TEST(PrintingProperties, ANewWorkspaceHasTheDefaultsAndHandsThemToItsViews)
{
    Workspace ws;
    ASSERT_NE(ws.views.GetPrintingProperties(), nullptr);
    // Compares pointers, not values: the item found for saving must be the very object the views
    // hand out, or edits made there would miss the file.
    EXPECT_EQ(ws.w.doc->GetSerializationManager()->FindItem(150), ws.views.GetPrintingProperties());
    // The grid, the drawing and the Page Setup sheet ask the framework document.
    EXPECT_EQ(ws.w.doc->GetPrintingProperties(), ws.views.GetPrintingProperties());
    EXPECT_EQ(Picture(ws.printing()), "reserved 1 margins 100.000000 100.000000 100.000000 100.000000 scaling 0 "
                                      "pages 1x1 range 2 0.000000..0.000000 title 1 'Vantrel Project' legend 1 "
                                      "numbers 1 from 1 border 1 2.000000");
    // Without views the framework's own settings answer.
    ws.w.doc->SetViews(nullptr);
    EXPECT_NE(ws.w.doc->GetPrintingProperties(), nullptr);
    EXPECT_NE(ws.w.doc->GetPrintingProperties(), ws.views.GetPrintingProperties());
    // Puts the views back so that the workspace is torn down as it was built.
    ws.w.doc->SetViews(&ws.views);
}

TEST(PrintingProperties, RangeDatesSwitchTheRangeAndAnswerOnlyUnderIt)
{
    CGTPrintingProperties p;
    ASSERT_EQ(p.GetPrintRange(), CGTPrintingProperties::RangeAll);
    // One end of the range is enough to leave RangeAll; the setter switches the range itself.
    p.SetRangeTo(45100.0);
    EXPECT_EQ(p.GetPrintRange(), CGTPrintingProperties::RangeDates);
    p.SetRangeFrom(45000.0);
    EXPECT_EQ(p.GetRangeFrom(), 45000.0);
    EXPECT_EQ(p.GetRangeTo(), 45100.0);
    // The dates stay stored, but only the dates range answers them.
    p.SetPrintRange(CGTPrintingProperties::RangeAll);
    EXPECT_EQ(p.GetRangeFrom(), 0.0);
    EXPECT_EQ(p.GetRangeTo(), 0.0);
    p.SetPrintRange(CGTPrintingProperties::RangeDates);
    EXPECT_EQ(p.GetRangeFrom(), 45000.0);
}

TEST(PrintingProperties, EveryFieldTravelsInTheWorkspaceFile)
{
    Workspace saved;
    saved.w.AddChain({u"Design"});
    CGTPrintingProperties& p = saved.printing();
    // Every value from here on differs from the default, so a field left out of the file would
    // show up in the reader. The four margins also differ from each other, as do the two page
    // counts, which reveals a swapped order.
    p.reservedSetting = 7;
    p.leftMargin = 50.5;
    p.topMargin = 60.0;
    p.rightMargin = 70.0;
    p.bottomMargin = 80.0;
    p.scalingMode = 1;
    p.pagesAcross = 3;
    p.pagesDown = 12;
    p.SetRangeFrom(45000.25);
    p.SetRangeTo(45090.5);
    p.SetTitleMode(2);
    p.SetTitleText(u"Br\u00fccke \u6a4b \U0001F309");
    p.SetLegendMode(0);
    p.SetPrintPageNumbers(false);
    p.SetFirstPageNumber(-4);
    p.SetBorderMode(2);
    p.SetBorderWidth(5.5);
    const std::vector<std::uint8_t> bytes = saved.w.Save();
    ASSERT_FALSE(bytes.empty());

    Workspace read;
    ASSERT_TRUE(read.w.Load(bytes));
    EXPECT_EQ(Picture(read.printing()), Picture(p));
    EXPECT_EQ(read.printing().GetTitleText(), p.GetTitleText());

    // A cleared title stays cleared; it does not come back as the new workspace's text.
    p.SetTitleText(u"");
    Workspace cleared;
    ASSERT_TRUE(cleared.w.Load(saved.w.Save()));
    EXPECT_EQ(cleared.printing().GetTitleText(), u"");
}

TEST(PrintingProperties, DamagedValuesAreBroughtIntoRangeOnLoad)
{
    // Static, so the lambdas below can use them without a capture; only lambdas that capture
    // nothing convert to the function pointer in Case.
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double inf = std::numeric_limits<double>::infinity();
    // The cases fix these rules: a page count of 0 becomes 1, while 5000 and -1 both become 1000.
    // Modes and ranges outside their values, negative ones included, take the highest. A margin
    // that is negative or not finite becomes 0, but a pair that leaves no page, such as 1500 and
    // 700, returns to 100 each. A border width of NaN or 1e9 returns to 2, and -1 becomes 0.
    struct Case {
        const char* name;
        void (*damage)(CGTPrintingProperties&);
        const char* expected; // the part of the picture that must read so
    } cases[] = {
        {"no pages", [](CGTPrintingProperties& p) { p.pagesAcross = 0; p.pagesDown = 0; }, "pages 1x1"},
        {"too many pages", [](CGTPrintingProperties& p) { p.pagesAcross = 5000; p.pagesDown = -1; }, "pages 1000x1000"},
        {"scaling past fit", [](CGTPrintingProperties& p) { p.scalingMode = 9; }, "scaling 1"},
        {"range past all", [](CGTPrintingProperties& p) { p.SetPrintRange(-1); }, "range 2"},
        {"modes past their own page",
         [](CGTPrintingProperties& p) { p.SetTitleMode(3); p.SetLegendMode(-2); p.SetBorderMode(77); },
         "title 2 'Vantrel Project' legend 2 numbers 1 from 1 border 2"},
        {"margins not numbers",
         [](CGTPrintingProperties& p) { p.leftMargin = nan; p.topMargin = -inf; p.rightMargin = -3.0; p.bottomMargin = 40.0; },
         "margins 0.000000 0.000000 0.000000 40.000000"},
        {"margins leaving no page",
         [](CGTPrintingProperties& p) { p.leftMargin = 1500.0; p.rightMargin = 700.0; p.topMargin = inf; },
         "margins 100.000000 0.000000 100.000000 100.000000"},
        {"dates not numbers",
         [](CGTPrintingProperties& p) { p.SetRangeFrom(nan); p.SetRangeTo(inf); }, "range 1 0.000000..0.000000"},
        {"border width not a number", [](CGTPrintingProperties& p) { p.SetBorderWidth(nan); }, "border 1 2.000000"},
        {"border width below zero", [](CGTPrintingProperties& p) { p.SetBorderWidth(-1.0); }, "border 1 0.000000"},
        {"border wider than the page", [](CGTPrintingProperties& p) { p.SetBorderWidth(1e9); }, "border 1 2.000000"},
        {"reserved setting kept", [](CGTPrintingProperties& p) { p.reservedSetting = -12345; }, "reserved -12345 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTPrintingProperties damaged;
        c.damage(damaged);
        CGTPrintingProperties read;
        // Values out of range are repaired and must not fail the load. A failure here ends the
        // whole test, so the remaining cases would not run.
        ASSERT_TRUE(Load(read, Store(damaged)));
        const std::string picture = Picture(read);
        EXPECT_NE(picture.find(c.expected), std::string::npos) << picture;
    }
}

TEST(PrintingProperties, AShortItemFailsTheLoad)
{
    CGTPrintingProperties p;
    std::vector<std::uint8_t> bytes = Store(p);
    // Only the tail is cut from a valid item, so reading starts normally and runs out of bytes
    // near the end.
    bytes.resize(bytes.size() - 3);
    CGTPrintingProperties read;
    EXPECT_FALSE(Load(read, bytes));
}

} // namespace
