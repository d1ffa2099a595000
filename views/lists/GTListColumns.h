#pragma once
// A list's columns as one table, one row per column in column order, as the Gantt chart's
// task grid has them (views/gantt/GTGanttTaskColumns.h): the column set-up, the rows' filling,
// the sorting and the cell editors all read it, so a new column is one row.
//
// TObject is the model object a grid row shows, TRowData the row object its editors and its
// sorting read.

#include "controls/grid/QNGridControlRow.h"
#include "format/NBFormatManager.h"
#include "kernel/QNStringManager.h"
#include "views/lists/GTListController.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

template <class TObject, class TRowData>
struct SGTListColumn {
    const QNStringId& caption;
    std::int32_t width;
    std::int32_t align; // 1 left, 2 right, 3 centre
    // The cell's text; null for the number column, which the common list writes.
    std::u16string (*text)(const TObject& object, CNBFormatManager* formats);
    // The value the column sorts by; null: the grid sorts by the texts.
    double (*sortKey)(const TRowData& row);
    // The cell editor of the column; null: none.
    std::unique_ptr<CNBInplaceEditBase> (*editor)(CQNSubstrateInplaceEdit* grid, INBFormatManager* formats);
    bool readOnly;
};

// A list controller whose cells, sorting and editors come from its column table.
template <class TObject, class TRowData>
class CGTTableListController : public CGTListController {
public:
    using ColumnRow = SGTListColumn<TObject, TRowData>;

protected:
    // The table is static and outlives the controller.
    CGTTableListController(CGTDocument* document, std::span<const ColumnRow> table, std::vector<EventBit> events)
        : CGTListController(document, Columns(table), std::move(events)), m_table(table)
    {
    }

    void FillCells(CQNGridControlRow& row, std::int32_t objectId) override
    {
        auto* object = dynamic_cast<TObject*>(FindModelObject(objectId));
        if (!object)
            return;
        CNBFormatManager* formats = Formats();
        for (std::size_t c = 0; c < m_table.size(); ++c)
            if (m_table[c].text)
                SetCellText(row, static_cast<int>(c), m_table[c].text(*object, formats));
    }

    GTCellEditorMap MakeEditors(CQNGridControl& grid) override
    {
        GTCellEditorMap editors;
        for (std::size_t c = 0; c < m_table.size(); ++c)
            if (m_table[c].editor)
                editors[static_cast<std::int32_t>(c)] = m_table[c].editor(&grid, Formats());
        return editors;
    }

    bool SortValue(const CQNGridControlRow& row, int column, double& value) const override
    {
        const auto* data = dynamic_cast<const TRowData*>(row.GetDataObject());
        const auto c = static_cast<std::size_t>(column);
        if (!data || column < 0 || c >= m_table.size() || !m_table[c].sortKey)
            return false;
        value = m_table[c].sortKey(*data);
        return true;
    }

private:
    static std::vector<Column> Columns(std::span<const ColumnRow> table)
    {
        std::vector<Column> columns;
        for (const ColumnRow& column : table)
            columns.push_back({column.width, column.align, column.caption.Text(), column.readOnly});
        return columns;
    }

    std::span<const ColumnRow> m_table;
};
