#pragma once
// The window of one project's Gantt chart inside the main window's MDI area: a splitter with
// the task grid's pane on the left and the drawing's pane on the right, both showing the views
// of a Gantt view data of the workspace (borrowed; the document owns it).
//
//     auto* frame = new CGTGanttFrame(document);        // the MDI area owns it once added
//     frame->SetGanttViewData(views.GetViewData(id));   // null lets go
//
// The frame makes its controller the active one while it is the active window, turns
// Ctrl+C/V/X, Ctrl+Insert, Shift+Insert, Insert and Delete into its commands while a pane has
// the keyboard and no cell is being edited (an open cell editor keeps those keys), keeps its
// title (" : Gantt Chart - " and the project's name, cut at 70 characters), and stores the
// splitter's ratio and its placement when it closes. When its view goes (the project was
// deleted, also by undo) it lets go and closes.

#include "app/MainFrm.h"
#include "app/VantrelProjectView.h"
#include "views/gantt/GTGanttViewData.h"

#include <QMdiSubWindow>
#include <QString>

#include <cstdint>
#include <string>

class CGTFramePlacement;
class CGTGanttController;
class CNBSplitterWnd;

class CGTGanttFrame final : public QMdiSubWindow, public IGTChildFrame, public IGTGanttViewDataListener {
public:
    static constexpr int kMaxProjectNameInTitle = 70;
    static constexpr int kMaxDocumentTitle = 515;

    explicit CGTGanttFrame(CVantrelProjectDoc& document, QWidget* parent = nullptr);
    ~CGTGanttFrame() override;

    // Attaches the view data's grid and drawing to the panes (and detaches the old ones).
    void SetGanttViewData(CGTGanttViewData* viewData);
    CGTGanttViewData* GetGanttViewData() const { return m_viewData; }
    CGTGanttController* GetController() const;
    // The shown project's id; 0 without view data.
    std::int32_t GetProjectId() const;

    CNBSplitterWnd* GetSplitter() const { return m_splitter; }
    CWQNViewWin* GetGridPane() const { return m_left; }
    CWQNViewWin* GetDrawingPane() const { return m_right; }

    // IGTChildFrame
    CVantrelProjectDoc* GetDocument() const override { return &m_document; }
    EGTViewKind GetViewKind() const override { return GTViewTasks; }
    // Print and Print Preview of the view, through the pane that holds its printing delegate.
    void OnPrintCommand(int commandId) override;
    CGTViewController* GetViewController() const override;
    // The grid's pane: its view's printing delegate is the controller, which prints both halves.
    CVantrelProjectView* GetPrintView() const override;

    // The view is gone: let go of it and close.
    void OnGanttViewDataReleased() override;

    // The window text: the document's title (at most 515 characters), " : Gantt Chart - " and
    // the project's name, cut to 70 characters and "..." when longer.
    static QString MakeTitle(const QString& documentTitle, const std::u16string& projectName);
    void UpdateTitle() override;
    // Puts the frame on the saved placement of Gantt charts, brings the task pane forward and
    // takes the keyboard.
    void ActivateFrame();

    // The frame's own Insert and Delete commands.
    void OnInsertTask();
    void OnDeleteTasks();

    // The chart's commands and their enabling (GTGanttFrameCommands.cpp), run by the chart's
    // task commands. None does anything while the document prints or the frame has no view.
    bool OnFrameCommand(int commandId) override;
    bool UpdateFrameCommand(int commandId, QAction& action) override;
    // Copy, Paste and Cut by key, each only when allowed; the key is taken either way.
    void TranslateClipboardKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Attach();
    void Detach();
    void OnActivation(bool active);
    // The frame takes the key: true when it acted (or swallowed it).
    bool TranslateKey(int key, Qt::KeyboardModifiers modifiers);
    bool IsOneOfOurKeys(int key, Qt::KeyboardModifiers modifiers) const;
    bool IsEditing() const;
    // Writes the splitter's ratio, once.
    void SaveRatio();

    CVantrelProjectDoc& m_document;
    CNBSplitterWnd* m_splitter = nullptr;  // owned by the frame (Qt)
    CVantrelProjectView* m_left = nullptr; // owned by the splitter
    CVantrelProjectView* m_right = nullptr; // owned by the splitter
    CGTGanttViewData* m_viewData = nullptr; // borrowed
    CGTFramePlacement* m_placement = nullptr; // owned by the frame (Qt)
    bool m_saved = false;
};
