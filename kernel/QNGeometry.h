#pragma once
// Point, size and rectangle in view units (doubles), shared by every layer that draws,
// hit-tests or lays out. A rectangle is kept normalised by its constructors and its
// assignment (left <= right, top <= bottom); only direct writes to the members can break
// that, and Normalize() repairs it.

#include <utility>

struct CQNPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr CQNPoint() = default;
    constexpr CQNPoint(double px, double py) : x(px), y(py) {}

    friend constexpr bool operator==(const CQNPoint&, const CQNPoint&) = default;
};

struct CQNSize {
    double cx = 0.0;
    double cy = 0.0;

    constexpr CQNSize() = default;
    constexpr CQNSize(double w, double h) : cx(w), cy(h) {}

    friend constexpr bool operator==(const CQNSize&, const CQNSize&) = default;
};

struct CQNRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    constexpr CQNRect() = default;
    constexpr CQNRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b)
    {
        Normalize();
    }
    // Spanned by two corners in any order.
    constexpr CQNRect(const CQNPoint& a, const CQNPoint& b) : CQNRect(a.x, a.y, b.x, b.y) {}
    constexpr CQNRect(const CQNPoint& origin, const CQNSize& size)
        : CQNRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy)
    {
    }
    constexpr CQNRect(const CQNRect& other) : CQNRect(other.left, other.top, other.right, other.bottom) {}
    constexpr CQNRect& operator=(const CQNRect& other)
    {
        left = other.left;
        top = other.top;
        right = other.right;
        bottom = other.bottom;
        Normalize();
        return *this;
    }

    constexpr void Normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    constexpr double Width() const { return right - left; }
    constexpr double Height() const { return bottom - top; }
    constexpr CQNPoint TopLeft() const { return {left, top}; }
    constexpr CQNPoint BottomRight() const { return {right, bottom}; }
    constexpr CQNSize Size() const { return {right - left, bottom - top}; }
    constexpr CQNPoint GetCenter() const { return {(left + right) * 0.5, (top + bottom) * 0.5}; }

    // Hit tests and invalidation of the grid and the draw kernel. Points on an edge, and
    // within 1e-8 outside it, count as inside: layout positions are sums of doubles.
    constexpr bool PtInRect(double x, double y) const
    {
        return left - 1e-8 <= x && x <= right + 1e-8 && top - 1e-8 <= y && y <= bottom + 1e-8;
    }
    // Rectangles that only touch intersect.
    constexpr bool Intersects(const CQNRect& other) const
    {
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }
    // Each side moves outwards by its amount (negative amounts shrink).
    constexpr CQNRect& Inflate(double dl, double dt, double dr, double db)
    {
        left -= dl;
        top -= dt;
        right += dr;
        bottom += db;
        return *this;
    }
    constexpr CQNRect& Inflate(double d) { return Inflate(d, d, d, d); }
    // Width or height exactly 0.
    constexpr bool IsEmpty() const { return right - left == 0.0 || bottom - top == 0.0; }
    // False, and unchanged, when other has no width or height or the two do not meet;
    // otherwise becomes the common part.
    constexpr bool IntersectWith(const CQNRect& other)
    {
        if (other.IsEmpty() || !Intersects(other))
            return false;
        left = left > other.left ? left : other.left;
        top = top > other.top ? top : other.top;
        right = right < other.right ? right : other.right;
        bottom = bottom < other.bottom ? bottom : other.bottom;
        return true;
    }

    friend constexpr bool operator==(const CQNRect& a, const CQNRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// The window system's integer rectangle: each coordinate truncated toward zero (values
// beyond the int range stop at its ends, NaN gives 0).
struct CQNIntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend constexpr bool operator==(const CQNIntRect&, const CQNIntRect&) = default;
};
constexpr int TruncateToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(v);
}
constexpr CQNIntRect ToIntRect(const CQNRect& r)
{
    return {TruncateToInt(r.left), TruncateToInt(r.top), TruncateToInt(r.right), TruncateToInt(r.bottom)};
}

// Exact equality of two pairs of doubles; no tolerance on purpose (callers compare
// values they stored themselves).
constexpr bool IsEqualDoublePair(const CQNPoint& a, const CQNPoint& b) { return a.x == b.x && a.y == b.y; }
constexpr bool IsEqualDoublePair(const CQNSize& a, const CQNSize& b) { return a.cx == b.cx && a.cy == b.cy; }

// Degrees per radian as the drawing code has always rounded it. It differs from
// 180 / pi in the 12th digit; stored angles were made with this value, so keep it.
constexpr double GetDegreesPerRadian() { return 57.29577951309; }
