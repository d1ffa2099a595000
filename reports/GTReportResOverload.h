#pragma once
// "Overallocated resources" (report 16): for each worker booked beyond full time (units above
// 1, strictly) in a load period that touches the date period, a red title row and the tasks
// of those periods, each once with its units from the first such period. Without a sort
// column the tasks keep the order in which the load periods first name them.

#include "reports/GTRResourceSource.h"
#include "reports/GTReport.h"

#include <utility>
#include <vector>

class IGTTask;

namespace qn {

class INBRTable;
class INBRTableCell;
class INBRTableRow;

class CGTReportResOverload final : public CGTReport {
public:
    enum Column { kName = 0, kStart, kFinish, kUnits, kProject, kColumnCount };
    using Entry = std::pair<IGTTask*, double>; // task, the worker's units on it

    int GetId() const override { return GTReportResOverload; }
    int GetBitmapId() const override { return 1152; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;
    std::vector<int> GetParamKinds() const override { return {kGTRParamDatePeriod, kGTRParamColumns}; }
    ReportColumnSetup GetColumnSetup() const override;
    void Generate(INBRReportStoreManager& store) override;

    bool IsColumnShown(int index);
    // Each answers the new cell, or null when the column is hidden.
    INBRTableCell* AddTextCell(INBRTableRow& row, int index, const std::u16string& text);
    INBRTableCell* AddDateCell(INBRTableRow& row, int index, double date);
    INBRTableCell* AddUnitsCell(INBRTableRow& row, int index, double units);
    // By the columns parameter's sort column and descending flag.
    bool Less(const Entry& a, const Entry& b);

    // The tasks of the overallocated periods that touch start..finish, each once, in the
    // order the periods first name them.
    static std::vector<Entry> OverloadedTasks(const std::vector<GTRLoadPeriod>& periods, double start, double finish);
    static std::u16string ProjectNameOf(const IGTTask& task);

private:
    INBRTableCell* AddColumnCell(INBRTableRow& row, int index);
    void AddResourceRows(INBRTable& table, const GTRResource& resource, const std::vector<GTRLoadPeriod>& periods);
};

} // namespace qn
