/*
 * Keeps a workspace's page settings, writes them to the archive and reads them back in the same
 * fixed field order. A load takes in the raw values first, then brings the unsigned ones into
 * their ranges, and ends with ClampLoaded, which checks margins, dates and border width against
 * the page size. The setters store what they are given, so only loaded values are bounded here.
 */
#include "appdata/GTPrintingProperties.h"

#include "appdata/GTTexts.h"
#include "framework/QNDocument.h"
#include "kernel/QNArch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kA4Width = 2100.0; // tenths of a millimetre
constexpr double kA4Height = 2970.0;

// Clamps while the value is still unsigned: a stored 0xFFFFFFFF becomes high, where a signed value
// would be -1 and become low. With the page limits, 0 gives 1 and 5000 gives 1000.
std::int32_t ClampUnsigned(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Two opposite margins that leave nothing of the page between them go back to the default,
// or to none when even the default would not leave a page.
void KeepRoomBetween(double& a, double& b, double extent)
{
    a = std::max(0.0, FiniteOr(a, 0.0));
    b = std::max(0.0, FiniteOr(b, 0.0));
    // Margins that exactly use up the page are reset too. On a width of 2100, margins of 1500 and
    // 700 add up to 2200, so both become 100.
    if (a + b < extent)
        return;
    // On a page only 150 wide, two default margins need 200 and do not fit, so both margins become
    // 0.
    const double fallback = 2.0 * CGTPrintingProperties::kDefaultMargin < extent ? CGTPrintingProperties::kDefaultMargin : 0.0;
    a = b = fallback;
}

} // namespace

CGTPrintingProperties::CGTPrintingProperties(const IQNDocument* document)
    : m_document(document), m_titleText(GTText::ApplicationName.Text())
{
    // These members belong to the base class, so they are assigned in the body and cannot stand in
    // the initializer list.
    reservedSetting = 1;
    leftMargin = topMargin = rightMargin = bottomMargin = kDefaultMargin;
}

CGTPrintingProperties::~CGTPrintingProperties() = default;

void CGTPrintingProperties::SetRangeFrom(double date)
{
    m_printRange = RangeDates;
    m_rangeFrom = date;
}

void CGTPrintingProperties::SetRangeTo(double date)
{
    m_printRange = RangeDates;
    m_rangeTo = date;
}

void CGTPrintingProperties::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(static_cast<std::uint32_t>(reservedSetting));
        archive.WriteDouble(0.0);
        archive.WriteDouble(0.0);
        for (double margin : {leftMargin, topMargin, rightMargin, bottomMargin})
            archive.WriteDouble(margin);
        for (std::int32_t value : {scalingMode, pagesAcross, pagesDown, m_printRange})
            archive.WriteUInt(static_cast<std::uint32_t>(value));
        archive.WriteDouble(m_rangeFrom);
        archive.WriteDouble(m_rangeTo);
        archive.WriteUInt(static_cast<std::uint32_t>(m_titleMode));
        archive.WriteWString(m_titleText);
        archive.WriteUInt(static_cast<std::uint32_t>(m_legendMode));
        archive.WriteBool(m_printPageNumbers);
        archive.WriteInt(m_firstPageNumber);
        archive.WriteUInt(static_cast<std::uint32_t>(m_borderMode));
        archive.WriteDouble(m_borderWidth);
        return;
    }
    // The archive carries no field names, so the reads must follow the writes above one for one,
    // the two reserved doubles included.
    std::uint32_t reserved = 0;
    archive.ReadUInt(reserved);
    double ignored = 0.0;
    archive.ReadDouble(ignored);
    archive.ReadDouble(ignored);
    for (double* margin : {&leftMargin, &topMargin, &rightMargin, &bottomMargin})
        archive.ReadDouble(*margin);
    std::uint32_t scaling = 0, wide = 0, tall = 0, range = 0, title = 0, legend = 0, border = 0;
    archive.ReadUInt(scaling).ReadUInt(wide).ReadUInt(tall).ReadUInt(range);
    archive.ReadDouble(m_rangeFrom);
    archive.ReadDouble(m_rangeTo);
    archive.ReadUInt(title);
    // An empty stored title is read as empty, not left at the new workspace's text.
    m_titleText.clear();
    archive.ReadWString(m_titleText);
    archive.ReadUInt(legend);
    archive.ReadBool(m_printPageNumbers);
    archive.ReadInt(m_firstPageNumber);
    archive.ReadUInt(border);
    archive.ReadDouble(m_borderWidth);

    // The conversion keeps the bit pattern, so storing the value again writes the same 32 bits.
    reservedSetting = static_cast<std::int32_t>(reserved);
    scalingMode = ClampUnsigned(scaling, 0, 1);
    pagesAcross = ClampUnsigned(wide, 1, kMaxPages);
    pagesDown = ClampUnsigned(tall, 1, kMaxPages);
    m_printRange = ClampUnsigned(range, RangeColumns, RangeAll);
    m_titleMode = ClampUnsigned(title, PartNone, PartOwnPage);
    m_legendMode = ClampUnsigned(legend, PartNone, PartOwnPage);
    m_borderMode = ClampUnsigned(border, PartNone, PartOwnPage);
    ClampLoaded();
}

void CGTPrintingProperties::ClampLoaded()
{
    // A4 stands when there is no document to overwrite it through the references.
    double width = kA4Width, height = kA4Height;
    if (m_document)
        m_document->GetPageSize(width, height);
    // The margins must be settled before the border is checked, because the room below is computed
    // from them.
    KeepRoomBetween(leftMargin, rightMargin, width);
    KeepRoomBetween(topMargin, bottomMargin, height);
    m_rangeFrom = FiniteOr(m_rangeFrom, 0.0);
    m_rangeTo = FiniteOr(m_rangeTo, 0.0);
    // The border lines stand inside the margins on both sides of the page.
    m_borderWidth = std::max(0.0, FiniteOr(m_borderWidth, kDefaultBorderWidth));
    // The tighter direction decides. A4 with margins of 100 leaves 1900 by 2770, so a border of
    // 950 or more on each side fills the 1900 and falls back to the default of 2.
    const double room = std::min(width - leftMargin - rightMargin, height - topMargin - bottomMargin);
    if (2.0 * m_borderWidth >= room)
        m_borderWidth = 2.0 * kDefaultBorderWidth < room ? kDefaultBorderWidth : 0.0;
}
