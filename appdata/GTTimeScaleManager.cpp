/*
 * Loads the time scales that old files keep apart from their projects and holds them until another
 * owner takes them. Serialize fills the map, TakeTimeScale moves entries out of it, and
 * AfterSerialize or OnSerializeFailed drops the rest. The map is keyed by the loaded project's
 * current id, not by the id stored in the file.
 */
#include "appdata/GTTimeScaleManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNKernel.h"
#include "kernel/QNSerializationManager.h"
#include "model/GTClassID.h"

CGTTimeScaleManager::~CGTTimeScaleManager() = default;

bool CGTTimeScaleManager::ReadsOldFile() const
{
    const CQNSerializationManager* manager = GetSerializationManager();
    // Without a serialization manager the version counts as -1, which fails the range test below;
    // 0 to 9 pass.
    const std::int64_t version = manager ? manager->GetFileVersion() : -1;
    return version >= 0 && version <= kLastVersionWithItem;
}

void CGTTimeScaleManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring() || !ReadsOldFile())
        return;
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 4 + CGTTimeScale::kStoredBytes))
        return;
    CQNObjectManager_RTTITyped* objects = m_kernel.GetObjectManager();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t storedId = 0;
        archive.ReadInt(storedId);
        auto timeScale = std::make_unique<CGTTimeScale>(m_kernel.GetUndoManager());
        timeScale->Serialize(archive);
        // Tested before filing, so that a time scale from a failed read does not enter the map;
        // those filed earlier stay until OnSerializeFailed.
        if (archive.IsFailed())
            return;
        // The entry has been read in full by now, so an unknown id still leaves the archive at the
        // start of the next entry.
        auto* project = objects ? objects->FindStoredObject(storedId) : nullptr;
        if (project && project->IsKindOf(kGTClassProject))
            m_timeScales[project->GetID()] = std::move(timeScale);
    }
}

void CGTTimeScaleManager::AfterSerialize(CQNArch& archive)
{
    if (archive.IsLoading() && ReadsOldFile())
        m_timeScales.clear();
}

void CGTTimeScaleManager::OnSerializeFailed(CQNArch& archive)
{
    if (archive.IsLoading())
        m_timeScales.clear();
}

CGTTimeScale* CGTTimeScaleManager::GetTimeScale(std::int32_t projectId) const
{
    const auto it = m_timeScales.find(projectId);
    return it == m_timeScales.end() ? nullptr : it->second.get();
}

std::unique_ptr<CGTTimeScale> CGTTimeScaleManager::TakeTimeScale(std::int32_t projectId)
{
    const auto it = m_timeScales.find(projectId);
    if (it == m_timeScales.end())
        return nullptr;
    // Moved out first, because erasing the entry would destroy the time scale with it.
    std::unique_ptr<CGTTimeScale> timeScale = std::move(it->second);
    m_timeScales.erase(it);
    return timeScale;
}
