/*
 * Carries a document's page settings into the page setup dialog and back. SetData fills the
 * dialog's data and keeps a copy in m_filled; Apply compares the edited page with that copy and
 * writes to the document only when they differ. A null m_document means there is nothing to apply
 * to. The free functions do the dialog's arithmetic and number parsing.
 */
#include "dialogs/GTPageSetupDlgController.h"

#include "model/GTDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kDayNumberOf1970 = 25569.0;

// The dates count only while timeRange is 1. Clearing them otherwise, in this copy, keeps leftover
// dates from making two pages differ.
SGTPageSetup Effective(SGTPageSetup page)
{
    if (page.timeRange != 1)
        page.fromDate = page.toDate = 0.0;
    return page;
}

// The document's page settings; false when it has none.
bool ReadSettings(CGTDocument& document, SGTPageSetup& page)
{
    const CQNPrintingProperties* properties = document.GetPrintingProperties();
    if (!properties)
        return false;
    page.pagesWide = properties->pagesAcross;
    page.pagesTall = properties->pagesDown;
    page.leftMargin = properties->leftMargin;
    page.topMargin = properties->topMargin;
    page.rightMargin = properties->rightMargin;
    page.bottomMargin = properties->bottomMargin;
    return true;
}

void WriteSettings(const SGTPageSetup& page, CGTDocument& document)
{
    CQNPrintingProperties* properties = document.GetPrintingProperties();
    if (!properties)
        return;
    properties->pagesAcross = page.pagesWide;
    properties->pagesDown = page.pagesTall;
    properties->leftMargin = page.leftMargin;
    properties->topMargin = page.topMargin;
    properties->rightMargin = page.rightMargin;
    properties->bottomMargin = page.bottomMargin;
}

} // namespace

bool GTPageSetupsDiffer(const SGTPageSetup& a, const SGTPageSetup& b)
{
    return !(Effective(a) == Effective(b));
}

// For example, 300 dots at 150 dots per inch are 2 inches, or 5.08 cm. A resolution that is zero,
// negative or not a number gives 0, as do non-finite dots.
double GTPageLengthCm(double dots, double dotsPerInch)
{
    return dotsPerInch > 0.0 && std::isfinite(dots) ? dots / dotsPerInch * kCentimetresPerInch : 0.0;
}

// A 21 cm page with 2.5 cm on the opposite side leaves 18.5 cm; an opposite margin wider than the
// page leaves 0, not a negative limit.
double GTMaxMarginCm(double pageCm, double oppositeMarginCm)
{
    return std::max(0.0, pageCm - oppositeMarginCm);
}

bool GTIsPageCount(int count)
{
    return count >= 1 && count <= 1000;
}

// Takes the first run of ASCII digits and ignores the rest: "Page 12 of 30" gives 12 and "-5"
// gives 5. Text without digits, or a number too large for int, gives nullopt.
std::optional<int> GTReadFirstPageNumber(std::u16string_view text)
{
    const auto first = std::find_if(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    std::string digits;
    for (auto it = first; it != text.end() && *it >= u'0' && *it <= u'9'; ++it)
        digits.push_back(char(*it));
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

double GTTodayUtc()
{
    const std::time_t now = std::time(nullptr);
    // Rounds down to whole days, so 90000 seconds after the start of 1970 give 25570.
    return kDayNumberOf1970 + std::floor(double(now) / 86400.0);
}

std::unique_ptr<CNBDlgData> CGTPageSetupDlgController::CreateData()
{
    m_document = nullptr;
    return std::make_unique<CGTPageSetupDlgData>();
}

void CGTPageSetupDlgController::SetData(CGTDocument* document)
{
    // Cleared first, so that each early return below leaves Apply without a document to write to.
    m_document = nullptr;
    CGTPageSetupDlgData* data = GetData();
    SGTPageSetup page;
    if (!data || !document || !ReadSettings(*document, page))
        return;
    m_document = document;
    m_filled = page;
    data->page = page;
    data->SetValid(true);
}

int CGTPageSetupDlgController::ShowModal()
{
    // Reset so that a value from an earlier showing does not carry over into this one.
    m_followUp = 0;
    return CNBDialogController::ShowModal();
}

void CGTPageSetupDlgController::Apply()
{
    CGTPageSetupDlgData* data = GetData();
    if (!data || !m_document || !GTPageSetupsDiffer(data->page, m_filled))
        return;
    WriteSettings(data->page, *m_document);
    // The applied page becomes the new reference, so a second Apply without further edits does
    // nothing.
    m_filled = data->page;
    m_document->SetModified(true);
}
