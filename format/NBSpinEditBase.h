#pragma once
// The value part of a numeric edit with an optional spin button: base of the duration and the
// number parts. The text shows the value; ParseText reads the text back into the value and
// UpdateText rewrites the text from it, so a text that reads as nothing is replaced by the
// last good value when the edit commits.
//
// The window (CNBSpinEditImplement, built in the Qt layer) calls OnKey and then Step for the
// up and down arrows, Refresh when it gains the focus and Commit when it loses it.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <memory>
#include <string>
#include <string_view>

class CQNView;
class CNBSpinEditBase;

// What a spin edit window does for its value part (the value part may be null for a dialog
// control that has one built in).
class CNBSpinEditImplement {
public:
    virtual ~CNBSpinEditImplement() = default;
    virtual void SetText(std::u16string_view text) = 0;
    virtual std::u16string GetText() const = 0;
    virtual void Show(const CQNRect& rect, CQNView* hostView) = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(const CQNRect& rect) = 0;
    virtual void ClickAt(int x, int y) = 0;
    virtual void SetSel(int start, int end) = 0;
    virtual void SetFont(const CTMFont& font) = 0;

    CNBSpinEditBase* GetValuePart() const { return m_valuePart; }
    void SetValuePart(CNBSpinEditBase* valuePart) { m_valuePart = valuePart; }

private:
    CNBSpinEditBase* m_valuePart = nullptr;
};

class CNBSpinEditBase {
public:
    CNBSpinEditBase() = default;
    explicit CNBSpinEditBase(std::unique_ptr<CNBSpinEditImplement> window);
    virtual ~CNBSpinEditBase();
    CNBSpinEditBase(const CNBSpinEditBase&) = delete;
    CNBSpinEditBase& operator=(const CNBSpinEditBase&) = delete;

    virtual void SetText(std::u16string_view text);
    virtual std::u16string GetText() const;
    virtual void Show(const CQNRect& rect, CQNView* hostView);
    virtual void Hide();
    virtual void SetPosition(const CQNRect& rect);
    virtual void ClickAt(int x, int y);
    virtual void SetSel(int start, int end);
    virtual void SetFont(const CTMFont& font);

    // One step up or down from the value the text shows.
    virtual void Step(bool up) = 0;
    // The text from the value.
    virtual void UpdateText() = 0;
    // The value from the text; false, with the value unchanged, when the text holds no
    // readable number.
    virtual bool ParseText() = 0;
    // Reads the text, then rewrites it in its canonical form whether or not it read.
    virtual void Commit();
    virtual void Refresh();
    virtual bool OnKey(int /*key*/) { return false; }

    CNBSpinEditImplement* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CNBSpinEditImplement> m_window;
    std::u16string m_text; // without a window
};
