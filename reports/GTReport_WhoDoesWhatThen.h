#pragma once
// "Who Does What When..." (report 14): the work of each worker per period, in hours, on the
// resource-by-period frame. A resource cell is red where the worker is overallocated in that
// period; the task rows keep the default colour.

#include "reports/GTReportBaseResTask.h"

namespace qn {

class CGTReport_WhoDoesWhatThen final : public CGTReportBaseResTask {
public:
    int GetId() const override { return GTReportWhoDoesWhatThen; }
    int GetBitmapId() const override { return 1150; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;

    bool IncludeResource(const GTRResource& resource) override;
    bool IncludeTask(IGTTask& task) override;
    void FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                          const GTRResource& resource) override;
    void FillTaskCell(ReportPeriod& period, INBRTableCell& cell, const GTRResource& resource, IGTTask& task) override;
    void FillTotalCell(ReportPeriod& period, int key, INBRTableCell& cell) override;

private:
    // Work in days written as hours through the workspace's hours per day; " " for none.
    void SetWork(INBRTableCell& cell, double days);
};

} // namespace qn
