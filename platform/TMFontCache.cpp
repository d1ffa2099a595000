/*
 * Turns a CTMFont into a QFont for a given resolution and measures text with it. TMResolveFont
 * keeps its results in a cache for the life of the process, and the two functions after it go
 * through that cache.
 */
#include "platform/TMFontCache.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <unordered_map>

namespace {

struct Key {
    std::u16string face;
    double points;
    int style;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const
    {
        size_t h = std::hash<std::u16string>()(k.face);
        h ^= std::hash<double>()(k.points) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<int>()(k.style) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

// Bounded: a runaway caller making fonts of ever new sizes must not grow it without end.
constexpr size_t kMaxCachedFonts = 512;

} // namespace

QFont TMResolveFont(const CTMFont& font, double dpi)
{
    static std::unordered_map<Key, QFont, KeyHash> cache;
    // The resolution enters the key only through the point size, so a font whose size in points is
    // the same at two resolutions shares one entry.
    Key key{font.GetFace(), font.GetSizeInPoints(dpi), font.GetStyle()};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // The whole cache is dropped when a new font finds it full. Callers hold copies of the QFont,
    // so theirs stay valid.
    if (cache.size() >= kMaxCachedFonts)
        cache.clear();
    QFont f(QString::fromStdU16String(key.face));
    // A zero size is still a valid QFont; it draws nothing visible, as an unusable size should.
    f.setPointSizeF(key.points > 0.0 ? key.points : 0.01);
    f.setBold(key.style & TM_FONT_BOLD);
    f.setItalic(key.style & TM_FONT_ITALIC);
    f.setUnderline(key.style & TM_FONT_UNDERLINE);
    f.setStrikeOut(key.style & TM_FONT_STRIKEOUT);
    return cache.emplace(std::move(key), f).first->second;
}

// QFontInfo reports the family that font matching really chose, which may differ from the face
// asked for.
QString TMResolvedFamily(const CTMFont& font) { return QFontInfo(TMResolveFont(font, 96.0)).family(); }

double TMScreenTextWidth(const CTMFont& font, const std::u16string& text)
{
    // Font metrics need a running QGuiApplication; without one the width is 0.
    if (text.empty() || !QGuiApplication::instance())
        return 0.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QFont qfont = TMResolveFont(font, screen ? screen->logicalDotsPerInchY() : 96.0);
    return QFontMetricsF(qfont).horizontalAdvance(QString::fromStdU16String(text));
}
