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
// between fields on a separator, no key refused half way) and the text is read by
// NBParseTypedDate when the value is asked for. The whole text is selected when the edit gains
// the focus (a click that gives it the focus selects it too), so a typed date replaces the
// shown one. The up and down arrows still step a field of the date.
class CNBDateEdit : public QDateEdit {
public:
    explicit CNBDateEdit(QWidget* parent = nullptr);
    // The date the text stands for: the typed date, or the shown date while the text is its
    // own; an invalid date for a text that is no date.
    QDate TextDate() const;
    // The date of the text, else the date shown last (no message).
    QDate TypedDate() const;
    // The date of the text. A text that is no date is refused: the date shown last comes back,
    // the user is told, and the answer is false with that date.
    bool ReadDate(QDate& date);
    // The text becomes the character, the caret after it: the key that opened an edit.
    void StartTyping(QChar first);
    void SelectWholeText();
    // The date shown, any started or typed text dropped.
    void ShowDate(const QDate& date);
    // Drops what was typed since the date was shown.
    void DropTypedText() { ShowDate(m_shown); }
    // No date in view (a greyed field), until the next ShowDate.
    void ShowBlank();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The date edit rewrites its text when it gains the focus: a started text comes back.
    void focusInEvent(QFocusEvent* event) override;
    // The date edit puts its last value over a text that is no date when the focus leaves;
    // the text stays as typed, to be read (or refused) when the edit ends.
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    QString m_started;             // the opening key's text until the next key
    QDate m_shown;                 // the date shown before anything was typed
    bool m_selectOnRelease = false; // the press that gave the focus selects the whole text
};

class CNBDateTimeCtrl : public TNBControlWindow<CNBDateTimeImplement, CNBDateEdit> {
public:
    CNBDateTimeCtrl();
    ~CNBDateTimeCtrl() override;

    void SetTime(double dayNumber) override;
    // The typed date, else the date shown before anything was typed (no message).
    double GetTime() const override;
    // The dialogs' names for the same two; GetDate refuses a text that is no date
    // with a message and hands back the date shown before it.
    void SetDate(double dayNumber) { SetTime(dayNumber); }
    double GetDate();
    // The typed date; false, with the message shown and the date shown before handed back,
    // for a text that is no date.
    bool ReadTime(double& dayNumber);
    // Shows no date until the next SetTime: a greyed field keeps no other object's day.
    void ShowBlank();

    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered);
    // A digit or a letter that opened the edit starts the typed text; other keys (none, F2,
    // a click) select the whole date, for a typed one to replace it.
    void StartWithKey(std::int32_t key);
    // Drops what was typed (an edit cancelled) before the window goes.
    void Hide() override;
    void SetPosition(const CQNRect& rect) override;
    void SetFont(const CTMFont& font) override;

    void OnWindowFocus(bool gained) override;

protected:
    // One pixel higher and two taller than the cell, so the frame sits on the grid lines; at
    // least as wide as the whole date needs, kept inside the window it is shown in.
    QRect ControlRect(const CQNRect& rect) const override;

private:
    bool m_overCell = false; // placed over a cell: the width follows the font
};
