/*
 * Writes the parameters straight into the store's root as a flat run of texts, without a table.
 * Generate goes through four blocks in a fixed order: columns, projects, resources and date
 * period. Each block prints its heading before it looks up its parameter, so a parameter that is
 * not found leaves a bare heading. A project or resource that cannot be resolved still gets a
 * marker line, which keeps one line per list entry.
 */
#include "reports/GTReport_Test.h"

#include "kernel/QNDateTime.h"
#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "reports/GTReportManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/NBRRoot.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

namespace qn {

namespace {

const QNStringId s_name("ReportResourceName", u"Resource report");
const QNStringId s_shortName("ReportResourceShortName", u"ppr_resource_report");
const QNStringId s_description("ReportResourceDescription", u"Resource report");

} // namespace

int CGTReport_Test::GetShortNameKey() const { return s_shortName; }
int CGTReport_Test::GetNameKey() const { return s_name; }
int CGTReport_Test::GetDescriptionKey() const { return s_description; }

ReportColumnSetup CGTReport_Test::GetColumnSetup() const
{
    return {{true, u"Column1"}, {true, u"Column2"}, {true, u"Column3"}, {true, u"Column4"}};
}

void CGTReport_Test::Generate(INBRReportStoreManager& store)
{
    INBRRoot& root = *store.GetRoot();
    // Each call appends one text object to the root. line({}) passes an empty string, so only the
    // line break is written, a blank line between blocks.
    auto line = [&root](const std::u16string& text) { root.AddText(-1)->SetText(text + u"\n"); };
    // Parentheses choose the count constructor, 66 dashes. Braces would give the two characters
    // with the codes 66 and '-', "B-".
    const std::u16string dashes(66, u'-');

    line(dashes);
    line(u"------ Column parameters:");
    if (auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns)) {
        for (int i = 0; i < columns->GetCount(); ++i)
            line((columns->GetAt(i)->IsShown() ? u"X " : u"- ") + columns->GetAt(i)->GetName());
        IGTRColumnInfo* sorted = columns->GetAt(columns->GetSortColumn());
        // A sort column below 0 means unsorted. The entry looked up above is used only in the
        // other branch, where a null one prints an empty name.
        if (columns->GetSortColumn() < 0)
            line(u"Unsorted");
        else
            line(u"Sorted by: " + (sorted ? sorted->GetName() : std::u16string()));
        line(columns->IsDescending() ? u"Descent: X" : u"Descent: -");
    }

    line({});
    line(dashes);
    line(u"------ Projects:");
    if (auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects))
        for (int i = 0; i < projects->GetCount(); ++i) {
            IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(i));
            line(project ? project->GetName() : u"pPrj == NULL!!!");
        }

    line({});
    line(dashes);
    line(u"------ Resources:");
    if (auto* resources = FindParam<IGTRParamResources>(kGTRParamResources)) {
        // Without a manager or a resource source, each listed resource gets the marker line.
        const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;
        for (int i = 0; i < resources->GetCount(); ++i) {
            auto name = source ? source->FindResourceName(resources->GetAt(i)) : std::nullopt;
            line(name ? *name : u"pRes == NULL!!!");
        }
    }

    line({});
    line(dashes);
    line(u"------ DatePeriod:");
    if (IGTRParamDatePeriod* period = GetDatePeriodParam()) {
        std::u16string text;
        FormatDate(text, QNDateStyleLong, period->GetStart());
        line(text);
        FormatDate(text, QNDateStyleLong, period->GetFinish());
        line(text);
    }
}

} // namespace qn
