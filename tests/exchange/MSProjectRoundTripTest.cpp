// A workspace exported as MS Project XML and imported into an empty one.
//
// Compared: the project's name, author, company and start; the task tree with names; each
// task's scheduled start and finish, duration, completion (whole percents), milestone flag,
// base cost, deadline and note (line ends come back as CR LF); links with their types, lags
// and lag units; resources with type, e-mail, standard cost and its unit, and calendar;
// assignments with units and work; calendars with base, week days, shifts and excepted days;
// the currency settings. Not carried by the file: hyperlinks and resource notes, a duration's
// unit (written as days), a phase's entered duration (the file holds its span), and the
// assignments of milestones.
#include "tests/exchange/ExportWorkspace.h"
#include "tests/exchange/MSProjectWorkspace.h"

#include <gtest/gtest.h>

namespace {

using qn::test::msp::MSProjectWorkspace;
using qn::test::msp::WorkspaceText;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(MSProjectRoundTrip, ExportThenImportKeepsTheWorkspace)
{
    qn::test::xml::ExportWorkspace source;
    source.BuildAlpha();
    source.BuildResources();
    {
        CQNUpdateBracket<CQNKernel> update(*source.kernel);
        source.sketch->SetComplete(0.25);
        source.build->SetDeadline(qn::test::xml::kWed + 9);
        source.build->SetHasDeadline(true);
    }
    source.formats.SetCurrencyDigits(3);
    source.formats.SetCurrencySymbol(u"EUR");
    const std::string xml = source.Export();
    ASSERT_FALSE(xml.empty());

    MSProjectWorkspace imported;
    ASSERT_TRUE(imported.Import(xml)) << qn::test::msp::U8(imported.result.errorText);
    if (!imported.result.logPath.empty()) {
        std::ifstream log(std::filesystem::path(qn::Utf16ToUtf8(imported.result.logPath)));
        ADD_FAILURE() << "nothing of the program's own file is left out:\n" << log.rdbuf();
    }

    std::string expected = WorkspaceText(source.kernel.get()).Everything();
    // The only line end of the fixture's notes comes back with its carriage return; the
    // milestone's assignment is never written.
    expected = Replace(expected, "note [line one\nend", "note [line one\r\nend");
    expected = Replace(expected, "Ann -> Done 100.00 0.0000\n", "");
    EXPECT_EQ(imported.Everything(), expected);
    EXPECT_EQ(imported.format.GetCurrencyDigits(), 3);
    EXPECT_EQ(imported.format.GetCurrencySymbol(), u"EUR");
}

TEST(MSProjectRoundTrip, TheProjectStartsWhereItsFirstTaskStarts)
{
    qn::test::xml::ExportWorkspace source;
    source.BuildAlpha();
    const std::string xml = source.Export();
    ASSERT_FALSE(xml.empty());

    MSProjectWorkspace imported;
    ASSERT_TRUE(imported.Import(xml));
    IGTProject* project = imported.Project();
    ASSERT_NE(project, nullptr);
    ASSERT_FALSE(imported.Tasks().empty());
    EXPECT_DOUBLE_EQ(project->GetStart(), imported.Tasks().front()->GetDesignStart());
    EXPECT_DOUBLE_EQ(project->GetStart(), source.sketch->GetDesignStart());
}

} // namespace
