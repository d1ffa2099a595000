#include "controls/grid/QNGridKernel.h"

#include "controls/grid/QNGridControl.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <string>
#include <unordered_set>

CQNGridKernel::CQNGridKernel(CQNStateUndoManager* undo)
{
    if (!undo) {
        m_ownUndo = std::make_unique<CQNStateUndoManager>();
        undo = m_ownUndo.get();
    }
    m_undo = undo;
    m_context = std::make_unique<CQNGridControlContext>();
    m_context->SetUndoManager(undo);
    m_table = std::make_unique<CQNObjectManager_RTTIObject>();
    m_table->SetContext(m_context.get());
    m_table->SetFormatVersion(kFormatVersion);
    // Objects register with the undo manager only inside an update; Init closes this one.
    m_undo->BeginUpdate();
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNGridControlStyleManager), &MakeObject<CQNGridControlStyleManager>);
}

CQNGridKernel::~CQNGridKernel()
{
    if (!m_initDone)
        m_undo->CancelUpdate(); // the constructor's update: what it made goes with it
    m_table.reset();
    m_context.reset();
    m_ownUndo.reset();
}

bool CQNGridKernel::RegisterGridControl()
{
    return m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNGridControl), &MakeObject<CQNGridControl>);
}

namespace {

enum class AttribKind { Color, Double, UInt, String };

struct DefaultAttrib {
    std::int32_t id;
    AttribKind kind;
    double number; // the value of Double and UInt; unused for colours and strings
    TM_COLOR color;
};

// The default style of every grid, in the order it is made. Values of 0 leave the new
// variant empty (kind 0), which reads as 0.
const DefaultAttrib kDefaultAttribs[] = {
    {QND_ATTR_LINE_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(222, 222, 222)},
    {QND_ATTR_SELECT_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(0, 0, 0)},
    {QND_ATTR_LINE_WIDTH, AttribKind::Double, 1.0, {}},
    {QND_ATTR_LINE_STYLE, AttribKind::UInt, 1, {}},
    {QND_ATTR_FILL_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(255, 255, 255)},
    {QND_ATTR_FILL_BACK_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(0, 0, 0)},
    {QND_ATTR_FILL_KIND, AttribKind::UInt, 1, {}},
    {QND_ATTR_SHADOW_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(0, 0, 0)},
    {QND_ATTR_SHADOW_BACK_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(0, 0, 0)},
    {QND_ATTR_SHADOW_FILL_KIND, AttribKind::UInt, 1, {}},
    {QND_ATTR_SHADOW_OFFSET, AttribKind::Double, 0.0, {}},
    {QND_ATTR_SHADOW_ANGLE, AttribKind::Double, 1.57, {}},
    {QND_ATTR_FONT_FACE, AttribKind::String, 0, {}},
    {QND_ATTR_FONT_SIZE, AttribKind::UInt, 8, {}},
    {QND_ATTR_FONT_STYLE, AttribKind::UInt, 0, {}},
    {QND_ATTR_FONT_UNIT, AttribKind::UInt, 3, {}},
    {QND_ATTR_TEXT_FLAGS, AttribKind::UInt, 0, {}},
    {QND_ATTR_TEXT_COLOR, AttribKind::Color, 0, TM_COLOR::Rgb(0, 0, 0)},
    {QND_ATTR_FLAGS, AttribKind::UInt, 0, {}},
};

} // namespace

void CQNGridKernel::Init()
{
    if (!QN_ASSERT(!m_initDone && "Init runs once"))
        return;
    m_initDone = true;
    RegisterGridControl();
    CQNGridControl* grid = GetGridControl();
    if (grid)
        grid->BeginUpdate();
    if (CQNGridControlStyle* style = GetDefaultStyle()) {
        for (const DefaultAttrib& a : kDefaultAttribs) {
            if (a.kind == AttribKind::Color) {
                if (auto* attrib = dynamic_cast<IQNStyleAttribColor*>(
                        style->CreateAttrib(a.id, &QN_CLASS_RECORD(CQNGridControlStyleAttribColor))))
                    attrib->Set(a.color);
                continue;
            }
            auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(
                style->CreateAttrib(a.id, &QN_CLASS_RECORD(CQNGridControlStyleAttribVariant)));
            if (!attrib)
                continue;
            if (a.kind == AttribKind::Double)
                attrib->SetDouble(a.number);
            else if (a.kind == AttribKind::UInt)
                attrib->SetUInt(static_cast<std::uint32_t>(a.number));
            else
                attrib->SetString(u"Arial");
        }
    }
    if (grid)
        grid->EndUpdate();
    m_undo->EndUpdate();
    // Building a grid is never undoable.
    m_undo->ClearAll();
}

CQNGridControl* CQNGridKernel::GetGridControl() const
{
    return dynamic_cast<CQNGridControl*>(m_table->GetManagerObject(&QN_CLASS_RECORD(CQNGridControl)));
}

CQNGridControlStyleManager* CQNGridKernel::GetStyleManager() const
{
    return dynamic_cast<CQNGridControlStyleManager*>(
        m_table->GetManagerObject(&QN_CLASS_RECORD(CQNGridControlStyleManager)));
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

bool CQNGridKernel::SerializeObjects(CQNArch& archive)
{
    return archive.IsStoring() ? m_table->StoreObjects(archive) : LoadObjects(archive);
}

bool CQNGridKernel::LoadObjects(CQNArch& archive)
{
    if (archive.IsFailed())
        return false;
    CQNGridControl* grid = GetGridControl();
    const CQNGridControl::CTreeLoadGuard guard = grid ? grid->SaveTreeGuard() : CQNGridControl::CTreeLoadGuard{};
    m_table->GetIDRemap().clear();

    // The outer bracket keeps the orphan sweep inside the load's update (after the managers
    // heard the end of the load) and rolls everything back when the load fails.
    m_context->BeginUpdate();
    std::vector<std::int32_t> newIds;
    bool ok = false;
    {
        CQNObjectManager_RTTIObject::LoadScope load(*m_table);
        ok = m_table->LoadObjects(archive, kFormatVersion, &newIds);
        if (ok && m_table->GetStoredFormatVersion() < 1) {
            archive.SetFailure(EQNArchFailure::BadValue);
            ok = false;
        }
        if (ok) {
            m_table->ResolveObjectPtrs();
            // A manager reads into its existing object: it may be listed more than once.
            std::unordered_set<std::int32_t> seen;
            for (std::int32_t id : newIds)
                if (seen.insert(id).second)
                    if (auto* object = dynamic_cast<CQNGridControlObject*>(m_table->FindObject(id)))
                        object->ResolveRefs();
            if (CQNGridControlStyleManager* styles = GetStyleManager()) {
                std::vector<CQNGridControlStyle*> all;
                for (const auto& [id, object] : m_table->GetObjects())
                    if (auto* style = dynamic_cast<CQNGridControlStyle*>(object); style && style->IsAlive())
                        all.push_back(style);
                styles->RepairAfterLoad(all);
            }
            load.Commit();
        } else if (grid) {
            grid->RestoreTreeGuard(guard);
        }
    }
    if (!ok) {
        m_table->GetIDRemap().clear();
        m_context->CancelUpdate(); // rolls every record back and drops what the load made
        return false;
    }
    SweepOrphans();
    m_context->EndUpdate();
    return true;
}

void CQNGridKernel::SweepOrphans()
{
    std::unordered_set<CQNGridControlObject*> reached;
    std::vector<CQNGridControlObject*> stack;
    for (const ClassID* root : {&QN_CLASS_RECORD(CQNGridControl), &QN_CLASS_RECORD(CQNGridControlStyleManager)})
        if (auto* manager = dynamic_cast<CQNGridControlObject*>(m_table->GetManagerObject(root)))
            stack.push_back(manager);
    std::vector<CQNGridControlObject*> refs;
    while (!stack.empty()) {
        CQNGridControlObject* object = stack.back();
        stack.pop_back();
        if (!object || !object->IsAlive() || !reached.insert(object).second)
            continue;
        refs.clear();
        object->CollectRefs(refs);
        stack.insert(stack.end(), refs.begin(), refs.end());
    }
    std::vector<CQNGridControlObject*> orphans;
    for (const auto& [id, object] : m_table->GetObjects())
        if (auto* o = dynamic_cast<CQNGridControlObject*>(object); o && o->IsAlive() && !reached.count(o))
            orphans.push_back(o);
    // No undo record: a load is never undone, and an orphan must not come back with one.
    m_context->SetSweeping(true);
    for (CQNGridControlObject* o : orphans) {
        m_undo->UnregisterObject(o);
        o->MarkDeleted();
        const std::vector<CQNBroadcaster*> heard(o->GetBroadcasters().begin(), o->GetBroadcasters().end());
        for (CQNBroadcaster* b : heard)
            b->RemoveListener(o);
    }
    m_context->SetSweeping(false);
}
