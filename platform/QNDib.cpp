/*
 * Converts a TMBMContext to the bytes of a device-independent bitmap and back. Encoding writes one
 * fixed layout. Decoding moves an offset past the header, the masks and the colour table, checking
 * the remaining size before each is read, and then turns each pixel into ARGB through the palette
 * or four Channel objects. The bitmap is filled only at the very end, from a complete pixel
 * buffer.
 */
#include "platform/QNDib.h"

#include <cstring>

namespace {

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Bytes are placed one by one, lowest first, so the layout depends neither on the host's byte
// order nor on the alignment of p.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// One colour channel of a masked pixel, scaled to 8 bits; 255 for an empty mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // Mask 0x03E0 gives shift 5 and max 31. An empty mask must return first, since the loop below
    // stops only at a set bit.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1u))
            ++shift;
        max = mask >> shift;
    }

    uint32_t Get(uint32_t pixel, uint32_t ifEmpty) const
    {
        if (!mask)
            return ifEmpty;
        // 64 bits are needed because a mask may span the whole pixel, and v * 255 would then
        // overflow 32. Adding max / 2 rounds to nearest: 16 in a 5-bit channel gives (4080 + 15) /
        // 31 = 132, and 31 gives 255.
        const uint64_t v = (pixel & mask) >> shift;
        return uint32_t((v * 255 + max / 2) / max);
    }
};

} // namespace

std::vector<uint8_t> EncodeDib(const TMBMContext& bitmap)
{
    if (!bitmap.IsValid())
        return {};
    const size_t width = size_t(bitmap.GetWidth()), height = size_t(bitmap.GetHeight());
    const size_t imageSize = width * height * 4;
    std::vector<uint8_t> dib(kQNDibHeaderSize + imageSize, 0);
    uint8_t* h = dib.data();
    Put32(h + 0, uint32_t(kQNDibHeaderSize));
    Put32(h + 4, uint32_t(width));
    Put32(h + 8, uint32_t(-int32_t(height))); // negative: rows from the top
    Put16(h + 12, 1);
    Put16(h + 14, 32);
    Put32(h + 16, kRgb);
    Put32(h + 20, uint32_t(imageSize));
    uint8_t* out = h + kQNDibHeaderSize;
    for (uint32_t argb : bitmap.GetBits()) {
        Put32(out, argb);
        out += 4;
    }
    return dib;
}

bool DecodeDib(const uint8_t* data, size_t size, TMBMContext& bitmap)
{
    // Cleared first, so every refusal below leaves the bitmap empty without further work.
    bitmap.Clear();
    if (!data || size < 12)
        return false;
    const uint32_t headerSize = Get32(data);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (size < headerSize)
        return false;

    // Signed 64-bit values hold both the unsigned 16-bit sizes of a core header and the negated
    // height when a longer header gives -2147483648.
    int64_t width, height;
    uint32_t planes, bits, compression = kRgb, usedColours = 0;
    if (core) {
        width = Get16(data + 4);
        height = Get16(data + 6);
        planes = Get16(data + 8);
        bits = Get16(data + 10);
    } else {
        width = int32_t(Get32(data + 4));
        height = int32_t(Get32(data + 8));
        planes = Get16(data + 12);
        bits = Get16(data + 14);
        compression = Get32(data + 16);
        usedColours = Get32(data + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // The signs are tested before the product, so the casts to unsigned are exact and the product
    // fits in 64 bits. The limit also bounds the pixel buffer allocated later.
    if (planes != 1 || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxBitmapPixels)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;

    // Masks: inside headers of 52 bytes and more, after a 40-byte one.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t offset = headerSize;
    const bool masked = compression == kBitFields || compression == kAlphaBitFields;
    if (masked) {
        if (bits != 16 && bits != 32)
            return false;
        // After a 40-byte header the masks follow it (three, or four with alpha); longer
        // headers hold red, green and blue from byte 40 and, from 56 bytes up, alpha at 52.
        const int count = headerSize == 40 ? (compression == kAlphaBitFields ? 4 : 3) : (headerSize >= 56 ? 4 : 3);
        if (headerSize == 40) {
            if (size < offset + 4u * count)
                return false;
            offset += 4u * count;
        }
        // Byte 40 is right in both cases: it is the first byte after a 40-byte header and the red
        // mask inside a longer one. With a count of three the alpha mask stays 0, which makes the
        // pixels opaque.
        for (int i = 0; i < count; ++i)
            masks[i] = Get32(data + 40 + 4 * i);
    } else if (compression != kRgb) {
        return false;
    }

    // The colour table.
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        const uint32_t colours = usedColours == 0 ? full : usedColours;
        if (colours > full)
            return false;
        const size_t entry = core ? 3 : 4;
        // The offset is compared first so that the subtraction cannot wrap. Dividing the bytes
        // left, instead of multiplying the count, avoids an overflow.
        if (size < offset || (size - offset) / entry < colours)
            return false;
        palette.resize(colours);
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* c = data + offset + i * entry;
            // Entries are stored blue, green, red; the fourth byte of the longer entry is ignored
            // and the colour is made opaque.
            palette[i] = 0xFF000000u | (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
        }
        offset += colours * entry;
    } else if (usedColours != 0 && !core) {
        // A table may follow even for true-colour images; it is not used.
        if (usedColours > 256 || size < offset + usedColours * 4u)
            return false;
        offset += usedColours * 4u;
    }

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes for 15 used.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (size < offset || (size - offset) / stride < uint64_t(height))
        return false;

    // Without masks in the data, 16-bit pixels are read as 5-5-5 with the top bit unused, and
    // wider ones as blue, green, red from the lowest byte up.
    if (!masked) {
        if (bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bits >= 24) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            if (bits == 32)
                masks[3] = 0xFF000000; // dropped below when no pixel sets it
        }
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        // Output rows run from the top. In a bottom-up image of height 3, output row 0 therefore
        // reads stored row 2.
        const uint8_t* row = data + offset + uint64_t(topDown ? y : height - 1 - y) * stride;
        uint32_t* out = pixels.data() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb;
            if (bits <= 8) {
                const uint64_t bit = uint64_t(x) * bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the low
                // half of that byte.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The table may hold fewer colours than the bit depth can name, so an index can
                // point past its end.
                if (index >= palette.size())
                    return false;
                argb = palette[index];
            } else {
                uint32_t raw;
                if (bits == 16)
                    raw = Get16(row + x * 2);
                else if (bits == 24)
                    raw = uint32_t(row[x * 3]) | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
                else
                    raw = Get32(row + x * 4);
                const uint32_t a = alpha.Get(raw, 255);
                // Only an alpha that was really read counts; the 255 supplied for an empty mask
                // does not.
                anyAlpha = anyAlpha || (alpha.mask && a != 0);
                argb = (a << 24) | (red.Get(raw, 0) << 16) | (green.Get(raw, 0) << 8) | blue.Get(raw, 0);
            }
            out[x] = argb;
        }
    }
    // A plain 32-bit image whose alpha bytes are all 0 never meant them.
    if (bits == 32 && !masked && !anyAlpha)
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
    return bitmap.CreateFromBuffer(int(width), int(height), TM_PF_ARGB32, std::move(pixels));
}
