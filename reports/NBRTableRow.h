#pragma once
// A row of a report table; its children are cells.

#include "reports/NBRObject.h"

namespace qn {

class INBRTableRow : public virtual INBRObject {
public:
    // Null when there is no child index or it is not a cell.
    virtual INBRTableCell* GetCell(int index) = 0;
    virtual INBRTableCell* AddCell(int pos = -1) = 0;
    virtual int GetCellCount() const = 0;
    virtual void DeleteCell(int index) = 0;
    // -1 not set.
    virtual void SetHeight(int height) = 0;
    virtual int GetHeight() const = 0;
    virtual int GetDepth() const = 0;
    // A heading row (column titles): a paged writer repeats the table's leading heading rows
    // on every page.
    virtual void SetHeading(bool heading) = 0;
    virtual bool IsHeading() const = 0;
};

class CNBRTableRow final : public CNBRCompositeObject, public INBRTableRow {
public:
    using CNBRCompositeObject::CNBRCompositeObject;

    void Output(INBROutput& writer) override;
    INBRTableRow* AsRow() override { return this; }

    INBRTableCell* GetCell(int index) override;
    INBRTableCell* AddCell(int pos = -1) override;
    int GetCellCount() const override { return GetChildCount(); }
    void DeleteCell(int index) override { DeleteChild(index); }
    void SetHeight(int height) override { m_height = height; }
    int GetHeight() const override { return m_height; }
    int GetDepth() const override { return GetObjectDepth(); }
    void SetHeading(bool heading) override { m_heading = heading; }
    bool IsHeading() const override { return m_heading; }

protected:
    bool Accepts(INBRObject& child) override { return child.AsCell() != nullptr; }

private:
    int m_height = -1;
    bool m_heading = false;
};

} // namespace qn
