#pragma once
// The draw kernel of the project views: every Gantt chart and the network diagram own one,
// made on the document's undo manager so that drawing edits share the document's history.
// Its draw manager is a CNBGanttDrawManager, and its default style carries the colours of
// task bars, progress parts, summary bars, milestones and deadline markers.

#include "drawing/kernel/QNDrawKernel.h"

#include <cstdint>

class CNBGanttDrawManager;
class IQNStyleAttrib;
struct TM_COLOR;

// A colour of kind 1 (drawn opaque) from its red, green and blue bytes.
TM_COLOR NBOpaqueColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Set the value of a colour or integer attribute; nothing for null or another kind.
void NBSetStyleColor(IQNStyleAttrib* attrib, TM_COLOR color);
void NBSetStyleInt(IQNStyleAttrib* attrib, std::int32_t value);

// Default-style attributes the task bars and links read beyond the kernel's 1 to 21.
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

class CNBDrawKernel : public CQNDrawKernel {
public:
    using CQNDrawKernel::CQNDrawKernel;

    // Registers CNBGanttDrawManager as the kernel's draw manager; false when one was before.
    bool RegisterDrawManagerClass() override;
    CNBGanttDrawManager* GetGanttDrawManager() const;

protected:
    // The kernel's attributes, then the task-bar colours over them (run by InitDefaultStyle
    // inside one update of the draw manager, so the view repaints once).
    void FillDefaultStyle() override;
};
