#pragma once
// Where the pages of a printed diagram end: between its boxes, never through one, and which
// pages hold anything at all. Plain numbers in, plain numbers out; PrintPage's pagination
// (views/GTViewControllerPrint.cpp) calls it for a view without a grid.
//
// Cost: O(pages x boxes) for the breaks, the same for the occupied pages.

#include <cstdint>
#include <vector>

// One box along one axis, in the units of the breaks (0 at the printed extent's start).
struct GTPrintInterval {
    double from = 0.0;
    double to = 0.0;
};

// Breaks from 0 to extent, one page at most step long each: a break that would cut a box
// moves back to where the box starts, when the box starts after the page does; a box longer
// than a page is cut where it must be. The last break is extent.
std::vector<double> GTBreaksBetweenBoxes(double extent, double step, const std::vector<GTPrintInterval>& boxes);

// The page cells (row * across + column, ascending) that some box meets; columns and rows
// are the spans between consecutive breaks, the first from 0.
std::vector<std::int32_t> GTPagesWithBoxes(const std::vector<double>& columnBreaks,
                                           const std::vector<double>& rowBreaks,
                                           const std::vector<GTPrintInterval>& across,
                                           const std::vector<GTPrintInterval>& down);
