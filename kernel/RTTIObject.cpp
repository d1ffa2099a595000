/*
 * Builds the class records, files them by name and answers questions about kinship. Each record
 * defined below runs the ClassID constructor during static initialisation and so enters the
 * registry, where FindClassIDByName looks it up. IsKindOf asks the object for its record through a
 * virtual call and then walks the base records upward.
 */
#include "kernel/RTTIObject.h"

ClassID::ClassID(const char* name, std::initializer_list<const ClassID*> bases)
    : m_name(name ? name : "")
{
    // Null bases are dropped here, which lets IsDerivedFrom dereference each entry without a
    // check.
    for (const ClassID* base : bases)
        if (base)
            m_bases.push_back(base);
    // Only the name pointer is kept, so the text must live as long as the record; the defining
    // macro passes a string literal.
    GetClassRegistry()[m_name] = this;
}

bool ClassID::IsDerivedFrom(const ClassID* target) const
{
    if (target == this)
        return true;
    if (!target)
        return false;
    // Class hierarchies are a few levels deep; recursion depth is bounded by them.
    for (const ClassID* base : m_bases)
        if (base == target || base->IsDerivedFrom(target))
            return true;
    return false;
}

ClassRegistry& GetClassRegistry()
{
    // A function-local static is built on the first call, so it is ready for whichever record is
    // initialised first, in any source file.
    static ClassRegistry registry;
    return registry;
}

const ClassID* FindClassIDByName(const char* name)
{
    if (!name)
        return nullptr;
    const ClassRegistry& registry = GetClassRegistry();
    // Uses find rather than operator[], which would add a null entry for each unknown name.
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

bool RTTIObject::IsKindOf(const ClassID* target) const
{
    const ClassID* own = GetClassID();
    return own && target && (own == target || own->IsDerivedFrom(target));
}

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(RTTIObject);
QN_DEFINE_CLASS_RECORD(IQNApplicationDelegate, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(IQNApplication, R(IQNApplicationDelegate));
QN_DEFINE_CLASS_RECORD(CQNApplication, R(IQNApplication));
QN_DEFINE_CLASS_RECORD(CQNNotification, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNNotificationMessage, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNBroadcaster, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNListener, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(IQNDocumentDelegate, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(IQNDocumentController, R(RTTIObject));
// Bases are searched in this order. CQNDocument asked for IQNDocumentController visits
// IQNDocument, IQNDocumentDelegate and RTTIObject before it finds the match.
QN_DEFINE_CLASS_RECORD(IQNDocument, R(IQNDocumentDelegate), R(IQNDocumentController));
QN_DEFINE_CLASS_RECORD(CQNDocument, R(IQNDocument));
QN_DEFINE_CLASS_RECORD(CQNArch, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(CQNStateUndoNotification, R(CQNNotificationMessage));
QN_DEFINE_CLASS_RECORD(IQNViewDelegate, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(IQNViewController, R(RTTIObject));
QN_DEFINE_CLASS_RECORD(IQNView, R(IQNViewDelegate), R(IQNViewController));
// CQNResponder is defined further down, so its record is not yet built here. That is fine because
// only its address is stored; the constructor must not read a base's name or bases.
QN_DEFINE_CLASS_RECORD(CQNView, R(IQNView), R(CQNResponder));
QN_DEFINE_CLASS_RECORD(CQNNotificationDraw, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationPrint, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationKey, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationKeyMove, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationMouse, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationScroll, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationDragNDrop, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNNotificationViewDelegate, R(CQNNotification));
QN_DEFINE_CLASS_RECORD(CQNResponder, R(CQNBroadcaster), R(CQNListener));
QN_DEFINE_CLASS_RECORD(CQNObject_RTTIObject, R(RTTIObject));
#undef R
