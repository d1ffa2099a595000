/*
 * Hands a free-text edit's window over to the base value part.
 */
#include "format/NBEditBase.h"

CNBEditBase::CNBEditBase(std::unique_ptr<CNBEditImplement> window) : TNBLineValuePart(std::move(window), this) {}

CNBEditBase::~CNBEditBase() = default;
