#include "reports/workbook/QNExcelStore.h"

#include "kernel/QNAssert.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"
#include "reports/workbook/BiffRecords.h"
#include "reports/workbook/LEStore.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qn {

namespace {

// {00020820-0000-0000-C000-000000000046}, an Excel worksheet, as stored.
constexpr CQNCompoundFile::ClassId kWorkbookClassId = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

CQNExcelXF StyleXF(uint16_t font, uint16_t format, uint8_t used)
{
    CQNExcelXF xf;
    xf.m_font = font;
    xf.m_format = format;
    xf.m_typeProtection = 0xFFF5; // style, locked, hidden
    xf.m_usedFlags = used;
    return xf;
}

// The most a row's merge fill can take: a BLANK record for every column.
constexpr size_t kMaxMergeFillBytes = 10 * kExcelMaxColumns;

// Formats written to every file before the added ones: the currency formats.
constexpr uint16_t kWrittenBuiltInFormats[] = {5, 6, 7, 8, 41, 42, 43, 44};

// Strings per EXTSST bucket: at least 8, and no more than 128 buckets.
uint16_t StringsPerBucket(size_t count)
{
    return uint16_t(std::max<size_t>(8, (count + 127) / 128));
}

} // namespace

std::unique_ptr<IQNExcelStore> CreateExcelStore(std::u16string_view path, Error* why)
{
    auto store = std::make_unique<CQNExcelStore>(path);
    if (!store->IsOpen()) {
        if (why)
            *why = store->GetOpenError();
        return nullptr;
    }
    return store;
}

CQNExcelStore::CQNExcelStore() : CQNExcelParent(nullptr)
{
    AddStandardTables();
}

CQNExcelStore::CQNExcelStore(std::u16string_view path) : CQNExcelParent(nullptr), m_path(Utf16ToUtf8(path))
{
    AddStandardTables();
    if (auto created = m_file.Create(m_path); !created) {
        m_openError = created.error();
        return;
    }
    m_file.SetClass(kWorkbookClassId);
    if (auto stream = m_file.CreateStream("Workbook"); !stream) {
        m_openError = stream.error();
        return;
    }
    m_open = true;
}

void CQNExcelStore::AddStandardTables()
{
    // The standard XF records of a new workbook; XF 15 is the default cell format.
    m_xfs.push_back(StyleXF(0, 0, 0x00));
    for (int i = 1; i <= 2; ++i)
        m_xfs.push_back(StyleXF(1, 0, 0xF4));
    for (int i = 3; i <= 4; ++i)
        m_xfs.push_back(StyleXF(2, 0, 0xF4));
    for (int i = 5; i <= 14; ++i)
        m_xfs.push_back(StyleXF(0, 0, 0xF4));
    CQNExcelXF cell;
    cell.m_typeProtection = 0x0001; // cell, locked, parent style 0
    m_xfs.push_back(cell);
    m_xfs.push_back(StyleXF(1, 43, 0xF8));
    m_xfs.push_back(StyleXF(1, 41, 0xF8));
    m_xfs.push_back(StyleXF(1, 44, 0xF8));
    m_xfs.push_back(StyleXF(1, 42, 0xF8));
    m_xfs.push_back(StyleXF(1, 9, 0xF8));
    for (size_t i = 0; i < m_xfs.size(); ++i)
        m_xfIndexOf.emplace(m_xfs[i].Key(), int(i)); // the first of equal records wins

    m_palette = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                 {0, 0, 255},   {255, 255, 0},   {255, 0, 255}, {0, 255, 255}};
}

CQNExcelStore::~CQNExcelStore()
{
    if (m_open) {
        if (auto closed = Close(); !closed)
            std::fprintf(stderr, "Error (%d) writing %s: %s\n", closed.error().code, m_path.c_str(),
                         closed.error().message.c_str());
    }
}

Result<void> CQNExcelStore::Close()
{
    if (!m_open)
        return m_file.Close(); // answers the same failure every time
    m_open = false;
    if (auto written = m_file.WriteStream(BuildStream()); !written) {
        (void)m_file.Close();
        return written;
    }
    return m_file.Close();
}

void CQNExcelStore::AddSheet(std::u16string_view name)
{
    GetExcelSheetByName(name);
}

CQNExcelSheet* CQNExcelStore::GetExcelSheetByName(std::u16string_view name)
{
    for (auto& [index, sheet] : m_sheets) {
        if (sheet->GetName() == name)
            return sheet.get();
    }
    const int index = m_sheets.empty() ? 0 : m_sheets.rbegin()->first + 1;
    auto sheet = std::make_unique<CQNExcelSheet>(this, std::u16string(name));
    CQNExcelSheet* result = sheet.get();
    m_sheets.emplace(index, std::move(sheet));
    return result;
}

CQNExcelSheet* CQNExcelStore::GetExcelSheet(int index)
{
    if (auto it = m_sheets.find(index); it != m_sheets.end())
        return it->second.get();
    return GetExcelSheetByName(u"Sheet " + AsciiToUtf16(FormatInt(int64_t(index) + 1)));
}

int CQNExcelStore::FindOrAddXF(const CQNExcelXF& xf)
{
    auto [it, added] = m_xfIndexOf.emplace(xf.Key(), int(m_xfs.size()));
    if (added)
        m_xfs.push_back(xf);
    return it->second;
}

int CQNExcelStore::FindOrAddColor(int red, int green, int blue)
{
    const Color color = {uint8_t(red), uint8_t(green), uint8_t(blue)};
    for (size_t i = 0; i < m_palette.size(); ++i) {
        if (m_palette[i] == color)
            return int(i);
    }
    if (m_palette.size() < kMaxPaletteColors) {
        m_palette.push_back(color);
        return int(m_palette.size() - 1);
    }
    // The PALETTE record has room for 56 colours: past that, the closest one stands in.
    size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < m_palette.size(); ++i) {
        int distance = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = int(m_palette[i][c]) - int(color[c]);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return int(best);
}

uint32_t CQNExcelStore::GetSharedStringIndex(std::u16string_view text) const
{
    auto it = m_sharedStringIndex.find(text);
    if (!QN_ASSERT(it != m_sharedStringIndex.end()))
        return 0;
    return it->second;
}

void CQNExcelStore::ResolveCellFormats()
{
    for (auto& [index, sheet] : m_sheets)
        sheet->PrepareForWriting();
    for (auto& [index, sheet] : m_sheets) {
        for (auto& [r, row] : sheet->Rows()) {
            for (auto& [c, cell] : row->Cells())
                cell->ResolveXF();
        }
    }
}

void CQNExcelStore::CollectSharedStrings()
{
    m_sharedStrings.clear();
    m_sharedStringIndex.clear();
    m_sharedStringUses = 0;
    for (auto& [index, sheet] : m_sheets) {
        for (auto& [r, row] : sheet->Rows()) {
            // DBCELL counts from one row's cells to the next in 16 bits: a row whose
            // records would not fit writes its texts as 14-byte LABELSST records instead.
            size_t rowBytes = 0;
            for (auto& [c, cell] : row->Cells())
                rowBytes += cell->RecordSizeWithLabel();
            row->SetSharesTexts(rowBytes + kMaxMergeFillBytes > 0xFFFF);
            for (auto& [c, cell] : row->Cells()) {
                if (!cell->UsesSharedString(row->SharesTexts()))
                    continue;
                const std::u16string_view text = cell->GetWrittenText();
                if (m_sharedStringIndex.emplace(text, uint32_t(m_sharedStrings.size())).second)
                    m_sharedStrings.push_back(text);
                ++m_sharedStringUses;
            }
        }
    }
}

std::vector<uint8_t> CQNExcelStore::BuildStream()
{
    ResolveCellFormats();
    CollectSharedStrings();

    CLEStore out;
    WriteGlobals(out);
    int sheetNumber = 0;
    for (auto& [index, sheet] : m_sheets)
        sheet->Write(out, sheetNumber++ == 0);
    for (auto& [index, sheet] : m_sheets) {
        out.Seek(sheet->m_boundSheetPosition);
        out.WriteU32(uint32_t(sheet->m_bofPosition));
    }
    // A stream under 4096 bytes would go to the mini stream, which some readers refuse for
    // the workbook; zeros after the last EOF are ignored.
    if (out.Size() < kMinStreamSize) {
        out.Seek(out.Size());
        const std::vector<uint8_t> zeros(kMinStreamSize - out.Size(), 0);
        out.WriteBytes(zeros.data(), zeros.size());
    }
    return out.TakeBytes();
}

void CQNExcelStore::WriteGlobals(CLEStore& out)
{
    biff::WriteBof(out, biff::kBofGlobals);

    out.WriteRecordHeader(biff::kWindow1, 18);
    for (uint16_t v : {0, 0, 12000, 9000, 0x0038, 0, 0, 1, 600})
        out.WriteU16(v);

    for (const CQNExcelFont& font : m_fonts.Fonts()) {
        const std::u16string_view name = std::u16string_view(font.m_name).substr(0, CQNExcelFont::kMaxNameLength);
        out.WriteRecordHeader(biff::kFont, 16 + 2 * name.size());
        out.WriteU16(uint16_t(font.m_size * 20)); // twips, truncated
        // Bit 0 repeats the weight for readers that take boldness from the flags.
        out.WriteU16(uint16_t((font.m_weight >= 700 ? 0x01 : 0) | (font.m_italic ? 0x02 : 0)
                              | (font.m_strikeout ? 0x08 : 0)));
        out.WriteU16(font.m_autoColor ? 0x7FFF : font.m_color);
        out.WriteU16(font.m_weight);
        out.WriteU16(uint16_t(font.m_escapement));
        out.WriteU8(uint8_t(font.m_underline));
        out.WriteU8(0); // family
        out.WriteU8(1); // character set
        out.WriteU8(0);
        out.WriteU8(uint8_t(name.size()));
        out.WriteU8(1); // 16-bit characters
        out.WriteUtf16(name);
    }

    auto writeFormat = [&out](uint16_t index, std::u16string_view text) {
        out.WriteRecordHeader(biff::kFormat, 5 + 2 * text.size());
        out.WriteU16(index);
        out.WriteU16(uint16_t(text.size()));
        out.WriteU8(1);
        out.WriteUtf16(text);
    };
    for (uint16_t index : kWrittenBuiltInFormats)
        writeFormat(index, m_formats.GetString(index));
    for (auto it = m_formats.Formats().lower_bound(FormatStringArray::kFirstUserIndex);
         it != m_formats.Formats().end(); ++it)
        writeFormat(it->first, it->second);

    for (const CQNExcelXF& xf : m_xfs) {
        out.WriteRecordHeader(biff::kXF, 20);
        out.WriteU16(xf.m_font);
        out.WriteU16(xf.m_format);
        out.WriteU16(xf.m_typeProtection);
        out.WriteU8(xf.m_alignment);
        out.WriteU8(xf.m_rotation);
        out.WriteU8(xf.m_indent);
        out.WriteU8(xf.m_usedFlags);
        out.WriteU32(xf.m_borderLines);
        out.WriteU32(xf.m_borderColors);
        out.WriteU16(xf.m_patternColors);
    }

    // Built-in styles: (XF, style): Comma, Comma [0], Currency, Currency [0], Normal, Percent.
    constexpr uint8_t kStyles[][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    for (const auto& style : kStyles) {
        out.WriteRecordHeader(biff::kStyle, 4);
        out.WriteU16(uint16_t(0x8000 | style[0]));
        out.WriteU8(style[1]);
        out.WriteU8(0xFF);
    }

    if (m_palette.size() > 8) {
        out.WriteRecordHeader(biff::kPalette, 226);
        out.WriteU16(56);
        for (size_t i = 8; i < 8 + 56; ++i) {
            const Color c = i < m_palette.size() ? m_palette[i] : Color{0, 0, 0};
            out.WriteU8(c[0]);
            out.WriteU8(c[1]);
            out.WriteU8(c[2]);
            out.WriteU8(0);
        }
    }

    for (auto& [index, sheet] : m_sheets) {
        const std::u16string_view name = sheet->GetWrittenName();
        out.WriteRecordHeader(biff::kBoundSheet, 8 + 2 * name.size());
        sheet->m_boundSheetPosition = out.Tell();
        out.WriteU32(0xFFFF); // the sheet's BOF position, patched once it is known
        out.WriteU8(0);       // visible
        out.WriteU8(0);       // worksheet
        out.WriteU8(uint8_t(name.size()));
        out.WriteU8(1);
        out.WriteUtf16(name);
    }

    if (!m_sharedStrings.empty())
        WriteSharedStrings(out);

    out.WriteRecordHeader(biff::kEof, 0);
}

// SST: the texts too long for LABEL records. A record holds at most 8224 bytes, so the
// table continues in CONTINUE records; a text split there goes on after its option byte
// repeated, and a text header (length and option byte) is never split. EXTSST follows
// with the stream position of every bucket's first text.
void CQNExcelStore::WriteSharedStrings(CLEStore& out)
{
    const uint16_t perBucket = StringsPerBucket(m_sharedStrings.size());
    struct BucketStart {
        uint32_t position;
        uint16_t offsetInRecord;
    };
    std::vector<BucketStart> buckets;

    size_t record = out.BeginRecord(biff::kSst);
    out.WriteU32(m_sharedStringUses);
    out.WriteU32(uint32_t(m_sharedStrings.size()));
    auto room = [&] { return kBiffMaxRecordBody - (out.Tell() - record - 4); };
    auto nextRecord = [&] {
        out.EndRecord(record);
        record = out.BeginRecord(biff::kContinue);
    };

    for (size_t i = 0; i < m_sharedStrings.size(); ++i) {
        std::u16string_view text = m_sharedStrings[i];
        // The header and at least one character stay together.
        if (room() < 3 + 2)
            nextRecord();
        if (i % perBucket == 0)
            buckets.push_back({uint32_t(out.Tell()), uint16_t(out.Tell() - record)});
        out.WriteU16(uint16_t(text.size()));
        out.WriteU8(1);
        while (!text.empty()) {
            size_t fits = std::min(text.size(), room() / 2);
            if (fits == 0) {
                nextRecord();
                out.WriteU8(1); // the option byte again, for the rest of the text
                fits = std::min(text.size(), room() / 2);
            }
            out.WriteUtf16(text.substr(0, fits));
            text.remove_prefix(fits);
        }
    }
    out.EndRecord(record);

    out.WriteRecordHeader(biff::kExtSst, 2 + 8 * buckets.size());
    out.WriteU16(perBucket);
    for (const BucketStart& b : buckets) {
        out.WriteU32(b.position);
        out.WriteU16(b.offsetInRecord);
        out.WriteU16(0);
    }
}

} // namespace qn
