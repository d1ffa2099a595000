/*
 * Keeps one value under a kind tag and converts, compares and archives it. Scalars share a union,
 * while strings and blocks have members of their own, so the tag decides which storage counts. The
 * scalar setters, Assign and loading start from Clear, which leaves no data of the former kind
 * behind. Loading sets the tag last, so a value that could not be read whole stays empty.
 */
#include "kernel/QNVariant.h"

#include "kernel/QNArch.h"

#include <cmath>
#include <limits>

void CQNVariant::Clear()
{
    // Swapping with a temporary frees the heap buffer; clear() would keep its capacity.
    std::u16string().swap(m_string);
    std::vector<uint8_t>().swap(m_block);
    // The double is the widest member, so this zeroes the whole union.
    m_value.d = 0.0;
    m_kind = kQNVariantEmpty;
}

void CQNVariant::SetChar(char value) { Clear(); m_value.c = value; m_kind = kQNVariantChar; }
void CQNVariant::SetInt(int32_t value) { Clear(); m_value.i = value; m_kind = kQNVariantInt; }
void CQNVariant::SetFloat(float value) { Clear(); m_value.f = value; m_kind = kQNVariantFloat; }
void CQNVariant::SetUInt(uint32_t value) { Clear(); m_value.u = value; m_kind = kQNVariantUInt; }
void CQNVariant::SetDouble(double value) { Clear(); m_value.d = value; m_kind = kQNVariantDouble; }
void CQNVariant::SetBool(bool value) { Clear(); m_value.b = value; m_kind = kQNVariantBool; }

void CQNVariant::SetString(std::u16string_view text)
{
    // Only a change of kind needs Clear, to drop a block or scalar; clearing a string here would
    // throw away the buffer that assign can reuse.
    if (m_kind != kQNVariantString)
        Clear();
    m_string.assign(text); // keeps the buffer when it is large enough
    m_kind = kQNVariantString;
}

std::u16string_view CQNVariant::GetString() const
{
    return m_kind == kQNVariantString ? std::u16string_view(m_string) : std::u16string_view();
}

char CQNVariant::GetChar() const { return m_kind == kQNVariantChar ? m_value.c : char(0); }

bool CQNVariant::GetBool() const
{
    switch (m_kind) {
    case kQNVariantInt: return m_value.i != 0;
    case kQNVariantUInt: return m_value.u != 0;
    case kQNVariantBool: return m_value.b;
    default: return false;
    }
}

double CQNVariant::ToDouble() const
{
    switch (m_kind) {
    case kQNVariantDouble: return m_value.d;
    case kQNVariantInt:
    // Unsigned values go through the signed member as well, so 4294967295 comes out as -1.0.
    case kQNVariantUInt: return static_cast<double>(m_value.i);
    case kQNVariantFloat: return static_cast<double>(m_value.f);
    default: return 0.0;
    }
}

namespace {

// Truncation toward zero that stays defined for values outside the 32-bit range and NaN.
int32_t TruncateToInt(double value)
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both limits are exact in a double. 3e9 gives 2147483647, -3e9 gives -2147483648, and -2.7
    // passes both tests and is cut to -2.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

int32_t CQNVariant::ToInt() const
{
    switch (m_kind) {
    case kQNVariantInt:
    case kQNVariantUInt: return m_value.i;
    case kQNVariantFloat: return TruncateToInt(m_value.f);
    case kQNVariantDouble: return TruncateToInt(m_value.d);
    default: return 0;
    }
}

void CQNVariant::Assign(const CQNVariant& other)
{
    // Clear runs before anything is copied, so other must be a different object; operator= checks
    // that before it calls here.
    Clear();
    m_kind = other.m_kind;
    m_value = other.m_value;
    if (m_kind == kQNVariantString)
        m_string = other.m_string;
    else if (m_kind == kQNVariantBlock)
        m_block = other.m_block;
}

bool CQNVariant::IsEqual(const CQNVariant& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case kQNVariantChar: return m_value.c == other.m_value.c;
    case kQNVariantBool: return m_value.b == other.m_value.b;
    case kQNVariantInt:
    // Within one kind, equal bits mean equal integers, so the unsigned member serves for signed
    // values too.
    case kQNVariantUInt: return m_value.u == other.m_value.u;
    case kQNVariantFloat: return m_value.f == other.m_value.f;
    case kQNVariantString: return m_string == other.m_string;
    case kQNVariantDouble: {
        // 1.0 and 1.0000005 are equal. The relation does not chain: 0 equals 0.8e-6 and that
        // equals 1.6e-6, but 0 does not equal 1.6e-6. A NaN difference fails both tests, so two
        // infinities of the same sign are unequal.
        const double diff = m_value.d - other.m_value.d;
        return diff >= -1e-6 && diff <= 1e-6;
    }
    case kQNVariantBlock: return m_block == other.m_block;
    default: return true;
    }
}

void CQNVariant::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(m_kind);
        switch (m_kind) {
        case kQNVariantChar: archive.WriteChar8(m_value.c); break;
        case kQNVariantInt: archive.WriteLong(m_value.i); break;
        case kQNVariantFloat: archive.WriteFloat(m_value.f); break;
        case kQNVariantString:
            // The count is in UTF-16 units but Write takes bytes: a string of 3 units is stored as
            // the count 3 and 6 bytes.
            archive.WriteULong(static_cast<uint32_t>(m_string.size()));
            if (!m_string.empty())
                archive.Write(m_string.data(), 2 * m_string.size(), kQNSizeUtf16);
            break;
        case kQNVariantUInt: archive.WriteUInt(m_value.u); break;
        case kQNVariantDouble: archive.WriteDouble(m_value.d); break;
        case kQNVariantBool: archive.WriteBool(m_value.b); break;
        case kQNVariantBlock:
            archive.WriteULong(static_cast<uint32_t>(m_block.size()));
            if (!m_block.empty())
                archive.Write(m_block.data(), m_block.size(), kQNSizeBytes);
            break;
        default: break;
        }
        return;
    }

    // From here to the last line the kind stays empty, so each early return leaves an empty value.
    Clear();
    uint32_t kind = kQNVariantEmpty;
    archive.ReadUInt(kind);
    if (archive.IsFailed())
        return;
    switch (kind) {
    case kQNVariantEmpty: break;
    case kQNVariantChar: archive.ReadChar8(m_value.c); break;
    case kQNVariantInt: archive.ReadLong(m_value.i); break;
    case kQNVariantFloat: archive.ReadFloat(m_value.f); break;
    case kQNVariantString: {
        uint32_t count = 0;
        archive.ReadULong(count);
        // Checked before the string is sized, so that a damaged count does not decide how much
        // memory is allocated.
        if (!archive.CheckCount(count, 2))
            return;
        m_string.assign(count, u'\0');
        if (count > 0)
            archive.Read(m_string.data(), 2 * static_cast<size_t>(count), kQNSizeUtf16);
        break;
    }
    case kQNVariantUInt: archive.ReadUInt(m_value.u); break;
    case kQNVariantDouble: archive.ReadDouble(m_value.d); break;
    case kQNVariantBool: {
        bool flag = false;
        archive.ReadBool(flag);
        m_value.b = flag;
        break;
    }
    case kQNVariantBlock: {
        uint32_t count = 0;
        archive.ReadULong(count);
        if (!archive.CheckCount(count, 1))
            return;
        m_block.assign(count, 0);
        if (count > 0)
            archive.Read(m_block.data(), count, kQNSizeBytes);
        break;
    }
    default:
        // Nothing writes another kind, and the value that follows it cannot be skipped.
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    // A failed read may have left a partly filled string, block or scalar, which is dropped here.
    if (archive.IsFailed()) {
        Clear();
        return;
    }
    m_kind = static_cast<EQNVariantKind>(kind);
}
