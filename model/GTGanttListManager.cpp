#include "model/GTGanttListManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNSerializationManager.h"

namespace {
// The version of the file being read; 10 (nothing to skip) when the item stands alone.
std::int64_t FileVersionOf(const IQNSerializationItem& item)
{
    const CQNSerializationManager* manager = item.GetSerializationManager();
    return manager ? manager->GetFileVersion() : 10;
}
} // namespace

void CGTGanttListManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring() || FileVersionOf(*this) >= 10)
        return;
    constexpr std::uint64_t kEntryBytes = 4 + 1 + 1 + 8;
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, kEntryBytes))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t u = 0;
        bool a = false;
        bool b = false;
        double d = 0.0;
        archive.ReadUInt(u);
        archive.ReadBool(a);
        archive.ReadBool(b);
        archive.ReadDouble(d);
    }
}
