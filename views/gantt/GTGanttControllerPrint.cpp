// The Gantt chart's side of printing: how much of the chart the pages hold, and what the
// chart does before and after a print.
#include "views/gantt/GTGanttController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTPrintingProperties.h"
#include "appdata/GTTimeScale.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>

namespace {

// The chart's right end for a plan that finishes at finish: the end of the minor step that
// holds the finish, then one step more, as the start has one step before it.
double PrintedEnd(const CGTTimeScale& timeScale, double finish)
{
    double start = finish;
    double end = finish;
    timeScale.FindTick(finish, start, end);
    if (start < finish)
        timeScale.ShiftDate(timeScale.GetMinorUnit(), timeScale.GetMinorCount(), end);
    return end;
}

} // namespace

void CGTGanttController::GetPageCount(std::int32_t& count)
{
    Paginate(GetGridControl(), GetDrawManager(), count);
}

double CGTGanttController::PrintedDrawingRight() const
{
    double right = 0.0;
    const CNBGanttDrawManager* manager = GetDrawManager();
    const CQNDDrawingStorageFields* r = manager ? manager->ReadStorage() : nullptr;
    if (!r)
        return right;
    // Milestones reach half their height past their date, labels further.
    for (const auto& ref : r->items) {
        const auto* drawing = dynamic_cast<const CNBDTaskDrawing*>(ref.Get());
        if (!drawing || !drawing->IsVisible())
            continue;
        CQNRect area(drawing->GetOrigin().x, drawing->GetOrigin().y, drawing->GetOrigin().x + drawing->GetSize().cx,
                     drawing->GetOrigin().y + drawing->GetSize().cy);
        drawing->WidenArea(area);
        right = std::max(right, area.right);
    }
    return right;
}

std::u16string CGTGanttController::GetPrintTitle() const
{
    return m_project ? m_project->GetName() : std::u16string();
}

CQNRect CGTGanttController::GetPrintDrawingExtent(const CGTPrintingProperties& settings) const
{
    CQNRect extent = GetGridExtent();
    switch (settings.GetPrintRange()) {
    case CGTPrintingProperties::RangeAll: {
        IGTTask* summary = m_project ? m_project->GetSummaryTask() : nullptr;
        if (!summary)
            return CQNRect();
        // The scheduled span: the entered dates stay where the project was made.
        double start = summary->GetDesignStart();
        double finish = summary->GetDesignFinish();
        if (const CGTTimeScale* timeScale = GetProjectTimeScale()) {
            timeScale->ShiftDate(timeScale->GetMinorUnit(), -timeScale->GetMinorCount(), start);
            finish = PrintedEnd(*timeScale, finish);
        }
        extent.left = DateToX(start);
        // What is drawn past the last date (a milestone's right half, a bar's label) is
        // printed too, whatever the scaling.
        extent.right = std::max(DateToX(finish), PrintedDrawingRight());
        return extent;
    }
    case CGTPrintingProperties::RangeDates:
        extent.left = DateToX(settings.GetRangeFrom());
        extent.right = DateToX(settings.GetRangeTo());
        return extent;
    default: return CQNRect();
    }
}

void CGTGanttController::OnBeginPrinting()
{
    CGTViewController::OnBeginPrinting();
    if (CGTApplicationData* app = GetApplicationData())
        app->GetDialogFactory().ResetAll();
}

void CGTGanttController::OnEndPrinting()
{
    CGTViewController::OnEndPrinting();
    SyncDrawing(true);
}
