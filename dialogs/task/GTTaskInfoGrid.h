#pragma once
// What the two grids of the Task Information sheet (predecessors and resources) share: a grid
// kernel of their own (with its own undo history), built once with its columns and kept by the
// page for the life of the program; one row object per grid row, owned here; a host window
// made for each showing of the page, to which the grid's view is attached; and the keys of
// the host window, which go to the grid, Escape also closing the sheet.
//
// The grid's rows are the data's working copy as shown; a committed in-place edit writes the
// row object (and so the working copy) and the row's texts are set again.

#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNRowsComparator.h"
#include "framework/QNInplaceEditBaseData.h"
#include "kernel/QNBroadcaster.h"
#include "platform/WQNWndWin.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQNGridControl;
class CQNGridControlNode;
class CWQNWndWin;
class INBFormatManager;
class QWidget;

class CGTTaskInfoGrid : public CQNListener, public CQNRowsComparator {
public:
    struct Column {
        double width;
        std::u16string caption;
    };

    CGTTaskInfoGrid();
    ~CGTTaskInfoGrid() override;

    bool IsBuilt() const { return m_kernel != nullptr; }
    CQNGridControl* GetGrid() const;

    // Removes every row and deletes the row objects.
    void Empty();
    // A row at the end bound to the row object, which the grid now owns; cells editable by
    // the mask (bit per column) and aligned left (column 0) or centred.
    CQNGridControlNode* AddRow(std::unique_ptr<CQNInplaceEditBaseData> object, unsigned editable);
    // Removes the row at the layout index and deletes its object.
    void RemoveRow(int index);
    CQNInplaceEditBaseData* GetRowObject(int index) const;
    int GetRowCount() const;
    // The indexes of the selected rows (0 the first row under the header), ascending.
    std::vector<int> GetSelectedRowIndexes() const;
    // Puts the focus on the first cell of the row.
    void FocusRow(int index);
    void SetCell(CQNGridControlNode* node, int column, const std::u16string& text, bool editable);
    std::u16string GetCellText(int row, int column) const;

    // Makes the host window in parent, shows the grid in it and routes its keys.
    CWQNWndWin* MakeHost(QWidget& parent);
    CWQNWndWin* GetHost() const { return m_host; }

    // The page hears the grid too: committed edits and selection changes.
    std::function<void()> onCommitted;
    std::function<void()> onSelectionChanged;

    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;

protected:
    // Makes the grid kernel and its columns; the editors go on the columns afterwards.
    void BuildColumns(const std::vector<Column>& columns);
    // The texts of the row from its object.
    virtual void SetRowTexts(CQNGridControlNode* node) = 0;

private:
    std::unique_ptr<CQNGridKernel> m_kernel;
    std::vector<std::unique_ptr<CQNInplaceEditBaseData>> m_objects;
    QPointer<CWQNWndWin> m_host;
};
