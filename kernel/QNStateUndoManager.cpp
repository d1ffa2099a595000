#include "kernel/QNStateUndoManager.h"

#include "kernel/QNAssert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace {

// A block command restores or records tens of thousands of objects, each in its own cold
// cache line: the walk asks for the object a few entries ahead while it works on this one.
constexpr std::size_t kPrefetchAhead = 8;

void PrefetchTracked(const std::vector<CQNStateUndoObject*>& tracked, std::uint64_t serial)
{
    const auto slot = static_cast<std::uint32_t>(serial);
    if (slot < tracked.size())
        __builtin_prefetch(tracked[slot]);
}

} // namespace

// ---- CQNStateUndoCommand ---------------------------------------------------------------

CQNStateUndoCommand::~CQNStateUndoCommand()
{
    // Newest first, as a macro deletes its commands.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        Release(*it);
}

void CQNStateUndoCommand::Add(const CQNStateUndoObject& object, CQNStateUndoObjectData* undoOld,
                              CQNStateUndoObjectData* undoCurrent, CQNStateUndoObjectData* redoOld,
                              CQNStateUndoObjectData* redoCurrent)
{
    const Entry& entry = m_entries.emplace_back(Entry{object.m_serial, undoOld, undoCurrent, redoOld, redoCurrent});
    for (CQNStateUndoObjectData* record : {entry.undoOld, entry.undoCurrent, entry.redoOld, entry.redoCurrent})
        CQNStateUndoObject::AddRef(record);
}

std::vector<std::unique_ptr<CQNStateUndoCommand>> CQNStateUndoCommand::Split()
{
    std::vector<std::unique_ptr<CQNStateUndoCommand>> steps;
    steps.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        steps.push_back(std::make_unique<CQNStateUndoCommand>(m_manager));
        steps.back()->m_entries.push_back(entry); // the references move with it
    }
    m_entries.clear();
    return steps;
}

void CQNStateUndoCommand::Release(const Entry& entry)
{
    CQNStateUndoObject* object = m_manager.FindTracked(entry.serial);
    if (!object)
        return; // its records went with it
    // Discarding the redo history: an object whose creation this step could redo has no
    // way back any more.
    if (m_manager.m_phase == CQNStateUndoManager::Phase::ClearingRedo && entry.IsCreation() && object->IsDeleted())
        m_manager.m_pending.push_back(entry.serial);
    // A deleted object's spare is kept for the step that can bring it back.
    if (object->m_deleted && (entry.IsCreation() || entry.IsDeletion()))
        object->Assign(object->m_current, nullptr);
    for (CQNStateUndoObjectData* record : {entry.undoOld, entry.undoCurrent, entry.redoOld, entry.redoCurrent})
        object->ReleaseRecord(record);
}

bool CQNStateUndoCommand::Undo()
{
    const std::size_t count = m_entries.size();
    for (std::size_t i = count; i-- > 0;) {
        if (i >= kPrefetchAhead)
            PrefetchTracked(m_manager.m_tracked, m_entries[i - kPrefetchAhead].serial);
        Restore(m_entries[i], true);
    }
    return true;
}

bool CQNStateUndoCommand::Redo()
{
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count)
            PrefetchTracked(m_manager.m_tracked, m_entries[i + kPrefetchAhead].serial);
        Restore(m_entries[i], false);
    }
    return true;
}

void CQNStateUndoCommand::Restore(const Entry& entry, bool undo)
{
    CQNStateUndoObject* object = m_manager.FindTracked(entry.serial);
    if (!object)
        return;
    std::int32_t kind = 0;
    if (entry.IsCreation())
        kind = undo ? CQNStateUndoObject::kRestoredDeleted : CQNStateUndoObject::kRestoredCreated;
    else if (entry.IsDeletion())
        kind = undo ? CQNStateUndoObject::kRestoredCreated : CQNStateUndoObject::kRestoredDeleted;
    else if (entry.undoCurrent && entry.redoCurrent)
        kind = CQNStateUndoObject::kRestoredChanged;
    // Only an object the notification will list hears before: it is told after as well.
    if (kind != 0)
        object->OnBeforeStateRestored();
    object->Assign(object->m_committed, undo ? entry.undoOld : entry.redoOld);
    // The current record is a copy: the recorded one must keep its values for the next undo
    // or redo, whatever edits follow.
    object->PutBackCurrent(undo ? entry.undoCurrent : entry.redoCurrent);
    if (kind == 0)
        return;
    object->m_deleted = kind == CQNStateUndoObject::kRestoredDeleted;
    m_manager.m_restored.emplace_back(kind, object);
    object->OnStateRestored(kind);
}

// ---- CQNStateUndoManager ---------------------------------------------------------------

CQNStateUndoManager::~CQNStateUndoManager()
{
    m_phase = Phase::Destroying;
    // The history first: its commands look their objects up in the tracked table.
    while (CQNCommandUndoManager::CancelMacro()) {
    }
    DeleteUndoCommands();
    DeleteRedoCommands();
    m_pending.clear();
    std::vector<std::pair<std::uint64_t, CQNStateUndoObject*>> objects;
    objects.reserve(m_trackedCount);
    for (CQNStateUndoObject* object : m_tracked)
        if (object)
            objects.emplace_back(object->m_serial, object);
    std::sort(objects.begin(), objects.end());
    for (const auto& [serial, object] : objects)
        if (FindTracked(serial) == object)
            delete object; // unregisters itself
    m_tracked.clear();
    m_freeSlots.clear();
    m_trackedCount = 0;
}

void CQNStateUndoManager::Track(CQNStateUndoObject* object)
{
    // While an update commits without history, objects made take the slots after the last
    // one, where the end of the update finds them.
    std::uint32_t slot;
    if (m_freeSlots.empty() || m_unlistedFrom != kNoUnlisted) {
        slot = static_cast<std::uint32_t>(m_tracked.size());
        m_tracked.push_back(object);
    } else {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_tracked[slot] = object;
    }
    ++m_trackedCount;
    object->m_serial = (m_nextSerial++ << kSlotBits) | slot;
}

void CQNStateUndoManager::RegisterObject(CQNStateUndoObject* object)
{
    if (!object || !IsMacroOpen() || object->m_manager == m_handle.Get())
        return;
    if (!QN_ASSERT(object->m_manager == 0))
        return;
    object->m_manager = m_handle.Get();
    const bool unlisted = m_unlistedFrom != kNoUnlisted;
    Track(object);
    object->m_new = true;
    // Its creation is a change of this update.
    if (unlisted) {
        object->m_dirty = true;
        object->m_dirtyIndex = CQNStateUndoObject::kUnlisted;
    } else {
        MarkDirty(object);
    }
}

void CQNStateUndoManager::AdoptCommitted(CQNStateUndoObject* object)
{
    if (!object || object->m_manager != 0 || object->m_deleted || (!object->m_current && !object->FirstAccess()))
        return;
    object->m_manager = m_handle.Get();
    Track(object);
    object->m_new = false;
    object->m_dirty = false;
    object->Assign(object->m_committed, object->m_current);
}

void CQNStateUndoManager::UnregisterObject(CQNStateUndoObject* object)
{
    if (!object || object->m_manager != m_handle.Get())
        return;
    if (object->m_dirty)
        RemoveDirty(object);
    const auto slot = static_cast<std::uint32_t>(object->m_serial);
    if (QN_ASSERT(slot < m_tracked.size() && m_tracked[slot] == object)) {
        m_tracked[slot] = nullptr;
        m_freeSlots.push_back(slot);
        --m_trackedCount;
    }
    object->m_manager = 0;
    object->m_serial = 0;
}

bool CQNStateUndoManager::IsTracked(const CQNStateUndoObject* object) const
{
    return object && object->m_manager == m_handle.Get();
}

CQNStateUndoObject* CQNStateUndoManager::FindTracked(std::uint64_t serial) const
{
    const auto slot = static_cast<std::uint32_t>(serial);
    if (serial == 0 || slot >= m_tracked.size())
        return nullptr;
    CQNStateUndoObject* object = m_tracked[slot];
    return object && object->m_serial == serial ? object : nullptr;
}

void CQNStateUndoManager::MarkDirty(CQNStateUndoObject* object)
{
    object->m_dirty = true;
    object->m_dirtyIndex = static_cast<std::uint32_t>(m_dirty.size());
    // Past a small edit's size the list grows once, to every tracked object: a large edit
    // would otherwise copy it into fresh pages at each doubling. Room never written is never
    // touched.
    if (m_dirty.size() == m_dirty.capacity() && m_dirty.size() >= kGrowOnceFrom)
        m_dirty.reserve(std::max(2 * m_dirty.size(), m_trackedCount));
    m_dirty.push_back({object->m_serial, object});
}

void CQNStateUndoManager::RemoveDirty(CQNStateUndoObject* object)
{
    object->m_dirty = false;
    if (object->m_dirtyIndex == CQNStateUndoObject::kUnlisted)
        return;
    // Swap with the last entry: O(1), so destroying many written objects stays linear.
    const DirtyEntry last = m_dirty.back();
    m_dirty[object->m_dirtyIndex] = last;
    last.object->m_dirtyIndex = object->m_dirtyIndex;
    m_dirty.pop_back();
}

template <class TVisit>
void CQNStateUndoManager::TakeUnlisted(TVisit&& visit)
{
    const std::size_t from = std::exchange(m_unlistedFrom, kNoUnlisted);
    for (std::size_t slot = from; slot < m_tracked.size(); ++slot) {
        if (slot + kPrefetchAhead < m_tracked.size())
            __builtin_prefetch(m_tracked[slot + kPrefetchAhead]);
        CQNStateUndoObject* object = m_tracked[slot];
        if (object && object->m_dirty) {
            object->m_dirty = false;
            visit(*object);
        }
    }
}

void CQNStateUndoManager::BeginUpdate(const char16_t* name)
{
    CQNCommandUndoManager::BeginMacro(name);
    UpdaterBegin();
}

void CQNStateUndoManager::EndUpdate()
{
    UpdaterEnd();
    // Recording ran while this level's macro was still open, so its commands are in it.
    CQNCommandUndoManager::EndMacro();
}

void CQNStateUndoManager::CancelUpdate()
{
    UpdaterCancel();
    CQNCommandUndoManager::CancelMacro();
}

bool CQNStateUndoManager::CancelMacro()
{
    if (!IsMacroOpen())
        return false;
    CancelUpdate();
    return true;
}

void CQNStateUndoManager::OnBeginUpdate()
{
    m_pending.clear();
    m_withoutHistory = false;
    m_unlistedFrom = kNoUnlisted;
}

void CQNStateUndoManager::CommitWithoutHistory()
{
    if (!QN_ASSERT(GetUpdateCount() > 0 && m_phase == Phase::Idle))
        return;
    m_withoutHistory = true;
    if (m_unlistedFrom == kNoUnlisted)
        m_unlistedFrom = m_tracked.size();
}

namespace {

// A load or a block command grows the manager's lists to its own size, an ordinary edit needs
// a few entries: a large buffer left empty is not kept for the whole session.
template <class... Lists>
void ReleaseLarge(Lists&... lists)
{
    constexpr std::size_t kKeptEntries = 4096;
    ((lists.empty() && lists.capacity() > kKeptEntries ? Lists().swap(lists) : void()), ...);
}

// A list a load grew by doubling holds up to twice what it lists for the rest of the session:
// room past an eighth more is given back (the eighth spares the next edits a regrowth).
template <class T>
void GiveBackGrowth(std::vector<T>& list)
{
    const std::size_t keep = list.size() + list.size() / 8 + 64;
    if (list.capacity() <= keep + list.size() / 8)
        return;
    std::vector<T> kept;
    kept.reserve(keep);
    kept.assign(list.begin(), list.end());
    list.swap(kept);
}

} // namespace

void CQNStateUndoManager::TakeDirty(std::vector<CQNStateUndoObject*>& objects)
{
    // Registration order gives a fixed order of entries within the step. A serial's upper
    // half is the registration count, unique per object, so ordering by it orders by serial.
    std::vector<DirtyEntry>& sorted = m_dirtySorted;
    const std::size_t count = m_dirty.size();
    constexpr std::size_t kFewObjects = 256;
    if (count <= kFewObjects) {
        std::sort(m_dirty.begin(), m_dirty.end(),
                  [](const DirtyEntry& a, const DirtyEntry& b) { return a.serial < b.serial; });
    } else {
        // A large update: a radix sort on the registration count, 11 bits a pass, which
        // costs a few sweeps where a comparison sort costs log n of them.
        constexpr unsigned kBits = 11;
        constexpr std::size_t kBuckets = std::size_t{1} << kBits;
        const unsigned passes = (static_cast<unsigned>(std::bit_width(m_nextSerial - 1)) + kBits - 1) / kBits;
        std::array<std::uint32_t, kBuckets> counts;
        sorted.resize(count);
        for (unsigned pass = 0; pass < passes; ++pass) {
            const unsigned shift = kSlotBits + pass * kBits;
            std::fill(counts.begin(), counts.end(), 0);
            for (const DirtyEntry& entry : m_dirty)
                ++counts[(entry.serial >> shift) & (kBuckets - 1)];
            std::uint32_t offset = 0;
            for (std::uint32_t& bucket : counts)
                offset += std::exchange(bucket, offset);
            for (const DirtyEntry& entry : m_dirty)
                sorted[counts[(entry.serial >> shift) & (kBuckets - 1)]++] = entry;
            m_dirty.swap(sorted);
        }
        sorted.clear();
    }
    objects.clear();
    objects.reserve(count);
    for (const DirtyEntry& entry : m_dirty) {
        objects.push_back(entry.object);
        entry.object->m_dirty = false;
    }
    m_dirty.clear();
}

void CQNStateUndoManager::RecordChanges()
{
    m_phase = Phase::Recording;
    CheckDirtyListCoversChanges();
    const bool withoutHistory = std::exchange(m_withoutHistory, false);
    std::vector<CQNStateUndoObject*> objects;
    objects.swap(m_taken); // empty unless recording nests
    if (withoutHistory) {
        // No step is filed, so the order does not matter and the list is not sorted.
        std::vector<DirtyEntry> dirty;
        dirty.swap(m_dirty);
        for (const DirtyEntry& entry : dirty) {
            entry.object->m_dirty = false;
            CommitOne(*entry.object);
        }
        dirty.clear();
        if (m_dirty.empty())
            m_dirty.swap(dirty); // keeps the buffer
        TakeUnlisted([this](CQNStateUndoObject& object) { CommitOne(object); });
        GiveBackGrowth(m_tracked);
        DeleteUndoCommands();
        ClearRedo(); // objects only the redo history could bring back go at the end
    } else {
        TakeDirty(objects);
        auto step = std::make_unique<CQNStateUndoCommand>(*this);
        step->Reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (i + kPrefetchAhead < objects.size())
                __builtin_prefetch(objects[i + kPrefetchAhead]);
            RecordOne(*objects[i], *step);
        }
        if (step->HasContent()) {
            step->Trim();
            File(std::move(step));
        }
    }
    objects.clear();
    m_taken.swap(objects);
    ReleaseLarge(m_dirty, m_dirtySorted, m_taken);
    m_phase = Phase::Idle;
    DeletePending();
}

void CQNStateUndoManager::RecordOne(CQNStateUndoObject& o, CQNStateUndoCommand& step)
{
    const bool isNew = o.m_new;
    o.m_new = false;
    if (o.m_deleted) {
        if (isNew) {
            // Made and deleted within this update: nothing to undo, nothing to keep.
            m_pending.push_back(o.m_serial);
            return;
        }
        if (!o.m_current)
            return;
        step.Add(o, o.m_committed, o.m_committed ? o.m_committed : o.m_current, nullptr, nullptr);
        // The step keeps the records it names. The current record, which nothing else names
        // when it differs from the committed one, stays (unread: reads of a deleted object
        // answer null) as the spare an undo writes over, so a block delete and its undo free
        // and allocate no record per object. It goes with the step (Release).
        if (!o.m_committed || o.m_current == o.m_committed)
            o.Assign(o.m_current, nullptr);
        o.Assign(o.m_committed, nullptr);
        return;
    }
    if (o.m_committed) {
        if (!o.m_current || o.m_current->IsEqual(*o.m_committed))
            return;
        step.Add(o, o.m_committed, o.m_committed, o.m_current, o.m_current);
    } else {
        // A creation: the record made on first access becomes the committed one.
        if (!o.FirstAccess())
            return;
        step.Add(o, nullptr, nullptr, o.m_current, o.m_current);
    }
    // The written record is now history; edits go on in a fresh copy.
    o.Assign(o.m_committed, o.m_current);
    o.Assign(o.m_current, o.CopyOf(*o.m_committed));
}

void CQNStateUndoManager::CommitOne(CQNStateUndoObject& o)
{
    const bool isNew = o.m_new;
    o.m_new = false;
    if (o.m_deleted) {
        if (isNew)
            m_pending.push_back(o.m_serial);
        // Without a command nothing can bring it back: it keeps no records, as after the
        // history that named them is cleared.
        o.Assign(o.m_current, nullptr);
        o.Assign(o.m_committed, nullptr);
        return;
    }
    if (!o.m_current && !o.FirstAccess())
        return;
    // The current record becomes the committed one too; the next write splits them.
    o.Assign(o.m_committed, o.m_current);
}

void CQNStateUndoManager::File(std::unique_ptr<CQNStateUndoCommand> step)
{
    // A refused step (undo switched off) is deleted at once; the records advance anyway.
    if (IsMacroOpen() || !IsEnabled()) {
        AddCommand(std::move(step));
        return;
    }
    // Without an open macro each object's change lands on the undo stack as a step of its own.
    for (std::unique_ptr<CQNStateUndoCommand>& one : step->Split())
        AddCommand(std::move(one));
}

void CQNStateUndoManager::RollbackChanges()
{
    m_phase = Phase::RollingBack;
    ++m_rollbacks;
    std::vector<CQNStateUndoObject*> objects;
    objects.swap(m_taken);
    TakeDirty(objects);
    for (CQNStateUndoObject* object : objects)
        RollbackOne(*object);
    TakeUnlisted([this](CQNStateUndoObject& object) { RollbackOne(object); });
    objects.clear();
    m_taken.swap(objects);
    ReleaseLarge(m_dirty, m_dirtySorted, m_taken);
    m_phase = Phase::Idle;
    DeletePending();
}

void CQNStateUndoManager::RollbackOne(CQNStateUndoObject& o)
{
    const bool isNew = o.m_new;
    o.m_new = false;
    if (isNew) {
        m_pending.push_back(o.m_serial);
        return;
    }
    if (o.m_deleted) {
        if (!o.m_current)
            return;
        o.m_deleted = false;
    }
    if (o.m_committed && o.m_current && !o.m_current->IsEqual(*o.m_committed))
        o.m_current->CopyFrom(*o.m_committed);
}

void CQNStateUndoManager::DeletePending()
{
    std::vector<std::uint64_t> pending = std::move(m_pending);
    m_pending.clear();
    for (std::uint64_t serial : pending)
        if (CQNStateUndoObject* object = FindTracked(serial))
            delete object; // unregisters itself
}

void CQNStateUndoManager::ClearRedo()
{
    const Phase before = m_phase;
    m_phase = Phase::ClearingRedo;
    DeleteRedoCommands();
    m_phase = before;
    // Inside a recording or rollback the pending objects go when that phase ends.
    if (before == Phase::Idle)
        DeletePending();
}

bool CQNStateUndoManager::Undo()
{
    m_restored.clear();
    const bool result = CQNCommandUndoManager::Undo();
    if (!m_restored.empty()) {
        CQNStateUndoNotification notification(0, &m_restored);
        BroadcastNotification(&notification);
    }
    return result;
}

bool CQNStateUndoManager::Redo()
{
    m_restored.clear();
    const bool result = CQNCommandUndoManager::Redo();
    if (!m_restored.empty()) {
        CQNStateUndoNotification notification(1, &m_restored);
        BroadcastNotification(&notification);
    }
    return result;
}

namespace {
bool g_consistencyChecks = false;
} // namespace

void CQNStateUndoManager::SetConsistencyChecks(bool on) { g_consistencyChecks = on; }

void CQNStateUndoManager::CheckDirtyListCoversChanges() const
{
#ifdef QN_DEBUG_CHECKS
    if (!g_consistencyChecks)
        return;
    // Every object outside the dirty list must be clean: a write that bypassed GetState
    // (or a record pointer kept across updates) would otherwise be lost from the history.
    for (const CQNStateUndoObject* object : m_tracked) {
        if (!object || object->m_dirty)
            continue;
        const bool clean = object->m_deleted
                               ? object->m_committed == nullptr
                               : object->m_committed && object->m_current &&
                                     object->m_current->IsEqual(*object->m_committed);
        QN_ASSERT(clean && "object changed without GetState");
    }
#endif
}
