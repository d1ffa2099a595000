/*
 * Defines the shared interface texts, each pairing a key with its English wording. Constants at
 * namespace scope are private to their source file by default; the extern declarations in the
 * included header give these external linkage, so removing that include would leave the other
 * users with unresolved names at link time.
 */
#include "reports/GTRTexts.h"

namespace GTText {
const QNStringId GanttGridColumnName("GanttGridColumnName", u"Name");
const QNStringId GanttGridColumnStart("GanttGridColumnStart", u"Start");
const QNStringId GanttGridColumnFinish("GanttGridColumnFinish", u"Finish");
const QNStringId GanttGridColumnDuration("GanttGridColumnDuration", u"Duration");
const QNStringId GanttGridColumnComplete("GanttGridColumnComplete", u"Complete");
const QNStringId GanttGridColumnDeadline("GanttGridColumnDeadline", u"Deadline");
const QNStringId GanttGridColumnCost("GanttGridColumnCost", u"Cost");
const QNStringId GanttGridColumnBaseCost("GanttGridColumnBaseCost", u"Base Cost");
const QNStringId ProjectGridColumnName("ProjectGridColumnName", u"Project Name");
const QNStringId ProjectGridColumnCompany("ProjectGridColumnCompany", u"Company");
const QNStringId ProjectGridColumnAuthor("ProjectGridColumnAuthor", u"Author");
const QNStringId CaptionForResourceName("CaptionForResourceName", u"Resource Name");
const QNStringId ReportTotal("ReportTotal", u"Total");
} // namespace GTText
