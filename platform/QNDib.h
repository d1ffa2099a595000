#pragma once
// The device-independent bitmap layout that clipboard and drag-and-drop images travel in.
//
// Written: a 40-byte header (width, minus the height so that rows run from the top, one
// plane, 32 bits per pixel, no compression, image size width x height x 4, zero resolutions
// and colour counts), then the pixels as straight ARGB, little-endian (blue, green, red,
// alpha), rows from the top, no padding.
//
// Read: what other programs put there too: 12-byte core headers and 40-, 52-, 56-, 108- and
// 124-byte headers; 1, 4 and 8 bits per pixel through a colour table, 16, 24 and 32 bits,
// uncompressed or with bit-field masks; rows from the bottom or the top, padded to 4 bytes.
// Every size is checked against the bytes given; anything else (run-length compression,
// embedded JPEG or PNG, a table or rows beyond the data) is refused. A 32-bit image without
// an alpha mask whose alpha bytes are all 0 is opaque: most writers leave them unset.

#include "graphics/TMBMContext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kQNDibHeaderSize = 40;

// Empty for an invalid bitmap.
std::vector<uint8_t> EncodeDib(const TMBMContext& bitmap);
// Replaces the bitmap (straight ARGB) by the decoded image; false, leaving it empty, on
// anything refused.
bool DecodeDib(const uint8_t* data, size_t size, TMBMContext& bitmap);
