/*
 * Defines how the cells of the Gantt task grid get their text, read-only state, sort value and
 * editor. The text and read-only functions take an SGTTaskCell, built from a tree item and its
 * task; the sort keys and editors work on the CGTTaskData behind a row instead. A column's
 * position in the table is its column number, so the rows must stay in step with the GTTaskColumn
 * constants that the grid uses as indexes.
 */
#include "views/gantt/GTGanttTaskColumns.h"

#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "format/NBFormatManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "reports/GTRTexts.h"

#include <cstdio>

// Without a format manager the text is empty, so a row can still be filled; Duration and Cost
// follow the same rule.
std::u16string SGTTaskCell::Date(double d) const
{
    return formats ? formats->FormatDate(d) : std::u16string();
}

// The value must already be counted in the cell's unit; the unit is passed on only for the
// formatting.
std::u16string SGTTaskCell::Duration(double v) const
{
    return formats ? formats->FormatDuration(v, unit) : std::u16string();
}

std::u16string SGTTaskCell::Cost(double v) const
{
    return formats ? formats->FormatCost(v) : std::u16string();
}

namespace {

// The format must take exactly one double. A result longer than 63 characters is cut by snprintf,
// which still ends the buffer with a zero.
std::u16string Number(double v, const char* format)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    // Widens one char to one char16_t without decoding, which is enough for plain digits but would
    // spoil multi-byte text.
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

using T = CGTTaskData;
// A result of -1 keeps the read-only bit out of the mask that StaleRowCells builds, so the flag
// the cell already has survives.
int Keep(const SGTTaskCell&) { return -1; }
int Editable(const SGTTaskCell&) { return 0; }
int ReadOnly(const SGTTaskCell&) { return 1; }
int ReadOnlyOnPhase(const SGTTaskCell& c) { return c.phase; }
// A milestone's start stays editable under ReadOnlyOnPhase, while the columns using this rule are
// closed for it too.
int ReadOnlyOnPhaseOrMilestone(const SGTTaskCell& c) { return c.phase || c.milestone; }

} // namespace

// Reordering rows here renumbers the columns for the editors, Compare and the cell fills at once.
// A column without an editor may still return Keep, as its flag is then left to whatever the cell
// had.
const SGTTaskColumn kGTTaskColumns[GTTaskColumnCount] = {
    {GTText::GanttGridColumnNum, 40, [](const SGTTaskCell& c) { return Number(c.item.GetTreePos(), "%.0f"); }, Keep,
     nullptr, nullptr, 2, 0},
    {GTText::GanttGridColumnName, 220, [](const SGTTaskCell& c) { return c.task.GetName(); }, Editable, nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeTaskNameEditor(g, &T::GetName, &T::SetName);
     },
     0, 1},
    {GTText::GanttGridColumnStart, 90, [](const SGTTaskCell& c) { return c.Date(c.task.GetDesignStart()); },
     ReadOnlyOnPhase, [](const T& r) { return r.GetTask().GetDesignStart(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         // The cell shows and sorts by the task's design start, but the editor reads and writes
         // through the row data's GetStart and SetStart. The finish column is split in the same
         // way.
         return MakeTaskTimeEditor(g, &T::GetStart, &T::SetStart);
     },
     3, 0},
    {GTText::GanttGridColumnFinish, 90, [](const SGTTaskCell& c) { return c.Date(c.task.GetDesignFinish()); },
     ReadOnlyOnPhaseOrMilestone, [](const T& r) { return r.GetTask().GetDesignFinish(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeTaskTimeEditor(g, &T::GetFinish, &T::SetFinish);
     },
     3, 0},
    // Sorted by the number only: units are not converted.
    {GTText::GanttGridColumnDuration, 70,
     [](const SGTTaskCell& c) { return c.Duration(c.task.GetDesignDurationInUnit()); },
     ReadOnlyOnPhaseOrMilestone, [](const T& r) { return r.GetDuration().value; },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager* f) -> std::unique_ptr<CNBInplaceEditBase> {
         // The format manager is handed over here, unlike for the name and date editors.
         return MakeTaskDurationEditor(g, &T::GetDuration, &T::SetDuration, f);
     },
     2, 0},
    {GTText::GanttGridColumnComplete, 70,
     [](const SGTTaskCell& c) { return Number(c.task.GetComplete() * 100.0, "%.1f") + u"%"; }, ReadOnlyOnPhaseOrMilestone,
     [](const T& r) { return r.GetComplete(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager* f) -> std::unique_ptr<CNBInplaceEditBase> {
         // The text turns the task's fraction into a percentage, so 0.375 becomes 37.5 and shows
         // as "37.5%". The sort key uses the unscaled value of the row data, as the scale makes no
         // difference to the order.
         return MakeTaskNumberEditor(g, &T::GetComplete, &T::SetComplete, f, {0.0, 100.0, 0.0, NBNumberPercent});
     },
     2, 0},
    {GTText::GanttGridColumnDeadline, 70,
     [](const SGTTaskCell& c) { return c.task.HasDeadline() ? c.Date(c.task.GetDeadline()) : std::u16string(u"NA"); },
     Keep, [](const T& r) { return r.GetTask().GetDeadline(); }, nullptr, 3, 0},
    {GTText::GanttGridColumnCost, 80, [](const SGTTaskCell& c) { return c.Cost(c.task.GetCost()); }, Keep,
     [](const T& r) { return r.GetTask().GetCost(); }, nullptr, 2, 0},
    {GTText::GanttGridColumnBaseCost, 80, [](const SGTTaskCell& c) { return c.Cost(c.task.GetBaseCost()); },
     ReadOnlyOnPhase, [](const T& r) { return r.GetTask().GetBaseCost(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager* f) -> std::unique_ptr<CNBInplaceEditBase> {
         // An editor is made for the whole column, so phase rows are kept from editing by the
         // read-only flag and not by a missing editor.
         return MakeTaskNumberEditor(g, &T::GetBaseCost, &T::SetBaseCost, f, {0.0, 9000000000.0, 2.0, NBNumberCost});
     },
     2, 0},
    {GTText::GanttGridColumnEarlyStart, 80, [](const SGTTaskCell& c) { return c.Date(c.task.GetEarlyStart()); },
     ReadOnly, nullptr, nullptr, 3, 0},
    {GTText::GanttGridColumnEarlyFinish, 80,
     [](const SGTTaskCell& c) { return c.Date(c.task.GetEarlyFinish()); }, ReadOnly, nullptr, nullptr, 3, 0},
    {GTText::GanttGridColumnLateStart, 80, [](const SGTTaskCell& c) { return c.Date(c.task.GetLateStart()); },
     ReadOnly, nullptr, nullptr, 3, 0},
    {GTText::GanttGridColumnLateFinish, 80, [](const SGTTaskCell& c) { return c.Date(c.task.GetLateFinish()); },
     ReadOnly, nullptr, nullptr, 3, 0},
    {GTText::GanttGridColumnStartSlack, 80,
     [](const SGTTaskCell& c) { return c.Duration(c.task.GetStartSlackInUnit(c.unit)); }, ReadOnly, nullptr,
     nullptr, 3, 0},
    {GTText::GanttGridColumnFinishSlack, 80,
     [](const SGTTaskCell& c) { return c.Duration(c.task.GetFinishSlackInUnit(c.unit)); }, ReadOnly, nullptr,
     nullptr, 3, 0},
    {GTText::GanttGridColumnIsCP, 40,
     [](const SGTTaskCell& c) { return std::u16string(c.task.IsCritical() ? u"X" : u""); }, ReadOnly, nullptr, nullptr, 3, 0},
};

