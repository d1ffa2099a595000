/*
 * Holds one table of the columns that can be filtered in the project, task and resource views, and
 * serves it in two ways. GTGetFilterFields lists the field descriptions of a view, and
 * GTCreateFilterItem builds the filter item for one chosen column. Both search the same table, so
 * a new row makes a column both listed and creatable. An item reads its value from a row object
 * through a small function given in the table.
 */
#include "appdata/GTFilterCatalogue.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTViewKind.h"
#include "model/GTTask.h"

#include <cmath>

namespace {

using Make = std::unique_ptr<CQNFilterItem> (*)();

// The value kind in field and the item class built by make must agree, such as K::String with a
// text item or K::Double with a number item; the compiler does not check this. make is a plain
// function pointer, so the table's lambdas cannot capture anything.
struct Entry {
    SGTFilterField field;
    Make make;
};

// Callers name the row type, as in Text<P>, because it cannot be deduced from a lambda; once it is
// named, the lambda converts to the function pointer.
template <class TRow>
std::unique_ptr<CQNFilterItem> Text(std::u16string (*read)(const TRow&))
{
    return std::make_unique<CQNFilterItemStringT<TRow>>(read);
}
template <class TRow>
std::unique_ptr<CQNFilterItem> Number(double (*read)(const TRow&))
{
    return std::make_unique<CQNFilterItemDoubleT<TRow>>(read);
}

using K = EQNFilterValueKind;
using C = EGTFilterConditionKind;
using P = CGTProjectData;
using T = CGTTaskData;
using R = CGTResourceData;

// clang-format off
const Entry kEntries[] = {
    {{GTViewProjects, 1, "ProjectGridColumnName", K::String, C::Text}, [] { return Text<P>([](const P& r) { return r.GetName(); }); }},
    {{GTViewProjects, 2, "ProjectGridColumnStartDate", K::Double, C::Comparison}, [] { return Number<P>([](const P& r) { return r.GetStart(); }); }},
    {{GTViewProjects, 3, "ProjectGridColumnCompany", K::String, C::Text}, [] { return Text<P>([](const P& r) { return r.GetCompany(); }); }},
    {{GTViewProjects, 4, "ProjectGridColumnAuthor", K::String, C::Text}, [] { return Text<P>([](const P& r) { return r.GetAuthor(); }); }},

    {{GTViewTasks, 1, "GanttGridColumnName", K::String, C::Text}, [] { return Text<T>([](const T& r) { return r.GetName(); }); }},
    // Start and finish compare whole days: the time of day is cut off.
    {{GTViewTasks, 2, "GanttGridColumnStart", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return std::trunc(r.GetStart()); }); }},
    {{GTViewTasks, 3, "GanttGridColumnFinish", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return std::trunc(r.GetFinish()); }); }},
    {{GTViewTasks, 4, "GanttGridColumnDuration", K::Duration, C::Comparison}, []() -> std::unique_ptr<CQNFilterItem> {
        // The lambda spells out its return type because it would otherwise return a pointer to the
        // derived item, and such a lambda does not convert to Make. The unit travels with the
        // amount, as the number alone does not say how long the task is.
        return std::make_unique<CQNFilterItemDurationT<T>>([](const T& r, double& amount, std::int32_t& unit) { r.GetDuration(amount, unit); });
    }},
    {{GTViewTasks, 5, "GanttGridColumnComplete", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return r.GetComplete(); }); }},
    {{GTViewTasks, 9, "DlgFilterIsHaveDeadline", K::Bool, C::Choice}, []() -> std::unique_ptr<CQNFilterItem> {
        // Whether a deadline exists is asked of the task itself and is a column of its own, apart
        // from the deadline's date in column 6.
        return std::make_unique<CQNFilterItemBoolT<T>>([](const T& r) { return r.GetTask().HasDeadline(); });
    }},
    {{GTViewTasks, 6, "GanttGridColumnDeadline", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return r.GetDeadline(); }); }},
    {{GTViewTasks, 7, "GanttGridColumnCost", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return r.GetTask().GetCost(); }); }},
    {{GTViewTasks, 8, "GanttGridColumnBaseCost", K::Double, C::Comparison}, [] { return Number<T>([](const T& r) { return r.GetBaseCost(); }); }},

    {{GTViewResources, 1, "ResourceGridColumnName", K::String, C::Text}, [] { return Text<R>([](const R& r) { return r.GetName(); }); }},
    {{GTViewResources, 2, "ResourceGridColumnType", K::Integer, C::Choice}, []() -> std::unique_ptr<CQNFilterItem> {
        // The item sees the resource type as its enum number, so renumbering that enum changes
        // which rows a given choice matches.
        return std::make_unique<CQNFilterItemIntegerT<R>>([](const R& r) { return static_cast<std::int32_t>(r.GetType()); });
    }},
    {{GTViewResources, 3, "ResourceGridColumnCost", K::Cost, C::Comparison}, []() -> std::unique_ptr<CQNFilterItem> {
        return std::make_unique<CQNFilterItemCostT<R>>([](const R& r, double& amount, std::int32_t& unit) {
            // The cost is fetched once, so amount and unit come from the same value.
            const SGTResourceCostValue cost = r.GetCost();
            amount = cost.cost;
            unit = cost.unit;
        });
    }},
    {{GTViewResources, 4, "ResourceGridColumnGroup", K::String, C::Text}, [] { return Text<R>([](const R& r) { return r.GetGroup(); }); }},
    {{GTViewResources, 5, "ResourceGridColumnEMail", K::String, C::Text}, [] { return Text<R>([](const R& r) { return r.GetEMail(); }); }},
    {{GTViewResources, 6, "ResourceGridColumnNote", K::String, C::Text}, [] { return Text<R>([](const R& r) { return r.GetNote(); }); }},
};
// clang-format on

} // namespace

std::vector<SGTFilterField> GTGetFilterFields(std::int32_t type)
{
    // Fields come back in table order, not by id: the task view yields 1, 2, 3, 4, 5, 9, 6, 7, 8,
    // with the deadline question just before the deadline date. An unknown type gives an empty
    // list.
    std::vector<SGTFilterField> fields;
    for (const Entry& entry : kEntries)
        if (entry.field.type == type)
            fields.push_back(entry.field);
    return fields;
}

std::unique_ptr<CQNFilterItem> GTCreateFilterItem(std::int32_t type, std::int32_t columnId)
{
    // Ids are unique only within a view; id 1 is the name column in all three, so the type must
    // match too. A pair that is not in the table, such as column 5 of the project view, gives
    // null.
    for (const Entry& entry : kEntries)
        if (entry.field.type == type && entry.field.columnId == columnId) {
            std::unique_ptr<CQNFilterItem> item = entry.make();
            // The factories take no arguments and cannot know their column, so the id is set here,
            // before the caller takes ownership of the new item.
            item->SetColumnID(columnId);
            return item;
        }
    return nullptr;
}
