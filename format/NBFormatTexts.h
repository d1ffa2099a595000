#pragma once
// Interface texts of the format manager that layers above show on their own (reports name the
// resource types without a manager at hand). Registered once, in the format manager's unit.

#include "kernel/QNStringManager.h"

namespace GTText {
// The program's title, over every message box.
extern const QNStringId ApplicationName;
extern const QNStringId FormatManagerResourceTypeMaterial;
extern const QNStringId FormatManagerResourceTypeWorker;
// A typed value the field does not take (below zero, an unknown unit).
extern const QNStringId FormatInvalidValue;
} // namespace GTText
