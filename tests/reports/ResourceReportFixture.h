#pragma once
// The resource reports over the resource double: two projects (Alpha: Design, Build and the
// phase Ship with Pack; Beta: Test), three workers (Ann, Bob, Dan) and one material (Cement),
// a two-week date period from Sunday 2026-01-04 to Saturday 2026-01-17, and helpers that read
// the generated report tree back as text.

#include "kernel/QNText.h"
#include "tests/reports/ReportWorkspace.h"

#include <string>
#include <vector>

namespace qn::test {

inline constexpr double kSunday = 46026.0; // 2026-01-04
inline constexpr double kHoursADay = 8.0 / 24.0; // 8 hours of work a day, in days of 24 hours

class ResourceReports : public ReportWorkspace {
protected:
    enum : std::int32_t { kAnn = 101, kBob = 102, kCement = 103, kDan = 104 };

    ResourceReports()
    {
        alpha = AddProject(u"Alpha");
        beta = AddProject(u"Beta");
        alpha->SetStart(kSunday);
        beta->SetStart(kSunday);
        design = AddTask(alpha->GetSummary(), u"Design", kSunday + 1, 5);
        build = AddTask(alpha->GetSummary(), u"Build", kSunday + 8, 5);
        ship = Add(alpha->GetSummary(), u"Ship");
        pack = AddTask(ship, u"Pack", kSunday + 8, 2);
        test = AddTask(beta->GetSummary(), u"Test", kSunday + 1, 3);
        m_resources.resources = {{kAnn, u"Ann", 1}, {kBob, u"Bob", 1}, {kCement, u"Cement", 0}, {kDan, u"Dan", 1}};
        for (const GTRResource& r : m_resources.resources)
            m_resources.names[r.id] = r.name;
    }

    CGTTask* AddTask(CGTTask* parent, const char16_t* name, double start, double days)
    {
        CGTTask* task = Add(parent, name);
        task->SetStart(start);
        task->SetDurationInUnit(days, 2);
        return task;
    }
    // Work at 8 hours a day and cost per day between two dates.
    void Assign(std::int32_t resource, CGTTask* task, double use, double from, double to, double costPerDay,
                double workPerDay = kHoursADay)
    {
        IGTProject* project = task->GetTreeItem()->GetTreeItemManager()->GetProject();
        m_resources.assignments.push_back({resource, task, use, from, to, workPerDay, costPerDay, project});
    }
    void SetPeriod(IGTReport& report, double start, double finish, int interval = 1)
    {
        auto* period = Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod);
        period->SetStart(start);
        period->SetFinish(finish);
        if (auto* each = Param<IGTRParamTimeInterval>(report, kGTRParamTimeInterval))
            each->SetInterval(interval);
    }
    IGTReport& Combined(int id)
    {
        IGTReport& report = Report(id, {alpha, beta});
        Param<IGTRParamProjects>(report, kGTRParamProjects)->SetCombined(true);
        return report;
    }

    // Generates the report into the store; the tables after the report header.
    std::vector<INBRTable*> Generate(IGTReport& report)
    {
        INBRReportStoreManager& store = *m_manager.GetReportStore();
        store.Clear();
        report.Generate(store);
        std::vector<INBRTable*> tables;
        INBRRoot& root = *store.GetRoot();
        for (int i = 0; i < root.GetCount(); ++i)
            if (INBRTable* table = root.GetAt(i)->AsTable())
                tables.push_back(table);
        return tables;
    }
    // Each row's cells as text joined by "|".
    static std::vector<std::string> Rows(INBRTable& table)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < table.GetRowCount(); ++r) {
            INBRTableRow& row = *table.GetRow(r);
            std::string line;
            for (int c = 0; c < row.GetCellCount(); ++c)
                line += (c ? "|" : "") + Utf16ToUtf8(row.GetCell(c)->GetText());
            rows.push_back(line);
        }
        return rows;
    }
    static std::vector<int> Widths(INBRTableRow& row)
    {
        std::vector<int> widths;
        for (int c = 0; c < row.GetCellCount(); ++c)
            widths.push_back(row.GetCell(c)->GetWidth());
        return widths;
    }
    // A cost as the report tree reads it.
    std::string Cost(double amount) const
    {
        CNBRValue value(m_formats.get());
        value.SetCost(amount);
        return Utf16ToUtf8(value.ToString());
    }

    CGTProject* alpha = nullptr;
    CGTProject* beta = nullptr;
    CGTTask* design = nullptr;
    CGTTask* build = nullptr;
    CGTTask* ship = nullptr;
    CGTTask* pack = nullptr;
    CGTTask* test = nullptr;
};

} // namespace qn::test
