/*
 * Turns bytes into Base64 text and back with one alphabet string, from which the decode table is
 * computed at compile time, so the two directions cannot drift apart. Both directions take three
 * bytes to four characters through a 24-bit group and then handle a shorter rest. EncodeToString
 * sizes its buffer with EncodedLength before it calls Encode.
 */
#include "exchange/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    // Stops at 64 so that the padding character stays at -1, like the characters outside the
    // alphabet.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

} // namespace

const char* CBase64::Alphabet() { return kAlphabet; }

// Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. A terminating zero is
// not counted.
int CBase64::EncodedLength(int length) { return length < 1 ? 0 : (length + 2) / 3 * 4; }

int CBase64::Encode(const uint8_t* data, char* out, int length)
{
    if (!data || !out || length < 1)
        return 0;
    char* p = out;
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = kAlphabet[v & 63];
    }
    const int rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (rest == 2)
            v |= uint32_t(data[i + 1]) << 8;
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
    return static_cast<int>(p - out);
}

int CBase64::Decode(const char* text, uint8_t* out, int length)
{
    if (!text || !out || length < 1)
        return 0;
    int written = 0;
    uint32_t group = 0;
    int count = 0;
    auto put = [&](uint8_t b) {
        if (written < length)
            out[written++] = b;
    };
    for (const char* p = text; *p && *p != '='; ++p) {
        const int v = kDecode[static_cast<unsigned char>(*p)];
        if (v < 0)
            continue;
        group = group << 6 | uint32_t(v);
        if (++count == 4) {
            put(uint8_t(group >> 16));
            put(uint8_t(group >> 8));
            put(uint8_t(group));
            group = 0;
            count = 0;
        }
        if (written >= length)
            return written;
    }
    // Two characters hold 12 bits, one byte above 4 spare bits; three hold 18, two bytes above 2
    // spare bits. A single leftover character has only 6 bits and is dropped.
    if (count == 2) {
        put(uint8_t(group >> 4));
    } else if (count == 3) {
        put(uint8_t(group >> 10));
        put(uint8_t(group >> 2));
    }
    return written;
}

std::string CBase64::EncodeToString(const uint8_t* data, int length)
{
    std::string text(static_cast<size_t>(EncodedLength(length)), '\0');
    CBase64 coder;
    // Encode returns 0 for null data, and the resize then leaves an empty string instead of a run
    // of zero characters.
    text.resize(static_cast<size_t>(coder.Encode(data, text.data(), length)));
    return text;
}
