#pragma once
// "Who Does What..." (report 11): per chosen project and chosen resource, a resource row, a
// header row of the shown columns and one row per assignment of a worker whose task is not a
// phase, overlaps the date period and lies in the project's tree (also through an inserted
// project). Rows are sorted by the columns parameter; equal rows keep the assignment order.
// Work is the worker's own work on the task, from the resource source over the task's dates,
// in the project's one duration unit: use x scheduled duration x 0.01 while the worker works
// on the task's calendar, less when a worker on another calendar widens the task's span.

#include "reports/GTRResourceSource.h"
#include "reports/GTReport.h"

class IGTProject;

namespace qn {

class INBRTable;
class INBRTableCell;
class INBRTableRow;

class CGTReport_WhoDoesWork final : public CGTReport {
public:
    enum Column { kNumber = 0, kTaskName, kUnits, kWork, kActual, kRemaining, kStart, kFinish, kColumnCount };

    int GetId() const override { return GTReportWhoDoesWork; }
    int GetBitmapId() const override { return 1145; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;
    std::vector<int> GetParamKinds() const override;
    ReportColumnSetup GetColumnSetup() const override;
    void Generate(INBRReportStoreManager& store) override;

    bool IsColumnShown(int index);
    // The column's width; for -1 the sum of the shown columns' widths.
    int GetColumnWidth(int index);
    // Null when the column is hidden.
    INBRTableCell* AddColumnCell(INBRTableRow& row, int index);

    static double Work(const IGTRResourceSource& source, const GTRAssignment& assignment, int unit);

private:
    void AddTitleRow(INBRTable& table, const std::u16string& text);
    void AddColumnHeaderRow(INBRTable& table);
    void AddAssignmentRow(INBRTable& table, const GTRResource& resource, const GTRAssignment& assignment, double work,
                          int unit, int number);
};

} // namespace qn
