#pragma once
// The docked resource assignment pane (dialog 13): a list of every resource of the workspace
// with its units on the tasks selected in the Gantt chart, edited in place, through
// CGTResourceAssignmentDlgController. A message replaces the list when there is nothing to
// assign to (a phase selected, another view active, no task selected).
//
// Keys of the list: a digit starts editing the units with that digit, F2 edits them, Enter
// assigns the resource with its default units, Delete unassigns it. The list takes these keys
// before the main window's shortcuts (Delete there would delete the chart's tasks). While
// editing, Escape ends the edit without a change and Delete commits an empty text, which
// unassigns; a negative value is refused with a message.

#include "appdata/GTResourceAssignmentDlgController.h"
#include "appdata/NBDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

class CGTDlgResourceAssignmentPane;

// The list of the pane, with its own in-place editor of the units column.
class CMyListCtrl : public QTableWidget {
public:
    explicit CMyListCtrl(CGTDlgResourceAssignmentPane& pane);

    // Opens the editor over the row's units; initial replaces the row's text when given.
    void EditUnits(int row, const QString* initial = nullptr);
    // Null while no edit is open.
    QLineEdit* GetEditor() const { return m_editor; }
    // Ends an open edit, committing its text or not.
    void EndEdit(bool commit);
    // The selected row, -1 without one.
    int SelectedRow() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGTDlgResourceAssignmentPane& m_pane;
    QPointer<QLineEdit> m_editor;
    int m_editRow = -1;
    bool m_deletePressed = false; // Delete unassigns when released, if it was pressed here
};

class CGTDlgResourceAssignmentPane : public QWidget, public CNBDialog, public IGTResourceAssignmentView {
public:
    explicit CGTDlgResourceAssignmentPane(QWidget* parent = nullptr);
    ~CGTDlgResourceAssignmentPane() override;

    // CNBDialog: the pane stores through its edits; SaveData only says whether there is data.
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

    // IGTResourceAssignmentView
    bool HasKeyboardFocus() const override;
    void CommitPendingEdit() override;

    // The pane's commands (add worker or material, assign, unassign); false when the command
    // cannot run now.
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id);

    // An edit of the row's units ended with this text.
    void CommitUnits(int row, const QString& text);
    void AssignSelected();
    void UnassignSelected();
    void AddResource(EGTResourceType type);

    CMyListCtrl* GetList() const { return m_list; }
    QLabel* GetMessage() const { return m_message; }
    CGTResourceAssignmentDlgController* Controller() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowMessage(const std::u16string& text);
    void Layout();

    QPointer<CMyListCtrl> m_list;
    QPointer<QLabel> m_message;
};
