/*
 * Defines the class records of the drawing kernel and the behaviour its objects share: update
 * brackets, an undoable owner reference, and lookups in the object table. An update call passes
 * from the object to its context, and from there to the draw manager or, without one, to the undo
 * manager. The owner is read by Serialize and connected later by ResolveRefs. Where there is no
 * object table, lookups answer null, -1 or false instead of failing.
 */
#include "drawing/kernel/QNDObject.h"

#include "drawing/kernel/QNDDrawManager.h"
#include "kernel/QNStateUndoManager.h"

// Shortens the lists of base records below and is undefined right after them, so the one-letter
// name does not reach the code that follows.
#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CQNDObject, R(CQNObject_RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNDManager, R(CQNDObject));
QN_DEFINE_CLASS_RECORD(CQNDActiveZone, R(CQNDObject));
QN_DEFINE_CLASS_RECORD(CQNDHLActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDHRActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDVTActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDVBActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDRTActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDRBActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDLBActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDLTActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDClicableActiveZone, R(CQNDActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDTriggerActiveZone, R(CQNDClicableActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDEditTextActiveZone, R(CQNDClicableActiveZone));
QN_DEFINE_CLASS_RECORD(CQNDStyle, R(CQNDObject));
QN_DEFINE_CLASS_RECORD(CQNDDefaultStyle, R(CQNDStyle));
QN_DEFINE_CLASS_RECORD(CQNDCurrentStyle, R(CQNDStyle));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttrib, R(CQNDObject));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttribVariant, R(CQNDStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttribColor, R(CQNDStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttribPoint, R(CQNDStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttribSize, R(CQNDStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNDStyleAttribRect, R(CQNDStyleAttrib));
QN_DEFINE_CLASS_RECORD(CQNDStyleManager, R(CQNDManager));
// The bases named here repeat those of the C++ declaration, both of them for a class that is also
// a storage, and have to change along with it. Only the address of a base's record is taken, so
// CQNDDrawingStorage can be defined further down.
QN_DEFINE_CLASS_RECORD(CQNDLayer, R(CQNDObject), R(CQNDDrawingStorage));
QN_DEFINE_CLASS_RECORD(CQNDLayerManager, R(CQNDManager));
QN_DEFINE_CLASS_RECORD(CQNDDrawManager, R(CQNDManager), R(CQNDDrawingStorage));
QN_DEFINE_CLASS_RECORD(CQNDDrawingStorage, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNDDrawing, R(CQNDActiveZone), R(CQNDDrawingStorage));
QN_DEFINE_CLASS_RECORD(CQNDConnector, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CQNDTextDrawing, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CQNDShape, R(CQNDObject));
QN_DEFINE_CLASS_RECORD(CQNDShapeLine, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeRectangle, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeEllipse, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeArc, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeBezier, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeFigure, R(CQNDShape));
QN_DEFINE_CLASS_RECORD(CQNDShapeDrawing, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CQNDWYSIWYGManager, R(CQNDManager), R(CQNDDrawingStorage));
QN_DEFINE_CLASS_RECORD(CQNDSelectionManager, R(CQNDManager));
QN_DEFINE_CLASS_RECORD(CQNDVectorDrawing, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CQNDrawKernelNotificationMessage, R(CQNNotificationMessage));
QN_DEFINE_CLASS_RECORD(CQNDStyleNotification, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessage, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageAZ, R(CQNDInnerMessage));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageAZChangeOrigin, R(CQNDInnerMessageAZ));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageAZChangeSize, R(CQNDInnerMessageAZ));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageAZChangeAngle, R(CQNDInnerMessageAZ));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageChangeVisible, R(CQNDInnerMessage));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageClickZone, R(CQNDInnerMessage));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageTextZone, R(CQNDInnerMessage));
QN_DEFINE_CLASS_RECORD(CQNDInnerMessageDeleteDrawing, R(CQNDInnerMessage));
#undef R

// ---- context -------------------------------------------------------------------------------

CQNDDrawManager* CQNDContext::GetDrawManager() const
{
    // A manager set on the context wins. Otherwise the table is asked on each call, as the answer
    // is not stored here; the cast turns an object of another class, or none, into null.
    if (m_drawManager)
        return m_drawManager;
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDDrawManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDDrawManager)))
                 : nullptr;
}

void CQNDContext::BeginUpdate()
{
    // Exactly one target gets the call, or none if both are missing. EndUpdate and CancelUpdate
    // choose again by the same rule, so the draw manager must not appear or vanish inside a
    // bracket, or its two ends would reach different objects.
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->BeginUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->BeginUpdate();
}

void CQNDContext::EndUpdate()
{
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->EndUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->EndUpdate();
}

void CQNDContext::CancelUpdate()
{
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->CancelUpdate();
    else if (CQNStateUndoManager* undo = GetUndoManager())
        undo->CancelUpdate();
}

// ---- object --------------------------------------------------------------------------------

CQNDObject::CQNDObject(CQNContext_RTTIObject& context)
    : CQNObject_RTTIObject(context), CQNStateUndoObject(context.GetUndoManager())
{
    SetFamily(EFamily::kDraw);
}

std::unique_ptr<CQNStateUndoObjectData> CQNDObject::CreateStateData() const
{
    // A class with more fields overrides this with its own Prop built over CQNDObjectProp, as
    // CQNDLayer does, so that the owner handled here is part of its state too.
    return std::make_unique<Prop>();
}

void CQNDObject::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const Prop* p = ReadObjectProp();
        // Without state an empty reference is written, so that what derived classes store after it
        // stays in its place.
        WriteRef(archive, p ? p->owner : CQNObjectRefT<CQNDObject>());
    } else if (Prop* p = GetStateT<Prop>()) {
        ReadRef(archive, p->owner);
    }
}

CQNDObject* CQNDObject::GetOwner() const
{
    const Prop* p = ReadObjectProp();
    return p ? p->owner.Get() : nullptr;
}

void CQNDObject::SetOwner(CQNDObject* owner)
{
    const Prop* r = ReadObjectProp();
    // The id is compared as well as the pointer, because an unresolved reference has a null
    // pointer but still an id. With a stored id of 12 and no object yet, SetOwner(nullptr) matches
    // on the pointer, but 12 differs from -1, so the owner is still cleared.
    if (!r || (r->owner.Get() == owner && r->owner.GetID() == (owner ? owner->GetID() : -1)))
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->owner = MakeObjectRef(owner);
}

void CQNDObject::BeginUpdate()
{
    GetDContext().BeginUpdate();
}

void CQNDObject::EndUpdate()
{
    GetDContext().EndUpdate();
}

void CQNDObject::CancelUpdate()
{
    GetDContext().CancelUpdate();
}

void CQNDObject::OnDelete()
{
    Enable(false);
}

void CQNDObject::OnStateRestored(std::int32_t kind)
{
    // Undo and redo switch the object off or on to match its restored existence; other kinds leave
    // it as it is. Enable is called directly, so an override of OnDelete has no effect on this
    // path.
    if (kind == kRestoredDeleted)
        Enable(false);
    else if (kind == kRestoredCreated)
        Enable(true);
}

CQNDObject* CQNDObject::CreateKernelObject(const ClassID* classId)
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDObject*>(table->CreateObject(classId)) : nullptr;
}

CQNDObject* CQNDObject::FindKernelObject(std::int32_t id) const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return nullptr;
    const auto& objects = table->GetObjects();
    const auto it = objects.find(id);
    // An unknown id and an object that is not a CQNDObject both give null.
    return it == objects.end() ? nullptr : dynamic_cast<CQNDObject*>(it->second);
}

void CQNDObject::AddSingleInstanceClass(const ClassID* classId)
{
    if (CQNObjectManager_RTTIObject* table = GetTable())
        table->AddManagerClass(classId);
}

std::int32_t CQNDObject::GetStoredFormatVersion() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    // Without a table the answer is -1, which callers must tell apart from a real version.
    return table ? table->GetStoredFormatVersion() : -1;
}

bool CQNDObject::IsKernelLoading() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table && table->IsLoading();
}

void CQNDObject::ResolveRefs()
{
    // The result is not looked at: an object whose owner cannot be resolved stays, whereas the
    // layer list drops such entries. Overrides call this first, then resolve their own references.
    if (Prop* p = GetStateT<Prop>())
        ResolveRef(p->owner);
}

// The owner is not reported here; derived classes add the objects they refer to.
void CQNDObject::CollectRefs(std::vector<CQNDObject*>&) const {}
