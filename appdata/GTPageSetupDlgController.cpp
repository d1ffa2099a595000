/*
 * Moves page settings between a document's printing properties and an editable copy, and checks
 * the numbers typed for them. SetData must come first: it remembers the document and keeps a
 * second copy, m_filled, as the baseline. Apply compares the edited page with that baseline and
 * writes only on a real difference. The free functions hold no state and work on their arguments,
 * apart from the one that reads the clock.
 */
#include "appdata/GTPageSetupDlgController.h"

#include "appdata/GTPrintingProperties.h"
#include "model/GTDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kDayNumberOf1970 = 25569.0;

// Takes the page by value, so the dates are cleared only for the comparison and the edited page
// keeps them.
SGTPageSetup Effective(SGTPageSetup page)
{
    if (page.timeRange != 1)
        page.fromDate = page.toDate = 0.0;
    return page;
}

CGTPrintingProperties* PrintingOf(CGTDocument& document)
{
    return dynamic_cast<CGTPrintingProperties*>(document.GetPrintingProperties());
}

// Read and Write must cover the same fields. One that only Read knew would count as a change in
// Apply but never reach the properties.
SGTPageSetup Read(const CGTPrintingProperties& properties)
{
    SGTPageSetup page;
    page.scaling = properties.scalingMode;
    page.scaleFlag = properties.reservedSetting;
    page.pagesWide = properties.pagesAcross;
    page.pagesTall = properties.pagesDown;
    page.leftMargin = properties.leftMargin;
    page.topMargin = properties.topMargin;
    page.rightMargin = properties.rightMargin;
    page.bottomMargin = properties.bottomMargin;
    page.timeRange = properties.GetPrintRange();
    page.fromDate = properties.GetRangeFrom();
    page.toDate = properties.GetRangeTo();
    page.titlePlacement = properties.GetTitleMode();
    page.titleText = properties.GetTitleText();
    page.legendPlacement = properties.GetLegendMode();
    page.pageNumbers = properties.GetPrintPageNumbers();
    page.firstPageNumber = properties.GetFirstPageNumber();
    page.borders = properties.GetBorderMode();
    page.borderWidth = properties.GetBorderWidth();
    return page;
}

void Write(const SGTPageSetup& page, CGTPrintingProperties& properties)
{
    properties.scalingMode = page.scaling;
    properties.reservedSetting = page.scaleFlag;
    properties.pagesAcross = page.pagesWide;
    properties.pagesDown = page.pagesTall;
    properties.leftMargin = page.leftMargin;
    properties.topMargin = page.topMargin;
    properties.rightMargin = page.rightMargin;
    properties.bottomMargin = page.bottomMargin;
    // A date sets the range to dates: the range goes last.
    properties.SetRangeFrom(page.fromDate);
    properties.SetRangeTo(page.toDate);
    properties.SetPrintRange(page.timeRange);
    properties.SetTitleMode(page.titlePlacement);
    properties.SetTitleText(page.titleText);
    properties.SetLegendMode(page.legendPlacement);
    properties.SetPrintPageNumbers(page.pageNumbers);
    properties.SetFirstPageNumber(page.firstPageNumber);
    properties.SetBorderMode(page.borders);
    properties.SetBorderWidth(page.borderWidth);
}

} // namespace

bool GTPageSetupsDiffer(const SGTPageSetup& a, const SGTPageSetup& b)
{
    return !(Effective(a) == Effective(b));
}

// A resolution that is zero, negative or not a number gives 0, as does a length that is not
// finite. For example, 600 dots at 300 per inch are 2 inches, or 5.08 cm.
double GTPageLengthCm(double dots, double dotsPerInch)
{
    return dotsPerInch > 0.0 && std::isfinite(dots) ? dots / dotsPerInch * kCentimetresPerInch : 0.0;
}

// A 21 cm page with 2.5 cm opposite allows 18.5 cm. An opposite margin of 25 cm allows 0.
double GTMaxMarginCm(double pageCm, double oppositeMarginCm)
{
    return std::max(0.0, pageCm - oppositeMarginCm);
}

bool GTIsPageCount(int count)
{
    return count >= 1 && count <= 1000;
}

// Only the first run of digits is copied, so "12-14" reads 12. from_chars reports an error for a
// value beyond int, which ends in nullopt.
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

// Whole days since 1970 are added to that year's day number: 129600 seconds are 1.5 days, floored
// to 1, giving 25570.
double GTTodayUtc()
{
    const std::time_t now = std::time(nullptr);
    return kDayNumberOf1970 + std::floor(double(now) / 86400.0);
}

// Forgetting the document here keeps Apply from writing until SetData has succeeded for the new
// data.
std::unique_ptr<CNBDlgData> CGTPageSetupDlgController::CreateData()
{
    m_document = nullptr;
    return std::make_unique<CGTPageSetupDlgData>();
}

void CGTPageSetupDlgController::SetData(CGTDocument* document)
{
    m_document = nullptr;
    CGTPageSetupDlgData* data = GetData();
    const CGTPrintingProperties* properties = document ? PrintingOf(*document) : nullptr;
    if (!data || !properties)
        return;
    // Set only once both data and properties are present, so a failed fill leaves no document for
    // Apply.
    m_document = document;
    m_filled = Read(*properties);
    data->page = m_filled;
    data->SetValid(true);
}

int CGTPageSetupDlgController::ShowModal()
{
    // Reset before the sheet runs, or a command left from an earlier showing would be reported
    // again.
    m_followUp = 0;
    return CNBDialogController::ShowModal();
}

void CGTPageSetupDlgController::Apply()
{
    CGTPageSetupDlgData* data = GetData();
    CGTPrintingProperties* properties = m_document ? PrintingOf(*m_document) : nullptr;
    if (!data || !properties || !GTPageSetupsDiffer(data->page, m_filled))
        return;
    Write(data->page, *properties);
    // The written page becomes the new baseline, so a second Apply without further edits does
    // nothing.
    m_filled = data->page;
    m_document->SetModified(true);
}
