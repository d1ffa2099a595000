/*
 * Registers the class records of the grid classes and gives grid objects their common base: the
 * owner reference, its storage, the update bracket and access to the kernel's object table.
 * Bracket calls go from the object to its grid context, which hands them to the grid or, while it
 * has none, to the undo manager. Getters read the current record, while setters ask for a writable
 * one, and both cope with getting null. On load, Serialize only queues the owner by id, so the
 * owner must not be used before the table has re-linked it and ResolveRefs has run.
 */
#include "controls/grid/QNGridControlObject.h"

#include "controls/grid/QNGridControlCustom.h"
#include "kernel/QNStateUndoManager.h"

// Turns a base class into the address of its record, so each line below reads as a class followed
// by its bases. A base that is missing here is missing from the record too.
#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CQNGridControlObject, R(CQNObject_RTTIObject), R(CQNBroadcaster), R(CQNListener));
QN_DEFINE_CLASS_RECORD(CQNGridControlManager, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlRowContainer, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlCell, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlRow, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlColumnHeader, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlHeaderManager, R(CQNGridControlManager), R(CQNGridControlRowContainer));
QN_DEFINE_CLASS_RECORD(CQNGridControlHeaderRow, R(CQNGridControlRow));
QN_DEFINE_CLASS_RECORD(CQNGridControlCustom, R(CQNGridControlHeaderManager), R(CQNView));
QN_DEFINE_CLASS_RECORD(CQNGridControlNode, R(CQNGridControlObject), R(CQNGridControlRowContainer));
QN_DEFINE_CLASS_RECORD(CQNGridControlRoot, R(CQNGridControlNode));
QN_DEFINE_CLASS_RECORD(CQNGridControl, R(CQNGridControlCustom));
QN_DEFINE_CLASS_RECORD(CQNGridNotificationMessage, R(CQNNotificationMessage));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyle, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlDefaultStyle, R(CQNGridControlStyle));
QN_DEFINE_CLASS_RECORD(CQNGridControlCurrentStyle, R(CQNGridControlStyle));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttrib, R(CQNGridControlObject));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttribVariant, R(CQNGridControlStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttribColor, R(CQNGridControlStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttribPoint, R(CQNGridControlStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttribSize, R(CQNGridControlStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleAttribRect, R(CQNGridControlStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleManager, R(CQNGridControlManager));
QN_DEFINE_CLASS_RECORD(CQNGridControlStyleNotification, R(CQNNotification));
#undef R

// ---- context -------------------------------------------------------------------------------

void CQNGridControlContext::BeginUpdate()
{
    // Begin, End and Cancel make the same choice of target, so a bracket stays balanced only if
    // m_grid does not change while it is open. With neither a grid nor an undo manager the call
    // does nothing.
    if (m_grid)
        m_grid->BeginUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->BeginUpdate();
}

void CQNGridControlContext::EndUpdate()
{
    if (m_grid)
        m_grid->EndUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->EndUpdate();
}

void CQNGridControlContext::CancelUpdate()
{
    if (m_grid)
        m_grid->CancelUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->CancelUpdate();
}

// ---- object --------------------------------------------------------------------------------

CQNGridControlObject::CQNGridControlObject(CQNContext_RTTIObject& context)
    : CQNObject_RTTIObject(context), CQNStateUndoObject(context.GetUndoManager())
{
}

CQNGridControlContext& CQNGridControlObject::GetGridContext() const
{
    // Unchecked cast: the constructor accepts the general context type, but the object must have
    // been made with a grid context.
    return static_cast<CQNGridControlContext&>(GetContext());
}

std::unique_ptr<CQNStateUndoObjectData> CQNGridControlObject::CreateStateData() const
{
    return std::make_unique<Prop>();
}

void CQNGridControlObject::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const Prop* p = ReadObjectProp();
        // An object without a record still writes an empty reference, so the stream keeps its
        // layout.
        WriteRef(archive, p ? p->owner : CQNObjectRefT<CQNGridControlObject>());
    } else if (Prop* p = GetStateT<Prop>()) {
        ReadRef(archive, p->owner);
    }
}

void CQNGridControlObject::SetOwner(CQNGridControlObject* owner)
{
    const Prop* r = ReadObjectProp();
    // Setting the same owner again returns before the bracket opens, so it causes no update.
    if (!r || r->owner.Get() == owner)
        return;
    // Opened before the writable record is requested, because changes are recorded only inside an
    // update; it closes when the scope ends.
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->owner = MakeObjectRef(owner);
}

CQNGridControlObject* CQNGridControlObject::GetOwner() const
{
    const Prop* p = ReadObjectProp();
    return p ? p->owner.Get() : nullptr;
}

void CQNGridControlObject::BeginUpdate()
{
    GetGridContext().BeginUpdate();
}

void CQNGridControlObject::EndUpdate()
{
    GetGridContext().EndUpdate();
}

void CQNGridControlObject::CancelUpdate()
{
    GetGridContext().CancelUpdate();
}

CQNGridControlObject* CQNGridControlObject::GetChild(int) const
{
    return nullptr;
}

void CQNGridControlObject::SetFlags(std::uint32_t, bool) {}

void CQNGridControlObject::SetFlagField(std::uint32_t, std::uint32_t, int) {}

CQNGridControlObject* CQNGridControlObject::CreateKernelObject(const ClassID* classId)
{
    CQNObjectManager_RTTIObject* table = GetTable();
    // Null means either that there is no table or that the class is not a grid object.
    return table ? dynamic_cast<CQNGridControlObject*>(table->CreateObject(classId)) : nullptr;
}

CQNGridControlObject* CQNGridControlObject::FindKernelObject(std::int32_t id) const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNGridControlObject*>(table->FindObject(id)) : nullptr;
}

void CQNGridControlObject::AddSingleInstanceClass(const ClassID* classId)
{
    if (CQNObjectManager_RTTIObject* table = GetTable())
        table->AddManagerClass(classId);
}

std::int32_t CQNGridControlObject::GetStoredFormatVersion() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? table->GetStoredFormatVersion() : -1;
}

bool CQNGridControlObject::IsKernelLoading() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table && table->IsLoading();
}

void CQNGridControlObject::ResolveRefs()
{
    if (Prop* p = GetStateT<Prop>())
        ResolveRef(p->owner);
}

// The owner is not reported here, so being owned does not by itself count as a reference. A class
// that refers to other objects has to override this.
void CQNGridControlObject::CollectRefs(std::vector<CQNGridControlObject*>&) const {}
