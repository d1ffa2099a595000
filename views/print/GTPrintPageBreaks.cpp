/*
 * Splits each axis of a drawing into pages and then finds which cells of the resulting page grid
 * are occupied. The breaks computed for the two axes by the first public function are what the
 * second one takes, together with the same boxes as two parallel lists. Nothing is kept between
 * calls, and a small tolerance absorbs rounding from the scaled page sizes.
 */
#include "views/print/GTPrintPageBreaks.h"

#include <algorithm>

namespace {

constexpr double kEpsilon = 1e-6;

// The index of the span [breaks[i - 1], breaks[i]) holding v (the first from 0).
std::size_t SpanOf(const std::vector<double>& breaks, double v)
{
    // A value equal to a break belongs to the span after it: with breaks 100 and 200, 100 gives
    // span 1. A value at or past the last break is held in the last span, so 200 also gives 1.
    const auto it = std::upper_bound(breaks.begin(), breaks.end(), v);
    return std::min<std::size_t>(static_cast<std::size_t>(it - breaks.begin()), breaks.empty() ? 0 : breaks.size() - 1);
}

} // namespace

std::vector<double> GTBreaksBetweenBoxes(double extent, double step, const std::vector<GTPrintInterval>& boxes)
{
    std::vector<double> breaks;
    if (!(extent > kEpsilon) || !(step > kEpsilon))
        return breaks;
    double start = 0.0;
    while (extent - start > kEpsilon) {
        double end = start + step;
        if (end < extent - kEpsilon) {
            // Moving back may land in another box that reaches over the new break: again,
            // until no box that began on this page is cut.
            for (bool moved = true; moved;) {
                // One pass is not enough, as the boxes come in no set order. With a step of 100
                // and boxes 60-90 and 80-120, the first pass moves the end to 80, which now cuts
                // 60-90, and the second moves it to 60. The end only decreases and stays beyond
                // start, so the loop finishes and no page is empty.
                moved = false;
                for (const GTPrintInterval& box : boxes)
                    if (box.from > start + kEpsilon && box.from < end - kEpsilon && box.to > end + kEpsilon) {
                        end = box.from;
                        moved = true;
                    }
            }
        } else {
            end = extent;
        }
        breaks.push_back(end);
        start = end;
    }
    return breaks;
}

std::vector<std::int32_t> GTPagesWithBoxes(const std::vector<double>& columnBreaks,
                                           const std::vector<double>& rowBreaks,
                                           const std::vector<GTPrintInterval>& across,
                                           const std::vector<GTPrintInterval>& down)
{
    std::vector<std::int32_t> pages;
    if (columnBreaks.empty() || rowBreaks.empty())
        return pages;
    const std::size_t columns = columnBreaks.size();
    std::vector<char> used(columns * rowBreaks.size(), 0);
    for (std::size_t i = 0; i < across.size() && i < down.size(); ++i) {
        const std::size_t c0 = SpanOf(columnBreaks, across[i].from);
        // A box that ends exactly on a break must not claim the next page, so its end is pulled in
        // slightly; the max keeps a box of no width from ending before it starts.
        const std::size_t c1 = SpanOf(columnBreaks, std::max(across[i].from, across[i].to - kEpsilon));
        const std::size_t r0 = SpanOf(rowBreaks, down[i].from);
        const std::size_t r1 = SpanOf(rowBreaks, std::max(down[i].from, down[i].to - kEpsilon));
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c)
                used[r * columns + c] = 1;
    }
    for (std::size_t k = 0; k < used.size(); ++k)
        if (used[k])
            pages.push_back(static_cast<std::int32_t>(k));
    return pages;
}
