#pragma once
// Every sheet, row and cell knows its parent, so that a cell reaches the workbook's tables
// (fonts, formats, palette) without holding the workbook itself.

namespace qn {

class CQNExcelStore;

class CQNExcelParent {
public:
    explicit CQNExcelParent(CQNExcelParent* parent) : m_parent(parent) {}
    virtual ~CQNExcelParent() = default;

    CQNExcelParent* GetParent() const { return m_parent; }
    // The workbook at the top of the chain.
    virtual CQNExcelStore& GetStore() const { return m_parent->GetStore(); }

private:
    CQNExcelParent* m_parent;
};

} // namespace qn
