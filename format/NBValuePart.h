#pragma once
// What every edit control's two halves share. A value part (plain C++) owns its window (a
// platform control in the Qt layer) through the window's mix-in interface, drives it, and
// hears its keys and focus changes through its own notification hooks; the window knows the
// value part it reports to. Every window is shown over a rectangle, hidden, moved and given a
// font the same way; the edits with a text add the text, the line edits a caret.
//
// A value part made without a window does nothing with the window calls and keeps its text
// itself.

#include "graphics/TMFont.h"
#include "kernel/QNGeometry.h"

#include <memory>
#include <string>
#include <string_view>

class CQNView;

// What every edit window does for its value part (Part: the value part's class).
template <class Part>
class TNBEditWindowImplement {
public:
    using ValuePart = Part;

    virtual ~TNBEditWindowImplement() = default;
    // Over the rectangle (already normalised), inside the view's window when one is given.
    virtual void Show(const CQNRect& rect, CQNView* hostView) = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(const CQNRect& rect) = 0;
    virtual void SetFont(const CTMFont& font) = 0;

    // The value part the window reports to (set by the value part that owns the window).
    Part* GetValuePart() const { return m_valuePart; }
    void SetValuePart(Part* valuePart) { m_valuePart = valuePart; }

private:
    Part* m_valuePart = nullptr;
};

// A window that shows a text.
template <class Part>
class TNBTextWindowImplement : public TNBEditWindowImplement<Part> {
public:
    virtual void SetText(std::u16string_view text) = 0;
    virtual std::u16string GetText() const = 0;
};

// A single-line text window with a caret.
template <class Part>
class TNBLineWindowImplement : public TNBTextWindowImplement<Part> {
public:
    // A left press and release at the window point, which puts the caret there.
    virtual void ClickAt(int x, int y) = 0;
    // 0, -1 selects everything.
    virtual void SetSel(int start, int end) = 0;
};

// The value part's side: owns the window and passes the window calls on.
template <class Window>
class TNBValuePart {
public:
    virtual ~TNBValuePart()
    {
        if (m_window)
            m_window->SetValuePart(nullptr);
    }
    TNBValuePart(const TNBValuePart&) = delete;
    TNBValuePart& operator=(const TNBValuePart&) = delete;

    virtual void Show(const CQNRect& rect, CQNView* hostView)
    {
        if (!m_window)
            return;
        CQNRect normal = rect;
        normal.Normalize();
        m_window->Show(normal, hostView);
    }
    virtual void Hide()
    {
        if (m_window)
            m_window->Hide();
    }
    virtual void SetPosition(const CQNRect& rect)
    {
        if (!m_window)
            return;
        CQNRect normal = rect;
        normal.Normalize();
        m_window->SetPosition(normal);
    }
    virtual void SetFont(const CTMFont& font)
    {
        if (m_window)
            m_window->SetFont(font);
    }

    Window* GetWindow() const { return m_window.get(); }

protected:
    TNBValuePart() = default;
    // self: the value part the window reports to (the object being made).
    TNBValuePart(std::unique_ptr<Window> window, typename Window::ValuePart* self) : m_window(std::move(window))
    {
        if (m_window)
            m_window->SetValuePart(self);
    }

private:
    std::unique_ptr<Window> m_window;
};

// A value part whose value reads as a text.
template <class Window>
class TNBTextValuePart : public TNBValuePart<Window> {
public:
    virtual void SetText(std::u16string_view text)
    {
        if (Window* window = this->GetWindow())
            window->SetText(text);
        else
            m_text = text;
    }
    virtual std::u16string GetText() const
    {
        const Window* window = this->GetWindow();
        return window ? window->GetText() : m_text;
    }

protected:
    TNBTextValuePart() = default;
    TNBTextValuePart(std::unique_ptr<Window> window, typename Window::ValuePart* self)
        : TNBValuePart<Window>(std::move(window), self)
    {
    }

private:
    std::u16string m_text; // without a window
};

// A value part shown in a single-line text window.
template <class Window>
class TNBLineValuePart : public TNBTextValuePart<Window> {
public:
    virtual void ClickAt(int x, int y)
    {
        if (Window* window = this->GetWindow())
            window->ClickAt(x, y);
    }
    virtual void SetSel(int start, int end)
    {
        if (Window* window = this->GetWindow())
            window->SetSel(start, end);
    }

protected:
    TNBLineValuePart() = default;
    TNBLineValuePart(std::unique_ptr<Window> window, typename Window::ValuePart* self)
        : TNBTextValuePart<Window>(std::move(window), self)
    {
    }
};
