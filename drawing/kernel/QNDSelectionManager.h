#pragma once
// The selected drawings of one draw kernel, in the order they were selected. The list lives
// outside every snapshot record: selecting is never an undo step, and every undo or redo
// empties the selection (the drawings it listed may be gone or moved). Each listed drawing's
// selected flag mirrors membership. Never stored.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDObject.h"

#include <unordered_map>
#include <unordered_set>

class CQNDDrawing;

class CQNDSelectionManager : public CQNDManager, public CQNDDrawingStorage {
public:
    QN_RTTI_CLASS(CQNDSelectionManager)
    // Listens to the kernel's undo manager.
    explicit CQNDSelectionManager(CQNContext_RTTIObject& context);
    ~CQNDSelectionManager() override;

    bool IsAlive() const override { return false; }
    void Serialize(CQNArch&) override {}
    void Init() override {}
    void RegisterClasses(FactoryMap&) override {}

    const CQNDDrawingStorageFields* ReadStorage() const override { return &m_list; }
    CQNDDrawingStorageFields* WriteStorage() override { return &m_list; }

    // Nothing for null or a drawing already selected; the drawing repaints.
    void Add(CQNDActiveZone* drawing) override;
    // False for null or a drawing not selected; the drawing repaints.
    bool Remove(CQNDActiveZone* drawing) override;
    // Deselects only: the drawing is not deleted.
    bool Delete(CQNDActiveZone* drawing) override { return Remove(drawing); }
    // Clears every flag and the list without repainting.
    virtual void DeselectAll();
    // Removes every listed drawing in one pass over the selection (each repaints).
    void RemoveMany(const std::unordered_set<CQNDDrawing*>& drawings);

    // Through a position index, rebuilt after an order change: the rubber band and the
    // states ask often, and a selection may hold thousands of drawings.
    std::int32_t IndexOf(const CQNDActiveZone* drawing) const override;
    bool Contains(const CQNDActiveZone* drawing) const override { return IndexOf(drawing) >= 0; }
    void MoveTo(CQNDActiveZone* drawing, std::size_t index) override;

    void OnDelete() override { DeselectAll(); }
    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;

private:
    void Reindex() const;

    CQNDDrawingStorageFields m_list;
    mutable std::unordered_map<const CQNDActiveZone*, std::size_t> m_positions;
    mutable bool m_positionsValid = true;
    CQNBroadcaster* m_undo = nullptr;
};
