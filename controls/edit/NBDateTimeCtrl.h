#pragma once
// CNBDateTimeCtrl: the window of a date value part (CNBDateTimeBase), a QDateEdit in the
// locale's short date form. It is handed and hands back whole dates as day numbers at
// midnight. Keys reach the value part before the control and the focus it gains is reported;
// the focus it loses is not (the date is read when the edit ends).

#include "controls/edit/NBEditWindow.h"
#include "format/NBDateTimeBase.h"

#include <QDateEdit>
#include <QPointer>

class CQNSubstrateInplaceEdit;

class CNBDateTimeCtrl : public CNBDateTimeImplement, public INBWindowEvents {
public:
    CNBDateTimeCtrl();
    ~CNBDateTimeCtrl() override;

    void SetTime(double dayNumber) override;
    double GetTime() const override;
    // The dialogs' names for the same two.
    void SetDate(double dayNumber) { SetTime(dayNumber); }
    double GetDate() const { return GetTime(); }
    void Show(const CQNRect& rect, CQNView* hostView) override;
    void Hide() override;
    void SetPosition(const CQNRect& rect) override;
    void SetFont(const CTMFont& font) override;

    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered);

    QDateEdit* GetWidget() const { return m_wnd; }

    void OnWindowKey(int key) override;
    void OnWindowFocus(bool gained) override;

private:
    QPointer<CNBReportingControl<QDateEdit>> m_wnd;
    CQNSubstrateInplaceEdit* m_host = nullptr; // not owned
    CQNView* m_view = nullptr;                 // not owned
};
