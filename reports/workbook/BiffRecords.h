#pragma once
// BIFF8 record ids the workbook writes.

#include "reports/workbook/LEStore.h"

#include <cstdint>

namespace qn::biff {

inline constexpr uint16_t kFormula = 0x0006;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kPalette = 0x0092;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kDbCell = 0x00D7;
inline constexpr uint16_t kXF = 0x00E0;
inline constexpr uint16_t kMergedCells = 0x00E5;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kExtSst = 0x00FF;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kWindow2 = 0x023E;
inline constexpr uint16_t kStyle = 0x0293;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kBof = 0x0809;

// BOF substream types.
inline constexpr uint16_t kBofGlobals = 0x0005;
inline constexpr uint16_t kBofWorksheet = 0x0010;

// Size of a ROW record with its header.
inline constexpr uint32_t kRowRecordSize = 20;

// BOF of the globals or of a sheet: BIFF8, build and year of the writing application,
// file history flags, lowest version that reads the file.
inline void WriteBof(CLEStore& out, uint16_t type)
{
    out.WriteRecordHeader(kBof, 16);
    out.WriteU16(0x0600);
    out.WriteU16(type);
    out.WriteU16(0x2775);
    out.WriteU16(0x07CD);
    out.WriteU32(0x80C9);
    out.WriteU32(0x0206);
}

} // namespace qn::biff
