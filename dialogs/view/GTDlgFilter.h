#pragma once
// Filters (dialog 14): the saved filters in a tree of three groups (task, resource and project
// filters), and the selected filter's name, requirement (AND or OR) and conditions in a grid.
//
// Every edit goes into the grid owner's working copy. Save writes it all (new filters get
// their ids, deleted ones leave the manager) and reloads it; Apply does the same after marking
// the selected filter, then makes it the opening view's filter; OK is Apply with a filter
// selected, Save otherwise, and closes. Cancel and Escape close and drop what was not saved:
// an Escape inside an open cell edit ends the edit and cancels the dialog as well.
//
// The view object, the grid and its editors live for the whole run; the window and the grid's
// host window only while the dialog is shown. DoModal answers GTIdOk or GTIdCancel.

#include "appdata/NBDialog.h"
#include "dialogs/view/GTFilterGridController.h"
#include "kernel/QNBroadcaster.h"

#include <QPointer>

#include <array>
#include <map>

class CGTDialogWindow;
class CGTFilterDlgController;
class CGTFilterDlgData;
class CWQNWndWin;
class QComboBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CGTDlgFilter : public CNBDialog, public CQNListener {
public:
    CGTDlgFilter();
    ~CGTDlgFilter() override;

    // Folds the working copy into the controller's data.
    bool SaveData() override;
    // Reloads the working copy from the controller's data and rebuilds the tree with the task
    // group selected; false without data.
    bool UpdateFromController() override;
    int DoModal() override;
    void EnableControls(bool) override {}
    void FillControls(CNBDlgData*) override {}

    // The grid's selection enables Delete and Clear.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    CGTFilterGridController& GetGridOwner() { return m_grid; }
    // While shown.
    CGTDialogWindow* GetWindow() const { return m_window; }
    CWQNWndWin* GetGridWindow() const { return m_host; }

    // The window's Cancel (button, Escape, close button).
    void OnCancel();

private:
    CGTFilterDlgController* Controller() const;
    CGTFilterDlgData* Data() const;
    void BuildWindow(CGTDialogWindow& window);
    // The filter buttons and the tree of filters.
    QLayout* BuildFilterList(CGTDialogWindow& window);
    // Save, name, requirement, the conditions' grid and its buttons.
    QLayout* BuildFilterEditor(CGTDialogWindow& window);
    // Apply, OK and Cancel; answers OK and Cancel.
    QLayout* BuildButtonRow(CGTDialogWindow& window, QPushButton*& ok, QPushButton*& cancel);
    void ConnectControls(CGTDialogWindow& window, QPushButton* ok, QPushButton* cancel);
    // The grid in its window for this showing, and the controls in their first state.
    void AttachGrid();
    void RebuildTree();
    bool IsGroupItem(QTreeWidgetItem* item) const;
    std::int32_t GroupType(QTreeWidgetItem* item) const;
    void EnableFilterControls(bool on);

    void RememberPosition();
    QTreeWidgetItem* FindPosition() const;
    void Commit();

    void OnAddFilter();
    void OnAddCopy();
    void OnDeleteFilter();
    void OnSave();
    void OnApply();
    void OnOK();
    void OnSelectionChanged(QTreeWidgetItem* item);
    void OnNameChanged();
    void OnRequirementChanged();
    void OnAddCondition();
    void OnDeleteConditions();
    void OnClearConditions();

    CGTFilterGridController m_grid;
    std::map<QTreeWidgetItem*, GTFilterKey> m_items; // a group item maps to (its type, -1)
    std::array<QTreeWidgetItem*, 3> m_groupItems{}; // by filter type
    int m_rememberedGroup = -1;
    int m_rememberedChild = 0;
    bool m_rebuilding = false;

    // The controls of the current showing, owned by its window.
    QPointer<CGTDialogWindow> m_window;
    QPointer<CWQNWndWin> m_host;
    QPointer<QTreeWidget> m_tree;
    QPointer<QLineEdit> m_name;
    QPointer<QComboBox> m_requirement;
    QPointer<QPushButton> m_addFilter;
    QPointer<QPushButton> m_addCopy;
    QPointer<QPushButton> m_deleteFilter;
    QPointer<QPushButton> m_save;
    QPointer<QPushButton> m_add;
    QPointer<QPushButton> m_delete;
    QPointer<QPushButton> m_clear;
    QPointer<QPushButton> m_apply;
};
