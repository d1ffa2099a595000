/*
 * Steps over the view states of older files so that the archive stands at the right place for
 * whatever follows; nothing read here is kept.
 */
#include "model/GTDskStore.h"

#include "kernel/QNArch.h"
#include "kernel/QNSerializationManager.h"

namespace {
void SkipViewState(CQNArch& archive)
{
    // 21 bytes an entry, matching the reads below: with k = 2 a record takes 4 + 42 + 1 = 47
    // bytes.
    constexpr std::uint64_t kEntryBytes = 4 + 4 + 4 + 8 + 1;
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, kEntryBytes))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t a = 0, b = 0, c = 0;
        double d = 0.0;
        bool e = false;
        archive.ReadUInt(a);
        archive.ReadUInt(b);
        archive.ReadUInt(c);
        archive.ReadDouble(d);
        archive.ReadBool(e);
    }
    bool last = false;
    archive.ReadBool(last);
}
} // namespace

void CGTDskStore::Serialize(CQNArch& archive)
{
    const CQNSerializationManager* manager = GetSerializationManager();
    // Without a manager the file version is unknown, so nothing is read.
    if (archive.IsStoring() || !manager || manager->GetFileVersion() >= 10)
        return;
    SkipViewState(archive);
    SkipViewState(archive);
    // Each further record takes at least its count and its closing bool.
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 5))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i)
        SkipViewState(archive);
}
