#pragma once
// The framework's own type system, independent of the compiler's RTTI.
//
// Class records (`ClassID`): one static record per class with its name and its direct bases.
// Every record files itself by name in the process-wide class registry when it is built
// (static initialisation), so a class can be found by the name a file stores.
// `RTTIObject` is the root of classes that answer with a record; `RTTITyped<E>` is the
// root of classes that answer with a value of an enumeration (model objects, events).
//
// Declaring a record for class X (bases B1, B2 in that order):
//     // header
//     QN_DECLARE_CLASS_RECORD(X);
//     class X : public B1, public B2 { public: QN_RTTI_CLASS(X) ... };
//     // one .cpp
//     QN_DEFINE_CLASS_RECORD(X, &QN_CLASS_RECORD(B1), &QN_CLASS_RECORD(B2));
// Records refer to their bases by address only, so the order in which static
// initialisers build them does not matter.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class ClassID {
public:
    // Keeps the bases in the given order and registers the record under its name
    // (a later record of the same name replaces the earlier one in the registry).
    ClassID(const char* name, std::initializer_list<const ClassID*> bases = {});
    ClassID(const ClassID&) = delete;
    ClassID& operator=(const ClassID&) = delete;

    const char* GetName() const { return m_name; }
    const std::vector<const ClassID*>& GetBases() const { return m_bases; }

    // True for the record itself and, depth first in base order, for every record it
    // derives from. Null is never a base.
    bool IsDerivedFrom(const ClassID* target) const;

private:
    const char* m_name;
    std::vector<const ClassID*> m_bases;
};

// Name -> record, ordered byte-wise and case-sensitive; created on first use.
using ClassRegistry = std::map<std::string, const ClassID*>;
ClassRegistry& GetClassRegistry();
// The record registered under the name; null for null or an unknown name.
const ClassID* FindClassIDByName(const char* name);

#define QN_CLASS_RECORD(Name) g_qnClassRecord_##Name
#define QN_DECLARE_CLASS_RECORD(Name) extern const ClassID QN_CLASS_RECORD(Name)
#define QN_DEFINE_CLASS_RECORD(Name, ...) const ClassID QN_CLASS_RECORD(Name)(#Name, {__VA_ARGS__})
// Inside a class body: answers the class's own record.
#define QN_RTTI_CLASS(Name)                                                    \
    static const ClassID* StaticClassID() { return &QN_CLASS_RECORD(Name); }  \
    const ClassID* GetClassID() const override { return &QN_CLASS_RECORD(Name); }

QN_DECLARE_CLASS_RECORD(RTTIObject);

class RTTIObject {
public:
    virtual ~RTTIObject() = default;
    virtual const ClassID* GetClassID() const { return &QN_CLASS_RECORD(RTTIObject); }
    // True when target is the object's record or one of the records it derives from.
    virtual bool IsKindOf(const ClassID* target) const;
    virtual void OnRTTIHook(void*) {}
    static const ClassID* StaticClassID() { return &QN_CLASS_RECORD(RTTIObject); }
};

// Typed identity: a class answers with a value of E and tests kinship against values.
template <class E>
class RTTITyped {
public:
    virtual ~RTTITyped() = default;
    virtual E GetClassID() const = 0;
    virtual bool IsKindOf(E) const { return false; }
};

// Records of the framework classes whose record this layer owns; the classes themselves
// come with their own headers (some in higher layers).
QN_DECLARE_CLASS_RECORD(IQNApplicationDelegate);
QN_DECLARE_CLASS_RECORD(IQNApplication);
QN_DECLARE_CLASS_RECORD(CQNApplication);
QN_DECLARE_CLASS_RECORD(CQNNotification);
QN_DECLARE_CLASS_RECORD(CQNNotificationMessage);
QN_DECLARE_CLASS_RECORD(CQNBroadcaster);
QN_DECLARE_CLASS_RECORD(CQNListener);
QN_DECLARE_CLASS_RECORD(IQNDocumentDelegate);
QN_DECLARE_CLASS_RECORD(IQNDocumentController);
QN_DECLARE_CLASS_RECORD(IQNDocument);
QN_DECLARE_CLASS_RECORD(CQNDocument);
QN_DECLARE_CLASS_RECORD(CQNArch);
QN_DECLARE_CLASS_RECORD(CQNStateUndoNotification);
QN_DECLARE_CLASS_RECORD(IQNViewDelegate);
QN_DECLARE_CLASS_RECORD(IQNViewController);
QN_DECLARE_CLASS_RECORD(IQNView);
QN_DECLARE_CLASS_RECORD(CQNView);
QN_DECLARE_CLASS_RECORD(CQNNotificationDraw);
QN_DECLARE_CLASS_RECORD(CQNNotificationPrint);
QN_DECLARE_CLASS_RECORD(CQNNotificationKey);
QN_DECLARE_CLASS_RECORD(CQNNotificationKeyMove);
QN_DECLARE_CLASS_RECORD(CQNNotificationMouse);
QN_DECLARE_CLASS_RECORD(CQNNotificationScroll);
QN_DECLARE_CLASS_RECORD(CQNNotificationDragNDrop);
QN_DECLARE_CLASS_RECORD(CQNNotificationViewDelegate);
QN_DECLARE_CLASS_RECORD(CQNResponder);
QN_DECLARE_CLASS_RECORD(CQNObject_RTTIObject);
