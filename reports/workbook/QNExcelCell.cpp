/*
 * Stores one cell's value and formatting and turns them into a single BIFF record. Format setters
 * work on the cell's own XF, in which fonts, number formats and colours are only indices into
 * tables shared through the workbook. Value setters leave the format alone, so the two groups can
 * be called in either order. ResolveXF has to run after the last format change and before Write,
 * which puts the cell's XF index into the record.
 */
#include "reports/workbook/QNExcelCell.h"

#include "reports/workbook/BiffRecords.h"
#include "reports/workbook/LEStore.h"
#include "reports/workbook/QNExcelStore.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
constexpr int kMaxFontPoints = 409;
} // namespace

void CQNExcelCell::SetString(std::u16string_view text)
{
    m_kind = kText;
    m_text.assign(text);
}

// An earlier text stays in m_text, so GetString still returns it; m_kind alone decides which of
// the two values counts.
void CQNExcelCell::SetNumber(double value)
{
    m_kind = kNumber;
    m_number = value;
}

CQNExcelXF& CQNExcelCell::BeginFormat()
{
    return OwnXF(GetStore().GetXF(kDefaultCellXF));
}

// Fonts are shared between cells, so the font is copied, changed and looked up again, not edited
// in place. The copy is also needed because FindOrAdd may grow the table's vector, which would
// leave a reference dangling. Making font 5 bold in a fresh table appends position 5 and yields
// record index 6.
template <typename Change>
void CQNExcelCell::ChangeFont(Change change)
{
    CQNExcelXF& xf = BeginFormat();
    CQNExcelFontTable& fonts = GetStore().GetFontTable();
    CQNExcelFont font = fonts.GetFont(xf.m_font);
    change(font);
    xf.m_font = uint16_t(fonts.FindOrAdd(font));
    xf.m_usedFlags |= kXFUsedFont;
}

// The low 16 bits hold one 4-bit style per side, in the order of the bits in sides. With keep
// false, sides 0x5 (left and top) and style 2 give 0x0202.
void CQNExcelCell::SetBorder(int sides, int style, bool keep)
{
    CQNExcelXF& xf = BeginFormat();
    if (!keep)
        xf.m_borderLines &= ~0xFFFFu;
    const uint32_t s = uint32_t(style) & 0xF;
    for (int side = 0; side < 4; ++side) {
        if (sides & (1 << side))
            xf.m_borderLines |= s << (4 * side);
    }
    // Line colours: automatic (window text) on all four sides.
    xf.m_borderLines |= (64u << 16) | (64u << 23);
    xf.m_borderColors |= 64u | (64u << 7);
    xf.m_usedFlags |= kXFUsedBorder;
}

void CQNExcelCell::SetHAlign(int alignment)
{
    CQNExcelXF& xf = BeginFormat();
    xf.m_alignment = uint8_t((xf.m_alignment & ~0x07) | (alignment & 0x07));
    xf.m_usedFlags |= kXFUsedAlignment;
}

// Vertical alignment sits in bits 4 to 6, above the horizontal one, so bottom (2) is stored as
// 0x20 and the other bits survive.
void CQNExcelCell::SetVAlign(int alignment)
{
    CQNExcelXF& xf = BeginFormat();
    xf.m_alignment = uint8_t((xf.m_alignment & ~0x70) | ((alignment & 0x07) << 4));
    xf.m_usedFlags |= kXFUsedAlignment;
}

void CQNExcelCell::SetBold(bool bold)
{
    ChangeFont([bold](CQNExcelFont& f) {
        f.m_bold = bold;
        // Equal fonts are found by comparing all fields, so flag and weight change together;
        // otherwise one bold font could get two table entries.
        f.m_weight = bold ? 700 : 400;
    });
}

void CQNExcelCell::SetItalic(bool italic)
{
    ChangeFont([italic](CQNExcelFont& f) { f.m_italic = italic; });
}

void CQNExcelCell::SetUnderline(int underline)
{
    ChangeFont([underline](CQNExcelFont& f) { f.m_underline = underline; });
}

void CQNExcelCell::SetFontSize(int points)
{
    // FONT heights run from 1 to 409 points; outside that the 16-bit twips would wrap.
    points = std::clamp(points, 1, kMaxFontPoints);
    ChangeFont([points](CQNExcelFont& f) { f.m_size = points; });
}

void CQNExcelCell::SetEscapement(int escapement)
{
    ChangeFont([escapement](CQNExcelFont& f) { f.m_escapement = escapement; });
}

void CQNExcelCell::SetFontName(std::u16string_view name)
{
    name = name.substr(0, CQNExcelFont::kMaxNameLength);
    ChangeFont([name](CQNExcelFont& f) { f.m_name.assign(name); });
}

void CQNExcelCell::SetFontColor(int red, int green, int blue)
{
    SetFontColorIndex(GetStore().FindOrAddColor(red, green, blue));
}

void CQNExcelCell::SetFontColorIndex(int index)
{
    ChangeFont([index](CQNExcelFont& f) {
        f.m_color = uint16_t(index);
        f.m_autoColor = uint16_t(index) == 0x7FFF;
    });
}

void CQNExcelCell::SetFillPattern(int pattern)
{
    CQNExcelXF& xf = BeginFormat();
    // The pattern takes the top six bits and the border colours below must be kept. Working in
    // unsigned keeps the shift clear of a sign bit; pattern 1 becomes 0x04000000.
    xf.m_borderColors = (xf.m_borderColors & ~(0x3Fu << 26)) | ((uint32_t(pattern) & 0x3F) << 26);
    xf.m_usedFlags |= kXFUsedFill;
}

void CQNExcelCell::SetPatternColor(int red, int green, int blue)
{
    SetPatternColorIndex(GetStore().FindOrAddColor(red, green, blue));
}

void CQNExcelCell::SetPatternColorIndex(int index)
{
    CQNExcelXF& xf = BeginFormat();
    xf.m_patternColors = uint16_t((xf.m_patternColors & ~0x7F) | (index & 0x7F));
    xf.m_usedFlags |= kXFUsedFill;
}

void CQNExcelCell::SetPatternBackColor(int red, int green, int blue)
{
    SetPatternBackColorIndex(GetStore().FindOrAddColor(red, green, blue));
}

void CQNExcelCell::SetPatternBackColorIndex(int index)
{
    CQNExcelXF& xf = BeginFormat();
    xf.m_patternColors = uint16_t((xf.m_patternColors & ~(0x7F << 7)) | ((index & 0x7F) << 7));
    xf.m_usedFlags |= kXFUsedFill;
}

bool CQNExcelCell::SetNumberFormat(std::u16string_view format)
{
    const int index = GetStore().GetFormats().FindOrAdd(format);
    // Checked before BeginFormat, so a refused format does not give the cell an XF of its own.
    if (index < 0)
        return false;
    CQNExcelXF& xf = BeginFormat();
    xf.m_format = uint16_t(index);
    xf.m_usedFlags |= kXFUsedNumberFormat;
    return true;
}

std::u16string CQNExcelCell::GetNumberFormat() const
{
    const int index = HasOwnXF() ? m_xf.m_format : 0;
    return GetStore().GetFormats().GetString(index);
}

// The formula object is made with the first token, even if AddToken refuses it; HasFormula
// therefore asks for token bytes and not just for the object.
bool CQNExcelCell::AddFormulaToken(int ptg, std::initializer_list<int> operands)
{
    if (!m_formula)
        m_formula = std::make_unique<CQNHaveFormula>();
    return m_formula->AddToken(ptg, operands);
}

std::u16string_view CQNExcelCell::GetWrittenText() const
{
    std::u16string_view text = m_text;
    if (text.size() <= kMaxTextLength)
        return text;
    size_t length = kMaxTextLength;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length; // a high surrogate whose partner is cut off
    return text.substr(0, length);
}

void CQNExcelCell::ResolveXF()
{
    if (HasOwnXF())
        SetResolvedXF(GetStore().FindOrAddXF(m_xf));
}

// Four header bytes plus the body. Short texts count as LABEL because the row's choice to share
// them rests on that size: ten characters take 4 + 9 + 20 = 33 bytes, a shared text 14. A number
// that is not finite counts as 18 although its BOOLERR takes 12, so the estimate errs on the high
// side.
size_t CQNExcelCell::RecordSizeWithLabel() const
{
    if (HasFormula())
        return 4 + 22 + m_formula->TokenBytes();
    switch (m_kind) {
    case kNumber: return 4 + 14;
    case kText: return UsesSharedString(false) ? 4 + 10 : 4 + 9 + 2 * GetWrittenText().size();
    default: return 4 + 6;
    }
}

void CQNExcelCell::Write(CLEStore& out, bool rowSharesTexts) const
{
    const uint16_t row = uint16_t(m_row);
    const uint16_t column = uint16_t(m_column);
    const uint16_t xf = uint16_t(GetXFIndex());
    const bool finite = std::isfinite(m_number);

    // A formula takes precedence over the value: a text in the same cell is not written, and the
    // cached result is then 0.
    if (HasFormula()) {
        const size_t at = out.BeginRecord(biff::kFormula);
        out.WriteU16(row);
        out.WriteU16(column);
        out.WriteU16(xf);
        // Cached result; recalculated on load.
        out.WriteDouble(m_kind == kNumber && finite ? m_number : 0.0);
        out.WriteU16(0x0002);
        out.WriteU32(0);
        out.WriteU16(uint16_t(m_formula->TokenBytes()));
        m_formula->WriteTokens(out);
        out.EndRecord(at);
        return;
    }
    switch (m_kind) {
    case kNumber:
        if (finite) {
            out.WriteRecordHeader(biff::kNumber, 14);
            out.WriteU16(row);
            out.WriteU16(column);
            out.WriteU16(xf);
            out.WriteDouble(m_number);
        } else {
            // A NaN or infinity has no meaning in a workbook: show #NUM! instead.
            out.WriteRecordHeader(biff::kBoolErr, 8);
            out.WriteU16(row);
            out.WriteU16(column);
            out.WriteU16(xf);
            out.WriteU8(0x24); // #NUM!
            out.WriteU8(1);    // an error, not a boolean
        }
        return;
    case kText: {
        const std::u16string_view text = GetWrittenText();
        if (!UsesSharedString(rowSharesTexts)) {
            out.WriteRecordHeader(biff::kLabel, 9 + 2 * text.size());
            out.WriteU16(row);
            out.WriteU16(column);
            out.WriteU16(xf);
            out.WriteU16(uint16_t(text.size()));
            out.WriteU8(1); // 16-bit characters
            out.WriteUtf16(text);
        } else {
            out.WriteRecordHeader(biff::kLabelSst, 10);
            out.WriteU16(row);
            out.WriteU16(column);
            out.WriteU16(xf);
            out.WriteU32(GetStore().GetSharedStringIndex(text));
        }
        return;
    }
    default:
        // Written even without a value, because the record carries the cell's format.
        out.WriteRecordHeader(biff::kBlank, 6);
        out.WriteU16(row);
        out.WriteU16(column);
        out.WriteU16(xf);
        return;
    }
}

} // namespace qn
