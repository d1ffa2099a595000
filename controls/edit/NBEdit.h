#pragma once
// CNBEdit: the single-line text window of a free-text value part (CNBEditBase), a QLineEdit.
// Made hidden at (5, 5, 10, 10) inside the host view's window; Show lays it over a cell and
// gives it the focus, Hide parks it under the main window. It reports every key to the value
// part before the control handles it (OnKey), and the focus it gains and loses (OnSetFocus,
// OnKillFocus).
//
// Ownership: the value part owns this object; this object owns the QLineEdit (which Qt may
// also delete with a parent window: the QPointer notices).

#include "controls/edit/NBEditWindow.h"
#include "format/NBEditBase.h"

#include <QLineEdit>
#include <QPointer>

class CQNSubstrateInplaceEdit;

class CNBEdit : public CNBEditImplement, public INBWindowEvents {
public:
    CNBEdit();
    ~CNBEdit() override;

    void SetText(std::u16string_view text) override;
    std::u16string GetText() const override;
    void Show(const CQNRect& rect, CQNView* hostView) override;
    void Hide() override;
    void SetPosition(const CQNRect& rect) override;
    void ClickAt(int x, int y) override;
    void SetSel(int start, int end) override;
    void SetFont(const CTMFont& font) override;

    // False when the window exists already.
    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool readOnly);

    QLineEdit* GetWidget() const { return m_wnd; }

    void OnWindowKey(int key) override;
    void OnWindowFocus(bool gained) override;

private:
    QPointer<CNBReportingControl<QLineEdit>> m_wnd;
    CQNSubstrateInplaceEdit* m_host = nullptr; // not owned
    CQNView* m_view = nullptr;                 // the view whose window is the parent; not owned
};
