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

    friend constexpr bool operator==(const CQNRect& a, const CQNRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// Exact equality of two pairs of doubles; no tolerance on purpose (callers compare
// values they stored themselves).
constexpr bool IsEqualDoublePair(const CQNPoint& a, const CQNPoint& b) { return a.x == b.x && a.y == b.y; }
constexpr bool IsEqualDoublePair(const CQNSize& a, const CQNSize& b) { return a.cx == b.cx && a.cy == b.cy; }

// Degrees per radian as the drawing code has always rounded it. It differs from
// 180 / pi in the 12th digit; stored angles were made with this value, so keep it.
constexpr double GetDegreesPerRadian() { return 57.29577951309; }
