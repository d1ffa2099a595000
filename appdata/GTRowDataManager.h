#pragma once
// The common part of the three row-data managers (tasks, resources, projects): one row object
// per model object, made on the model's add event and marked deleted on its delete event, and
// the ids of the rows' objects in the native file.
//
// The map from object id to row lives in the manager's snapshot record, so undo and redo of
// an addition or deletion bring the map back with the model, and redo finds the same row
// object. The map is a CQNCowMap: each recorded change copies a path, not the map, so adding
// one row costs O(log n) however many rows there are. Keys are object ids, so the file lists
// the rows in id order and a second save writes the same bytes.
//
// Ownership: the manager and its rows are state-undo objects of the kernel's undo manager,
// which deletes them (kernel rules); the map only observes its rows. The manager is made
// inside an update (the document's content creation), listens on the kernel's second event
// manager, so a row exists before the views handle the same add event, and is registered
// with the document's serialization manager by whoever made it.

#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNCowMap.h"
#include "kernel/QNKernel.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNSerializationItem.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoObject.h"

#include <cstdint>
#include <map>
#include <memory>

template <class TRow>
struct CGTRowMapFields {
    CQNCowMap<std::int32_t, TRow*> rows; // object id -> row
    bool operator==(const CGTRowMapFields&) const = default;
};

template <class TObject, class TRow>
class CGTRowDataManagerT : public CQNStateUndoObject,
                           public CQNEventListenerT<CQNEventEnum>,
                           public IQNSerializationItem {
public:
    using Prop = CQNStateRecordT<CGTRowMapFields<TRow>>;

    ~CGTRowDataManagerT() override = default;

    // The row of the object, or null.
    TRow* Find(const TObject* object) const
    {
        if (!object)
            return nullptr;
        const Prop* prop = ReadStateT<Prop>();
        TRow* const* row = prop ? prop->rows.find(object->GetID()) : nullptr;
        return row ? *row : nullptr;
    }
    std::size_t GetRowCount() const
    {
        const Prop* prop = ReadStateT<Prop>();
        return prop ? prop->rows.size() : 0;
    }
    // Calls visit(row) for every row in ascending object-id order.
    template <class F>
    void ForEachRow(F&& visit) const
    {
        if (const Prop* prop = ReadStateT<Prop>())
            for (const auto& entry : prop->rows)
                visit(*entry.second);
    }

    // When the object has a row: marks it deleted and drops the entry.
    void RemoveRow(const TObject* object)
    {
        TRow* row = Find(object);
        if (!row)
            return;
        row->MarkDeleted();
        GetStateT<Prop>()->rows.erase(object->GetID());
    }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    int OnEvent(Event* event) override
    {
        if (!event)
            return 0;
        const auto it = m_handlers.find(static_cast<std::int32_t>(event->GetID()));
        if (it != m_handlers.end())
            (this->*(it->second))(*event);
        return 0;
    }

protected:
    using Handler = void (CGTRowDataManagerT::*)(Event&);

    // Registers with the kernel's undo manager (an update must be open) and listens on its
    // second event manager; the handlers map the add and delete event ids.
    CGTRowDataManagerT(CQNKernel& kernel, CQNEventEnum added, CQNEventEnum deleted)
        : CQNStateUndoObject(kernel.GetUndoManager()), m_kernel(kernel)
    {
        m_handlers[static_cast<std::int32_t>(added)] = &CGTRowDataManagerT::OnObjectAdded;
        m_handlers[static_cast<std::int32_t>(deleted)] = &CGTRowDataManagerT::OnObjectDeleted;
        if (auto* second = kernel.GetSecondEventManager())
            second->AddListener(this);
    }

    virtual void OnObjectAdded(Event& event) = 0;
    virtual void OnObjectDeleted(Event& event) = 0;

    // Files a row made for the object. The row must be tracked by the undo manager, which
    // then owns it; an untracked row (made outside an update) is deleted here and refused.
    bool Insert(const TObject* object, TRow* row)
    {
        if (!QN_ASSERT(object && row && row->GetUndoManager())) {
            delete row;
            return false;
        }
        GetStateT<Prop>()->rows.insert_or_assign(object->GetID(), row);
        return true;
    }

    // Marks every row deleted and empties the map.
    void RemoveAll()
    {
        const Prop* prop = ReadStateT<Prop>();
        if (!prop || prop->rows.empty())
            return;
        for (const auto& entry : prop->rows)
            entry.second->MarkDeleted();
        GetStateT<Prop>()->rows.clear();
    }

    // The count, then per row its object's id, each 32-bit.
    void StoreIDs(CQNArch& archive) const
    {
        archive.WriteInt(static_cast<std::int32_t>(GetRowCount()));
        ForEachRow([&](const TRow& row) { archive.WriteUInt(static_cast<std::uint32_t>(row.GetObjectID())); });
    }

    // The object a stored id names through the load's table of re-assigned ids, as TObject;
    // null when it names nothing or another kind of object.
    TObject* FindStored(std::uint32_t storedId) const
    {
        auto* objects = m_kernel.GetObjectManager();
        if (!objects)
            return nullptr;
        return dynamic_cast<TObject*>(objects->FindStoredObject(static_cast<std::int32_t>(storedId)));
    }

    CQNKernel& m_kernel;

private:
    std::map<std::int32_t, Handler> m_handlers;
};
