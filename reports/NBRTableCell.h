#pragma once
// A cell of a report table row; its children are texts and nested tables. Most cells hold
// one text, reached through SetText, GetText and GetFirstText.

#include "reports/NBRListObject.h"

#include <string>

namespace qn {

class CNBRText;

class INBRTableCell : public virtual INBRObject {
public:
    // Spans below 1 count as 1.
    virtual void SetColSpan(int span) = 0;
    virtual int GetColSpan() const = 0;
    virtual void SetRowSpan(int span) = 0;
    virtual int GetRowSpan() const = 0;
    // 0 right, 1 left, 2 centre.
    virtual void SetAlign(int align) = 0;
    virtual int GetAlign() const = 0;
    // 0 top, 1 middle, 2 bottom.
    virtual void SetVAlign(int align) = 0;
    virtual int GetVAlign() const = 0;
    // In screen pixels; -1 not set.
    virtual void SetWidth(int width) = 0;
    virtual int GetWidth() const = 0;
    // False forbids line breaks in the cell.
    virtual void SetWrap(bool wrap) = 0;
    virtual bool GetWrap() const = 0;
    // Set or read the first text (made at position 0 when the cell has none).
    virtual void SetText(std::u16string text) = 0;
    virtual std::u16string GetText() = 0;
    virtual INBRText* GetFirstText() = 0;
    // The cell as a list, for further texts and nested tables.
    virtual INBRListObject* GetListObject() = 0;
    virtual int GetDepth() const = 0;
};

class CNBRTableCell final : public CNBRCompositeObjectCreator, public INBRTableCell {
public:
    using CNBRCompositeObjectCreator::CNBRCompositeObjectCreator;

    void Output(INBROutput& writer) override;
    INBRTableCell* AsCell() override { return this; }

    void SetColSpan(int span) override { m_colSpan = span < 1 ? 1 : span; }
    int GetColSpan() const override { return m_colSpan; }
    void SetRowSpan(int span) override { m_rowSpan = span < 1 ? 1 : span; }
    int GetRowSpan() const override { return m_rowSpan; }
    void SetAlign(int align) override { m_align = align; }
    int GetAlign() const override { return m_align; }
    void SetVAlign(int align) override { m_vAlign = align; }
    int GetVAlign() const override { return m_vAlign; }
    void SetWidth(int width) override { m_width = width; }
    int GetWidth() const override { return m_width; }
    void SetWrap(bool wrap) override { m_wrap = wrap; }
    bool GetWrap() const override { return m_wrap; }
    void SetText(std::u16string text) override;
    std::u16string GetText() override;
    INBRText* GetFirstText() override;
    INBRListObject* GetListObject() override { return this; }
    int GetDepth() const override { return GetObjectDepth(); }

    // The first text when the cell has one, without making it (for writers that only read).
    INBRText* FindFirstText();

protected:
    void OnChildLeaving(CNBRObject* child) override;

private:
    int m_colSpan = 1;
    int m_rowSpan = 1;
    int m_width = -1;
    int m_align = 1;
    int m_vAlign = 1;
    bool m_wrap = false;
    // One of the children, or null; cleared when that child leaves.
    CNBRText* m_firstText = nullptr;
};

} // namespace qn
