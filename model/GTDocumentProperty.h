#pragma once
// Item 120 of the native file: the application's first day of the week (u32, 0 = Sunday) and
// its default working week (CGTDefaultCalendar's stored form). A file carries the settings of
// the application that wrote it, and opening it hands them to this application.
//
// Loading only keeps what it read: the workspace document applies it (TakeLoaded) once the
// whole file has loaded, so that a file that fails later leaves the settings alone.

#include "kernel/QNSerializationItem.h"
#include "model/GTDefaultCalendar.h"

#include <cstdint>
#include <optional>

class IGTApplicationSettings;

class CGTDocumentProperty : public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 120;

    struct Loaded {
        std::uint32_t weekStartOn = 0;
        CGTDefaultCalendar calendar;
    };

    // settings is observed and must outlive the item.
    explicit CGTDocumentProperty(IGTApplicationSettings& settings) : m_settings(settings) {}

    std::uint32_t GetItemID() const override { return kItemID; }
    void Serialize(CQNArch& archive) override;
    void BeforeSerialize(CQNArch& archive) override;
    void OnSerializeFailed(CQNArch& archive) override;

    // What the last load read, once; nothing after a store or a failed load.
    std::optional<Loaded> TakeLoaded();

private:
    IGTApplicationSettings& m_settings;
    std::optional<Loaded> m_loaded;
};
