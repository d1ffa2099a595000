#pragma once
// The style manager of a draw kernel: one per kernel, registered when the kernel is built.
// It makes the default and the current style at once, files every style made by CreateStyle
// (a drawing's private style) and listens to them. The draw kernel fills the default style's
// attributes 1-21 in InitDefaultStyle; the current style is kept and stored, nothing paints
// with it.

#include "drawing/kernel/QNDStyle.h"

class CQNDStyleManager : public TQNStyleManagerT<CQNDStyleTraits, CQNDStyle> {
public:
    QN_RTTI_CLASS(CQNDStyleManager)
    using TQNStyleManagerT::TQNStyleManagerT;
};
