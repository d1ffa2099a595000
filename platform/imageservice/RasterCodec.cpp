// PNG codec behind the image-service entry point, over QImage. Only "GetIMService" is
// exported. Everything here reads bytes that came from files: sizes are checked against
// the raw-image bound before anything is allocated.

#include "graphics/QNImageService.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace {

constexpr size_t kHeader = kRawImageHeaderSize;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26; // kMaxBitmapPixels, without linking graphics

size_t RawSize(int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > kMaxPixels)
        return 0;
    return kHeader + size_t(w) * size_t(h) * 4;
}

int32_t GetInt32(const uint8_t* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}

void PutInt32(uint8_t* p, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

class CRasterCodec final : public IQNImageService {
public:
    size_t Decode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t destinationSize,
                  const char* format) override
    {
        if (!source || sourceSize == 0 || sourceSize > size_t(INT32_MAX) || !format ||
            std::strcmp(format, "bmp") != 0)
            return 0;
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(source),
                                                         qsizetype(sourceSize));
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        // The header's size first: an image too large is refused before it is decoded.
        const QSize size = reader.size();
        const size_t need = RawSize(size.width(), size.height());
        if (need == 0)
            return 0;
        if (!destination)
            return need;
        if (destinationSize < need)
            return 0;
        QImage image;
        if (!reader.read(&image) || image.size() != size)
            return 0;
        image.convertTo(QImage::Format_ARGB32);
        const int w = image.width(), h = image.height();
        PutInt32(destination, w);
        PutInt32(destination + 4, h);
        PutInt32(destination + 8, w * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(destination + kHeader + size_t(y) * size_t(w) * 4, image.constScanLine(y), size_t(w) * 4);
        return need;
    }

    size_t Encode(const uint8_t* raw, size_t rawSize, uint8_t* destination, size_t destinationSize,
                  const char* format) override
    {
        if (!raw || rawSize < kHeader || !format || std::strcmp(format, "png") != 0)
            return 0;
        const int32_t w = GetInt32(raw), h = GetInt32(raw + 4), stride = GetInt32(raw + 8);
        const size_t need = RawSize(w, h);
        if (need == 0 || stride != w * 4 || rawSize < need)
            return 0;
        // Wraps the caller's pixels; nothing is copied until the encoder reads them.
        const QImage image(raw + kHeader, w, h, stride, QImage::Format_ARGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return 0;
        const size_t size = size_t(png.size());
        // The sizing call encodes too; callers encode small images, and the two calls must
        // agree on the size, which a deterministic encoder guarantees.
        if (!destination)
            return size;
        if (destinationSize < size)
            return 0;
        std::memcpy(destination, png.constData(), size);
        return size;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) IQNImageService* GetIMService()
{
    static CRasterCodec service;
    return &service;
}
