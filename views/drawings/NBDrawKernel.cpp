/*
 * Sets up a draw kernel for the project views: which draw manager class it makes, and which
 * colours and fill kinds its default style starts with. Registration files a factory for
 * CNBGanttDrawManager in the object table, and GetGanttDrawManager later hands back the kernel's
 * manager as that type. FillDefaultStyle lets the base fill the style, then sets or creates
 * attributes through the two NBSetStyle helpers, which drop a value whose attribute is null or of
 * another kind.
 */
#include "views/drawings/NBDrawKernel.h"

#include "drawing/kernel/QNDStyle.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBGanttDrawManager.h"

namespace {

constexpr TM_COLOR Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TM_COLOR::FromArgb(1, 0, r, g, b);
}

struct ColorAttrib {
    std::int32_t id;
    TM_COLOR color;
};

struct IntAttrib {
    std::int32_t id;
    std::int32_t value;
};

} // namespace

TM_COLOR NBOpaqueColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return Rgb(r, g, b);
}

void NBSetStyleColor(IQNStyleAttrib* attrib, TM_COLOR color)
{
    // The cast of a null pointer gives null, so the result of GetAttrib or CreateAttrib can be
    // passed straight in.
    if (auto* value = dynamic_cast<IQNStyleAttribColor*>(attrib))
        value->Set(color);
}

void NBSetStyleInt(IQNStyleAttrib* attrib, std::int32_t number)
{
    if (auto* value = dynamic_cast<IQNStyleAttribVariant*>(attrib))
        value->SetInt(number);
}

bool CNBDrawKernel::RegisterDrawManagerClass()
{
    // A manager that already exists keeps its class, so registering has to come before the manager
    // is made.
    if (GetDrawManager())
        return false;
    return m_table->RegisterManagerClass(&QN_CLASS_RECORD(CNBGanttDrawManager), &MakeObject<CNBGanttDrawManager>);
}

CNBGanttDrawManager* CNBDrawKernel::GetGanttDrawManager() const
{
    return CNBGanttDrawManager::Of(GetDrawManager());
}

void CNBDrawKernel::FillDefaultStyle()
{
    // The base goes first, so that the values set below replace its own.
    CQNDrawKernel::FillDefaultStyle();
    CQNDStyle* style = GetDefaultStyle();
    if (!style)
        return;
    // The kernel's own attributes first, looked up where they are.
    NBSetStyleColor(style->GetAttrib(QND_ATTR_SELECT_COLOR), Rgb(0, 200, 0));
    NBSetStyleColor(style->GetAttrib(QND_ATTR_FILL_BACK_COLOR), Rgb(100, 120, 255));
    NBSetStyleColor(style->GetAttrib(QND_ATTR_FILL_COLOR), Rgb(0, 20, 100));
    NBSetStyleInt(style->GetAttrib(QND_ATTR_FILL_KIND), 42);

    static constexpr ColorAttrib kColors[] = {
        {NB_ATTR_PROGRESS_COLOR2, Rgb(100, 255, 120)}, {NB_ATTR_PROGRESS_COLOR, Rgb(0, 100, 20)},
        {NB_ATTR_SUMMARY_COLOR2, Rgb(120, 120, 120)},  {NB_ATTR_SUMMARY_COLOR, Rgb(20, 20, 20)},
        {NB_ATTR_MILESTONE_LINE_COLOR, Rgb(44, 44, 44)}, {NB_ATTR_MILESTONE_COLOR2, Rgb(230, 100, 40)},
        {NB_ATTR_MILESTONE_COLOR, Rgb(255, 255, 178)}, {NB_ATTR_DEADLINE_LINE_COLOR, Rgb(0, 0, 0)},
        {NB_ATTR_DEADLINE_COLOR2, Rgb(230, 100, 40)},  {NB_ATTR_DEADLINE_COLOR, Rgb(255, 255, 178)},
    };
    static constexpr IntAttrib kInts[] = {
        {NB_ATTR_PROGRESS_FILL_KIND, 42},
        {NB_ATTR_SUMMARY_FILL_KIND, 42},
        {NB_ATTR_MILESTONE_FILL_KIND, 41},
        {NB_ATTR_DEADLINE_FILL_KIND, 41},
    };
    // Created in id order: colours and kinds interleave as the ids do.
    const ClassID* colorClass = &QN_CLASS_RECORD(CQNDStyleAttribColor);
    const ClassID* variantClass = &QN_CLASS_RECORD(CQNDStyleAttribVariant);
    // The loop relies on these two ids being the lowest and highest in both tables: an entry
    // outside them would not be created. An id found in neither table is passed over.
    for (std::int32_t id = NB_ATTR_PROGRESS_COLOR2; id <= NB_ATTR_DEADLINE_FILL_KIND; ++id) {
        for (const ColorAttrib& c : kColors)
            if (c.id == id)
                NBSetStyleColor(style->CreateAttrib(id, colorClass), c.color);
        for (const IntAttrib& i : kInts)
            if (i.id == id)
                NBSetStyleInt(style->CreateAttrib(id, variantClass), i.value);
    }
}

std::vector<const ClassID*> CNBDrawKernel::KeptZoneClasses() const
{
    // The base's list is not added, so these four are the whole answer.
    return {&QN_CLASS_RECORD(CQNDHLActiveZone), &QN_CLASS_RECORD(CQNDHRActiveZone),
            &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone), &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)};
}
