// The workspace's windows and what opens them: a view's window shown or made, the windows
// closed with the workspace, the Gantt-chart and filter lists of the menus, and the
// workspace's own dialogs.
#include "app/VantrelProjectDoc.h"

#include "app/GTGanttFrame.h"
#include "app/GTOnePaneFrames.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/QNFilterManager.h"
#include "format/NBFormatManager.h"
#include "model/GTDocument.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTProjectManager.h"
#include "platform/QNQtText.h"
#include "views/gantt/GTGanttViewManager.h"
#include "views/GTViewController.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <utility>
#include <vector>

// Searches the windows already open before making one, so a workspace has at most one window per
// project's Gantt chart and one per other view kind when its windows come from here. projectId
// counts only for GTViewTasks; the other kinds ignore it. Without a main window the call does
// nothing.
void CVantrelProjectDoc::ShowView(EGTViewKind view, std::int32_t projectId)
{
    CVantrelProjectApp* app = GetVantrelProjectApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    QMdiArea* area = main ? main->GetMdiArea() : nullptr;
    if (!area)
        return;
    // A window of this workspace that shows the view already comes to the front.
    for (QMdiSubWindow* window : area->subWindowList()) {
        // The area is shared by the open workspaces, so a window counts only when it is a child
        // frame and belongs to this document.
        auto* frame = dynamic_cast<IGTChildFrame*>(window);
        if (!frame || frame->GetDocument() != this)
            continue;
        auto* gantt = dynamic_cast<CGTGanttFrame*>(window);
        auto* pane = dynamic_cast<CGTOnePaneFrame*>(window);
        // A Gantt window must match the project too: with project 3 on show, a request for project
        // 5 fails here and goes on to make a second window.
        const bool same = view == GTViewTasks ? gantt && gantt->GetProjectId() == projectId
                                              : pane && pane->GetViewKind() == view;
        if (!same)
            continue;
        area->setActiveSubWindow(window);
        // The match above guarantees the pointer used: a null gantt means that the pane test
        // succeeded.
        if (gantt)
            gantt->ActivateFrame();
        else
            pane->ActivateFrame();
        return;
    }
    if (view == GTViewTasks) {
        CGTGanttViewManager* views = m_views.GetGanttViews();
        CGTGanttViewData* data = views ? views->GetViewData(projectId) : nullptr;
        // The data is fetched before the frame is made, so a project without view data leaves no
        // empty window behind.
        if (!data)
            return;
        auto* frame = new CGTGanttFrame(*this);
        // The area becomes the frame's parent and owns it from here on, which is why the plain new
        // has no matching delete in this method.
        area->addSubWindow(frame);
        frame->SetGanttViewData(data);
        frame->show();
        area->setActiveSubWindow(frame);
        frame->ActivateFrame();
        return;
    }
    // GTViewProjects and GTViewResources have frames of their own; every other kind that gets here
    // opens as the net diagram.
    CGTOnePaneFrame* frame = nullptr;
    if (view == GTViewProjects)
        frame = new CGTProjectFrame(*this);
    else if (view == GTViewResources)
        frame = new CGTResourceFrame(*this);
    else
        frame = new CGTNetDiagramFrame(*this);
    area->addSubWindow(frame);
    frame->show();
    area->setActiveSubWindow(frame);
    frame->ActivateFrame();
}

// Deletes the windows outright instead of closing them, so no close event runs and MayCloseFrame
// is not asked again while the workspace goes.
void CVantrelProjectDoc::CloseFrames()
{
    CVantrelProjectApp* app = GetVantrelProjectApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    QMdiArea* area = main ? main->GetMdiArea() : nullptr;
    if (!area)
        return;
    // Every window of the area, also one already taken off its list while it closes: none may
    // outlive the views it shows.
    bool maximised = false;
    // findChildren answers a separate list, so deleting a window does not disturb the loop over
    // it.
    for (QMdiSubWindow* window : area->findChildren<QMdiSubWindow*>())
        if (auto* frame = dynamic_cast<IGTChildFrame*>(window); frame && frame->GetDocument() == this) {
            // Read before the delete. One maximised window of this workspace is enough to maximise
            // the next one below.
            maximised = maximised || window->isMaximized();
            delete window;
        }
    // The area activates another workspace's window, restored as it was while it lay behind:
    // the windows stay maximised as the user had them.
    QMdiSubWindow* next = area->activeSubWindow();
    // In activation order the last window is the one used most recently, so that one is taken when
    // the area has no active window.
    if (!next && !area->subWindowList().isEmpty())
        next = area->subWindowList(QMdiArea::ActivationHistoryOrder).constLast();
    // A minimised window is left as it is.
    if (maximised && next && !next->isMaximized() && !next->isMinimized())
        next->showMaximized();
}

// With two windows shown, closing the first finds the other and answers true. Closing the second
// finds none, queues the close of the workspace and answers false.
bool CVantrelProjectDoc::MayCloseFrame(const QMdiSubWindow* frame)
{
    CVantrelProjectApp* app = GetVantrelProjectApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    QMdiArea* area = main ? main->GetMdiArea() : nullptr;
    if (!area)
        return true;
    for (QMdiSubWindow* window : area->subWindowList()) {
        auto* other = dynamic_cast<IGTChildFrame*>(window);
        // Hidden windows do not count as remaining, otherwise a workspace could stay open with
        // nothing on the screen.
        if (other && window != frame && !window->isHidden() && other->GetDocument() == this)
            return true;
    }
    // After this event: closing the workspace deletes its windows, this one too. Asked once
    // however often the window is told to close meanwhile.
    if (std::exchange(m_closeAsked, true))
        return false;
    // The area is the context object of the queued call: if it is destroyed first, Qt drops the
    // call and the captured pointers are not used.
    QMetaObject::invokeMethod(
        area,
        [app, this] {
            // The document may have gone between queueing and running. Its address is only
            // compared with the open documents here, before any member is touched.
            const std::vector<CVantrelProjectDoc*> open = app->GetDocuments();
            if (std::find(open.begin(), open.end(), this) == open.end())
                return;
            // Cleared before the close, because CloseDocument may destroy this object. If the user
            // cancels instead, the next attempt to close the last window can ask again.
            m_closeAsked = false;
            app->CloseDocument(this);
        },
        Qt::QueuedConnection);
    return false;
}

// Does nothing while the workspace is busy. The views are notified only when the dialog answers
// something other than 0.
void CVantrelProjectDoc::OnWorkspaceProperties()
{
    CGTDocument* model = GetModelDocument();
    auto* dialog = m_data.GetDialogFactory().Get<IGTWorkspasePropDlgController>(GTDlgWorkspaceProp);
    if (!model || !dialog || IsBusy())
        return;
    dialog->SetData(model);
    if (dialog->ShowModal() != 0) {
        // Currency and cost format may have changed: the views redraw their costs.
        CGTNotificationDocumentMessage changed;
        model->BroadcastNotification(&changed);
    }
}

// Hands the dialog the kernel, not the document, and sends no notification of its own afterwards.
void CVantrelProjectDoc::OnChangeWorkingTime()
{
    CGTDocument* model = GetModelDocument();
    auto* dialog = m_data.GetDialogFactory().Get<IGTEditCalendarDlgController>(GTDlgEditCalendar);
    if (!model || !dialog || IsBusy())
        return;
    dialog->SetData(model->GetKernel());
    dialog->ShowModal();
}

// Unlike the other dialogs here, this one has no busy check.
int CVantrelProjectDoc::OnPageSetup()
{
    CGTDocument* model = GetModelDocument();
    auto* dialog = m_data.GetDialogFactory().Get<IGTPageSetupDlgController>(GTDlgPageSetup);
    if (!model || !dialog)
        return 0;
    dialog->SetData(model);
    dialog->ShowModal();
    // Asked whatever ShowModal answered, and only once the sheet is closed, so the caller runs the
    // command with no modal dialog in the way.
    return dialog->GetFollowUpCommand();
}

void CVantrelProjectDoc::OnEditFilters(CGTViewController* view)
{
    CGTDocument* model = GetModelDocument();
    auto* dialog = m_data.GetDialogFactory().Get<IGTFilterDlgController>(GTDlgFilter);
    if (!model || !dialog || IsBusy())
        return;
    dialog->SetFormatManager(dynamic_cast<INBFormatManager*>(model->GetFormatManager()));
    dialog->SetFilters(&m_data.GetFilterManager());
    dialog->SetViewController(view);
    dialog->ShowModal();
}

// Numbering restarts at 40000, so an id is valid only until the next reset; after that the same
// number may mean another project.
void CVantrelProjectDoc::ResetProjectCommands()
{
    m_projectCommands.clear();
    m_nextProjectCommand = kFirstProjectCommand;
}

int CVantrelProjectDoc::AddProjectCommand(std::int32_t projectId)
{
    const int id = m_nextProjectCommand++;
    m_projectCommands[id] = projectId;
    return id;
}

// Walks on after the match so that the whole list is registered, not just the part up to it. With
// projects 7, 9 and 12, asking for 9 answers 40001; asking for 5 answers 0, which no listed
// project can have.
int CVantrelProjectDoc::GetProjectCommandId(std::int32_t projectId)
{
    ResetProjectCommands();
    int found = 0;
    CGTProjectManager* projects = GetProjectManager();
    for (IteratorT<IGTProject> it = projects ? projects->GetProjects() : IteratorT<IGTProject>(); !it.IsEnd();
         it.Next()) {
        const int id = AddProjectCommand(it.GetCurrent()->GetID());
        if (it.GetCurrent()->GetID() == projectId)
            found = id;
    }
    return found;
}

// The name at index i belongs to command 40000 + i, since each project gets its id and its name in
// the same step.
std::vector<QString> CVantrelProjectDoc::ListProjectCommands()
{
    ResetProjectCommands();
    std::vector<QString> names;
    CGTProjectManager* projects = GetProjectManager();
    for (IteratorT<IGTProject> it = projects ? projects->GetProjects() : IteratorT<IGTProject>(); !it.IsEnd();
         it.Next()) {
        AddProjectCommand(it.GetCurrent()->GetID());
        names.push_back(FromU16(it.GetCurrent()->GetName()));
    }
    return names;
}

// An id that is not in the current list opens nothing.
void CVantrelProjectDoc::OnOpenProjectView(int commandId)
{
    const auto it = m_projectCommands.find(commandId);
    if (it != m_projectCommands.end())
        ShowView(GTViewTasks, it->second);
}

void CVantrelProjectDoc::ResetFilterCommands()
{
    m_filterCommands.clear();
    m_nextFilterCommand = kFirstFilterCommand;
}

int CVantrelProjectDoc::AddFilterCommand(std::int32_t filterId)
{
    const int id = m_nextFilterCommand++;
    m_filterCommands[id] = filterId;
    return id;
}

// The old list is dropped before the busy check, so a busy workspace leaves no filter ids from an
// earlier opening. Otherwise the name at index i belongs to command 41000 + i.
std::vector<QString> CVantrelProjectDoc::ListFilterCommands(int viewKind)
{
    ResetFilterCommands();
    std::vector<QString> names;
    if (IsBusy())
        return names;
    for (const CQNFilter* filter : m_data.GetFilterManager().GetFiltersOfType(viewKind)) {
        AddFilterCommand(filter->GetID());
        names.push_back(FromU16(filter->GetName()));
    }
    return names;
}

// With filters 3 and 8 listed, command 41001 applies filter 8, while 41050 is not found and
// applies filter 0. Without a view nothing is set or announced.
void CVantrelProjectDoc::OnApplyFilter(int commandId, CGTViewController* view)
{
    if (!view)
        return;
    const auto it = m_filterCommands.find(commandId);
    const std::int32_t filterId = it != m_filterCommands.end() ? it->second : 0;
    // The view gets its filter first, so whoever hears the announcement finds it already set.
    view->SetFilter(filterId);
    m_data.GetFilterManager().Announce(2, filterId);
}
