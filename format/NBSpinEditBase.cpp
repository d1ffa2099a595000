/*
 * Commit and Refresh both end in the derived class's UpdateText; Refresh skips ParseText, so it
 * overwrites unread typing.
 */
#include "format/NBSpinEditBase.h"

CNBSpinEditBase::CNBSpinEditBase(std::unique_ptr<CNBSpinEditImplement> window)
    : TNBLineValuePart(std::move(window), this)
{
}

CNBSpinEditBase::~CNBSpinEditBase() = default;

void CNBSpinEditBase::Commit()
{
    ParseText();
    UpdateText();
}

void CNBSpinEditBase::Refresh()
{
    UpdateText();
}
