/*
 * Cuts the chosen date range into consecutive periods and writes the heading row that names them.
 * BuildPeriods has to run first, since the heading and the derived reports' rows all loop over the
 * stored periods. Dates are numbers counted in days, so subtracting 1 gives the day before.
 */
#include "reports/GTReportBaseTime.h"

#include "kernel/QNDateTime.h"
#include "kernel/QNStringManager.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

#include <algorithm>

namespace qn {

namespace {

const QNStringId s_allPeriod("ReportAllPeriod", u"All period");

std::u16string ShortDate(double day)
{
    std::u16string text;
    FormatDate(text, QNDateStyleShort, day);
    return text;
}

int UnitOfInterval(int interval)
{
    switch (interval) {
    case 1: return QNTimeUnitWeek;
    case 2: return QNTimeUnitMonth;
    case 3: return QNTimeUnitQuarter;
    case 4: return QNTimeUnitHalfYear;
    case 5: return QNTimeUnitYear;
    default: return QNTimeUnitDay;
    }
}

} // namespace

// Leaves the list empty when there is no date period or its start lies after its finish. A missing
// interval, or an unknown value, gives days.
void CGTReportBaseTime::BuildPeriods()
{
    m_periods.clear();
    auto* interval = FindParam<IGTRParamTimeInterval>(kGTRParamTimeInterval);
    IGTRParamDatePeriod* period = GetDatePeriodParam();
    if (!period)
        return;
    const int unit = UnitOfInterval(interval ? interval->GetInterval() : 0);
    const double finish = period->GetFinish();
    for (double d = period->GetStart(); d <= finish;) {
        ReportPeriod p;
        p.start = d;
        double next = d;
        AddTimeUnits(unit, 1, next, 0); // weeks start on Sunday
        // A date the calendar cannot step would loop for ever.
        if (!(next > d))
            break;
        // With weeks, a range from Wednesday the 5th to Tuesday the 18th gives 5 to 8, 9 to 15 and
        // 16 to 18: each period ends the day before the next starts, and the last is cut at the
        // chosen finish.
        p.finish = unit == QNTimeUnitDay ? p.start : std::min(next - 1.0, finish);
        p.label = p.start == p.finish ? ShortDate(p.start) : ShortDate(p.start) + u" - " + ShortDate(p.finish);
        m_periods.push_back(std::move(p));
        d = next;
    }
}

// A daily period has the same start and finish, so without this extra day it would cover no time
// at all.
double CGTReportBaseTime::PeriodEnd(const ReportPeriod& period)
{
    double end = period.finish;
    AddTimeUnits(QNTimeUnitDay, 1, end, 0);
    return end;
}

void CGTReportBaseTime::AddPeriodHeaderRow(INBRTable& table, int columnsPerPeriod, int rowSpan, int width)
{
    INBRTableRow& row = *table.AddRow(-1);
    row.SetHeading(true);
    INBRTableCell& first = *row.AddCell(-1);
    first.SetRowSpan(rowSpan);
    first.SetText(u" ");
    first.GetFirstText()->SetBold(true);
    auto addCell = [&](const std::u16string& text, int cellWidth) {
        INBRTableCell& cell = *row.AddCell(-1);
        cell.SetColSpan(columnsPerPeriod);
        cell.SetAlign(2);
        cell.SetText(text);
        cell.GetFirstText()->SetBold(true);
        if (cellWidth > 0)
            cell.SetWidth(cellWidth);
    };
    for (const ReportPeriod& p : m_periods)
        addCell(p.label, width);
    // This closing column comes on top of the periods, so body rows need one more group of cells
    // than there are periods. Width 0 leaves it unset.
    addCell(s_allPeriod.Text(), 0);
}

} // namespace qn
