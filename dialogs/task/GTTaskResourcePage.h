#pragma once
// The Resources page of the Task Information sheet: every resource of the workspace in a grid
// (name, type, units, work) with its assignment to the selected tasks. Units given to a row
// assign the resource, 0 units remove it, a new work changes the assignments' work; a row
// whose assignment differs between the selected tasks shows "---" and its units cannot be
// edited. The edits stay in the data's resource rows until the sheet applies.

#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForNumber.h"
#include "dialogs/task/GTTaskInfoGrid.h"
#include "dialogs/task/GTTaskInfoPage.h"

#include <memory>

struct SGTTaskResourceRow;
class CGTTaskInfoDlgData;

// The row object of a resource row, for the in-place editors.
class CGTGridRowData : public CQNInplaceEditBaseData {
public:
    explicit CGTGridRowData(SGTTaskResourceRow* row) : m_row(row) {}
    SGTTaskResourceRow* GetRow() const { return m_row; }

    double GetUnits() const;
    void SetUnits(double units);
    void GetManHour(double& value, int& unit) const;
    void SetManHour(double value, int unit, int spare);

private:
    SGTTaskResourceRow* m_row; // the data's
};

class CGTTaskResourcePageGridData : public CGTTaskInfoGrid {
public:
    CGTTaskResourcePageGridData();
    ~CGTTaskResourcePageGridData() override;

    void Build();
    void Fill(CGTTaskInfoDlgData* data, INBFormatManager* formats);

protected:
    void SetRowTexts(CQNGridControlNode* node) override;

private:
    CGTTaskInfoDlgData* m_data = nullptr;  // borrowed
    INBFormatManager* m_formats = nullptr; // borrowed
    std::unique_ptr<CNBInplaceEditForNumber<CGTGridRowData>> m_units;
    std::unique_ptr<CNBInplaceEditForDuration<CGTGridRowData>> m_manHour;
};

class CGTTaskResourcePage : public CGTTaskInfoPageBase {
public:
    CGTTaskResourcePage();
    ~CGTTaskResourcePage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

    CGTTaskResourcePageGridData& Grid() { return m_grid; }

protected:
    void OnInitDialog(QWidget& window) override;

private:
    CGTTaskResourcePageGridData m_grid;
};
