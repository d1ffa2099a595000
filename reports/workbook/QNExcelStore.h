#pragma once
// An Excel 97-2003 workbook: a BIFF8 record stream named "Workbook" in a compound file.
//
// The user (the Excel report writer) makes the workbook with CreateExcelStore, fills its
// sheets, rows and cells, and then closes it: Close builds the whole stream in memory
// (workbook globals, then every sheet in creation order), patches the sheet offsets, pads
// the stream to at least 4096 bytes so that it never lands in the mini stream, and writes
// the file in one go. Destroying a workbook that was not closed closes it and reports a
// failure on the standard error stream only; call Close to learn the result.
//
// The workbook owns its sheets, rows and cells and the workbook-wide tables (fonts, cell
// formats, number formats, palette) that cell formats point into.

#include "kernel/QNResult.h"
#include "reports/workbook/FormatStringArray.h"
#include "reports/workbook/QNCompoundFile.h"
#include "reports/workbook/QNExcelFontTable.h"
#include "reports/workbook/QNExcelParent.h"
#include "reports/workbook/QNExcelSheet.h"
#include "reports/workbook/QNHaveXF.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qn {

class CLEStore;

class IQNExcelStore {
public:
    virtual ~IQNExcelStore() = default;
    // Same as GetSheetByName, the sheet dropped.
    virtual void AddSheet(std::u16string_view name) = 0;
    // The sheet with exactly this name; otherwise a new sheet with the next creation index.
    virtual IQNExcelSheet* GetSheetByName(std::u16string_view name) = 0;
    // The sheet with this creation index; otherwise GetSheetByName("Sheet <index + 1>").
    virtual IQNExcelSheet* GetSheet(int index) = 0;
    virtual int GetSheetCount() const = 0;
    virtual bool IsOpen() const = 0;
    // Writes the file (once); later calls answer the first result.
    virtual Result<void> Close() = 0;
};

// Makes a workbook on a path (replacing a file there); null when the file cannot be made,
// with the reason (libgsf's message) in *why when given.
std::unique_ptr<IQNExcelStore> CreateExcelStore(std::u16string_view path, Error* why = nullptr);

class CQNExcelStore final : public IQNExcelStore, public CQNExcelParent {
public:
    using Color = std::array<uint8_t, 3>; // red, green, blue
    static constexpr size_t kMaxPaletteColors = 64; // 8 fixed, 56 in the PALETTE record
    static constexpr size_t kMinStreamSize = 4096;

    // A workbook on a file; IsOpen tells whether the file could be made, GetOpenError why not.
    explicit CQNExcelStore(std::u16string_view path);
    // A workbook without a file, for BuildStream alone; it is never open.
    CQNExcelStore();
    ~CQNExcelStore() override;

    void AddSheet(std::u16string_view name) override;
    IQNExcelSheet* GetSheetByName(std::u16string_view name) override { return GetExcelSheetByName(name); }
    IQNExcelSheet* GetSheet(int index) override { return GetExcelSheet(index); }
    int GetSheetCount() const override { return int(m_sheets.size()); }
    bool IsOpen() const override { return m_open; }
    const Error& GetOpenError() const { return m_openError; }
    Result<void> Close() override;

    CQNExcelSheet* GetExcelSheetByName(std::u16string_view name);
    CQNExcelSheet* GetExcelSheet(int index);

    CQNExcelStore& GetStore() const override { return const_cast<CQNExcelStore&>(*this); }

    // Workbook-wide tables, for the cells' formats.
    CQNExcelFontTable& GetFontTable() { return m_fonts; }
    FormatStringArray& GetFormats() { return m_formats; }
    const FormatStringArray& GetFormats() const { return m_formats; }
    const CQNExcelXF& GetXF(int index) const { return m_xfs.at(size_t(index)); }
    const std::vector<CQNExcelXF>& GetXFs() const { return m_xfs; }
    int FindOrAddXF(const CQNExcelXF& xf);
    // Palette index of the colour; when the palette is full, the index of the nearest colour.
    int FindOrAddColor(int red, int green, int blue);
    const std::vector<Color>& GetPalette() const { return m_palette; }

    // Index of a long text in the shared string table (during BuildStream).
    uint32_t GetSharedStringIndex(std::u16string_view text) const;

    // The "Workbook" stream as Close writes it, padding included. Also usable on a workbook
    // that is not open.
    std::vector<uint8_t> BuildStream();

private:
    void AddStandardTables();
    void ResolveCellFormats();
    void CollectSharedStrings();
    void WriteGlobals(CLEStore& out);
    void WriteSharedStrings(CLEStore& out);

    CQNCompoundFile m_file;
    bool m_open = false;
    Error m_openError;
    std::string m_path; // UTF-8

    CQNExcelFontTable m_fonts;
    std::vector<CQNExcelXF> m_xfs;
    std::unordered_map<std::string, int> m_xfIndexOf;
    std::map<int, std::unique_ptr<CQNExcelSheet>> m_sheets;
    std::vector<Color> m_palette;
    FormatStringArray m_formats;

    // Texts too long for a LABEL record, in order of first use, and how many cells use them.
    std::vector<std::u16string_view> m_sharedStrings;
    std::unordered_map<std::u16string_view, uint32_t> m_sharedStringIndex;
    uint32_t m_sharedStringUses = 0;
};

} // namespace qn
