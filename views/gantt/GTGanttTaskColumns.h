#pragma once
// The Gantt chart's task grid columns as one table, one row per column in column order: the
// column set-up, the rows' filling, the sorting and the cell editors all read it, so a new
// column is one row.

#include "views/GTCellEditors.h"

#include <cstdint>
#include <memory>
#include <string>

class CGTTreeItem;
class CNBFormatManager;
class IGTTask;
class QNStringId;

// What the cells of a task's row are made from.
struct SGTTaskCell {
    CGTTreeItem& item;
    IGTTask& task;
    CNBFormatManager* formats;
    bool phase;
    bool milestone;
    std::int32_t unit; // the task's duration unit

    std::u16string Date(double d) const;
    std::u16string Duration(double v) const;
    std::u16string Cost(double v) const;
};

// One column of the task grid.
struct SGTTaskColumn {
    const QNStringId& caption;
    std::int32_t width;
    std::u16string (*text)(const SGTTaskCell& cell);
    // 1 read-only, 0 editable, -1 the cell's flag left as it is.
    int (*readOnly)(const SGTTaskCell& cell);
    // The value the column sorts by; null: the grid sorts by the texts.
    double (*sortKey)(const CGTTaskData& row);
    // The cell editor of the column; null: none.
    std::unique_ptr<CNBInplaceEditBase> (*editor)(CQNSubstrateInplaceEdit* grid, INBFormatManager* formats);
    std::uint32_t hAlign; // 0 as it is, 2 right, 3 centre
    std::uint32_t vAlign; // 0 as it is
};

extern const SGTTaskColumn kGTTaskColumns[GTTaskColumnCount];
