#pragma once
// Report 1: lists as plain lines what its columns, projects, resources and date period
// parameters hold. No group offers it.

#include "reports/GTReport.h"

namespace qn {

class CGTReport_Test final : public CGTReport {
public:
    int GetId() const override { return GTReportTest; }
    int GetBitmapId() const override { return 1302; }
    int GetShortNameKey() const override;
    int GetNameKey() const override;
    int GetDescriptionKey() const override;
    void Generate(INBRReportStoreManager& store) override;
    std::vector<int> GetParamKinds() const override { return {0, 1, 2, 3}; }
    ReportColumnSetup GetColumnSetup() const override;
};

} // namespace qn
