#pragma once
// Parsed-formula tokens of a FORMULA record: a token byte (ptg) and its operands, written in
// the byte layout BIFF8 gives each token class.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qn {

class CLEStore;

class IFormulaToken {
public:
    virtual ~IFormulaToken() = default;
    virtual size_t Size() const = 0; // bytes written
    virtual void Write(CLEStore& out) const = 0;
};

// Operators: the byte alone.
class CFormulaToken0 : public IFormulaToken {
public:
    explicit CFormulaToken0(uint8_t ptg) : m_ptg(ptg) {}
    size_t Size() const override { return 1; }
    void Write(CLEStore& out) const override;

private:
    uint8_t m_ptg;
};

// One operand of 1 or 2 bytes (a bool, an integer, a function index).
class CFormulaToken1i : public IFormulaToken {
public:
    CFormulaToken1i(uint8_t ptg, int operand, int operandBytes)
        : m_ptg(ptg), m_operand(operand), m_operandBytes(operandBytes) {}
    size_t Size() const override { return 1 + size_t(m_operandBytes); }
    void Write(CLEStore& out) const override;

private:
    uint8_t m_ptg;
    int m_operand;
    int m_operandBytes;
};

// Two operands: a byte and a 16-bit word (argument count and function index), or two
// words (row and column word of a cell reference).
class CFormulaToken2i : public IFormulaToken {
public:
    CFormulaToken2i(uint8_t ptg, int first, int firstBytes, int second)
        : m_ptg(ptg), m_first(first), m_firstBytes(firstBytes), m_second(second) {}
    size_t Size() const override { return 1 + size_t(m_firstBytes) + 2; }
    void Write(CLEStore& out) const override;

private:
    uint8_t m_ptg;
    int m_first;
    int m_firstBytes;
    int m_second;
};

// Four 16-bit operands: first row, last row, first column word, last column word.
class CFormulaToken4us : public IFormulaToken {
public:
    CFormulaToken4us(uint8_t ptg, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
        : m_ptg(ptg), m_words{a, b, c, d} {}
    size_t Size() const override { return 9; }
    void Write(CLEStore& out) const override;

private:
    uint8_t m_ptg;
    uint16_t m_words[4];
};

// A cell's formula: its tokens in order.
class CQNHaveFormula {
public:
    // Excel refuses formulas whose token bytes exceed this.
    static constexpr size_t kMaxTokenBytes = 1800;

    // Builds the token for a token byte and its operands; false (nothing added) for an
    // unknown token byte, a wrong operand count, an operand out of range, or a formula
    // that would grow past kMaxTokenBytes.
    bool AddToken(int ptg, std::initializer_list<int> operands);

    size_t TokenBytes() const { return m_bytes; }
    void WriteTokens(CLEStore& out) const;

private:
    std::vector<std::unique_ptr<IFormulaToken>> m_tokens;
    size_t m_bytes = 0;
};

} // namespace qn
