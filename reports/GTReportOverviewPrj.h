#pragma once
// "Project overview" (report 13): one summary sheet per chosen project, laid out as two
// label-value pairs side by side on a grid of five columns (200, 120, a 20-wide spacer, 200,
// 120). Cells are placed left to right; a cell that would cover the spacer takes it as an
// extra column, and a cell ending just before it is followed by an empty spacer cell.
//
// Counts walk the whole tree, inserted projects included; resources are those assigned to the
// project's tasks, each once, sorted by name. Durations in days divide by the workspace's
// hours per day, taken as 8 when it is below 1.

#include "reports/GTReport.h"

#include <vector>

class CGTCalendarManagerMS;
class IGTProject;

namespace qn {

class INBRTable;
class INBRTableCell;
class INBRTableRow;

class CGTReportOverviewPrj final : public CGTReport {
public:
    struct OverviewDates {
        double start = 0.0;
        double finish = 0.0;
        double duration = 0.0; // in the summary task's unit
        int durationUnit = 2;
        double percent = 0.0;
        // The working time from the project's start to its finish, in days of the hours per
        // day: not the summary's duration, which sums its children's for the completion.
        double workingDays = 0.0;
        double daysDone = 0.0;
    };
    struct OverviewTaskCounts {
        int total = 0;
        int notStarted = 0;
        int inProgress = 0;
        int completed = 0;
        int firstLevel = 0;
    };
    struct OverviewCosts {
        double cost = 0.0;
        double baseCost = 0.0;
    };
    struct OverviewResources {
        std::vector<std::u16string> workers;
        std::vector<std::u16string> materials;
    };

    int GetId() const override { return GTReportOverviewPrj; }
    int GetBitmapId() const override { return 1149; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;
    std::vector<int> GetParamKinds() const override { return {kGTRParamProjects}; }
    ReportColumnSetup GetColumnSetup() const override { return {}; }
    void Generate(INBRReportStoreManager& store) override;

    OverviewDates GatherDates(IGTProject& project) const;
    // Counts, costs and the inserted projects from one walk over the tree.
    void GatherTasks(IGTProject& project, OverviewTaskCounts& counts, OverviewCosts& costs,
                     std::vector<IGTProject*>& inserted) const;
    OverviewResources GatherResources(IGTProject& project) const;
    // The workspace's hours per day, 8 when it is below 1.
    int GetHoursPerDay() const;
    CGTCalendarManagerMS* GetCalendars() const;

private:
    void NewRow();
    void PlaceCell(int span, int alignment, bool bold);
    void AddTextCell(const std::u16string& text, int span, int alignment, bool bold);
    void AddNumberCell(int n, int span, int alignment, bool bold);
    void AddMoneyCell(double amount);
    void AddDateCell(double date);
    void FillEmptyRow();
    void AddBlankRow();
    void AddLabel(const std::u16string& text);
    void AddNumber(int n);
    void AddDatesBlock(const OverviewDates& dates);

    INBRTable* m_table = nullptr;   // borrowed, during one generation
    INBRTableRow* m_row = nullptr;  // borrowed
    INBRTableCell* m_cell = nullptr; // borrowed
    int m_column = 0;
};

} // namespace qn
