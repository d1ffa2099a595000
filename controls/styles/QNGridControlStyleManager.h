#pragma once
// The style manager of a grid kernel: one per kernel, registered when the kernel is built.
// It makes the default and the current style at once, files every style made by CreateStyle
// (a row's or cell's own style) and listens to them. The grid kernel fills the default
// style's attributes 1-19 in its Init.

#include "controls/styles/QNGridControlStyle.h"

class CQNGridControlStyleManager : public TQNStyleManagerT<CQNGridStyleTraits, CQNGridControlStyle> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleManager)
    using TQNStyleManagerT::TQNStyleManagerT;
};
