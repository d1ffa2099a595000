#pragma once
// What the typed in-place editors (CNBInplaceEditFor*) share on top of the framework's
// editor side: the two operations a grid's builder configures every kind through, the
// row-object test, and the host's view, whose window the editor's window lives in.
//
// The family: one class template per kind of value, instantiated for a row-data class
// (derived from CQNInplaceEditBaseData). The builder hands the constructor the host and two
// member functions of the row class, a getter and a setter; the editor calls them on the row
// object of the edit only when that object is of the row class.
//
//   kind        getter                                  setter
//   Name        std::u16string () const                 void (const std::u16string&)
//   Duration    void (double& value, int& unit) const   void (double value, int unit, int zero)
//   Number      double () const                         void (double)
//   Time        double () const (day number)            void (double) (the date at midnight)
//   Type        int () const (0 material, 1 worker)     void (int)
//   Cost        void (double&, int& unit, bool& rate)   void (double, int unit, bool rate)
//   StringList  int () const (an entry's data)          void (int)
//
// Ownership: the builder owns the editor; the editor owns its value part's window.

#include "controls/edit/NBEditWindow.h"
#include "framework/QNInplaceEditBaseData.h"
#include "framework/QNSubstrateInplaceEdit.h"

#include <cstdint>
#include <string>
#include <string_view>

class INBFormatManager;

// An editor opened by a key: a key in [first, last] becomes the whole text with the caret after
// it; any other key keeps the text and selects all of it.
template <class TEdit>
void NBStartTextWithKey(TEdit& edit, std::int32_t key, std::int32_t first, std::int32_t last)
{
    if (key >= first && key <= last) {
        edit.SetText(std::u16string(1, static_cast<char16_t>(key)));
        edit.SetSel(1, 1);
    } else {
        edit.SetSel(0, -1);
    }
}

// A number editor opened by a key: a digit or a minus (a lag, or a value to refuse) starts it.
template <class TEdit>
void NBStartNumberWithKey(TEdit& edit, std::int32_t key)
{
    if (key == u'-')
        NBStartTextWithKey(edit, key, u'-', u'-');
    else
        NBStartTextWithKey(edit, key, u'0', u'9');
}

class CNBInplaceEditBase : public CQNCustomInplaceEdit {
public:
    // Type and Cost fill their lists from it; Name, Time and StringList ignore it. The
    // format manager is observed, never owned.
    virtual void SetFormatManager(INBFormatManager* /*formatManager*/) {}
    // StringList empties its list and inserts the one entry; the other kinds ignore it.
    virtual void ResetAndInsert(int /*index*/, std::u16string_view /*text*/, int /*data*/) {}

    // Enter commits and Escape cancels; either way the host takes the keyboard back.
    bool OnEditKey(std::int32_t, std::int32_t key) override
    {
        if (!GetHost())
            return false;
        if (key == 13) {
            CQNCustomInplaceEdit::Commit();
            return true;
        }
        if (key == 27) {
            CQNCustomInplaceEdit::Cancel();
            return true;
        }
        return false;
    }

protected:
    // The window lost the focus: the edit ends with its value stored, and the focus stays
    // where the user put it (taking it back would undo a click into another field). The
    // focus the window loses while the host hides it finds no open edit and does nothing.
    void CommitOnFocusLoss()
    {
        if (CQNSubstrateInplaceEdit* host = GetHost())
            host->EndEdit();
    }
    // The row object of the open edit when it is of the row class; null otherwise.
    template <class TRow>
    TRow* EditedRow() const
    {
        return dynamic_cast<TRow*>(GetEditedObject());
    }
    CQNView* HostView() const { return NBViewOfHost(GetHost()); }
};

// The upper-case form of a character of Latin-1; others as they are.
inline char16_t NBUpperCase(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}
