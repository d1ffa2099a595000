#pragma once
// Base of the reports laid out by periods of time: splits the chosen date period into
// periods of the chosen interval (the first starts on the chosen start, later ones on unit
// boundaries, the last ends on the chosen finish) and makes the header row naming them.

#include "reports/GTReport.h"

#include <map>
#include <string>
#include <vector>

namespace qn {

class INBRTable;

struct ReportPeriod {
    double start = 0.0;
    double finish = 0.0; // the last day of the period, not the day after
    std::u16string label;
    std::map<int, double> sums; // totals by project id, or -1
    double sum1 = 0.0;
    double sum2 = 0.0;
};

class CGTReportBaseTime : public CGTReport {
public:
    virtual void BuildPeriods();
    virtual void AddPeriodHeaderRow(INBRTable& table, int columnsPerPeriod, int rowSpan, int width);

    const std::vector<ReportPeriod>& GetPeriods() const { return m_periods; }
    // The start of the day after the period's finish: amounts over a period cover its last
    // day whole.
    static double PeriodEnd(const ReportPeriod& period);

protected:
    std::vector<ReportPeriod> m_periods;
};

} // namespace qn
