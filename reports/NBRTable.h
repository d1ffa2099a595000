/*
 * Keeps a table as a composite whose children are its rows, with frame settings beside them. Row
 * calls work on the child list, so row and child indexes are the same. A writer reads the settings
 * back during output.
 */
#pragma once
// A report table; its children are rows.

#include "reports/NBRObject.h"

namespace qn {

class INBRTable : public virtual INBRObject {
public:
    // Null when there is no child index or it is not a row.
    virtual INBRTableRow* GetRow(int index) = 0;
    virtual INBRTableRow* AddRow(int pos = -1) = 0;
    virtual int GetRowCount() const = 0;
    virtual void DeleteRow(int index) = 0;
    virtual int GetDepth() const = 0;
    // Line width of the frame and the cell borders; 0 none.
    virtual void SetBorder(int border) = 0;
    virtual void SetCellPadding(int padding) = 0;
    virtual void SetCellSpacing(int spacing) = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetBorder() const = 0;
    virtual int GetCellPadding() const = 0;
    virtual int GetCellSpacing() const = 0;
    virtual int GetWidth() const = 0;
};

class CNBRTable final : public CNBRCompositeObject, public INBRTable {
public:
    using CNBRCompositeObject::CNBRCompositeObject;

    void Output(INBROutput& writer) override;
    INBRTable* AsTable() override { return this; }

    INBRTableRow* GetRow(int index) override;
    INBRTableRow* AddRow(int pos = -1) override;
    // Counts children, which equals the number of rows as long as Accepts keeps everything else
    // out.
    int GetRowCount() const override { return GetChildCount(); }
    // Must not run during output: the RTF writer buffers cell pointers and fetches rows by index
    // again in EndTable.
    void DeleteRow(int index) override { DeleteChild(index); }
    int GetDepth() const override { return GetObjectDepth(); }
    void SetBorder(int border) override { m_border = border; }
    void SetCellPadding(int padding) override { m_cellPadding = padding; }
    void SetCellSpacing(int spacing) override { m_cellSpacing = spacing; }
    void SetWidth(int width) override { m_width = width; }
    int GetBorder() const override { return m_border; }
    int GetCellPadding() const override { return m_cellPadding; }
    int GetCellSpacing() const override { return m_cellSpacing; }
    int GetWidth() const override { return m_width; }

protected:
    bool Accepts(INBRObject& child) override { return child.AsRow() != nullptr; }

private:
    // Borders are on unless SetBorder(0) is called; the RTF writer turns 1 into 20 twips, one
    // point.
    int m_border = 1;
    int m_cellPadding = 0;
    int m_cellSpacing = 0;
    // The RTF writer does not read this; its column widths come from the cells.
    int m_width = 1;
};

} // namespace qn
