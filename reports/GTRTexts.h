#pragma once
// Interface texts registered by the reports that other report units and the layers above
// (grid columns of the views, the dialogs) show too. Each key is registered once, here.

#include "kernel/QNStringManager.h"

namespace GTText {
extern const QNStringId GanttGridColumnName;
extern const QNStringId GanttGridColumnStart;
extern const QNStringId GanttGridColumnFinish;
extern const QNStringId GanttGridColumnDuration;
extern const QNStringId GanttGridColumnComplete;
extern const QNStringId GanttGridColumnDeadline;
extern const QNStringId GanttGridColumnCost;
extern const QNStringId GanttGridColumnBaseCost;
extern const QNStringId ProjectGridColumnName;
extern const QNStringId ProjectGridColumnCompany;
extern const QNStringId ProjectGridColumnAuthor;
extern const QNStringId CaptionForResourceName;
extern const QNStringId ReportTotal;
} // namespace GTText
