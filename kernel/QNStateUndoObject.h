#pragma once
// Snapshot records and the undoable part of an object.
//
// An undoable object keeps its data in a snapshot record (a class named after its owner with
// the ending Prop, derived from CQNStateUndoObjectData) instead of fields of its own. It has a
// committed record (its state when the last update ended) and a current record (the one its
// setters write). When the outermost update ends, the state-undo manager turns every
// difference into a command that names records by snapshot id.
//
// Access:
//   - setters and loaders call GetState() (or GetStateT<Prop>()): it marks the object dirty, so
//     recording visits only what was written. Never keep the pointer across updates.
//   - getters call ReadState() (or ReadStateT<Prop>()): it never marks the object dirty.
//   Both answer null once the object is marked deleted.
//
// Records named by a command are never written again: after recording the current record is
// a fresh copy, and undo and redo copy into the object's own current record where no command
// names it (else into a fresh one). An update committed without history (a load) leaves the
// current record shared with the committed one instead; the first write then gives the
// committed slot a copy, so the record a reader already holds stays the current one. A record
// lives while a command or the object's committed or current pointer names it (counted), so the undo history keeps exactly the records it can still restore.
//
// A record class over a plain field struct (fields compared with ==, copied by assignment):
//     struct CTaskFields { double start = 0; CQNCowList<int32_t> children; bool operator==(const CTaskFields&) const = default; };
//     using CTaskProp = CQNStateRecordT<CTaskFields>;
//     std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<CTaskProp>(); }

#include "kernel/QNHandleRegistry.h"
#include "kernel/QNRecordPool.h"
#include "kernel/QNStateRecordList.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CQNStateUndoManager;

class IQNStateUndoObjectData {
public:
    virtual ~IQNStateUndoObjectData() = default;
};

class CQNStateUndoObjectData : public virtual IQNStateUndoObjectData {
public:
    CQNStateUndoObjectData() = default;
    CQNStateUndoObjectData(const CQNStateUndoObjectData&) = delete;
    CQNStateUndoObjectData& operator=(const CQNStateUndoObjectData&) = delete;

    // Every record class: a large edit makes and a cleared history deletes one per object.
    static void* operator new(std::size_t size) { return CQNRecordPool::Allocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { CQNRecordPool::Free(memory, size); }

    // Both take a record of the same class; the snapshot id is not compared or copied.
    virtual bool IsEqual(const CQNStateUndoObjectData& other) const = 0;
    virtual void CopyFrom(const CQNStateUndoObjectData& other) = 0;
    // A new record of the same class holding the same fields, not yet filed; null where the
    // class makes its copies as a default record written over by CopyFrom. Every recorded
    // change copies a record: built from its source, a copy writes each field once instead of
    // clearing the whole record first.
    virtual std::unique_ptr<CQNStateUndoObjectData> Clone() const { return nullptr; }

    // -1 until filed with its object, then 1, 2, 3, ... per object (never reused).
    std::int32_t GetSnapshotID() const { return m_snapshotId; }

private:
    friend class CQNStateUndoObject;
    std::int32_t m_snapshotId = -1;
    std::int32_t m_refs = 0; // commands and live pointers naming the record
};

// A record whose fields are the struct TFields.
template <class TFields>
class CQNStateRecordT : public CQNStateUndoObjectData, public TFields {
public:
    CQNStateRecordT() = default;
    explicit CQNStateRecordT(const TFields& fields) : TFields(fields) {}

    std::unique_ptr<CQNStateUndoObjectData> Clone() const override
    {
        return std::make_unique<CQNStateRecordT>(static_cast<const TFields&>(*this));
    }
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return static_cast<const TFields&>(*this) == static_cast<const TFields&>(Cast(other));
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        static_cast<TFields&>(*this) = static_cast<const TFields&>(Cast(other));
    }

private:
    static const CQNStateRecordT& Cast(const CQNStateUndoObjectData& other)
    {
        return static_cast<const CQNStateRecordT&>(other);
    }
};

class CQNStateUndoObject {
public:
    // Restore kinds reported to OnStateRestored.
    enum : std::int32_t { kRestoredCreated = 1, kRestoredChanged = 2, kRestoredDeleted = 3 };

    // With a manager the object registers there at once (accepted only while an update runs).
    explicit CQNStateUndoObject(CQNStateUndoManager* manager = nullptr);
    CQNStateUndoObject(const CQNStateUndoObject&) = delete;
    CQNStateUndoObject& operator=(const CQNStateUndoObject&) = delete;
    // Unregisters from the manager, then frees every record.
    virtual ~CQNStateUndoObject();

    // Runs OnDelete, then sets the deleted mark; the object stays for undo. A second call
    // does nothing.
    virtual void MarkDeleted();
    virtual bool IsDeleted() const { return m_deleted; }
    // Made in the update that is still open: its undo or rollback takes the object away.
    bool IsNewInUpdate() const { return m_new; }
    virtual void OnDelete() {}
    // Right before undo or redo puts records back (the current record is still the one
    // left), for an object that keeps what it derived from its record; OnStateRestored
    // follows.
    virtual void OnBeforeStateRestored() {}
    // After undo or redo put records back: 1 created, 2 changed, 3 deleted (gone again).
    virtual void OnStateRestored(std::int32_t /*kind*/) {}
    // A new, default record of the object's record class.
    virtual std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const = 0;
    // The current record through GetState (write access).
    virtual IQNStateUndoObjectData* GetStateData() { return GetState(); }

    // Write access: the current record, made on first access; marks the object dirty.
    CQNStateUndoObjectData* GetState()
    {
        CQNStateUndoObjectData* state = m_current && !m_deleted && m_current != m_committed ? m_current : FirstAccess();
        if (state && !m_dirty && m_manager != 0)
            MarkDirty();
        return state;
    }
    // Read access: never marks the object dirty. The only record a read can make is an
    // object's very first one, which its creation needs anyway.
    const CQNStateUndoObjectData* ReadState() const
    {
        return m_current && !m_deleted ? m_current : const_cast<CQNStateUndoObject*>(this)->FirstAccess();
    }
    template <class TProp>
    TProp* GetStateT() { return static_cast<TProp*>(GetState()); }
    template <class TProp>
    const TProp* ReadStateT() const { return static_cast<const TProp*>(ReadState()); }

    // A new record filed under the next snapshot id (not yet named by anything).
    CQNStateUndoObjectData* CreateState() { return FileRecord(CreateStateData()); }

    CQNStateUndoManager* GetUndoManager() const { return CQNHandleRegistryT<CQNStateUndoManager>::Get(m_manager); }
    // The kernel whose object base made the object. A listener of restore lists picks its own
    // objects by it: a cross cast per restored object costs more than the restore itself
    // when a block command is undone.
    enum class EFamily : std::uint8_t { kOther = 0, kModel = 1, kGrid = 2, kDraw = 3 };
    EFamily GetFamily() const { return m_family; }
    // Records the object holds (live ones and those the undo history names).
    std::size_t GetRecordCount() const { return m_records.size(); }
    // The record filed under the snapshot id, or null when the object no longer holds one.
    const CQNStateUndoObjectData* GetSnapshotRecord(std::int32_t id) const { return FindRecord(id); }
    const CQNStateUndoObjectData* GetCommittedRecord() const { return m_committed; }
    const CQNStateUndoObjectData* GetCurrentRecord() const { return m_current; }

protected:
    void SetFamily(EFamily family) { m_family = family; }

private:
    friend class CQNStateUndoManager;
    friend class CQNStateUndoCommand;

    CQNStateUndoObjectData* FirstAccess();
    // Files a new record under the next snapshot id; null stays null.
    CQNStateUndoObjectData* FileRecord(std::unique_ptr<CQNStateUndoObjectData> record);
    void MarkDirty();
    CQNStateUndoObjectData* FindRecord(std::int32_t id) const;
    static void AddRef(CQNStateUndoObjectData* record)
    {
        if (record)
            ++record->m_refs;
    }
    // Release for a record known to be one of this object's.
    void ReleaseRecord(CQNStateUndoObjectData* record);
    // Points a record slot at rec, keeping the reference counts.
    void Assign(CQNStateUndoObjectData*& slot, CQNStateUndoObjectData* rec);
    // A fresh record with the contents of source.
    CQNStateUndoObjectData* CopyOf(const CQNStateUndoObjectData& source);
    // Makes the current record hold source's contents (none for null), written over the
    // object's own current record where nothing else names it.
    void PutBackCurrent(const CQNStateUndoObjectData* source);

    // Every grid cell, drawing and model object carries these fields: they are packed.
    CQNStateUndoObjectData* m_committed = nullptr;
    CQNStateUndoObjectData* m_current = nullptr; // also the record a creation made
    CQNStateRecordList m_records;
    std::uint64_t m_serial = 0; // identity within the manager; 0 while untracked
    std::int32_t m_nextSnapshotId = 1;
    // Place in the manager's dirty list while m_dirty; kUnlisted for an object made in an
    // update without history, which the manager finds by its slot.
    static constexpr std::uint32_t kUnlisted = UINT32_MAX;
    std::uint32_t m_dirtyIndex = 0;
    bool m_deleted = false;
    bool m_dirty = false; // to be recorded when the update ends
    bool m_new = false;   // registered during the update that is still open
    EFamily m_family = EFamily::kOther;
    // The manager's number (CQNHandleRegistryT), 0 while untracked: it fills the room the
    // flags leave, where a pointer would add a word.
    std::uint32_t m_manager = 0;
};
