/*
 * Makes each dialog control its own value part, and unhooks it on destruction before the base
 * classes are torn down.
 */
#include "controls/edit/NBSpinEditDuration.h"

#include "controls/edit/NBSpinEditNumber.h"

CNBSpinEditDuration::CNBSpinEditDuration() { SetValuePart(this); }

CNBSpinEditDuration::~CNBSpinEditDuration()
{
    DetachWindow(); // the value part half goes first
    SetValuePart(nullptr);
}

CNBSpinEditNumber::CNBSpinEditNumber() { SetValuePart(this); }

CNBSpinEditNumber::~CNBSpinEditNumber()
{
    DetachWindow();
    SetValuePart(nullptr);
}
