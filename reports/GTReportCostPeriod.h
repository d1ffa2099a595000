#pragma once
// "Cash flow on tasks" (report 12): per chosen project a row for the project and rows for its
// tasks down to the chosen level, each with the cost and the base cost falling into every
// period and over the whole period, then a total row. Only the project rows feed the totals
// (period sums 1 and 2), so a project's tasks are not counted twice; amounts that are not
// positive are blank in the rows and written as amounts in the total row.
//
// Widths follow the screen: a money column is dpi x 5 / 6 wide, the name column dpi / 96 x 300.

#include "reports/GTReportBaseTime.h"

class IGTProject;
class IGTTask;

namespace qn {

class INBRTableRow;

class CGTReportCostPeriod final : public CGTReportBaseTime {
public:
    int GetId() const override { return GTReportCostPeriod; }
    int GetBitmapId() const override { return 1147; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;
    std::vector<int> GetParamKinds() const override;
    ReportColumnSetup GetColumnSetup() const override { return {}; }
    void Generate(INBRReportStoreManager& store) override;

    virtual void AddHeaderRows(INBRTable& table);
    double GetTaskCostInPeriod(const ReportPeriod& period, IGTTask& task, bool base) const;
    void AddMoneyPair(INBRTableRow& row, double cost, double baseCost, bool bold);
    void AddProjectRows(IGTProject& project, INBRTable& table);

    int GetColumnWidth() const { return m_columnWidth; }

private:
    int m_columnWidth = 80;
    int m_dpi = 96;
};

} // namespace qn
