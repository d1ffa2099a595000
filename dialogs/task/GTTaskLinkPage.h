#pragma once
// The Predecessors page of the Task Information sheet: the links into the one selected task,
// edited in a grid (Task From, Type, Lag) whose rows are the data's link rows. New adds a
// finish-to-start row from the first candidate, Delete marks the selected rows deleted; the
// controller writes them when the sheet applies. With several tasks selected, or nothing to
// link to, the page shows why instead of the grid.

#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForStringList.h"
#include "dialogs/task/GTTaskInfoGrid.h"
#include "dialogs/task/GTTaskInfoPage.h"

#include <QPointer>

#include <memory>
#include <unordered_map>

struct SGTTaskLinkRow;
class CGTTaskInfoDlgData;
class QLabel;
class QPushButton;

// The row object of a link row, for the in-place editors.
class CGTLinkGridData : public CQNInplaceEditBaseData {
public:
    explicit CGTLinkGridData(SGTTaskLinkRow* row) : m_row(row) {}
    SGTTaskLinkRow* GetRow() const { return m_row; }

    int GetPredecessor() const;
    void SetPredecessor(int id);
    int GetType() const;
    void SetType(int type);
    void GetLag(double& value, int& unit) const;
    void SetLag(double value, int unit, int spare);

private:
    SGTTaskLinkRow* m_row; // the data's
};

class CGTTaskLinkPageGrid : public CGTTaskInfoGrid {
public:
    CGTTaskLinkPageGrid();
    ~CGTTaskLinkPageGrid() override;

    void Build();
    // The rows of the data's link rows that are not deleted, with the candidates as the Task
    // From choices.
    void Fill(CGTTaskInfoDlgData* data, INBFormatManager* formats);
    void AddLinkRow(SGTTaskLinkRow* row);

protected:
    void SetRowTexts(CQNGridControlNode* node) override;

private:
    CGTTaskInfoDlgData* m_data = nullptr;  // borrowed
    INBFormatManager* m_formats = nullptr; // borrowed
    std::unordered_map<int, std::u16string> m_candidateText;
    std::unique_ptr<CNBInplaceEditForStringList<CGTLinkGridData>> m_taskFrom;
    std::unique_ptr<CNBInplaceEditForStringList<CGTLinkGridData>> m_type;
    std::unique_ptr<CNBInplaceEditForDuration<CGTLinkGridData>> m_lag;
};

class CGTTaskLinkPage : public CGTTaskInfoPageBase {
public:
    CGTTaskLinkPage();
    ~CGTTaskLinkPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

    CGTTaskLinkPageGrid& Grid() { return m_grid; }
    void OnNew();
    void OnDelete();

protected:
    void OnInitDialog(QWidget& window) override;

private:
    CGTTaskLinkPageGrid m_grid;
    QPointer<QPushButton> m_new;
    QPointer<QPushButton> m_delete;
    QPointer<QLabel> m_message;
};
