#include "drawing/kernel/QNDrawKernel.h"

#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <unordered_set>
#include <vector>

CQNDrawKernel::CQNDrawKernel(CQNStateUndoManager* undo)
{
    if (!undo) {
        m_ownUndo = std::make_unique<CQNStateUndoManager>();
        undo = m_ownUndo.get();
    }
    m_undo = undo;
    m_context = std::make_unique<CQNDContext>();
    m_context->SetUndoManager(undo);
    m_table = std::make_unique<CQNObjectManager_RTTIObject>();
    m_table->SetContext(m_context.get());
    m_table->SetFormatVersion(kFormatVersion);
    // Objects register with the undo manager only inside an update; InitDefaultStyle closes
    // this one, so everything made while the kernel is set up is tracked.
    m_undo->BeginUpdate();
    // The selection manager first of all managers; the live-move manager joins here too.
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDSelectionManager), &MakeObject<CQNDSelectionManager>);
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDStyleManager), &MakeObject<CQNDStyleManager>);
    m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDWYSIWYGManager), &MakeObject<CQNDWYSIWYGManager>);
}

CQNDrawKernel::~CQNDrawKernel()
{
    if (!m_initDone)
        m_undo->CancelUpdate(); // the constructor's update: what it made goes with it
    m_table.reset();
    m_context.reset();
    m_ownUndo.reset();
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
    m_initDone = true;
    RegisterDrawManagerClass();
    CQNDDrawManager* manager = GetDrawManager();
    if (manager)
        manager->BeginUpdate();
    FillDefaultStyle();
    if (manager)
        manager->EndUpdate();
    m_undo->EndUpdate();
    // Setting up a diagram is never undoable; with the document's undo manager this empties
    // the document's history too.
    m_undo->ClearAll();
}

namespace {

enum class AttribKind { Color, Double, UInt, String };
struct DefaultAttrib {
    std::int32_t id;
    AttribKind kind;
    double number;        // the value of Double and UInt
    std::uint32_t packed; // the colour of Color, 0xAABBGGRR
};
// The default style of every diagram, in the order it is made. Values of 0 leave the new
// variant empty (kind 0), which reads as 0.
const DefaultAttrib kDefaultAttribs[] = {
    {QND_ATTR_LINE_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_SELECT_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_LINE_WIDTH, AttribKind::Double, 1.0, 0},
    {QND_ATTR_LINE_STYLE, AttribKind::UInt, 1, 0},
    {QND_ATTR_FILL_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_FILL_BACK_COLOR, AttribKind::Color, 0, 0xFFFFFFFFu},
    {QND_ATTR_FILL_KIND, AttribKind::UInt, 1, 0},
    {QND_ATTR_SHADOW_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_SHADOW_BACK_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_SHADOW_FILL_KIND, AttribKind::UInt, 1, 0},
    {QND_ATTR_SHADOW_OFFSET, AttribKind::Double, 0.0, 0},
    {QND_ATTR_SHADOW_ANGLE, AttribKind::Double, 1.57, 0},
    {QND_ATTR_FONT_FACE, AttribKind::String, 0, 0},
    {QND_ATTR_FONT_SIZE, AttribKind::UInt, 8, 0},
    {QND_ATTR_FONT_STYLE, AttribKind::UInt, 0, 0},
    {QND_ATTR_FONT_UNIT, AttribKind::UInt, 3, 0},
    {QND_ATTR_TEXT_FLAGS, AttribKind::UInt, 0, 0},
    {QND_ATTR_TEXT_COLOR, AttribKind::Color, 0, 0xFF000000u},
    {QND_ATTR_FLAGS, AttribKind::UInt, 0, 0},
    {QND_ATTR_ARROW_START, AttribKind::UInt, 0, 0},
    {QND_ATTR_ARROW_END, AttribKind::UInt, 0, 0},
};

} // namespace

CQNDStyleManager* CQNDrawKernel::GetStyleManager() const
{
    return dynamic_cast<CQNDStyleManager*>(m_table->GetManagerObject(&QN_CLASS_RECORD(CQNDStyleManager)));
}

CQNDStyle* CQNDrawKernel::GetDefaultStyle() const
{
    CQNDStyleManager* manager = GetStyleManager();
    return manager ? manager->GetDefaultStyle() : nullptr;
}

void CQNDrawKernel::FillDefaultStyle()
{
    CQNDStyle* style = GetDefaultStyle();
    if (!style)
        return;
    for (const DefaultAttrib& a : kDefaultAttribs) {
        if (a.kind == AttribKind::Color) {
            if (auto* attrib = dynamic_cast<IQNStyleAttribColor*>(
                    style->CreateAttrib(a.id, &QN_CLASS_RECORD(CQNDStyleAttribColor))))
                attrib->Set(MakeArgbColor(a.packed));
            continue;
        }
        auto* attrib =
            dynamic_cast<IQNStyleAttribVariant*>(style->CreateAttrib(a.id, &QN_CLASS_RECORD(CQNDStyleAttribVariant)));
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

CQNDObject* CQNDrawKernel::FindStoredObject(std::int32_t storedId) const
{
    const auto& remap = m_table->GetIDRemap();
    const auto it = remap.find(storedId);
    if (it == remap.end())
        return nullptr;
    const auto& objects = m_table->GetObjects();
    const auto found = objects.find(it->second);
    return found == objects.end() ? nullptr : dynamic_cast<CQNDObject*>(found->second);
}

bool CQNDrawKernel::SerializeObjects(CQNArch& archive)
{
    if (archive.IsStoring())
        return m_table->StoreObjects(archive);
    if (archive.IsFailed())
        return false;
    m_table->GetIDRemap().clear();
    // Opens the context's update; a refused table cancels it, so nothing of it stays.
    CQNObjectManager_RTTIObject::LoadScope load(*m_table);
    std::vector<std::int32_t> newIds;
    std::vector<CQNDObject*> loaded;
    if (!ReadObjects(archive, newIds, loaded))
        return false;
    load.Commit();
    return true;
}

bool CQNDrawKernel::CopyObjects(CQNArch& archive, const std::vector<std::int32_t>& ids)
{
    return m_table->CopyObjects(archive, ids);
}

bool CQNDrawKernel::PasteObjects(CQNArch& archive, std::vector<std::int32_t>* pastedIds)
{
    if (archive.IsFailed())
        return false;
    m_table->GetIDRemap().clear();
    CQNObjectManager_RTTIObject::LoadScope load(*m_table);
    std::vector<std::int32_t> newIds;
    std::vector<CQNDObject*> loaded;
    if (!ReadObjects(archive, newIds, loaded))
        return false;
    // Stored ids mean nothing once the paste is done.
    m_table->GetIDRemap().clear();
    for (auto* manager : m_table->GetManagers())
        manager->OnObjectsPasted(newIds, {});
    load.Commit();
    if (pastedIds)
        *pastedIds = std::move(newIds);
    return true;
}

bool CQNDrawKernel::ReadObjects(CQNArch& archive, std::vector<std::int32_t>& newIds,
                                std::vector<CQNDObject*>& loaded)
{
    if (!m_table->LoadObjects(archive, kFormatVersion, &newIds))
        return false;
    loaded.reserve(newIds.size());
    std::unordered_set<const CQNDObject*> listed;
    const auto& objects = m_table->GetObjects();
    for (std::int32_t id : newIds) {
        const auto it = objects.find(id);
        auto* object = it == objects.end() ? nullptr : dynamic_cast<CQNDObject*>(it->second);
        if (object && listed.insert(object).second)
            loaded.push_back(object);
    }
    // The table re-links through the ids this load re-assigned; each object then drops what
    // did not resolve.
    m_table->ResolveObjectPtrs();
    for (CQNDObject* object : loaded)
        object->ResolveRefs();
    AfterLoad(loaded);
    return true;
}

void CQNDrawKernel::AfterLoad(const std::vector<CQNDObject*>&)
{
    // Parent chains that a damaged file closes into a loop are cut; every style listens to
    // its parent again.
    if (CQNDStyleManager* styles = GetStyleManager()) {
        std::vector<CQNDStyle*> all;
        for (const auto& [id, object] : m_table->GetObjects())
            if (auto* style = dynamic_cast<CQNDStyle*>(object); style && style->IsAlive())
                all.push_back(style);
        styles->RepairAfterLoad(all);
    }
}
