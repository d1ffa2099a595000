#include "controls/edit/NBDateTimeCtrl.h"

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
}

QDate CNBDateEdit::TypedDate() const
{
    const QDate typed = NBParseTypedDate(text(), locale());
    return typed.isValid() ? typed : date();
}

void CNBDateEdit::StartTyping(QChar first)
{
    m_started = QString(first);
    lineEdit()->setText(m_started);
    lineEdit()->setCursorPosition(1);
}

void CNBDateEdit::ShowDate(const QDate& date)
{
    m_started.clear();
    setSpecialValueText(QString());
    setDate(date);
}

void CNBDateEdit::ShowBlank()
{
    // An edit of dates always holds one: its lowest, shown as nothing.
    m_started.clear();
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
}

void CNBDateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    if (!m_started.isEmpty()) {
        lineEdit()->setText(m_started);
        lineEdit()->setCursorPosition(int(m_started.size()));
    }
}

void CNBDateEdit::keyPressEvent(QKeyEvent* event)
{
    m_started.clear();
    // The date edit would take a separator as a move to its next field and a letter in a
    // number field as nothing; typed text is read whole instead.
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && !typed.isEmpty() && typed.front().isPrint()) {
        QString candidate = lineEdit()->text();
        int pos = lineEdit()->cursorPosition();
        if (lineEdit()->hasSelectedText()) {
            pos = int(lineEdit()->selectionStart());
            candidate.remove(pos, lineEdit()->selectedText().size());
        }
        candidate.insert(pos, typed);
        if (validate(candidate, pos) != QValidator::Invalid)
            lineEdit()->insert(typed);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State CNBDateEdit::validate(QString& input, int&) const
{
    if (NBParseTypedDate(input, locale()).isValid())
        return QValidator::Acceptable;
    QStringList fields;
    return SplitDate(input, fields) && fields.size() <= 3 ? QValidator::Intermediate : QValidator::Invalid;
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
    if (!m_wnd || key <= 0 || key > 0xFFFF)
        return;
    const QChar c{char16_t(key)};
    if (c.isDigit() || c.isLetter())
        m_wnd->StartTyping(c);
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

double CNBDateTimeCtrl::GetTime() const
{
    if (!m_wnd)
        return 0.0;
    const QDate date = m_wnd->TypedDate();
    CQNDateTime d;
    d.year = date.year();
    d.month = date.month();
    d.day = date.day();
    return d.GetDayNumber();
}

QRect CNBDateTimeCtrl::ControlRect(const CQNRect& rect) const
{
    return NBToQRect(rect.left, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top + 2);
}

void CNBDateTimeCtrl::OnWindowFocus(bool gained)
{
    if (gained)
        if (CNBDateTimeBase* part = GetValuePart())
            part->OnSetFocus();
}
