#pragma once
// "Cash flow on resources" (report 15): the cost of each resource and of each of its tasks per
// period, on the resource-by-period frame.

#include "reports/GTReportBaseResTask.h"

namespace qn {

class CGTReportResCostPeriod final : public CGTReportBaseResTask {
public:
    int GetId() const override { return GTReportResCostPeriod; }
    int GetBitmapId() const override { return 1151; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;

    void FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                          const GTRResource& resource) override;
    void FillTaskCell(ReportPeriod& period, INBRTableCell& cell, const GTRResource& resource, IGTTask& task) override;
    void FillTotalCell(ReportPeriod& period, int key, INBRTableCell& cell) override;
};

} // namespace qn
