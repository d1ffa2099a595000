/*
 * Builds display texts from unit symbols, a currency symbol and a cost layout, and tells listeners
 * when the cost settings change. The constructor looks up the symbols; later only the cost
 * settings change, through the setters or Serialize. Each setter marks a real change and calls
 * Notify, which stays silent while a batch is open, so that EndChange sends one notification for
 * the whole batch.
 */
#include "format/NBFormatManager.h"

#include "format/NBFormatTexts.h"
#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNNumber.h"
#include "kernel/QNStringManager.h"
#include "kernel/QNText.h"

#include <algorithm>
#include <vector>

namespace {

const QNStringId s_defaultCurrencySymbol("FormatManagerDefaultCurrencySymbol", u"$");
const QNStringId s_minSymbol("FormatManagerMinSymbol", u"m");
const QNStringId s_hourSymbol("FormatManagerHourSymbol", u"h");
const QNStringId s_daySymbol("FormatManagerDaySymbol", u"d");
const QNStringId s_weekSymbol("FormatManagerWeekSymbol", u"w");
const QNStringId s_monthSymbol("FormatManagerMonthSymbol", u"mo");
// Rates have string ids of their own, so their symbols can differ from the duration symbols
// although the default texts are the same.
const QNStringId s_rateMinSymbol("FormatManagerLMinSymbol", u"m");
const QNStringId s_rateHourSymbol("FormatManagerLHourSymbol", u"h");
const QNStringId s_rateDaySymbol("FormatManagerLDaySymbol", u"d");
const QNStringId s_rateWeekSymbol("FormatManagerLWeekSymbol", u"w");
const QNStringId s_rateMonthSymbol("FormatManagerLMonthSymbol", u"mo");
const QNStringId s_linkStartToStart("FormatManagerLinkTypeStartToStart", u"Start to Start");
const QNStringId s_linkStartToFinish("FormatManagerLinkTypeStartToFinish", u"Start to Finish");
const QNStringId s_linkFinishToStart("FormatManagerLinkTypeFinishToStart", u"Finish to Start");
const QNStringId s_linkFinishToFinish("FormatManagerLinkTypeFinishToFinish", u"Finish to Finish");

std::u16string Fixed(double value, int decimals)
{
    return qn::AsciiToUtf16(qn::FormatFixed(value, decimals));
}

} // namespace

namespace GTText {
const QNStringId ApplicationName("ApplicationName", u"Vantrel Project");
const QNStringId FormatManagerResourceTypeMaterial("FormatManagerResourceTypeMaterial", u"Material");
const QNStringId FormatManagerResourceTypeWorker("FormatManagerResourceTypeWorker", u"Worker");
const QNStringId FormatInvalidValue("FormatInvalidValue", u"Invalid value!");
} // namespace GTText

CNBFormatManager::CNBFormatManager()
{
    // The position in both arrays is the unit number, 0 for minutes up to 4 for months, so the
    // order must stay the same in both.
    const QNStringId* durations[kUnitCount] = {&s_minSymbol, &s_hourSymbol, &s_daySymbol, &s_weekSymbol,
                                               &s_monthSymbol};
    const QNStringId* rates[kUnitCount] = {&s_rateMinSymbol, &s_rateHourSymbol, &s_rateDaySymbol,
                                           &s_rateWeekSymbol, &s_rateMonthSymbol};
    for (int unit = 0; unit < kUnitCount; ++unit) {
        m_durationSymbols[unit] = durations[unit]->Text();
        m_rateSymbols[unit] = rates[unit]->Text();
    }
    m_currencySymbol = s_defaultCurrencySymbol.Text();
}

// Copies the settings and symbols only. The broadcaster base is built anew, so the copy starts
// without the source's listeners, and an open batch is not carried over.
CNBFormatManager::CNBFormatManager(const CNBFormatManager& other)
    : INBFormatManager(), CObserverBroadcaster<_FormatManager_>(), m_costFormat(other.m_costFormat),
      m_currencyDigits(other.m_currencyDigits), m_currencySymbol(other.m_currencySymbol)
{
    std::copy(std::begin(other.m_durationSymbols), std::end(other.m_durationSymbols), m_durationSymbols);
    std::copy(std::begin(other.m_rateSymbols), std::end(other.m_rateSymbols), m_rateSymbols);
}

// Layout, digits and symbol are written and read in this order, and both branches must change
// together. The unit symbols are not stored.
void CNBFormatManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(static_cast<uint32_t>(m_costFormat));
        archive.WriteUInt(static_cast<uint32_t>(m_currencyDigits));
        archive.WriteWString(m_currencySymbol);
        return;
    }
    // Read into locals first, so that an archive failing halfway leaves all three settings as they
    // were.
    uint32_t layout = 0;
    uint32_t digits = 0;
    std::u16string symbol; // an empty stored symbol reads as empty, not as the old one
    archive.ReadUInt(layout);
    archive.ReadUInt(digits);
    archive.ReadWString(symbol);
    if (archive.IsFailed())
        return;
    // Unsigned on disk: a negative value written by an older writer arrives huge and clamps high.
    m_costFormat = static_cast<int>(std::min<uint32_t>(layout, kMaxCostFormat));
    // A stored -1 arrives as 4294967295 and ends as kMaxCurrencyDigits.
    m_currencyDigits = static_cast<int>(std::min<uint32_t>(digits, kMaxCurrencyDigits));
    // Loading neither sets m_changed nor calls Notify, so listeners are not told of the new
    // settings.
    m_currencySymbol = std::move(symbol);
}

std::u16string CNBFormatManager::GetUnitSymbol(int unit, bool durationForm) const
{
    // Keeps the index inside the arrays. An unknown unit gives an empty symbol, so FormatDuration
    // still shows the number, followed by a blank.
    if (unit < 0 || unit >= kUnitCount)
        return {};
    return durationForm ? m_durationSymbols[unit] : m_rateSymbols[unit];
}

std::u16string CNBFormatManager::FormatDuration(double value, int unit) const
{
    return Fixed(value, 1) + u" " + GetUnitSymbol(unit, true);
}

std::u16string CNBFormatManager::FormatCost(double value) const
{
    // Clamped here because SetCurrencyDigits stores any number it is given.
    const std::u16string number = Fixed(value, std::clamp(m_currencyDigits, 0, kMaxCurrencyDigits));
    switch (m_costFormat) {
    case NBCostSymbolValue:
        return m_currencySymbol + number;
    case NBCostValueSymbol:
        return number + m_currencySymbol;
    case NBCostSymbolSpaceValue:
        return m_currencySymbol + u" " + number;
    case NBCostValueSpaceSymbol:
        return number + u" " + m_currencySymbol;
    // SetCostFormat does not check its layout, so an unknown one arrives here; the cost is then
    // empty and a rate shows only "/" and the unit.
    default:
        return {};
    }
}

std::u16string CNBFormatManager::FormatCostRate(double value, int unit) const
{
    return FormatCost(value) + u"/" + GetUnitSymbol(unit, false);
}

// The value is already in percent and is not scaled: 50.0 gives "50 %".
std::u16string CNBFormatManager::FormatPercent(double value) const
{
    return Fixed(value, 0) + u" %";
}

std::u16string CNBFormatManager::FormatResourceType(int type) const
{
    // Only 0 is material; any other number, negative ones included, reads as worker.
    return type == 0 ? GTText::FormatManagerResourceTypeMaterial.Text() : GTText::FormatManagerResourceTypeWorker.Text();
}

std::u16string CNBFormatManager::FormatLinkType(int type) const
{
    // The code works as two bits: 2 is set when the link leaves from a finish, 1 when it arrives
    // at a finish.
    switch (type) {
    case 0:
        return s_linkStartToStart.Text();
    case 1:
        return s_linkStartToFinish.Text();
    case 2:
        return s_linkFinishToStart.Text();
    case 3:
        return s_linkFinishToFinish.Text();
    default:
        return {};
    }
}

std::u16string CNBFormatManager::FormatDate(double dayNumber) const
{
    // The call below needs its leading "::", since this member's name hides the free function.
    std::u16string text;
    ::FormatDate(text, QNDateStyleShort, dayNumber);
    return text;
}

void CNBFormatManager::AddListener(CNBFormatManagerListener* listener)
{
    Add(listener); // ignores null and a listener already here
}

void CNBFormatManager::BeginChange()
{
    // A flag, not a counter: batches do not nest, and the first EndChange closes the batch however
    // many BeginChange calls came before.
    m_batchOpen = true;
    m_changed = false;
}

void CNBFormatManager::EndChange()
{
    // Must be cleared first, because Notify returns at once while a batch is open.
    m_batchOpen = false;
    if (m_changed)
        Notify();
}

void CNBFormatManager::SetCostFormat(int layout)
{
    // Compared before the value is overwritten. The flag is only ever raised here, so a layout
    // changed and changed back within a batch still notifies.
    if (layout != m_costFormat)
        m_changed = true;
    m_costFormat = layout;
    Notify();
}

void CNBFormatManager::SetCurrencyDigits(int digits)
{
    if (digits != m_currencyDigits)
        m_changed = true;
    m_currencyDigits = digits;
    Notify();
}

void CNBFormatManager::SetCurrencySymbol(std::u16string_view symbol)
{
    if (symbol != m_currencySymbol)
        m_changed = true;
    m_currencySymbol = symbol;
    Notify();
}

void CNBFormatManager::Notify()
{
    if (m_batchOpen || !m_changed)
        return;
    // Cleared before the calls, so a listener that sets the same value again does not start
    // another round, while one that sets a new value outside a batch does.
    m_changed = false;
    // A listener may leave the list (or destroy another listener) while being told: call only
    // those still on it.
    const std::vector<CObserverListener<_FormatManager_>*> snapshot = GetObservers();
    // Walks the copy, so listeners may join or leave during the round; one that joins is not
    // called in this round.
    for (CObserverListener<_FormatManager_>* observer : snapshot) {
        const auto& live = GetObservers();
        // Compares addresses only; the observer may already be destroyed and must not be touched
        // before it is found on the live list.
        if (std::find(live.begin(), live.end(), observer) == live.end())
            continue;
        // The list holds the general observer type, and observers that are not
        // CNBFormatManagerListener are passed over.
        if (auto* listener = dynamic_cast<CNBFormatManagerListener*>(observer))
            listener->OnFormatChanged();
    }
}
