#pragma once
// A workspace for the MS Project XML export tests: one project (or two) on the standard
// calendar, with a phase, a milestone, links of all four types with lags, two workers and a
// material with assignments, a second calendar with excepted days, and names that need
// escaping. Plus small readers of the written file: the blocks of an element and a value.

#include "format/NBFormatManager.h"
#include "exchange/MSProjectXmlArch.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNText.h"
#include "model/GTAssignmentManager.h"
#include "model/GTLinkManager.h"
#include "model/GTResourceManager.h"
#include "tests/exchange/XmlTestSupport.h"
#include "tests/model/ModelKernel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::test::xml {

// 2025-03-05, a Wednesday.
inline constexpr double kWed = 45721.0;
inline constexpr double kHour = 1.0 / 24.0;
inline constexpr double kWorkDay = 1.0 / 3.0; // eight working hours in days of 24 hours

// Every <name>...</name> block (with the tags), in file order. Not nested in itself.
inline std::vector<std::string> Blocks(const std::string& xml, const std::string& name)
{
    std::vector<std::string> out;
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t end = xml.find(close, at);
        if (end == std::string::npos)
            break;
        out.push_back(xml.substr(at, end + close.size() - at));
    }
    return out;
}

// The text of the first <name> in block; "<none>" when absent.
inline std::string Value(const std::string& block, const std::string& name)
{
    const std::string open = "<" + name + ">";
    const size_t at = block.find(open);
    if (at == std::string::npos)
        return "<none>";
    const size_t end = block.find("</" + name + ">", at);
    return block.substr(at + open.size(), end - at - open.size());
}

inline int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct ExportWorkspace : ModelKernel {
    CNBFormatManager formats;
    TempDir dir;
    CGTProject* alpha = nullptr;
    CGTTask* design = nullptr;  // phase
    CGTTask* sketch = nullptr;
    CGTTask* review = nullptr;
    CGTTask* build = nullptr;
    CGTTask* done = nullptr;    // milestone
    CGTResource* ann = nullptr; // worker
    CGTResource* bob = nullptr; // worker with a calendar of its own
    CGTResource* steel = nullptr;
    CGTCalendarMS* shiftCalendar = nullptr;

    CGTResourceManager& resources() { return Manager<CGTResourceManager>(kGTClassResourceManager); }
    CGTAssignmentManager& assignments() { return Manager<CGTAssignmentManager>(kGTClassAssignmentManager); }
    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }

    static CGTTask* Task(CGTTask* parent, const char16_t* name, double start, double days)
    {
        CGTTask* task = Add(parent, name);
        task->SetStartAndDuration(start, days, GTDurationDays);
        return task;
    }

    void BuildAlpha()
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // New projects and tasks start here.
        GTGetKernelProperty(kernel.get())->SetDouble(kGTPropNewDate, kWed + 8 * kHour);
        alpha = projects().CreateProject();
        alpha->SetName(u"Alpha & <Co>");
        alpha->SetCompany(u"Tessmark 'Works'");
        alpha->SetAuthor(u"A. Author");
        design = Add(alpha->GetSummary(), u"Design");
        sketch = Task(design, u"Sketch & <draft>", kWed + 8 * kHour, kWorkDay);
        review = Task(design, u"Review 'it' ]]> \x01 now", kWed + 8 * kHour, kWorkDay);
        build = Task(alpha->GetSummary(), u"Build", kWed + 8 * kHour, 2 * kWorkDay);
        build->SetNote(u"line one\nend]]>here");
        build->SetBaseCost(1500.25);
        done = Task(alpha->GetSummary(), u"Done", kWed + 8 * kHour, 0.0);
        done->SetMilestone(true);
        links().AddLink(sketch, review, GTLinkFinishStart, 0.5, GTDurationDays, false);
        links().AddLink(sketch, build, GTLinkStartStart, kWorkDay, GTDurationDays, false);
        links().AddLink(review, done, GTLinkFinishFinish, 0.0, GTDurationDays, false);
        links().AddLink(build, done, GTLinkStartFinish, 2 * kHour, GTDurationHours, false);
    }

    void BuildResources()
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTCalendarMS* standard = calendars().GetFirstCalendar();
        calendars().SetExceptedDay(standard, kWed + 7, true); // a holiday, not working
        shiftCalendar = calendars().CreateCalendar();
        shiftCalendar->SetName(u"Shift");
        calendars().SetExceptedDay(shiftCalendar, kWed + 3, true); // Saturday worked
        calendars().SetExceptedDayWorking(shiftCalendar, kWed + 3, true);
        calendars().AddExceptedDayShift(shiftCalendar, kWed + 3, 9 * kHour, 13 * kHour + 5.0 / 1440.0);

        ann = resources().CreateResource(GTResourceWorker, false);
        ann->SetName(u"Ann");
        ann->SetStandardCost(80);
        ann->SetStandardCostUnit(GTDurationDays);
        bob = resources().CreateResource(GTResourceWorker, true);
        bob->SetName(u"Bob");
        bob->SetEMail(u"bob@example.org");
        steel = resources().CreateResource(GTResourceMaterial, false);
        steel->SetName(u"Steel");
        assignments().AddAssignment(ann, sketch, 100);
        assignments().AddAssignment(bob, build, 50);
        assignments().AddAssignment(steel, build, 12);
        assignments().AddAssignment(ann, done, 100); // a milestone's: never written
    }

    CGTProject* AddBeta()
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTProject* beta = projects().CreateProject();
        beta->SetName(u"Beta");
        Task(beta->GetSummary(), u"Beta one", kWed + 8 * kHour, kWorkDay);
        return beta;
    }

    // The bytes written, "" when the export failed.
    std::string Export(const MSProjectXmlExportOptions& options = {}, const std::string& name = "out.xml")
    {
        const auto path = dir / name;
        if (!ExportMSProjectXmlFile(Wide(path), kernel.get(), &formats, options))
            return {};
        return ReadFile(path);
    }
};

} // namespace qn::test::xml
