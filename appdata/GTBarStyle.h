#pragma once
// What the line format pane needs to know of the chart's bars without the drawing layer: the
// style attributes the bars read beyond the draw kernel's 1 to 21 (the kernel's default style
// fills them), and the kind of a bar, which decides whose fill attributes it shows.

#include <cstdint>

enum : std::int32_t {
    NB_ATTR_PROGRESS_COLOR2 = 256,
    NB_ATTR_PROGRESS_COLOR = 257,
    NB_ATTR_PROGRESS_FILL_KIND = 258,
    NB_ATTR_SUMMARY_COLOR2 = 259,
    NB_ATTR_SUMMARY_COLOR = 260,
    NB_ATTR_SUMMARY_FILL_KIND = 261,
    NB_ATTR_MILESTONE_LINE_COLOR = 262,
    NB_ATTR_MILESTONE_COLOR2 = 263,
    NB_ATTR_MILESTONE_COLOR = 264,
    NB_ATTR_MILESTONE_FILL_KIND = 265,
    NB_ATTR_DEADLINE_LINE_COLOR = 266,
    NB_ATTR_DEADLINE_COLOR2 = 267,
    NB_ATTR_DEADLINE_COLOR = 268,
    NB_ATTR_DEADLINE_FILL_KIND = 269,
};

// A bar of the chart as a kind: a task, a summary task (phase) or a milestone.
class IGTBarKind {
public:
    enum Kind : std::int32_t { kTask = 0, kSummary = 1, kMilestone = 2 };

    virtual ~IGTBarKind() = default;
    virtual std::int32_t GetKind() const = 0;
};
