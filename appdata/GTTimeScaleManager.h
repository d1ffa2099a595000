#pragma once
// Item 90 of the native file: the projects' time scales as files of format version 9 and
// older kept them. Nothing is written here (newer files keep each time scale with its
// project's row); loading an old file reads, per project, its id and its time scale, made
// with the kernel's undo manager and filed under the project's new id. The project rows
// (item 300) take them over after loading (their after-load step runs before this one); this
// item's after-load step then drops what is left.
//
// Stored form (old files): int32 count, then per time scale: int32 project id, the time
// scale's own stored form. A time scale whose id names no loaded project is read and dropped.

#include "appdata/GTTimeScale.h"
#include "kernel/QNSerializationItem.h"

#include <cstdint>
#include <map>
#include <memory>

class CQNKernel;

class CGTTimeScaleManager : public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 90;
    static constexpr std::int64_t kLastVersionWithItem = 9;

    // kernel (observed) outlives the item.
    explicit CGTTimeScaleManager(CQNKernel& kernel) : m_kernel(kernel) {}
    ~CGTTimeScaleManager() override;

    void Serialize(CQNArch& archive) override;
    void AfterSerialize(CQNArch& archive) override;
    void OnSerializeFailed(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

    // The time scale read for the project (by its current id), or null.
    CGTTimeScale* GetTimeScale(std::int32_t projectId) const;
    // Hands the time scale over to its new owner; null when there is none.
    std::unique_ptr<CGTTimeScale> TakeTimeScale(std::int32_t projectId);

private:
    bool ReadsOldFile() const;

    CQNKernel& m_kernel;
    std::map<std::int32_t, std::unique_ptr<CGTTimeScale>> m_timeScales;
};
