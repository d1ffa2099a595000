// Page breaks of a printed diagram: between boxes, never through one that fits a page, and
// the pages that hold a box.
#include "views/print/GTPrintPageBreaks.h"

#include <gtest/gtest.h>

namespace print_page_breaks_test {

TEST(PrintPageBreaks, BreaksFallBetweenBoxes)
{
    struct Case {
        const char* name;
        double extent, step;
        std::vector<GTPrintInterval> boxes;
        std::vector<double> breaks;
    } cases[] = {
        {"no boxes: a page each step", 250, 100, {}, {100, 200, 250}},
        {"boxes between the steps", 250, 100, {{10, 90}, {110, 190}}, {100, 200, 250}},
        {"a box over the step moves the break to its start", 250, 100, {{10, 60}, {80, 130}}, {80, 180, 250}},
        {"a box longer than a page is cut", 250, 100, {{0, 150}}, {100, 200, 250}},
        {"a box over the moved break moves it again", 300, 100, {{40, 95}, {70, 120}}, {40, 140, 240, 300}},
        {"a box ending on the break stays whole", 200, 100, {{20, 100}}, {100, 200}},
        {"nothing to print", 0, 100, {{0, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GTBreaksBetweenBoxes(c.extent, c.step, c.boxes), c.breaks);
    }
}

TEST(PrintPageBreaks, OnlyPagesThatABoxMeetsArePrinted)
{
    // Three page columns and two page rows; boxes in the top left, across the middle of the
    // top row, and in the bottom right.
    const std::vector<double> columns{100, 200, 300};
    const std::vector<double> rows{50, 100};
    const std::vector<GTPrintInterval> across{{10, 40}, {150, 250}, {210, 290}};
    const std::vector<GTPrintInterval> down{{10, 40}, {5, 30}, {60, 90}};
    EXPECT_EQ(GTPagesWithBoxes(columns, rows, across, down), (std::vector<std::int32_t>{0, 1, 2, 5}));
    EXPECT_TRUE(GTPagesWithBoxes(columns, rows, {}, {}).empty());
}

} // namespace print_page_breaks_test
