/*
 * Gives a network-diagram style its starting look by hanging it under a given parent style, then
 * finding or making each colour and integer attribute from two fixed tables and writing its value.
 */
#include "views/drawings/NBNDStyle.h"

#include "graphics/TMColor.h"
#include "views/drawings/NBDrawKernel.h"

QN_DEFINE_CLASS_RECORD(CNBNDStyle, &QN_CLASS_RECORD(CQNDStyle));

// Can be run again on the same style: attributes already there are reused and their values
// overwritten, so edits to the listed ones are lost, while attributes outside the tables are not
// touched here.
void CNBNDStyle::ApplyDefaults(CQNDStyle* defaultStyle)
{
    SetParent(defaultStyle);
    struct ColorAttrib {
        std::int32_t id;
        std::uint8_t r, g, b;
    };
    // In this order: the stored form lists attributes as they were made.
    static constexpr ColorAttrib kColors[] = {
        {NB_ATTR_ND_SELECTION_COLOR, 46, 255, 32},   {NB_ATTR_ND_FRAME_COLOR, 192, 192, 192},
        {NB_ATTR_ND_TITLE_COLOR2, 223, 223, 223},    {NB_ATTR_ND_TITLE_COLOR, 223, 223, 223},
        {NB_ATTR_ND_HEADER_COLOR2, 239, 239, 239},   {NB_ATTR_ND_HEADER_COLOR, 239, 239, 239},
        {NB_ATTR_ND_SECTION_COLOR2, 255, 255, 255},  {NB_ATTR_ND_SECTION_COLOR, 255, 255, 255},
        {NB_ATTR_ND_TEXT_COLOR, 111, 111, 111},      {NB_ATTR_ND_EXPANDER_COLOR2, 111, 111, 111},
        {NB_ATTR_ND_EXPANDER_COLOR, 111, 111, 111},  {NB_ATTR_ND_EXPANDER_LINE_COLOR, 111, 111, 111},
    };
    // Made after all the colours, so on a style with no attributes yet the fill kind comes last,
    // sixteenth after twelve colours and three font sizes.
    static constexpr std::int32_t kInts[][2] = {
        {NB_ATTR_ND_TITLE_FONT_SIZE, 10},
        {NB_ATTR_ND_TEXT_FONT_SIZE, 8},
        {NB_ATTR_ND_HEADER_FONT_SIZE, 8},
        {NB_ATTR_ND_FILL_KIND, 1},
    };
    const ClassID* colorClass = &QN_CLASS_RECORD(CQNDStyleAttribColor);
    const ClassID* variantClass = &QN_CLASS_RECORD(CQNDStyleAttribVariant);
    // CreateAttrib answers an attribute the style already has.
    for (const ColorAttrib& c : kColors)
        NBSetStyleColor(CreateAttrib(c.id, colorClass), NBOpaqueColor(c.r, c.g, c.b));
    for (const auto& [id, value] : kInts)
        NBSetStyleInt(CreateAttrib(id, variantClass), value);
}
