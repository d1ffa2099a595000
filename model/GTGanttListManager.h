#pragma once
// Item 180 of the native file. Files of version 10 and newer carry nothing here; older files
// carry a list of Gantt list settings that this program no longer uses, read and dropped so
// that the items after it are found: u32 count, then per entry {u32, bool, bool, f64}.

#include "kernel/QNSerializationItem.h"

#include <cstdint>

class CGTGanttListManager : public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 180;
    std::uint32_t GetItemID() const override { return kItemID; }
    void Serialize(CQNArch& archive) override;
};
