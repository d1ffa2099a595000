/*
 * Converts colours between TM_COLOR and their stored record, whose length depends on the kind in
 * its first byte. SerializeColor moves the bytes through an archive and leaves their layout to
 * EncodeColorRecord and DecodeColorRecord, so the format is defined once. The byte helpers shift
 * instead of copying memory, which keeps records little-endian on every host.
 */
#include "graphics/TMColor.h"

#include "kernel/QNArch.h"

#include <bit>
#include <cmath>
#include <cstring>

TM_COLOR MakeArgbColor(uint32_t packed, const uint8_t* alpha)
{
    TM_COLOR c(packed);
    // The constructor sets kind 1, which draws opaque; only kind 2 makes the alpha count.
    c.kind = 2;
    if (alpha)
        c.value[0] = *alpha;
    return c;
}

double ColorByteToPercent(uint8_t byte) { return double(byte) * kColorByteToPercent; }

uint8_t ColorPercentToByte(double percent)
{
    const double b = percent * kColorPercentToByte;
    if (!(b > 0.0)) // negative, zero and NaN
        return 0;
    // Infinity ends here too. The test must precede the cast, which is undefined for values a byte
    // cannot hold; below it 50 percent gives 127.5 and so 127.
    if (b >= 255.0)
        return 255;
    return static_cast<uint8_t>(b); // truncation toward zero
}

namespace {

void PutDouble(std::vector<uint8_t>& out, double d)
{
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
}

double GetDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(p[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

std::vector<uint8_t> EncodeColorRecord(const TM_COLOR& color)
{
    std::vector<uint8_t> out;
    // The longest record, kind 3, has 4 head bytes and four 8-byte doubles.
    out.reserve(36);
    out.push_back(color.kind);
    for (uint8_t b : color.reserved)
        out.push_back(b);
    switch (color.kind) {
    case 0: // one 32-bit integer, little-endian: the value bytes as they lie
    case 1:
    case 2:
        for (uint8_t b : color.value)
            out.push_back(b);
        break;
    case 3:
        for (uint8_t b : color.value)
            PutDouble(out, ColorByteToPercent(b));
        break;
    // Kinds above 3 store the head alone, and decoding gives them a value of zeros.
    default:
        break;
    }
    return out;
}

size_t DecodeColorRecord(std::span<const uint8_t> bytes, TM_COLOR& color)
{
    if (bytes.size() < 4)
        return 0;
    const uint8_t kind = bytes[0];
    // Totals are 8 bytes for kinds 0 to 2, 36 for kind 3 and 4 for the others. The lengths must
    // match what EncodeColorRecord writes.
    size_t need = 4;
    if (kind <= 2)
        need += 4;
    else if (kind == 3)
        need += 32;
    if (bytes.size() < need)
        return 0;
    TM_COLOR c;
    c.kind = kind;
    std::memcpy(c.reserved, bytes.data() + 1, 3);
    std::memset(c.value, 0, 4);
    if (kind <= 2) {
        std::memcpy(c.value, bytes.data() + 4, 4);
    } else if (kind == 3) {
        for (int i = 0; i < 4; ++i)
            c.value[i] = ColorPercentToByte(GetDouble(bytes.data() + 4 + 8 * i));
    }
    color = c;
    return need;
}

void SerializeColor(CQNArch& archive, TM_COLOR& color)
{
    if (archive.IsStoring()) {
        const std::vector<uint8_t> bytes = EncodeColorRecord(color);
        archive.Write(bytes.data(), bytes.size(), kQNSizeBytes);
        return;
    }
    // The kind decides how long the record is: read the fixed head first.
    uint8_t bytes[36];
    if (archive.Read(bytes, 4, kQNSizeBytes) != 4)
        return;
    // The same length rule as in DecodeColorRecord; keep the two in step. The longest case, 4 +
    // 32, exactly fills the buffer.
    const size_t rest = bytes[0] <= 2 ? 4 : bytes[0] == 3 ? 32 : 0;
    if (rest && archive.Read(bytes + 4, rest, kQNSizeBytes) != rest)
        return;
    DecodeColorRecord(std::span<const uint8_t>(bytes, 4 + rest), color);
}
