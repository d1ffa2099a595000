#include "controls/edit/NBDateTimeCtrl.h"

#include "format/NBNumberText.h"
#include "kernel/QNDateTime.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr qsizetype kMaxTypedDate = 64;

bool IsDateSeparator(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'.' || c == u'-' || c == u',';
}

// The text's digit and letter runs; false for a character that belongs to no date.
bool SplitDate(const QString& text, QStringList& fields)
{
    if (text.size() > kMaxTypedDate)
        return false;
    QString field;
    auto flush = [&] {
        if (!field.isEmpty())
            fields.push_back(std::exchange(field, QString()));
    };
    for (const QChar c : text) {
        if (IsDateSeparator(c)) {
            flush();
            continue;
        }
        if (!c.isDigit() && !c.isLetter())
            return false;
        // A digit after letters (or the other way round) starts a new field: "4Jan2027".
        if (!field.isEmpty() && field.back().isDigit() != c.isDigit())
            flush();
        field.push_back(c);
    }
    flush();
    return true;
}

// 1-12 for a month's name or its start (three letters at least), 0 for no month.
int MonthOfName(const QString& name, const QLocale& locale)
{
    if (name.size() < 3)
        return 0;
    for (const QLocale& names : {locale, QLocale::c()})
        for (int month = 1; month <= 12; ++month)
            for (const auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString full = names.monthName(month, form);
                if (full.startsWith(name, Qt::CaseInsensitive) && !full.isEmpty())
                    return month;
            }
    return 0;
}

// The order of day, month and year in the locale's short date: 'd', 'M', 'y'.
std::array<char, 3> ShortDateOrder(const QLocale& locale)
{
    std::array<char, 3> order{};
    int filled = 0;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const char field = c == u'd' ? 'd' : c == u'M' ? 'M' : c == u'y' ? 'y' : 0;
        if (field && std::find(order.begin(), order.begin() + filled, field) == order.begin() + filled)
            order[size_t(filled++)] = field;
        if (filled == 3)
            return order;
    }
    return {'d', 'M', 'y'};
}

int FieldNumber(const QString& field, int maxDigits)
{
    if (field.isEmpty() || field.size() > maxDigits)
        return -1;
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

QDate NBParseTypedDate(const QString& text, const QLocale& locale)
{
    QStringList fields;
    if (!SplitDate(text, fields) || fields.size() != 3)
        return {};
    std::array<char, 3> order = ShortDateOrder(locale);
    int month = 0;
    int named = -1;
    for (int i = 0; i < 3; ++i)
        if (!fields[i].front().isDigit()) {
            if (named >= 0)
                return {};
            named = i;
            month = MonthOfName(fields[i], locale);
            if (!month)
                return {};
        }
    if (named >= 0) {
        // The named month takes its place; day and year keep the order they have around it.
        std::array<char, 3> rest{};
        int r = 0;
        for (const char f : order)
            if (f != 'M')
                rest[size_t(r++)] = f;
        order = {};
        r = 0;
        for (int i = 0; i < 3; ++i)
            order[size_t(i)] = i == named ? 'M' : rest[size_t(r++)];
    }
    int day = -1;
    int year = -1;
    for (int i = 0; i < 3; ++i) {
        if (i == named)
            continue;
        const QString& field = fields[i];
        switch (order[size_t(i)]) {
        case 'd':
            day = FieldNumber(field, 2);
            break;
        case 'M':
            month = FieldNumber(field, 2);
            break;
        default:
            // Two digits are this century's; one or three digits are a year still being typed.
            if (field.size() == 2)
                year = 2000 + FieldNumber(field, 2);
            else if (field.size() == 4)
                year = FieldNumber(field, 4);
            break;
        }
    }
    if (year < 1900 || year > 9999)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString NBWholeYearDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype at = format.indexOf(QLatin1String("yy"));
    if (at >= 0 && format.mid(at, 4) != QLatin1String("yyyy"))
        format.replace(at, 2, QLatin1String("yyyy"));
    return format;
}

CNBDateEdit::CNBDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(NBWholeYearDateFormat(locale()));
    // The date edit reads its text whenever the caret moves to another field, and puts the
    // last date back over a text that is no date yet: typing "4 Jan" would never get past "4".
    QObject::disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    lineEdit()->installEventFilter(this);
    m_shown = date();
}

QDate CNBDateEdit::TextDate() const
{
    const QString shown = text();
    const QDate typed = NBParseTypedDate(shown, locale());
    if (typed.isValid())
        return typed;
    // A locale's own date text that the typed forms do not cover.
    return shown == textFromDateTime(date().startOfDay()) ? date() : QDate();
}

QDate CNBDateEdit::TypedDate() const
{
    const QDate typed = TextDate();
    return typed.isValid() ? typed : m_shown.isValid() ? m_shown : date();
}

bool CNBDateEdit::ReadDate(QDate& result)
{
    result = TextDate();
    if (result.isValid()) {
        m_shown = result; // what a later refusal puts back
        return true;
    }
    result = m_shown.isValid() ? m_shown : date();
    // The old date is back before the box takes the focus, so the focus loss finds a date.
    ShowDate(result);
    NBShowInvalidValue();
    return false;
}

void CNBDateEdit::StartTyping(QChar first)
{
    m_started = QString(first);
    m_selectOnRelease = false;
    lineEdit()->setText(m_started);
    lineEdit()->setCursorPosition(1);
}

void CNBDateEdit::SelectWholeText()
{
    m_started.clear();
    lineEdit()->selectAll();
}

void CNBDateEdit::ShowDate(const QDate& shown)
{
    m_started.clear();
    m_shown = shown;
    setSpecialValueText(QString());
    setDate(shown);
    // The date edit leaves a text alone while its value stays the same.
    const QString text = textFromDateTime(date().startOfDay());
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void CNBDateEdit::ShowBlank()
{
    // An edit of dates always holds one: its lowest, shown as nothing.
    m_started.clear();
    setSpecialValueText(QStringLiteral(" "));
    m_shown = minimumDate();
    setDate(m_shown);
}

void CNBDateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    if (!m_started.isEmpty()) {
        lineEdit()->setText(m_started);
        lineEdit()->setCursorPosition(int(m_started.size()));
        return;
    }
    lineEdit()->selectAll();
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void CNBDateEdit::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->text();
    QDateEdit::focusOutEvent(event);
    if (lineEdit()->text() != typed && !NBParseTypedDate(typed, locale()).isValid())
        lineEdit()->setText(typed);
}

bool CNBDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The press that gave the focus put the caret where it clicked; its release selects the
    // whole text instead, unless the press dragged a selection of its own.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && std::exchange(m_selectOnRelease, false)) {
        static_cast<QObject*>(lineEdit())->event(event);
        if (!lineEdit()->hasSelectedText())
            lineEdit()->selectAll();
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

void CNBDateEdit::keyPressEvent(QKeyEvent* event)
{
    m_started.clear();
    m_selectOnRelease = false;
    // The date edit would take a separator as a move to its next field and a letter in a
    // number field as nothing; typed text is read whole instead, when the edit ends.
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && !typed.isEmpty() && typed.front().isPrint()) {
        QLineEdit* line = lineEdit();
        const qsizetype kept = line->text().size() - line->selectedText().size();
        if (kept + typed.size() <= kMaxTypedDate)
            line->insert(typed);
        event->accept();
        return;
    }
    // Enter would put the last date back over a text that is no date, silently.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TextDate().isValid()) {
        QDate kept;
        ReadDate(kept);
    }
    QDateEdit::keyPressEvent(event);
    // The date edit selects one field after Enter; a date typed next replaces the whole one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        lineEdit()->selectAll();
}

QValidator::State CNBDateEdit::validate(QString& input, int&) const
{
    if (input.size() > kMaxTypedDate)
        return QValidator::Invalid;
    return NBParseTypedDate(input, locale()).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

void CNBDateEdit::fixup(QString&) const {}

QDateTime CNBDateEdit::dateTimeFromText(const QString& text) const
{
    const QDate typed = NBParseTypedDate(text, locale());
    return (typed.isValid() ? typed : date()).startOfDay();
}

CNBDateTimeCtrl::CNBDateTimeCtrl() = default;

CNBDateTimeCtrl::~CNBDateTimeCtrl() = default;

bool CNBDateTimeCtrl::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered)
{
    if (m_wnd)
        return false;
    m_wnd = new CNBReportingControl<CNBDateEdit>(this, AttachHost(host));
    m_wnd->setFrame(bordered);
    m_wnd->setCalendarPopup(true);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    return true;
}

void CNBDateTimeCtrl::StartWithKey(std::int32_t key)
{
    if (!m_wnd)
        return;
    const QChar c{char16_t(key > 0 && key <= 0xFFFF ? key : 0)};
    if (c.isDigit() || c.isLetter())
        m_wnd->StartTyping(c);
    else
        m_wnd->SelectWholeText();
}

void CNBDateTimeCtrl::Hide()
{
    if (m_wnd)
        m_wnd->DropTypedText();
    m_overCell = false;
    TNBControlWindow::Hide();
}

void CNBDateTimeCtrl::SetPosition(const CQNRect& rect)
{
    m_overCell = true;
    TNBControlWindow::SetPosition(rect);
}

void CNBDateTimeCtrl::SetFont(const CTMFont& font)
{
    TNBControlWindow::SetFont(font);
    if (!m_wnd || !m_overCell)
        return;
    const QRect at = m_wnd->geometry();
    m_wnd->setGeometry(ControlRect(CQNRect(at.left(), at.top() + 1, at.left() + at.width(), at.top() + at.height() - 1)));
}

void CNBDateTimeCtrl::SetTime(double dayNumber)
{
    CQNDateTime d;
    if (!m_wnd || !d.SetDayNumber(dayNumber))
        return;
    const QDate date(d.year, d.month, d.day);
    if (date.isValid())
        m_wnd->ShowDate(date);
}

void CNBDateTimeCtrl::ShowBlank()
{
    if (m_wnd)
        m_wnd->ShowBlank();
}

namespace {

double DayNumberOf(const QDate& date)
{
    CQNDateTime d;
    d.year = date.year();
    d.month = date.month();
    d.day = date.day();
    return d.GetDayNumber();
}

} // namespace

double CNBDateTimeCtrl::GetTime() const
{
    return m_wnd ? DayNumberOf(m_wnd->TypedDate()) : 0.0;
}

bool CNBDateTimeCtrl::ReadTime(double& dayNumber)
{
    dayNumber = 0.0;
    if (!m_wnd)
        return true;
    QDate date;
    const bool typed = m_wnd->ReadDate(date);
    dayNumber = DayNumberOf(date);
    return typed;
}

double CNBDateTimeCtrl::GetDate()
{
    double dayNumber = 0.0;
    ReadTime(dayNumber);
    return dayNumber;
}

QRect CNBDateTimeCtrl::ControlRect(const CQNRect& rect) const
{
    QRect at = NBToQRect(rect.left, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top + 2);
    if (!m_wnd)
        return at;
    at.setWidth(std::max(at.width(), m_wnd->sizeHint().width()));
    if (const QWidget* parent = m_wnd->parentWidget())
        if (at.right() >= parent->width())
            at.moveRight(std::max(parent->width() - 1, at.width() - 1));
    return at;
}

void CNBDateTimeCtrl::OnWindowFocus(bool gained)
{
    if (gained)
        if (CNBDateTimeBase* part = GetValuePart())
            part->OnSetFocus();
}
