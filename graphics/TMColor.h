#pragma once
// TM_COLOR: the 8-byte colour of every painter and of every stored style.
//
// Byte 0 is the kind (0-3), bytes 1-3 stay zero, bytes 4-7 the value: kinds 1-3 read them
// as alpha, red, green, blue; kind 0 reads them as one little-endian 32-bit integer. Only
// kind 2 carries alpha when drawn; kinds 0, 1 and 3 draw opaque.
//
// The stored form (written wherever a colour is saved) is produced and read by
// EncodeColorRecord / DecodeColorRecord below, byte for byte what the archive writes:
// bytes 0-3, then by kind: 0 one uint32, 1 and 2 four bytes, 3 four doubles in percent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct TM_COLOR {
    uint8_t kind = 1;
    uint8_t reserved[3] = {0, 0, 0};
    uint8_t value[4] = {0, 0, 0, 0}; // alpha, red, green, blue (kinds 1-3)

    // Black, kind 1.
    constexpr TM_COLOR() = default;
    // From a packed 0xAABBGGRR value (red lowest, alpha on top): kind 1.
    constexpr explicit TM_COLOR(uint32_t packed)
        : kind(1),
          value{uint8_t(packed >> 24), uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16)}
    {
    }
    static constexpr TM_COLOR FromArgb(uint8_t kind, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        TM_COLOR c;
        c.kind = kind;
        c.value[0] = a;
        c.value[1] = r;
        c.value[2] = g;
        c.value[3] = b;
        return c;
    }
    static constexpr TM_COLOR Rgb(uint8_t r, uint8_t g, uint8_t b) { return FromArgb(1, 0, r, g, b); }

    constexpr uint8_t Alpha() const { return value[0]; }
    constexpr uint8_t Red() const { return value[1]; }
    constexpr uint8_t Green() const { return value[2]; }
    constexpr uint8_t Blue() const { return value[3]; }
    // Kind 0's value: bytes 4-7 as a little-endian integer.
    constexpr uint32_t Int32Value() const
    {
        return uint32_t(value[0]) | uint32_t(value[1]) << 8 | uint32_t(value[2]) << 16 |
               uint32_t(value[3]) << 24;
    }

    // 0xAARRGGBB as drawn: kind 2 keeps its alpha, every other kind is opaque.
    constexpr uint32_t ToArgb() const
    {
        const uint32_t a = kind == 2 ? value[0] : 0xFF;
        return a << 24 | uint32_t(value[1]) << 16 | uint32_t(value[2]) << 8 | value[3];
    }

    // Bytes 1-3 never take part; kinds above 3 equal nothing, themselves included.
    friend constexpr bool operator==(const TM_COLOR& a, const TM_COLOR& b)
    {
        if (a.kind != b.kind || a.kind > 3)
            return false;
        return a.value[0] == b.value[0] && a.value[1] == b.value[1] && a.value[2] == b.value[2] &&
               a.value[3] == b.value[3];
    }
};
static_assert(sizeof(TM_COLOR) == 8);

// Kind 2 from a packed 0xAABBGGRR value; a given alpha replaces AA.
TM_COLOR MakeArgbColor(uint32_t packed, const uint8_t* alpha = nullptr);

// The percent factors of kind-3 records. Reading multiplies by the double just above 2.55
// and truncates: with it every byte comes back unchanged (the nearest double to 2.55 would
// lose one on 144 of the 256 values). Out-of-range or non-finite percentages from a damaged
// file clamp to 0..255 instead of overflowing the byte.
inline constexpr double kColorByteToPercent = 0.39215686274509803;
inline constexpr double kColorPercentToByte = 2.5500000000000003;
double ColorByteToPercent(uint8_t byte);
uint8_t ColorPercentToByte(double percent);

// Stored form of a colour, little-endian.
std::vector<uint8_t> EncodeColorRecord(const TM_COLOR& color);
// Reads one record from the front of bytes; returns the bytes used, 0 when they run out
// (the colour is then left as it was).
size_t DecodeColorRecord(std::span<const uint8_t> bytes, TM_COLOR& color);

class CQNArch;
// Writes or reads one colour record through an archive (the direction is the archive's).
// A damaged record fails the archive and leaves the colour as it was.
void SerializeColor(CQNArch& archive, TM_COLOR& color);
