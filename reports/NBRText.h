#pragma once
// A report text: a typed value (CNBRValue) with its look.

#include "reports/NBRObject.h"
#include "reports/NBRValue.h"

#include <string>

namespace qn {

class INBRText : public virtual INBRObject {
public:
    // The value becomes plain text.
    virtual void SetText(std::u16string text) = 0;
    // The value as text (CNBRValue::ToString).
    virtual std::u16string GetText() const = 0;
    // The value itself, to be set or read in place.
    virtual CNBRValue& GetValue() = 0;
    virtual const CNBRValue& GetValue() const = 0;
    // 0 not set; the writers know 1 (smallest) to 7.
    virtual void SetSize(int size) = 0;
    virtual int GetSize() const = 0;
    virtual void SetBold(bool bold) = 0;
    virtual bool GetBold() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool GetItalic() const = 0;
    // 0 not a heading; the reports give their title level 2.
    virtual void SetHeading(int level) = 0;
    virtual int GetHeading() const = 0;
    // 0x00BBGGRR (red in the low byte); -1 not set.
    virtual void SetColor(int color) = 0;
    virtual int GetColor() const = 0;
    virtual int GetDepth() const = 0;
};

class CNBRText final : public CNBRLeafObject, public INBRText {
public:
    CNBRText(CNBReportStoreManager& store, INBFormatManager* formatManager)
        : CNBRLeafObject(store), m_value(formatManager) {}

    void Output(INBROutput& writer) override;
    INBRText* AsText() override { return this; }

    void SetText(std::u16string text) override { m_value.SetText(std::move(text)); }
    std::u16string GetText() const override { return m_value.ToString(); }
    CNBRValue& GetValue() override { return m_value; }
    const CNBRValue& GetValue() const override { return m_value; }
    void SetSize(int size) override { m_size = size; }
    int GetSize() const override { return m_size; }
    void SetBold(bool bold) override { m_bold = bold; }
    bool GetBold() const override { return m_bold; }
    void SetItalic(bool italic) override { m_italic = italic; }
    bool GetItalic() const override { return m_italic; }
    void SetHeading(int level) override { m_heading = level; }
    int GetHeading() const override { return m_heading; }
    void SetColor(int color) override { m_color = color; }
    int GetColor() const override { return m_color; }
    int GetDepth() const override { return GetObjectDepth(); }

private:
    CNBRValue m_value;
    int m_size = 0;
    bool m_bold = false;
    bool m_italic = false;
    int m_heading = 0;
    int m_color = -1;
};

} // namespace qn
