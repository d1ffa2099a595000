/*
 * Stores or loads the settings pair, week start before calendar in both directions. A load fills a
 * local copy that replaces m_loaded only after both reads succeed.
 */
#include "model/GTDocumentProperty.h"

#include "kernel/QNArch.h"
#include "model/GTApplicationSettings.h"

void CGTDocumentProperty::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(m_settings.GetWeekStartOn());
        CGTDefaultCalendar calendar = m_settings.GetDefaultCalendar();
        calendar.Serialize(archive);
        return;
    }
    Loaded loaded;
    archive.ReadUInt(loaded.weekStartOn);
    if (archive.IsFailed())
        return;
    // Weekdays run 0 to 6, so 7 fails here, before any calendar byte is read.
    if (loaded.weekStartOn > 6) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    loaded.calendar.Serialize(archive);
    if (!archive.IsFailed())
        m_loaded = std::move(loaded);
}

void CGTDocumentProperty::BeforeSerialize(CQNArch& /*archive*/)
{
    m_loaded.reset();
}

void CGTDocumentProperty::OnSerializeFailed(CQNArch& /*archive*/)
{
    m_loaded.reset();
}

std::optional<CGTDocumentProperty::Loaded> CGTDocumentProperty::TakeLoaded()
{
    std::optional<Loaded> out = std::move(m_loaded);
    // A moved-from optional still holds a value; without this reset a second call would answer an
    // emptied one.
    m_loaded.reset();
    return out;
}
