#pragma once
// CNBDateTimeCtrl: the window of a date value part (CNBDateTimeBase), a date edit in the
// locale's short date order with the whole year. It is handed and hands back whole dates as
// day numbers at midnight. Keys reach the value part before the control and the focus it gains
// is reported; the focus it loses is not (the date is read when the edit ends).

#include "controls/edit/NBEditWindow.h"
#include "format/NBDateTimeBase.h"

#include <QDateEdit>
#include <QLocale>

#include <cstdint>

class CQNSubstrateInplaceEdit;

// The date of a typed text: day, month (a number or a month's name, long or short, of the
// locale or English) and year (two digits are 20yy), in the order of the locale's short date
// when all three are numbers. Separators are blanks and "/.-,". An invalid date for text that
// is no whole date (a day the month lacks, a field missing, a year out of 1900-9999).
QDate NBParseTypedDate(const QString& text, const QLocale& locale = QLocale());
// The locale's short date format with the year widened to four digits.
QString NBWholeYearDateFormat(const QLocale& locale = QLocale());

// A QDateEdit that takes typed text whole: characters go into the text as typed (no jumping
// between fields on a separator) and the text is read by NBParseTypedDate. Text that is no
// date leaves the value as it was. The up and down arrows still step a field of the date
// (the one the edit selected when it gained the focus).
class CNBDateEdit : public QDateEdit {
public:
    explicit CNBDateEdit(QWidget* parent = nullptr);
    // The date of the text as it stands: the typed date, else the value.
    QDate TypedDate() const;
    // The text becomes the character, the caret after it: the key that opened an edit.
    void StartTyping(QChar first);
    // The date shown, any started text dropped.
    void ShowDate(const QDate& date);
    // No date in view (a greyed field), until the next ShowDate.
    void ShowBlank();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The date edit rewrites its text when it gains the focus: a started text comes back.
    void focusInEvent(QFocusEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    QString m_started; // the opening key's text until the next key
};

class CNBDateTimeCtrl : public TNBControlWindow<CNBDateTimeImplement, CNBDateEdit> {
public:
    CNBDateTimeCtrl();
    ~CNBDateTimeCtrl() override;

    void SetTime(double dayNumber) override;
    double GetTime() const override;
    // The dialogs' names for the same two.
    void SetDate(double dayNumber) { SetTime(dayNumber); }
    double GetDate() const { return GetTime(); }
    // Shows no date until the next SetTime: a greyed field keeps no other object's day.
    void ShowBlank();

    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered);
    // A digit or a letter that opened the edit starts the typed text; other keys keep the date.
    void StartWithKey(std::int32_t key);

    void OnWindowFocus(bool gained) override;

protected:
    // One pixel higher and two taller than the cell, so the frame sits on the grid lines.
    QRect ControlRect(const CQNRect& rect) const override;
};
