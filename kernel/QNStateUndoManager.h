#pragma once
// State undo: every update becomes one macro of snapshot differences.
//
// The kernel (or a grid or draw kernel) calls BeginUpdate/EndUpdate/CancelUpdate around every
// change; brackets nest, and each level is also a macro level of the command-undo manager.
// When the outermost level ends, RecordChanges turns the differences of the objects written
// in the update (the dirty list, not every tracked object) into one CQNStateUndoCommand, an
// entry per object, in the open macro, which lands on the undo stack as one step. A cancelled
// bracket rolls the written objects back instead and files nothing.
//
// Objects: tracked objects register while an update is open (objects made outside an update
// are never recorded). The manager destroys objects only where the rules say so: objects
// made in a cancelled update, objects made and deleted within one update, objects whose
// creation was undone when the redo history that could re-create them is discarded, and,
// when the manager itself is destroyed, every object still tracked.
//
// Undo/Redo put the recorded records back, then broadcast one CQNStateUndoNotification
// (code 0 after undo, 1 after redo) listing the restored objects in restore order, after the
// plain after-undo/after-redo call of the command-undo manager.

#include "kernel/QNCommandUndoManager.h"
#include "kernel/QNNotification.h"
#include "kernel/QNStateUndoObject.h"
#include "kernel/QNUpdaterBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CQNStateUndoManager;

using CQNStateRestoreList = std::vector<std::pair<std::int32_t, CQNStateUndoObject*>>;

// The step of one update: per written object the records an undo and a redo put back (null
// for none). Undo makes the undo old record the committed record and a fresh copy of the undo
// current record the current record; redo does the same with the redo records. Undo walks the
// objects last to first, redo first to last, as a macro of one command per object would. The
// step holds its records by pointer (its counts keep them alive), so it finds them without a
// search.
class CQNStateUndoCommand : public IQNCommand {
public:
    struct Entry {
        std::uint64_t serial;
        CQNStateUndoObjectData* undoOld;
        CQNStateUndoObjectData* undoCurrent;
        CQNStateUndoObjectData* redoOld;
        CQNStateUndoObjectData* redoCurrent;

        bool IsCreation() const { return !undoCurrent && redoCurrent; }
        bool IsDeletion() const { return undoCurrent && !redoCurrent; }
    };

    explicit CQNStateUndoCommand(CQNStateUndoManager& manager) : m_manager(manager) {}
    CQNStateUndoCommand(const CQNStateUndoCommand&) = delete;
    CQNStateUndoCommand& operator=(const CQNStateUndoCommand&) = delete;
    ~CQNStateUndoCommand() override;

    const char16_t* GetName() const override { return u""; }
    bool Redo() override;
    bool Undo() override;
    bool HasContent() const override { return !m_entries.empty(); }

    // Counts a reference on each record.
    void Add(const CQNStateUndoObject& object, CQNStateUndoObjectData* undoOld,
             CQNStateUndoObjectData* undoCurrent, CQNStateUndoObjectData* redoOld,
             CQNStateUndoObjectData* redoCurrent);
    void Reserve(std::size_t count) { m_entries.reserve(count); }
    // Gives back room reserved for objects that filed nothing, before the step joins the history.
    void Trim()
    {
        if (m_entries.capacity() > 2 * m_entries.size() + 16)
            m_entries.shrink_to_fit();
    }
    // One step per entry, in order; this one is left empty.
    std::vector<std::unique_ptr<CQNStateUndoCommand>> Split();

private:
    void Restore(const Entry& entry, bool undo);
    void Release(const Entry& entry);

    CQNStateUndoManager& m_manager;
    std::vector<Entry> m_entries; // in registration order of the objects
};

class CQNStateUndoNotification : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CQNStateUndoNotification)
    CQNStateUndoNotification(std::int32_t code, const CQNStateRestoreList* restored)
        : CQNNotificationMessage(code, reinterpret_cast<std::intptr_t>(restored), 0)
    {
    }
    const CQNStateRestoreList& GetRestoreList() const
    {
        return *reinterpret_cast<const CQNStateRestoreList*>(GetFirst());
    }
};

class CQNStateUndoManager : public CQNCommandUndoManager, public CQNUpdaterBase {
public:
    enum class Phase : std::int32_t { Idle = 0, Destroying = 1, Recording = 2, RollingBack = 3, ClearingRedo = 4 };

    CQNStateUndoManager() = default;
    // Deletes the history, then every object still tracked.
    ~CQNStateUndoManager() override;

    virtual void RegisterObject(CQNStateUndoObject* object);
    virtual void UnregisterObject(CQNStateUndoObject* object);
    // Tracks an object made without registering, inside an update or not, as if it had been
    // there all along: its current record (made now if it has none) becomes its committed
    // one, and nothing records its making. For an object whose values stood elsewhere until
    // it was first asked for (a grid cell kept in its row's list): it holds what stood there,
    // so no state changes.
    void AdoptCommitted(CQNStateUndoObject* object);

    // The update brackets (they are the macro operations of this manager).
    void BeginUpdate(const char16_t* name);
    void BeginUpdate() override { BeginUpdate(nullptr); }
    void EndUpdate() override;
    void CancelUpdate() override;
    void BeginMacro(const char16_t* name = nullptr) override { BeginUpdate(name); }
    void EndMacro() override { EndUpdate(); }
    bool CancelMacro() override;

    // Called inside an update: when it ends, what it wrote becomes the committed state without
    // an undo step, and the history before it is cleared (its steps would restore states that
    // no longer connect). For loads and imports into an empty workspace, whose history would
    // be cleared anyway: recording every loaded object only to discard it costs a quarter of
    // an open. A cancel still rolls the update back. The objects made after the call are not
    // listed as dirty: they take the slots after the last one and are found there at the end.
    void CommitWithoutHistory();
    // Whether the open update commits without an undo step (CommitWithoutHistory ran).
    bool IsCommittingWithoutHistory() const { return m_withoutHistory; }

    bool Undo() override;
    bool Redo() override;
    // Deletes the redo history; objects that only it could bring back are destroyed.
    void ClearRedo() override;

    bool IsTracked(const CQNStateUndoObject* object) const;
    std::size_t GetTrackedCount() const { return m_trackedCount; }
    std::size_t GetDirtyCount() const { return m_dirty.size(); }
    Phase GetPhase() const { return m_phase; }
    // Rollbacks of cancelled updates so far: they put records back without telling anybody,
    // so a cache of record values compares this count.
    std::uint64_t GetRollbackCount() const { return m_rollbacks; }
    const CQNStateRestoreList& GetRestoreList() const { return m_restored; }

    // The whole-history consistency check walks every tracked object at each commit: the test
    // programs switch it on; the application leaves it off, where it would cost milliseconds per
    // edit in a large workspace. Only builds with QN_DEBUG_CHECKS contain it.
    static void SetConsistencyChecks(bool on);

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override { RecordChanges(); }
    void OnCancelUpdate() override { RollbackChanges(); }
    void RecordChanges();
    void RollbackChanges();

private:
    friend class CQNStateUndoObject;
    friend class CQNStateUndoCommand;

    // Files the object in a slot under a new serial.
    void Track(CQNStateUndoObject* object);
    void MarkDirty(CQNStateUndoObject* object);
    void RemoveDirty(CQNStateUndoObject* object);
    // The objects registered since CommitWithoutHistory, in registration order; the walk ends
    // the range.
    template <class TVisit>
    void TakeUnlisted(TVisit&& visit);
    CQNStateUndoObject* FindTracked(std::uint64_t serial) const;
    // Moves the dirty objects into objects (emptied first), in registration order; clears
    // the list and the flags.
    void TakeDirty(std::vector<CQNStateUndoObject*>& objects);
    void RecordOne(CQNStateUndoObject& object, CQNStateUndoCommand& step);
    void CommitOne(CQNStateUndoObject& object);
    void RollbackOne(CQNStateUndoObject& object);
    void File(std::unique_ptr<CQNStateUndoCommand> step);
    void DeletePending();
    void CheckDirtyListCoversChanges() const;

    // Its objects name it by this number; declared first, so it stays valid while the members
    // that follow are destroyed.
    CQNHandleT<CQNStateUndoManager> m_handle{this};
    // Tracked objects by slot: a serial is its registration count above the object's slot, so
    // serials still order by registration and a lookup needs no node per object.
    static constexpr std::uint64_t kSlotBits = 32;
    std::vector<CQNStateUndoObject*> m_tracked; // null where a slot is free
    std::vector<std::uint32_t> m_freeSlots;
    std::size_t m_trackedCount = 0;
    // Each object once (its m_dirty flag), with its serial, so ordering the list reads no
    // object.
    struct DirtyEntry {
        std::uint64_t serial;
        CQNStateUndoObject* object;
    };
    std::vector<DirtyEntry> m_dirty;
    static constexpr std::size_t kGrowOnceFrom = 4096;
    std::vector<DirtyEntry> m_dirtySorted; // scratch of TakeDirty
    std::vector<CQNStateUndoObject*> m_taken; // empty; the buffer the next recording takes
    std::vector<std::uint64_t> m_pending; // objects to destroy when the current phase ends
    CQNStateRestoreList m_restored;
    std::uint64_t m_nextSerial = 1;
    Phase m_phase = Phase::Idle;
    bool m_withoutHistory = false; // the open update commits without an undo step
    // While it does, objects it makes take slots from here on, marked dirty but not listed.
    static constexpr std::size_t kNoUnlisted = SIZE_MAX;
    std::size_t m_unlistedFrom = kNoUnlisted;
    std::uint64_t m_rollbacks = 0;
};
