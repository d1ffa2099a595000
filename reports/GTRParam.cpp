/*
 * Implements the parameters of a report, their summaries, and the factory and manager that set
 * them up. Fill asks the report for its parameter kinds, has the factory make each one and loads
 * the columns from the report. The factory owns the parameters and the manager holds plain
 * pointers, so the factory must outlive their use. Fixed texts are string ids, which a parameter
 * decodes through the decoder that the factory gave it.
 */
#include "reports/GTRParam.h"

#include "format/NBStringResDecoder.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "reports/GTReport.h"
#include "reports/GTRParamFactory.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"

#include <algorithm>

namespace qn {

namespace {

// Each id converts to the int key that the matching GetNameKey returns.
const QNStringId s_columnsName("ReportParamColumnsName", u"Columns parameter");
const QNStringId s_projectsName("ReportParamProjectsName", u"Projects parameter");
const QNStringId s_resourcesName("ReportParamResourcesName", u"Resources parameter");
const QNStringId s_periodName("ReportParamPeriodName", u"Date period parameter");
const QNStringId s_intervalName("ReportParamTimeIntervalName", u"Time interval parameter");
const QNStringId s_levelName("ReportParamLevelTasksName", u"Level tasks parameter");

// The position is the meaning: m_interval indexes this table, so 0 is Days and 5 is Years. An
// entry put in the middle would shift the meaning of every value after it.
const QNStringId s_intervals[] = {
    {"ReportParamTimeInvervalDays", u"Days"},
    {"ReportParamTimeInvervalWeeks", u"Weeks"},
    {"ReportParamTimeInvervalMonths", u"Months"},
    {"ReportParamTimeInvervalQuarters", u"Quarters"},
    {"ReportParamTimeInvervalHalfYears", u"Half Years"},
    {"ReportParamTimeInvervalYears", u"Years"},
};

// Indexed by m_level in the same way: 0 is Projects only, 2 is Level 2 and 4 is All tasks.
const QNStringId s_levels[] = {
    {"ReportParamLevelTasksProjectsOnly", u"Projects only"},
    {"ReportParamLevelTasksLevel1", u"Level 1"},
    {"ReportParamLevelTasksLevel2", u"Level 2"},
    {"ReportParamLevelTasksLevel3", u"Level 3"},
    {"ReportParamLevelTasksAllTasks", u"All tasks"},
};

// Joins the texts with "; " only between texts that are there: an id that leads nowhere
// leaves no stray separator.
void Append(std::u16string& joined, const std::u16string& text)
{
    // An empty result so far marks the first text, so A and then B give A; B.
    if (!joined.empty())
        joined += u"; ";
    joined += text;
}

std::u16string ShortDate(double day)
{
    std::u16string text;
    FormatDate(text, QNDateStyleShort, day);
    return text;
}

} // namespace

// Null also when the id leads to an object that is not a project; callers have to check.
IGTProject* GTRFindProject(CQNKernel* kernel, std::int32_t id)
{
    if (!kernel || !kernel->GetObjectManager())
        return nullptr;
    return dynamic_cast<IGTProject*>(kernel->GetObjectManager()->FindObject(id));
}

// Without a decoder the text is empty; the default text in the string id is not used.
std::u16string CGTRParam::DecodeKey(int key) const
{
    return m_decoder ? m_decoder->Decode(key) : std::u16string();
}

int CGTRParamColums::GetNameKey() const { return s_columnsName; }
int CGTRParamProjects::GetNameKey() const { return s_projectsName; }
int CGTRParamResources::GetNameKey() const { return s_resourcesName; }
int CGTRParamDatePeriod::GetNameKey() const { return s_periodName; }
int CGTRParamTimeInterval::GetNameKey() const { return s_intervalName; }
int CGTRParamLevelTasks::GetNameKey() const { return s_levelName; }

// The column stays owned by the list, and SetColumns destroys the old ones, so a pointer from here
// must not be kept across that call.
IGTRColumnInfo* CGTRParamColums::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_columns[static_cast<size_t>(i)].get() : nullptr;
}

int CGTRParamColums::CountShown() const
{
    return static_cast<int>(std::count_if(m_columns.begin(), m_columns.end(), [](const auto& c) { return c->IsShown(); }));
}

void CGTRParamColums::SetColumns(const ReportColumnSetup& setup)
{
    // The old column objects go, and with them whatever was shown or hidden. The setup's pairs
    // hold the sortable flag first, while the column's constructor takes the name first.
    m_columns.clear();
    for (const auto& [sortable, name] : setup)
        m_columns.push_back(std::make_unique<CGTRColumnInfo>(name, sortable));
}

std::u16string CGTRParamColums::GetSummary() const
{
    std::u16string summary;
    for (const auto& column : m_columns)
        if (column->IsShown())
            Append(summary, column->GetName());
    return summary;
}

void CGTRIdList::RemoveAt(int i)
{
    if (Has(i))
        m_ids.erase(m_ids.begin() + i);
}

void CGTRIdList::Add(std::int32_t id)
{
    // Keeps the ids unique and in the order of their first adding: 5, 7, 5 gives 5, 7.
    if (IndexOf(id) < 0)
        m_ids.push_back(id);
}

int CGTRIdList::IndexOf(std::int32_t id) const
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

std::u16string CGTRParamProjects::GetSummary() const
{
    std::u16string summary;
    // An id without a project is skipped here but stays in the list, so the summary can name fewer
    // projects than the list holds.
    for (std::int32_t id : m_ids.Ids())
        if (IGTProject* project = GTRFindProject(m_kernel, id))
            Append(summary, project->GetName());
    return summary;
}

std::u16string CGTRParamResources::GetSummary() const
{
    std::u16string summary;
    // Names come only from the resource source, so without one the summary is empty even when ids
    // are chosen.
    if (!m_resources)
        return summary;
    for (std::int32_t id : m_ids.Ids())
        if (auto name = m_resources->FindResourceName(id))
            Append(summary, *name);
    return summary;
}

std::u16string CGTRParamDatePeriod::GetSummary() const
{
    return ShortDate(m_start) + u" - " + ShortDate(m_finish);
}

std::u16string CGTRParamTimeInterval::GetSummary() const
{
    // The bounds come from the table, so they follow when it grows; a value outside it gives an
    // empty summary.
    if (m_interval < 0 || m_interval >= static_cast<int>(std::size(s_intervals)))
        return {};
    return DecodeKey(s_intervals[m_interval]);
}

std::u16string CGTRParamLevelTasks::GetSummary() const
{
    if (m_level < 0 || m_level >= static_cast<int>(std::size(s_levels)))
        return {};
    return DecodeKey(s_levels[m_level]);
}

IGTRParam* CGTRParamFactory::CreateParam(int kind)
{
    std::unique_ptr<IGTRParam> made;
    CGTRParam* base = nullptr;
    // The concrete type is known only inside this call, so both pointers are taken here: base for
    // setting the decoder, made for ownership. base has to be read before the move empties object.
    auto make = [&](auto object) {
        base = object.get();
        made = std::move(object);
    };
    switch (kind) {
    case kGTRParamColumns: make(std::make_unique<CGTRParamColums>()); break;
    case kGTRParamProjects: make(std::make_unique<CGTRParamProjects>(m_kernel)); break;
    case kGTRParamResources: make(std::make_unique<CGTRParamResources>(m_resources)); break;
    case kGTRParamDatePeriod: make(std::make_unique<CGTRParamDatePeriod>()); break;
    case kGTRParamTimeInterval: make(std::make_unique<CGTRParamTimeInterval>()); break;
    case kGTRParamLevelTasks: make(std::make_unique<CGTRParamLevelTasks>()); break;
    default: return nullptr;
    }
    // base is set by now, since each case calls make and the default has returned.
    base->SetStringDecoder(m_decoder);
    // The caller gets a plain pointer to an object kept here. When the vector grows it moves the
    // owners, not the parameters, so pointers given out earlier stay valid.
    m_made.push_back(std::move(made));
    return m_made.back().get();
}

IGTRParam* CGTRParamManager::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_params[static_cast<size_t>(i)] : nullptr;
}

// The first parameter of the kind wins; null when the report has none.
IGTRParam* CGTRParamManager::Find(int kind) const
{
    for (IGTRParam* param : m_params)
        if (param->GetKind() == kind)
            return param;
    return nullptr;
}

void CGTRParamManager::Fill(IGTReport& report)
{
    // Drops only the pointers, as the objects belong to the factory. Without a factory the list
    // stays empty.
    m_params.clear();
    if (!m_factory)
        return;
    for (int kind : report.GetParamKinds()) {
        IGTRParam* param = m_factory->CreateParam(kind);
        // A kind the factory does not know is left out, so a position in this list need not match
        // the one in the report's list of kinds.
        if (!param)
            continue;
        m_params.push_back(param);
        if (kind == kGTRParamColumns)
            if (auto* columns = dynamic_cast<IGTRParamColums*>(param))
                columns->SetColumns(report.GetColumnSetup());
    }
}

} // namespace qn
