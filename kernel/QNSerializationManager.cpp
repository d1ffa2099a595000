/*
 * Writes and reads a container of items: a header of signature, version and count, then each
 * item's id and data. Serialize calls BeforeSerialize on the registered items, runs Store or Load,
 * and ends with one closing hook per item, chosen by the outcome. Failure travels on the archive,
 * which is checked between items. Items and manager point at each other, so whichever is destroyed
 * first clears the other's pointer.
 */
#include "kernel/QNSerializationManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"

#include <unordered_set>
#include <vector>

IQNSerializationItem::~IQNSerializationItem()
{
    if (m_manager)
        m_manager->RemoveItem(*this);
}

CQNSerializationManager::~CQNSerializationManager()
{
    for (auto& [id, item] : m_items)
        item->m_manager = nullptr;
}

bool CQNSerializationManager::IsAcceptedSignature(int32_t signature) const
{
    return signature == GetSignature() || m_accepted.count(signature) > 0;
}

bool CQNSerializationManager::AddItem(IQNSerializationItem& item)
{
    const uint32_t id = item.GetItemID();
    const auto found = m_items.find(id);
    // Adding the same item again succeeds and changes nothing. A different item under a taken id
    // gets false and, as this comes before the move below, stays with its present manager.
    if (found != m_items.end())
        return QN_ASSERT(found->second == &item);
    if (item.m_manager && item.m_manager != this)
        item.m_manager->RemoveItem(item);
    m_items.emplace(id, &item);
    item.m_manager = this;
    return true;
}

void CQNSerializationManager::RemoveItem(IQNSerializationItem& item)
{
    // Searched by address, not by id: the item's base destructor calls this, when the derived
    // GetItemID can no longer be called.
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->second == &item) {
            m_items.erase(it);
            break;
        }
    }
    if (item.m_manager == this)
        item.m_manager = nullptr;
}

IQNSerializationItem* CQNSerializationManager::FindItem(uint32_t id) const
{
    const auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : found->second;
}

bool CQNSerializationManager::Serialize(CQNArch& archive)
{
    // A copy: an item's hooks may not change which items take part in this pass.
    std::vector<IQNSerializationItem*> items;
    items.reserve(m_items.size());
    for (const auto& [id, item] : m_items)
        items.push_back(item);

    for (IQNSerializationItem* item : items)
        item->BeforeSerialize(archive);

    const bool ok = archive.IsStoring() ? Store(archive) : Load(archive);
    if (!ok) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            (*it)->OnSerializeFailed(archive);
        return false;
    }

    // With items 30 and 40, 40 is called first and still finds the remap table that the kernel
    // item, 30, empties in its own call.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        (*it)->AfterSerialize(archive);
    return true;
}

bool CQNSerializationManager::Store(CQNArch& archive)
{
    archive.WriteInt(GetSignature());
    archive.WriteUInt(GetVersion());
    archive.WriteUInt(static_cast<uint32_t>(m_items.size()));
    for (const auto& [id, item] : m_items) {
        // Looks at what the previous item left; a failure in the last one is caught by the check
        // after the flush.
        if (archive.IsFailed())
            return false;
        archive.WriteUInt(id);
        item->Serialize(archive);
    }
    // Buffered bytes that cannot be written are a failed store, not a success.
    archive.Flush();
    return !archive.IsFailed();
}

bool CQNSerializationManager::Load(CQNArch& archive)
{
    int32_t signature = 0;
    archive.ReadInt(signature);
    if (archive.IsFailed())
        return false;
    if (!IsAcceptedSignature(signature)) {
        archive.SetFailure(EQNArchFailure::BadSignature);
        return false;
    }

    uint32_t version = 0;
    archive.ReadUInt(version);
    if (archive.IsFailed())
        return false;
    // Kept before the version check, so GetFileVersion also tells the version of a file refused as
    // too new.
    m_fileVersion = version;
    // Compared unsigned: a "negative" version is no older file but damage.
    if (version > GetVersion()) {
        archive.SetFailure(EQNArchFailure::NewerVersion);
        return false;
    }

    // Every item takes at least its 4-byte id.
    uint32_t count = 0;
    if (!archive.ReadCount(count, 4))
        return false;
    std::unordered_set<uint32_t> seen;
    for (; count > 0; --count) {
        uint32_t id = 0;
        archive.ReadUInt(id);
        if (archive.IsFailed())
            return false;
        IQNSerializationItem* item = FindItem(id);
        if (!item) {
            // Items carry no length, so an unknown one cannot be skipped to reach the next id.
            archive.SetFailure(EQNArchFailure::UnknownItem);
            return false;
        }
        // A second copy of an item would read over the first one's data.
        if (!seen.insert(id).second) {
            archive.SetFailure(EQNArchFailure::RepeatedItem);
            return false;
        }
        item->Serialize(archive);
        if (archive.IsFailed())
            return false;
    }
    // Registered items absent from the file are no failure: their Serialize was not called, yet
    // their hooks still run.
    return true;
}
