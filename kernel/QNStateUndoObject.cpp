#include "kernel/QNStateUndoObject.h"

#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <typeinfo>

CQNStateUndoObject::CQNStateUndoObject(CQNStateUndoManager* manager)
{
    if (manager)
        manager->RegisterObject(this);
}

CQNStateUndoObject::~CQNStateUndoObject()
{
    if (CQNStateUndoManager* manager = GetUndoManager())
        manager->UnregisterObject(this);
    m_committed = m_current = nullptr;
    m_records.clear();
}

void CQNStateUndoObject::MarkDeleted()
{
    if (m_deleted)
        return;
    OnDelete();
    m_deleted = true;
    if (!m_dirty && m_manager != 0)
        MarkDirty();
}

CQNStateUndoObjectData* CQNStateUndoObject::FirstAccess()
{
    if (m_deleted)
        return nullptr;
    if (!m_current) {
        Assign(m_current, CreateState());
    } else if (m_current == m_committed) {
        // Shared since a commit without history: no command names the record, so the
        // current one may go on being written while the committed slot takes a copy.
        Assign(m_committed, CopyOf(*m_current));
    }
    return m_current;
}

void CQNStateUndoObject::MarkDirty()
{
    GetUndoManager()->MarkDirty(this);
}

CQNStateUndoObjectData* CQNStateUndoObject::FileRecord(std::unique_ptr<CQNStateUndoObjectData> record)
{
    if (!QN_ASSERT(record))
        return nullptr;
    const std::int32_t id = m_nextSnapshotId++;
    record->m_snapshotId = id;
    CQNStateUndoObjectData* raw = record.get();
    m_records.push_back(std::move(record)); // ids only grow
    return raw;
}

CQNStateUndoObjectData* CQNStateUndoObject::FindRecord(std::int32_t id) const
{
    if (id < 1)
        return nullptr;
    // Recording and restoring name mostly the records the object points at; those answer
    // without walking the tree (whose nodes are cold after a large edit).
    for (CQNStateUndoObjectData* held : {m_current, m_committed})
        if (held && held->m_snapshotId == id)
            return held;
    return m_records.find(id);
}

void CQNStateUndoObject::ReleaseRecord(CQNStateUndoObjectData* record)
{
    if (record && --record->m_refs <= 0)
        m_records.erase(record->m_snapshotId);
}

void CQNStateUndoObject::Assign(CQNStateUndoObjectData*& slot, CQNStateUndoObjectData* rec)
{
    if (slot == rec)
        return;
    if (rec)
        ++rec->m_refs;
    CQNStateUndoObjectData* old = slot;
    slot = rec;
    ReleaseRecord(old);
}

CQNStateUndoObjectData* CQNStateUndoObject::CopyOf(const CQNStateUndoObjectData& source)
{
    if (std::unique_ptr<CQNStateUndoObjectData> clone = source.Clone()) {
#ifdef QN_DEBUG_CHECKS
        // A class derived from one that clones must clone itself, or its copies lose a part.
        QN_ASSERT(typeid(*clone) == typeid(source));
#endif
        return FileRecord(std::move(clone));
    }
    CQNStateUndoObjectData* copy = CreateState();
    if (copy)
        copy->CopyFrom(source);
    return copy;
}

void CQNStateUndoObject::PutBackCurrent(const CQNStateUndoObjectData* source)
{
    // An undo of a large edit puts back every record it changed: a new record for each
    // would cost an allocation and a free per object.
    if (source && m_current && m_current != source && m_current->m_refs == 1) {
        m_current->CopyFrom(*source);
        return;
    }
    // No record to put back: the object is deleted (again). Its own record stays, unread,
    // as the spare the next undo writes over (see RecordOne); one anything else names goes.
    if (!source) {
        if (m_current && (m_current == m_committed || m_current->m_refs != 1))
            Assign(m_current, nullptr);
        return;
    }
    Assign(m_current, CopyOf(*source));
}
