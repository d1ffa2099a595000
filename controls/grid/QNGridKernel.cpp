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
    return archive.IsStoring() ? StoreObjects(archive) : LoadObjects(archive);
}

bool CQNGridKernel::StoreObjects(CQNArch& archive)
{
    std::vector<CQNGridControlObject*> alive;
    for (const auto& [id, object] : m_table->GetObjects()) // ascending ids
        if (auto* o = dynamic_cast<CQNGridControlObject*>(object); o && o->IsAlive())
            alive.push_back(o);
    archive.WriteInt(m_table->GetFormatVersion());
    archive.WriteInt(static_cast<std::int32_t>(alive.size()));
    for (CQNGridControlObject* o : alive) {
        archive.WriteString(o->GetClassID()->GetName());
        archive.WriteInt(o->GetID());
        o->Serialize(archive);
    }
    return !archive.IsFailed();
}

bool CQNGridKernel::LoadObjects(CQNArch& archive)
{
    if (archive.IsFailed())
        return false;
    CQNGridControl* grid = GetGridControl();
    const CQNGridControl::CTreeLoadGuard guard = grid ? grid->SaveTreeGuard() : CQNGridControl::CTreeLoadGuard{};
    auto& remap = m_table->GetIDRemap();
    remap.clear();

    m_context->BeginUpdate();
    for (auto* manager : m_table->GetManagers())
        manager->OnBeginLoad();
    m_table->SetLoading(true);
    m_table->SetRecordingIDs(true);

    std::int32_t version = -1;
    archive.ReadInt(version);
    if (!archive.IsFailed() && version > kFormatVersion)
        archive.SetFailure(EQNArchFailure::NewerVersion);
    else if (!archive.IsFailed() && version < 1)
        archive.SetFailure(EQNArchFailure::BadValue);
    m_table->SetStoredFormatVersion(version);
    std::int32_t count = -1;
    archive.ReadInt(count);
    if (!archive.IsFailed() && count < 0)
        archive.SetFailure(EQNArchFailure::BadValue);
    // Smallest object: a class name of one byte with its count, an id and an owner id.
    if (!archive.IsFailed())
        archive.CheckCount(static_cast<std::uint64_t>(count), 13);

    std::vector<CQNGridControlObject*> loaded;
    std::unordered_set<const CQNGridControlObject*> listed;
    std::string name;
    for (std::int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        name.clear();
        archive.ReadString(name);
        if (archive.IsFailed())
            break;
        // An object of a class this kernel cannot make would leave its data unread and every
        // later record misread: the table is refused.
        const ClassID* classId = FindClassIDByName(name.c_str());
        auto* object = classId && (m_table->HasFactory(classId) || m_table->IsManagerClass(classId))
                           ? dynamic_cast<CQNGridControlObject*>(m_table->CreateObject(classId))
                           : nullptr;
        if (!object) {
            archive.SetFailure(EQNArchFailure::UnknownClass);
            break;
        }
        std::int32_t storedId = -1;
        archive.ReadInt(storedId);
        if (!archive.IsFailed() && !remap.emplace(storedId, object->GetID()).second) {
            archive.SetFailure(EQNArchFailure::BadValue); // two objects under one id
            break;
        }
        object->Serialize(archive);
        if (listed.insert(object).second)
            loaded.push_back(object);
    }

    if (archive.IsFailed()) {
        m_table->SetLoading(false);
        m_table->SetRecordingIDs(false);
        remap.clear();
        if (grid)
            grid->RestoreTreeGuard(guard);
        m_context->CancelUpdate(); // rolls every record back and drops what the load made
        return false;
    }

    for (CQNGridControlObject* object : loaded)
        object->ResolveRefs();
    m_table->SetRecordingIDs(false);
    if (CQNGridControlStyleManager* styles = GetStyleManager()) {
        std::vector<CQNGridControlStyle*> all;
        for (const auto& [id, object] : m_table->GetObjects())
            if (auto* style = dynamic_cast<CQNGridControlStyle*>(object); style && style->IsAlive())
                all.push_back(style);
        styles->RepairAfterLoad(all);
    }
    for (auto* manager : m_table->GetManagers())
        manager->OnEndLoad();
    SweepOrphans();
    m_table->SetLoading(false);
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
