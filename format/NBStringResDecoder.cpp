/*
 * Copies the text out of the string manager, so callers hold their own.
 */
#include "format/NBStringResDecoder.h"

#include "kernel/QNStringManager.h"

std::u16string CNBStringResDecoder::Decode(int id) const
{
    const std::u16string* text = GetStringManager()->GetString(id);
    return text ? *text : std::u16string();
}
