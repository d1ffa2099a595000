#pragma once
// The network diagram's style: one per draw kernel, made by the draw manager when its
// interaction is reset, inheriting from the kernel's default style. Every box of the diagram
// paints with it (colours of the title band, header bars, sections, texts, expanders and the
// selection frame, and three font sizes); the line style, width and font face come from the
// default style through the parent chain.

#include "drawing/kernel/QNDStyle.h"

#include <cstdint>

QN_DECLARE_CLASS_RECORD(CNBNDStyle);

enum : std::int32_t {
    NB_ATTR_ND_FRAME_COLOR = 270,
    NB_ATTR_ND_TITLE_COLOR2 = 271,
    NB_ATTR_ND_TITLE_COLOR = 272,
    NB_ATTR_ND_HEADER_COLOR2 = 273,
    NB_ATTR_ND_HEADER_COLOR = 274,
    NB_ATTR_ND_SECTION_COLOR2 = 275,
    NB_ATTR_ND_SECTION_COLOR = 276,
    NB_ATTR_ND_FILL_KIND = 277,
    NB_ATTR_ND_TEXT_COLOR = 278,
    NB_ATTR_ND_TITLE_FONT_SIZE = 279,
    NB_ATTR_ND_TEXT_FONT_SIZE = 280,
    NB_ATTR_ND_HEADER_FONT_SIZE = 281,
    NB_ATTR_ND_EXPANDER_LINE_COLOR = 282,
    NB_ATTR_ND_EXPANDER_COLOR2 = 283,
    NB_ATTR_ND_EXPANDER_COLOR = 284,
    NB_ATTR_ND_SELECTION_COLOR = 285,
};

class CNBNDStyle : public CQNDStyle {
public:
    QN_RTTI_CLASS(CNBNDStyle)
    using CQNDStyle::CQNDStyle;

    // Parent := the default style; the attributes above with their default values, made
    // afresh or set again when they exist.
    void ApplyDefaults(CQNDStyle* defaultStyle);

protected:
    // A loaded style replaces the attributes made at start-up.
    bool EmptiesOnLoad() const override { return true; }
};
