#pragma once
// Base of the reports that lay resources out against periods (reports 14 and 15): per table
// a header row of periods, for each listed resource a bold resource row and one row per task
// of that resource, and a bold total row; one table per chosen project (after a title table
// naming it), or one table over all of them when the projects are combined.
//
// The concrete report says which resources and tasks are listed and fills the cells. Every
// resource cell of a table is filled before its total row, so a report that adds to the
// period sums (keyed by the table's project id, -1 for a combined table) in FillResourceCell
// finds them complete in FillTotalCell. A period covers its last day whole (PeriodEnd).

#include "reports/GTRResourceSource.h"
#include "reports/GTReportBaseTime.h"

#include <vector>

class IGTProject;
class IGTTask;

namespace qn {

class INBRTableCell;

class CGTReportBaseResTask : public CGTReportBaseTime {
public:
    std::vector<int> GetParamKinds() const override;
    ReportColumnSetup GetColumnSetup() const override { return {}; }
    void OnCreated() override;
    void AddPeriodHeaderRow(INBRTable& table, int columnsPerPeriod, int rowSpan, int width) override;
    void Generate(INBRReportStoreManager& store) override;

    virtual bool IncludeResource(const GTRResource& resource);
    virtual bool IncludeTask(IGTTask& task);
    virtual void FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                                  const GTRResource& resource) = 0;
    virtual void FillTaskCell(ReportPeriod& period, INBRTableCell& cell, const GTRResource& resource, IGTTask& task) = 0;
    virtual void FillTotalCell(ReportPeriod& period, int key, INBRTableCell& cell) = 0;

    // 80 for daily periods, 170 for any longer interval.
    int GetPeriodWidth();
    const ReportPeriod& GetOverall() const { return m_overall; }

protected:
    const IGTRResourceSource* GetResources() const;
    static int KeyOf(IGTProject* project);

private:
    void AddProjectTable(INBRReportStoreManager& store, IGTProject* project);
    void AddResourceBlock(IGTProject* project, INBRTable& table, const GTRResource& resource,
                          const std::vector<IGTTask*>& tasks);
    void AddTotalRow(IGTProject* project, INBRTable& table);

    // Whole date period; its sums hold the totals over all periods.
    ReportPeriod m_overall;
};

} // namespace qn
