#pragma once
// A tagged value of one of eight kinds, used by the kernel's typed properties and by style
// attributes. The kind numbers are stored in files:
//   0 empty, 1 char (8-bit), 2 int (signed 32-bit), 3 float, 4 UTF-16 string,
//   5 unsigned 32-bit, 6 double, 7 bool, 8 byte block.
// Archive form: the kind as unsigned 32-bit, then the value (strings and blocks as an
// unsigned 32-bit count of units or bytes followed by them, no terminator).
//
// Equality needs equal kinds; doubles are equal within 1e-6 inclusive, every other kind
// compares exactly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CQNArch;

enum EQNVariantKind : uint32_t {
    kQNVariantEmpty = 0,
    kQNVariantChar = 1,
    kQNVariantInt = 2,
    kQNVariantFloat = 3,
    kQNVariantString = 4,
    kQNVariantUInt = 5,
    kQNVariantDouble = 6,
    kQNVariantBool = 7,
    kQNVariantBlock = 8,
};

class CQNVariant {
public:
    CQNVariant() = default;
    CQNVariant(const CQNVariant& other) { Assign(other); }
    CQNVariant& operator=(const CQNVariant& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    ~CQNVariant() { Clear(); }

    EQNVariantKind GetKind() const { return m_kind; }
    // Frees a string or block and makes the value empty.
    void Clear();

    void SetChar(char value);
    void SetInt(int32_t value);
    void SetFloat(float value);
    void SetUInt(uint32_t value);
    void SetDouble(double value);
    void SetBool(bool value);
    // Reuses the string's buffer when it is large enough.
    void SetString(std::u16string_view text);

    // Empty unless the kind is string.
    std::u16string_view GetString() const;
    // 0 unless the kind is char.
    char GetChar() const;
    // Int and unsigned: not 0; bool: the flag; otherwise false.
    bool GetBool() const;
    // Empty unless the kind is block.
    const std::vector<uint8_t>& GetBlock() const { return m_block; }

    // Double as is, int and unsigned as signed 32-bit, float widened; otherwise 0.
    double ToDouble() const;
    double GetDouble() const { return ToDouble(); }
    // Int and unsigned as the 32-bit value, float and double truncated toward zero (clamped to
    // the 32-bit range); otherwise 0.
    int32_t ToInt() const;
    uint32_t GetUInt() const { return static_cast<uint32_t>(ToInt()); }

    void Assign(const CQNVariant& other);
    bool IsEqual(const CQNVariant& other) const;

    // Stores or loads by the archive's direction. A loaded kind outside 0..8 fails the archive.
    void Serialize(CQNArch& archive);

private:
    union Scalar {
        char c;
        int32_t i;
        float f;
        uint32_t u;
        double d;
        bool b;
    };

    EQNVariantKind m_kind = kQNVariantEmpty;
    Scalar m_value{.d = 0.0};
    std::u16string m_string;     // kind 4; keeps its capacity across SetString
    std::vector<uint8_t> m_block; // kind 8
};
