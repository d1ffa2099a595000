#pragma once
// The value part of a free-text edit: the text is the value. Every edit control is split in
// two: a value part (plain C++, here) and a window (a platform control, in the Qt layer) that
// implements the value part's mix-in interface. The value part owns the window, drives it
// through the mix-in and hears its keys and focus changes through its notification hooks.
//
// A value part made without a window keeps its text itself; a dialog control that has the
// value part built in overrides SetText and GetText to use its own text instead.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <memory>
#include <string>
#include <string_view>

class CQNView;
class CNBEditBase;

// What a free-text edit window does for its value part.
class CNBEditImplement {
public:
    virtual ~CNBEditImplement() = default;
    virtual void SetText(std::u16string_view text) = 0;
    virtual std::u16string GetText() const = 0;
    // Over the rectangle (already normalised), inside the view's window when one is given.
    virtual void Show(const CQNRect& rect, CQNView* hostView) = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(const CQNRect& rect) = 0;
    // A left press and release at the window point, which puts the caret there.
    virtual void ClickAt(int x, int y) = 0;
    // 0, -1 selects everything.
    virtual void SetSel(int start, int end) = 0;
    virtual void SetFont(const CTMFont& font) = 0;

    // The value part the window reports to (set by the value part that owns the window).
    CNBEditBase* GetValuePart() const { return m_valuePart; }
    void SetValuePart(CNBEditBase* valuePart) { m_valuePart = valuePart; }

private:
    CNBEditBase* m_valuePart = nullptr;
};

class CNBEditBase {
public:
    CNBEditBase() = default;
    explicit CNBEditBase(std::unique_ptr<CNBEditImplement> window);
    virtual ~CNBEditBase();
    CNBEditBase(const CNBEditBase&) = delete;
    CNBEditBase& operator=(const CNBEditBase&) = delete;

    virtual void SetText(std::u16string_view text);
    virtual std::u16string GetText() const;
    virtual void Show(const CQNRect& rect, CQNView* hostView);
    virtual void Hide();
    virtual void SetPosition(const CQNRect& rect);
    virtual void ClickAt(int x, int y);
    virtual void SetSel(int start, int end);
    virtual void SetFont(const CTMFont& font);

    // Hooks the window calls; the in-place editors fill them.
    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    // Answers whether the key was handled; the key goes on to the window either way.
    virtual bool OnKey(int /*key*/) { return false; }

    CNBEditImplement* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CNBEditImplement> m_window;
    std::u16string m_text; // without a window
};
