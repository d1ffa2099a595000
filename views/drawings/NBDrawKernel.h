#pragma once
// The draw kernel of the project views: every Gantt chart and the network diagram own one,
// made on the document's undo manager so that drawing edits share the document's history.
// Its draw manager is a CNBGanttDrawManager, and its default style carries the colours of
// task bars, progress parts, summary bars, milestones and deadline markers.

#include "appdata/GTBarStyle.h"
#include "drawing/kernel/QNDrawKernel.h"

#include <cstdint>
#include <vector>

class CNBGanttDrawManager;
class IQNStyleAttrib;
struct TM_COLOR;

// A colour of kind 1 (drawn opaque) from its red, green and blue bytes.
TM_COLOR NBOpaqueColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Set the value of a colour or integer attribute; nothing for null or another kind.
void NBSetStyleColor(IQNStyleAttrib* attrib, TM_COLOR color);
void NBSetStyleInt(IQNStyleAttrib* attrib, std::int32_t value);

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
    // A bar's handles (CNBDTaskDrawing keeps them as values).
    std::vector<const ClassID*> KeptZoneClasses() const override;
};
