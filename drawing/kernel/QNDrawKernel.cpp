#include "drawing/kernel/QNDrawKernel.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "framework/QNTableWalk.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

CQNDrawKernel::CQNDrawKernel(CQNStateUndoManager* undo) : TQNObjectKernel(undo)
{
    // The selection manager first of all managers; the live-move manager joins here too.
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDSelectionManager), &MakeObject<CQNDSelectionManager>);
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDStyleManager), &MakeObject<CQNDStyleManager>);
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDWYSIWYGManager), &MakeObject<CQNDWYSIWYGManager>);
}

bool CQNDrawKernel::RegisterDrawManagerClass()
{
    if (GetDrawManager())
        return false;
    return m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDDrawManager), &MakeObject<CQNDDrawManager>);
}

CQNDDrawManager* CQNDrawKernel::GetDrawManager() const
{
    return m_context->GetDrawManager();
}

void CQNDrawKernel::InitDefaultStyle()
{
    if (!QN_ASSERT(!m_initDone && "InitDefaultStyle runs once"))
        return;
    RegisterDrawManagerClass();
    FinishSetUp(GetDrawManager());
}

CQNDStyleManager* CQNDrawKernel::GetStyleManager() const
{
    return GetManager<CQNDStyleManager>();
}

CQNDStyle* CQNDrawKernel::GetDefaultStyle() const
{
    CQNDStyleManager* manager = GetStyleManager();
    return manager ? manager->GetDefaultStyle() : nullptr;
}

void CQNDrawKernel::FillDefaultStyle()
{
    if (CQNDStyle* style = GetDefaultStyle())
        QNFillDefaultStyle(*style, QND_ATTR_ARROW_END, &CQNDStyleTraits::DefaultColor,
                           &QN_CLASS_RECORD(CQNDStyleAttribColor), &QN_CLASS_RECORD(CQNDStyleAttribVariant));
}

CQNDObject* CQNDrawKernel::FindStoredObject(std::int32_t storedId) const
{
    return dynamic_cast<CQNDObject*>(m_table->FindStoredObject(storedId));
}

namespace {

// Each zone record of the classes given goes to the drawing that owns it, which may keep it
// as values (CQNDDrawing::KeepLoadedZone); a zone its drawing does not keep, or whose drawing
// did not load before it, is made from the record read, as its own Serialize reads it.
class CZonesKeptInDrawings : public CQNObjectManager_RTTIObject::IStandInReader {
public:
    explicit CZonesKeptInDrawings(CQNObjectManager_RTTIObject& table) : m_table(table) {}
    bool ReadStandIn(CQNArch& archive, const ClassID* classId, std::int32_t storedId, std::int32_t id) override
    {
        std::int32_t owner = -1;
        archive.ReadInt(owner);
        CQNDActiveZone::ReadZonePart(archive, m_zone); // one record for the whole load
        if (archive.IsFailed())
            return false;
        CQNDDrawing* drawing = OwnerDrawing(owner);
        if (drawing && drawing->KeepLoadedZone(classId, storedId, id, owner, m_zone))
            return true;
        auto* made = dynamic_cast<CQNDObject*>(m_table.CreateObjectAt(classId, id));
        CQNDActiveZone* zone = made ? made->AsActiveZone() : nullptr;
        if (!zone) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return false;
        }
        zone->TakeLoadedOwner(owner);
        zone->TakeLoadedZone(m_zone);
        return true;
    }

private:
    // A bar's handles come one after another: their owner is looked up once (one not read
    // yet is looked up again, as it may come between them).
    CQNDDrawing* OwnerDrawing(std::int32_t owner)
    {
        if (owner != m_lastOwner || !m_lastDrawing) {
            m_lastOwner = owner;
            auto* object = owner >= 0 ? dynamic_cast<CQNDObject*>(m_table.FindStoredObject(owner)) : nullptr;
            CQNDActiveZone* zone = object ? object->AsActiveZone() : nullptr;
            m_lastDrawing = zone ? zone->ToDrawing() : nullptr;
        }
        return m_lastDrawing;
    }

    CQNObjectManager_RTTIObject& m_table;
    CQNDActiveZone::SLoadedZone m_zone{};
    std::int32_t m_lastOwner = -1;
    CQNDDrawing* m_lastDrawing = nullptr;
};

} // namespace

bool CQNDrawKernel::SerializeObjects(CQNArch& archive)
{
    if (archive.IsStoring()) {
        if (CQNDDrawManager* manager = GetDrawManager())
            manager->BringUpToDate(nullptr); // stored as they read
        // Zones kept in their drawings as values are stored where their objects would be.
        std::vector<SQNDUnmadeZone> unmade;
        TQNCastByClass<CQNDDrawing> asDrawing;
        QNForEachObjectById(*m_table, [&](std::int32_t, auto* object) {
            if (CQNDDrawing* drawing = asDrawing(object); drawing && drawing->IsAlive())
                drawing->CollectUnmadeZones(unmade);
        });
        if (unmade.empty())
            return m_table->StoreObjects(archive);
        const auto byId = [](const SQNDUnmadeZone& a, const SQNDUnmadeZone& b) { return a.id < b.id; };
        if (!std::is_sorted(unmade.begin(), unmade.end(), byId))
            std::sort(unmade.begin(), unmade.end(), byId);
        return m_table->StoreObjectsWith(archive, unmade, [](CQNArch& out, const SQNDUnmadeZone& zone) {
            zone.drawing->StoreUnmadeZone(out, zone.index);
        });
    }
    if (archive.IsFailed())
        return false;
    m_table->GetIDRemap().clear();
    // Opens the context's update; a refused table cancels it, so nothing of it stays.
    CQNObjectManager_RTTIObject::LoadScope load(*m_table);
    std::vector<std::int32_t> newIds;
    std::vector<CQNDObject*> loaded;
    // Only where no undo step can take the drawings away again: a zone made later is adopted
    // as committed, and must not outlive its drawing.
    CZonesKeptInDrawings keptZones(*m_table);
    if (GetUndoManager().IsCommittingWithoutHistory())
        m_table->SetStandInReader(KeptZoneClasses(), &keptZones);
    const bool read = ReadObjects(archive, newIds, loaded, false);
    m_table->SetStandInReader(std::vector<const ClassID*>{}, nullptr);
    if (!read)
        return false;
    load.Commit();
    return true;
}

bool CQNDrawKernel::CopyObjects(CQNArch& archive, const std::vector<std::int32_t>& ids)
{
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->BringUpToDate(nullptr);
    return m_table->CopyObjects(archive, ids);
}

bool CQNDrawKernel::PasteObjects(CQNArch& archive, std::vector<std::int32_t>* pastedIds,
                                 std::map<std::int32_t, std::int32_t>* remap)
{
    if (archive.IsFailed())
        return false;
    m_table->GetIDRemap().clear();
    CQNObjectManager_RTTIObject::LoadScope load(*m_table);
    std::vector<std::int32_t> newIds;
    std::vector<CQNDObject*> loaded;
    if (!ReadObjects(archive, newIds, loaded, true))
        return false;
    // Stored ids mean nothing once the paste is done.
    std::map<std::int32_t, std::int32_t> pasted = m_table->GetIDRemap().ToMap();
    m_table->GetIDRemap().clear();
    for (auto* manager : m_table->GetManagers())
        manager->OnObjectsPasted(newIds, {});
    load.Commit();
    if (pastedIds)
        *pastedIds = std::move(newIds);
    if (remap)
        *remap = std::move(pasted);
    return true;
}

bool CQNDrawKernel::ReadObjects(CQNArch& archive, std::vector<std::int32_t>& newIds,
                                std::vector<CQNDObject*>& loaded, bool pasting)
{
    if (!m_table->LoadObjects(archive, kFormatVersion, &newIds))
        return false;
    loaded.reserve(newIds.size());
    // A manager reads into its existing object and may be listed more than once; new ids
    // come from the table's counter, so a flag per id tells.
    std::vector<bool> listed(static_cast<std::size_t>(std::max(m_table->PeekNextID(), 0)));
    TQNCastByClass<CQNDObject> asObject;
    for (std::int32_t id : newIds) {
        if (id < 0 || static_cast<std::size_t>(id) >= listed.size() || listed[static_cast<std::size_t>(id)])
            continue;
        listed[static_cast<std::size_t>(id)] = true;
        if (auto* object = asObject(m_table->FindObject(id)))
            loaded.push_back(object);
    }
    // The table re-links through the ids this load re-assigned; each object then drops what
    // did not resolve.
    m_table->ResolveObjectPtrs();
    for (CQNDObject* object : loaded)
        object->ResolveRefs();
    // No writer stores an owner chain that closes into a loop or a zone that hears itself;
    // walks up the owners (painting, hit tests, the live-copy test) would never end.
    if (ClosesALoop(loaded)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return false;
    }
    AfterLoad(loaded, pasting);
    return true;
}

bool CQNDrawKernel::ClosesALoop(const std::vector<CQNDObject*>& loaded)
{
    // Each object's chain is walked once: an object seen on the current walk closes a loop,
    // one whose chain ended before need not be walked again. Marks go by id (ids come from
    // the table's counter); an object not filed under its id is marked in the sets.
    const CQNObjectManager_RTTIObject* table = loaded.empty() ? nullptr : loaded.front()->GetTable();
    const std::size_t span = table ? static_cast<std::size_t>(std::max(table->PeekNextID(), 0)) : 0;
    std::vector<std::uint32_t> mark(span, 0); // 0 never met, 1 ended, 2 + k on walk k
    std::unordered_set<const CQNDObject*> ended;
    std::unordered_set<const CQNDObject*> walk;
    const auto slot = [&](const CQNDObject* o) -> std::uint32_t* {
        const std::int32_t id = o->GetID();
        return id >= 0 && static_cast<std::size_t>(id) < span && table->FindObject(id) == o
                   ? &mark[static_cast<std::size_t>(id)]
                   : nullptr;
    };
    std::uint32_t walkMark = 1;
    std::vector<std::uint32_t*> marked;
    TQNCastByClass<const CQNDActiveZone> asZone;
    for (const CQNDObject* start : loaded) {
        ++walkMark;
        walk.clear();
        marked.clear();
        for (const CQNDObject* o = start; o; o = o->GetOwner()) {
            if (std::uint32_t* m = slot(o)) {
                if (*m == 1)
                    break;
                if (*m == walkMark)
                    return true;
                *m = walkMark;
                marked.push_back(m);
            } else {
                if (ended.count(o))
                    break;
                if (!walk.insert(o).second)
                    return true;
            }
        }
        for (std::uint32_t* m : marked)
            *m = 1;
        ended.insert(walk.begin(), walk.end());
        if (const auto* zone = asZone(start))
            for (const auto& ref : zone->GetStoredListeners())
                if (ref.Get() == start)
                    return true;
    }
    return false;
}

void CQNDrawKernel::AfterLoad(const std::vector<CQNDObject*>& loaded, bool pasted)
{
    // Parent chains that a damaged file closes into a loop are cut; every style listens to
    // its parent again. The styles there before a paste were repaired when they came and
    // point at none of the pasted ones: only the pasted styles can close a loop or need
    // their parent anew, and the table of every drawing in the plan is not walked for them.
    CQNDStyleManager* styles = GetStyleManager();
    if (!styles)
        return;
    if (!pasted) {
        styles->RepairAfterLoad(QNLiveStylesOf<CQNDStyle>(*m_table));
        return;
    }
    std::vector<CQNDStyle*> pastedStyles;
    TQNCastByClass<CQNDStyle> asStyle;
    for (CQNDObject* object : loaded)
        if (CQNDStyle* style = asStyle(object); style && style->IsAlive())
            pastedStyles.push_back(style);
    // In id order, as a walk of the table would give them.
    std::sort(pastedStyles.begin(), pastedStyles.end(),
              [](const CQNDStyle* a, const CQNDStyle* b) { return a->GetID() < b->GetID(); });
    styles->RepairAfterLoad(pastedStyles);
}
