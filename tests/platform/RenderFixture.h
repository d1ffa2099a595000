#pragma once
// Renders through CTMGdiPlusDraw into a fresh white bitmap and reads pixels back.
// Set VANTREL_RENDER_DIR to keep every rendered picture as <test name>.png for viewing.

#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <memory>

namespace qn::test {

inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kBlack = 0xFF000000u;

class RenderTest : public ::testing::Test {
protected:
    // A white canvas of w x h with a graphics surface on it.
    void Open(int w = 100, int h = 100)
    {
        m_graphics.reset();
        ASSERT_TRUE(m_bitmap.Create(w, h));
        std::fill(m_bitmap.Data(), m_bitmap.Data() + size_t(w) * size_t(h), kWhite);
        m_graphics = std::make_unique<CTMGdiPlusDraw>(m_bitmap);
    }
    // Ends the drawing (the painter lets go) and keeps the picture when asked.
    void Finish(const char* suffix = nullptr)
    {
        m_graphics.reset();
        if (const char* dir = std::getenv("VANTREL_RENDER_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            QString name = QString::fromLatin1(info->test_suite_name()) + "." + QString::fromLatin1(info->name());
            name.replace('/', '_');
            if (suffix)
                name += QString("_") + suffix;
            QDir().mkpath(dir);
            WrapBitmap(m_bitmap).save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
        }
    }
    uint32_t Pixel(int x, int y) const { return m_bitmap.GetPixel(x, y); }
    bool Painted(int x, int y) const { return Pixel(x, y) != kWhite; }
    int CountWhere(const std::function<bool(uint32_t)>& test, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(Pixel(x, y));
        return n;
    }
    int CountPainted(int x0, int y0, int x1, int y1) const
    {
        return CountWhere([](uint32_t p) { return p != kWhite; }, x0, y0, x1, y1);
    }
    // Bounding box of painted pixels: {left, top, right, bottom} (right/bottom exclusive),
    // all -1 when nothing is painted.
    QRect PaintedBounds() const
    {
        QRect r;
        for (int y = 0; y < m_bitmap.GetHeight(); ++y)
            for (int x = 0; x < m_bitmap.GetWidth(); ++x)
                if (Painted(x, y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    TMBMContext m_bitmap;
    std::unique_ptr<CTMGdiPlusDraw> m_graphics;
};

} // namespace qn::test
