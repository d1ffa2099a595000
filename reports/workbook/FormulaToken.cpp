/*
 * Builds the tokens of a cell formula and writes them as BIFF8 bytes. AddToken picks a token class
 * by the token byte, checks the operands and reorders them from the caller's order to the stored
 * order. WriteTokens later emits the tokens in the order they were added. The byte total kept in
 * m_bytes relies on each class's Size matching what its Write puts out.
 */
#include "reports/workbook/FormulaToken.h"

#include "reports/workbook/LEStore.h"

namespace qn {

namespace {

void WriteSized(CLEStore& out, int value, int bytes)
{
    // Any width other than 1 is written as two bytes, and higher bits are dropped, so the range
    // checks belong in AddToken.
    if (bytes == 1)
        out.WriteU8(uint8_t(value));
    else
        out.WriteU16(uint16_t(value));
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Column word of a reference: column bits 0-7, 0x4000 column relative, 0x8000 row relative.
uint16_t ColumnWord(int column, int columnRelative, int rowRelative)
{
    // Column 2 with both flags set gives 0x0002 | 0x4000 | 0x8000 = 0xC002. A flag counts as set
    // when it is not zero.
    return uint16_t((column & 0xFF) | (columnRelative ? 0x4000 : 0) | (rowRelative ? 0x8000 : 0));
}

// The BIFF8 sheet grid: 256 columns by 65536 rows, counted from 0.
constexpr int kLastColumn = 255;
constexpr int kLastRow = 65535;

} // namespace

void CFormulaToken0::Write(CLEStore& out) const
{
    out.WriteU8(m_ptg);
}

void CFormulaToken1i::Write(CLEStore& out) const
{
    out.WriteU8(m_ptg);
    WriteSized(out, m_operand, m_operandBytes);
}

void CFormulaToken2i::Write(CLEStore& out) const
{
    out.WriteU8(m_ptg);
    // For a function this is the one-byte argument count, followed by the function index; for a
    // cell reference it is the two-byte row, followed by the column word.
    WriteSized(out, m_first, m_firstBytes);
    out.WriteU16(uint16_t(m_second));
}

void CFormulaToken4us::Write(CLEStore& out) const
{
    out.WriteU8(m_ptg);
    for (uint16_t w : m_words)
        out.WriteU16(w);
}

bool CQNHaveFormula::AddToken(int ptg, std::initializer_list<int> operands)
{
    const int* op = operands.begin();
    const size_t n = operands.size();
    std::unique_ptr<IFormulaToken> token;
    // The tests below use the full int, so 0x103 is refused although its low byte is 0x03.
    const uint8_t byte = uint8_t(ptg);
    if (ptg >= 0x03 && ptg <= 0x14) {
        if (n == 0)
            token = std::make_unique<CFormulaToken0>(byte);
    } else if (ptg == 0x1D) {
        // Any nonzero operand is stored as 1.
        if (n == 1)
            token = std::make_unique<CFormulaToken1i>(byte, op[0] ? 1 : 0, 1);
    } else if (ptg == 0x1E || ptg == 0x21 || ptg == 0x41 || ptg == 0x61) {
        // An integer constant (0x1E) or a function with a fixed argument count; 0x21, 0x41 and
        // 0x61 are its reference, value and array classes.
        if (n == 1 && InRange(op[0], 0, 0xFFFF))
            token = std::make_unique<CFormulaToken1i>(byte, op[0], 2);
    } else if (ptg == 0x22 || ptg == 0x42 || ptg == 0x62) {
        // Operands (function index, argument count); written count first.
        if (n == 2 && InRange(op[0], 0, 0x7FFF) && InRange(op[1], 0, 0x7F))
            token = std::make_unique<CFormulaToken2i>(byte, op[1], 1, op[0]);
    } else if (ptg == 0x24 || ptg == 0x44 || ptg == 0x64) {
        // Operands (column, row, column relative, row relative).
        if (n == 4 && InRange(op[0], 0, kLastColumn) && InRange(op[1], 0, kLastRow))
            token = std::make_unique<CFormulaToken2i>(byte, op[1], 2, ColumnWord(op[0], op[2], op[3]));
    } else if (ptg == 0x25 || ptg == 0x45 || ptg == 0x65) {
        // Operands (first column, first row, last column, last row, then the four
        // relative flags in the same order).
        if (n == 8 && InRange(op[0], 0, kLastColumn) && InRange(op[1], 0, kLastRow)
            && InRange(op[2], 0, kLastColumn) && InRange(op[3], 0, kLastRow))
            token = std::make_unique<CFormulaToken4us>(byte, uint16_t(op[1]), uint16_t(op[3]),
                                                       ColumnWord(op[0], op[4], op[5]),
                                                       ColumnWord(op[2], op[6], op[7]));
    }
    // A failed check above leaves the token null, and that is tested before Size is called. The
    // limit itself is allowed: a cell reference takes 5 bytes, so 360 of them make exactly 1800
    // and one more token is refused.
    if (!token || m_bytes + token->Size() > kMaxTokenBytes)
        return false;
    m_bytes += token->Size();
    m_tokens.push_back(std::move(token));
    return true;
}

void CQNHaveFormula::WriteTokens(CLEStore& out) const
{
    for (const auto& token : m_tokens)
        token->Write(out);
}

} // namespace qn
