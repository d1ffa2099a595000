/*
 * Shares pixels between bitmap contexts and QImage, either by wrapping a context's buffer in place
 * or by copying an image into a newly created context. Resource loading takes the copying path, so
 * its result owes nothing to the decoded image's lifetime.
 */
#include "platform/TMQtImage.h"

#include "platform/WQNResourceImages.h"

#include <QString>

#include <cstring>

namespace {

// QImage stores whole dots per metre: 96 / 0.0254 = 3779.5, rounded up.
constexpr int kDotsPerMeter96 = 3780; // 96 dpi

QImage::Format QtFormat(const TMBMContext& bitmap)
{
    return bitmap.GetFormat() == TM_PF_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
}

void Set96Dpi(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
}

} // namespace

QImage WrapBitmap(TMBMContext& bitmap)
{
    if (!bitmap.IsValid())
        return {};
    QImage image(reinterpret_cast<uchar*>(bitmap.Data()), bitmap.GetWidth(), bitmap.GetHeight(),
                 bitmap.GetStride(), QtFormat(bitmap));
    Set96Dpi(image);
    return image;
}

QImage WrapBitmap(const TMBMContext& bitmap)
{
    if (!bitmap.IsValid())
        return {};
    // The const pointer selects QImage's read-only buffer constructor, so writing to the result
    // detaches it into a copy.
    QImage image(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.GetWidth(), bitmap.GetHeight(),
                 bitmap.GetStride(), QtFormat(bitmap));
    Set96Dpi(image);
    return image;
}

bool CopyImageToBitmap(const QImage& image, TMBMContext& bitmap)
{
    if (image.isNull() || !bitmap.Create(image.width(), image.height(), TM_PF_ARGB32)) {
        // Failure also discards whatever the context held before.
        bitmap.Clear();
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Target rows sit exactly width pixels apart, which relies on Create adding no row padding.
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(bitmap.Data() + size_t(y) * size_t(argb.width()), argb.constScanLine(y),
                    size_t(argb.width()) * 4);
    return true;
}

bool LoadBitmapResource(unsigned id, TMBMContext& into)
{
    // The window layer's own images first, then the program's resources.
    const std::span<const unsigned char> own = FindResourceImage(id);
    // An own image that fails to decode returns false without trying the program's resources.
    if (!own.empty())
        return CopyImageToBitmap(QImage::fromData(own.data(), int(own.size()), "PNG"), into);
    const QImage image(QStringLiteral(":/bitmaps/%1.png").arg(id));
    return CopyImageToBitmap(image, into);
}

void InstallBitmapResourceLoader() { SetBitmapResourceLoader(&LoadBitmapResource); }
