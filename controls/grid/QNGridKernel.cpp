#include "controls/grid/QNGridKernel.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "framework/QNTableWalk.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <string>
#include <vector>

CQNGridKernel::CQNGridKernel(CQNStateUndoManager* undo) : TQNObjectKernel(undo)
{
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNGridControlStyleManager), &MakeObject<CQNGridControlStyleManager>);
}

bool CQNGridKernel::RegisterGridControl()
{
    return m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNGridControl), &MakeObject<CQNGridControl>);
}

void CQNGridKernel::Init()
{
    if (!QN_ASSERT(!m_initDone && "Init runs once"))
        return;
    RegisterGridControl();
    FinishSetUp(GetGridControl());
}

void CQNGridKernel::FillDefaultStyle()
{
    if (CQNGridControlStyle* style = GetDefaultStyle())
        QNFillDefaultStyle(*style, QND_ATTR_FLAGS, &CQNGridStyleTraits::DefaultColor,
                           &QN_CLASS_RECORD(CQNGridControlStyleAttribColor),
                           &QN_CLASS_RECORD(CQNGridControlStyleAttribVariant));
}

CQNGridControl* CQNGridKernel::GetGridControl() const
{
    return GetManager<CQNGridControl>();
}

CQNGridControlStyleManager* CQNGridKernel::GetStyleManager() const
{
    return GetManager<CQNGridControlStyleManager>();
}

CQNGridControlStyle* CQNGridKernel::GetDefaultStyle() const
{
    CQNGridControlStyleManager* manager = GetStyleManager();
    return manager ? manager->GetDefaultStyle() : nullptr;
}

CQNGridControlObject* CQNGridKernel::FindObject(std::int32_t storedId) const
{
    return dynamic_cast<CQNGridControlObject*>(m_table->FindStoredObject(storedId));
}

namespace {

// A load that files no undo step keeps each cell record of defaults but its flag word and
// text in the row that lists it, as values (a plan opened holds sixteen cells a task). A
// cell whose row did not load before it, or that its row does not list, is made as usual.
class CCellsKeptInRows : public CQNObjectManager_RTTIObject::IStandInReader {
public:
    explicit CCellsKeptInRows(CQNObjectManager_RTTIObject& table) : m_table(table) {}
    bool ReadStandIn(CQNArch& archive, const ClassID*, std::int32_t storedId, std::int32_t id) override
    {
        // One record for the whole load: its text keeps its buffer.
        CQNGridCellRecord& record = m_record;
        record.rare = CQNGridControlCellRareFields{};
        CQNGridControlCell::ReadRecord(archive, &m_table, record);
        if (archive.IsFailed())
            return false;
        if (record.rare == CQNGridControlCellRareFields{})
            if (CQNGridControlRow* row = RowOf(record.owner))
                if (row->KeepLoadedCell(storedId, id, record.flags, record.text))
                    return true;
        auto* cell = GridObjectCast<CQNGridControlCell>(m_table.CreateObjectAt(&QN_CLASS_RECORD(CQNGridControlCell), id));
        if (!cell) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return false;
        }
        cell->TakeRecord(record);
        return true;
    }

private:
    // A row's cells follow it in the file: the row found for one cell serves the next.
    CQNGridControlRow* RowOf(std::int32_t storedRowId)
    {
        if (storedRowId != m_lastRowId || !m_lastRow) {
            m_lastRowId = storedRowId;
            m_lastRow = GridObjectCast<CQNGridControlRow>(m_table.FindStoredObject(storedRowId));
        }
        return m_lastRow;
    }

    CQNObjectManager_RTTIObject& m_table;
    CQNGridCellRecord m_record;
    std::int32_t m_lastRowId = -1;
    CQNGridControlRow* m_lastRow = nullptr;
};

} // namespace

bool CQNGridKernel::SerializeObjects(CQNArch& archive)
{
    if (!archive.IsStoring())
        return LoadObjects(archive);
    // Rows left stale by edits are stored as they read, and stay stale: a save writes what
    // a fill would make of them without making it.
    std::vector<CQNGridControlRow::SFilledCell> filled;
    if (CQNGridControl* grid = GetGridControl())
        grid->CollectStaleCells(filled);
    // Cells kept in their rows as values are stored where their objects would be.
    std::vector<CQNGridControlRow::SUnmadeCell> unmade;
    TQNCastByClass<CQNGridControlRow> asRow;
    QNForEachObjectById(*m_table, [&](std::int32_t, auto* object) {
        if (CQNGridControlRow* row = asRow(object); row && row->IsAlive())
            row->CollectUnmadeCells(unmade);
    });
    if (unmade.empty() && filled.empty())
        return m_table->StoreObjects(archive);
    const auto byId = [](const CQNGridControlRow::SUnmadeCell& a, const CQNGridControlRow::SUnmadeCell& b) {
        return a.id < b.id;
    };
    if (!std::is_sorted(unmade.begin(), unmade.end(), byId))
        std::sort(unmade.begin(), unmade.end(), byId);
    // One ascending list of the records written in place of objects: a filled cell's record
    // replaces its object's, or the values its row keeps.
    struct SStandIn {
        std::int32_t id;
        const CQNGridControlRow::SUnmadeCell* unmade;
        const CQNGridControlRow::SFilledCell* filled;
    };
    std::vector<SStandIn> standIns;
    standIns.reserve(unmade.size() + filled.size());
    auto nextFilled = filled.begin();
    for (const CQNGridControlRow::SUnmadeCell& cell : unmade) {
        for (; nextFilled != filled.end() && nextFilled->id < cell.id; ++nextFilled)
            standIns.push_back(SStandIn{nextFilled->id, nullptr, &*nextFilled});
        if (nextFilled != filled.end() && nextFilled->id == cell.id)
            standIns.push_back(SStandIn{cell.id, nullptr, &*nextFilled++});
        else
            standIns.push_back(SStandIn{cell.id, &cell, nullptr});
    }
    for (; nextFilled != filled.end(); ++nextFilled)
        standIns.push_back(SStandIn{nextFilled->id, nullptr, &*nextFilled});
    return m_table->StoreObjectsWith(archive, standIns, [](CQNArch& out, const SStandIn& cell) {
        if (cell.filled)
            cell.filled->row->StoreFilledCell(out, *cell.filled);
        else
            cell.unmade->row->StoreUnmadeCell(out, cell.unmade->index);
    });
}

bool CQNGridKernel::LoadObjects(CQNArch& archive)
{
    if (archive.IsFailed())
        return false;
    CQNGridControl* grid = GetGridControl();
    const CQNGridControl::CTreeLoadGuard guard = grid ? grid->SaveTreeGuard() : CQNGridControl::CTreeLoadGuard{};
    m_table->GetIDRemap().clear();
    m_context->DropPendingRows();

    // The outer bracket keeps the orphan sweep inside the load's update (after the managers
    // heard the end of the load) and rolls everything back when the load fails.
    CQNUpdateBracket<CQNGridControlContext> update(*m_context);
    std::vector<std::int32_t> newIds;
    bool ok = false;
    {
        CQNObjectManager_RTTIObject::LoadScope load(*m_table);
        // Only where no undo step can take the rows away again: a cell made later is
        // adopted as committed, and must not outlive its row.
        CCellsKeptInRows keptCells(*m_table);
        if (m_undo->IsCommittingWithoutHistory())
            m_table->SetStandInReader(&QN_CLASS_RECORD(CQNGridControlCell), &keptCells);
        ok = m_table->LoadObjects(archive, kFormatVersion, &newIds);
        m_table->SetStandInReader(nullptr, nullptr);
        if (ok && m_table->GetStoredFormatVersion() < 1) {
            archive.SetFailure(EQNArchFailure::BadValue);
            ok = false;
        }
        if (ok) {
            m_table->ResolveObjectPtrs();
            m_context->ResolvePendingRows();
            // A manager reads into its existing object: it may be listed more than once.
            std::vector<bool> seen(IdSpan());
            TQNCastByClass<CQNGridControlObject> asObject;
            for (std::int32_t id : newIds)
                if (id >= 0 && !seen[static_cast<std::size_t>(id)]) {
                    seen[static_cast<std::size_t>(id)] = true;
                    if (auto* object = asObject(m_table->FindObject(id)))
                        object->ResolveRefs();
                }
            if (CQNGridControlStyleManager* styles = GetStyleManager())
                styles->RepairAfterLoad(QNLiveStylesOf<CQNGridControlStyle>(*m_table));
            load.Commit();
        } else if (grid) {
            grid->RestoreTreeGuard(guard);
        }
    }
    if (!ok) {
        m_table->GetIDRemap().clear();
        m_context->DropPendingRows();
        update.Cancel(); // rolls every record back and drops what the load made
        return false;
    }
    SweepOrphans();
    return true;
}

std::size_t CQNGridKernel::IdSpan() const
{
    return static_cast<std::size_t>(std::max(m_table->PeekNextID(), 0));
}

void CQNGridKernel::SweepOrphans()
{
    // Ids come from the table's counter: a flag per id marks what was reached.
    std::vector<bool> reached(IdSpan());
    const auto reach = [&](CQNGridControlObject* object) {
        const std::int32_t id = object->GetID();
        if (id < 0 || static_cast<std::size_t>(id) >= reached.size() || reached[static_cast<std::size_t>(id)] ||
            m_table->FindObject(id) != object)
            return false;
        reached[static_cast<std::size_t>(id)] = true;
        return true;
    };
    std::vector<CQNGridControlObject*> stack;
    for (const ClassID* root : {&QN_CLASS_RECORD(CQNGridControl), &QN_CLASS_RECORD(CQNGridControlStyleManager)})
        if (auto* manager = dynamic_cast<CQNGridControlObject*>(m_table->GetManagerObject(root)))
            stack.push_back(manager);
    std::vector<CQNGridControlObject*> refs;
    while (!stack.empty()) {
        CQNGridControlObject* object = stack.back();
        stack.pop_back();
        if (!object || !object->IsAlive() || !reach(object))
            continue;
        refs.clear();
        object->CollectRefs(refs);
        stack.insert(stack.end(), refs.begin(), refs.end());
    }
    std::vector<CQNGridControlObject*> orphans;
    TQNCastByClass<CQNGridControlObject> asObject;
    QNForEachObjectById(*m_table, [&](std::int32_t id, auto* object) {
        if (static_cast<std::size_t>(id) >= reached.size() || !reached[static_cast<std::size_t>(id)])
            if (auto* o = asObject(object); o && o->IsAlive())
                orphans.push_back(o);
    });
    // No undo record: a load is never undone, and an orphan must not come back with one.
    m_context->SetSweeping(true);
    for (CQNGridControlObject* o : orphans) {
        m_undo->UnregisterObject(o);
        o->MarkDeleted();
        const std::vector<CQNBroadcaster*> heard = o->GetBroadcasters();
        for (CQNBroadcaster* b : heard)
            b->RemoveListener(o);
    }
    m_context->SetSweeping(false);
}
