#pragma once
// Notifications: short-lived objects a sender builds on its stack, hands to its listeners
// (CQNBroadcaster) and destroys; receivers test the class with IsKindOf, then the kind, and
// never keep the pointer. Window notifications carry what a window sees to the framework
// views; positions are client pixels of the hosting window; modifier bits are
// 1 Shift, 2 Ctrl, 4 Alt.

#include "kernel/RTTIObject.h"

#include <cstdint>
#include <string>

class ITMGraphics;     // graphics surface of a print (drawing layer)
class TMBMContext;     // bitmap context of a drop or drag (drawing layer)

class CQNNotification : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNNotification)
    explicit CQNNotification(std::int32_t kind = 0) : m_kind(kind) {}
    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }

private:
    std::int32_t m_kind;
};

// An application message: the code (the kind) and two arguments, each an integer or a
// pointer by message. Derived message classes add typed fields.
class CQNNotificationMessage : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationMessage)
    CQNNotificationMessage(std::int32_t code = 0, std::intptr_t first = 0, std::intptr_t second = 0)
        : CQNNotification(code), m_first(first), m_second(second)
    {
    }
    std::int32_t GetCode() const { return GetKind(); }
    std::intptr_t GetFirst() const { return m_first; }
    std::intptr_t GetSecond() const { return m_second; }
    void SetFirst(std::intptr_t v) { m_first = v; }
    void SetSecond(std::intptr_t v) { m_second = v; }

private:
    std::intptr_t m_first;
    std::intptr_t m_second;
};

// Kind 0: paint the update rectangle.
class CQNNotificationDraw : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationDraw)
    CQNNotificationDraw() : CQNNotification(0) {}
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Kinds: 0 begin printing, 1 end printing, 4 print one page, 5 ask the page count (the
// receiver writes it into page), 2 and 3 unused steps.
class CQNNotificationPrint : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationPrint)
    explicit CQNNotificationPrint(std::int32_t kind = 0) : CQNNotification(kind) {}
    std::int32_t page = 0;
    ITMGraphics* graphics = nullptr; // kind 4
};

// Kinds: 0 key down, 1 key up, 2 character. key: the UTF-16 character, or the virtual-key
// code when the key produces none.
class CQNNotificationKey : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationKey)
    explicit CQNNotificationKey(std::int32_t kind = 0) : CQNNotification(kind) {}
    std::int32_t key = 0;
    std::int32_t modifiers = 0;
};

// Kinds: 0 left, 1 right, 2 up, 3 down arrow.
class CQNNotificationKeyMove : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationKeyMove)
    explicit CQNNotificationKeyMove(std::int32_t kind = 0) : CQNNotification(kind) {}
    std::int32_t modifiers = 0;
};

// Kinds: 0 enter, 1 leave (at 0, 0), 2 move, 3 left double click, 4 left down, 6 left up,
// 7 right down, 9 right up, 10 middle down, 12 middle up (5, 8, 11 are never sent).
class CQNNotificationMouse : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationMouse)
    explicit CQNNotificationMouse(std::int32_t kind = 0) : CQNNotification(kind) {}
    double x = 0, y = 0;
    std::int32_t modifiers = 0;
};

// Kinds: 0 which scroll bars are wanted (answer in bars), 1/2 horizontal/vertical position
// proposed (a receiver may change result), 3/4 horizontal/vertical scrolled.
class CQNNotificationScroll : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationScroll)
    explicit CQNNotificationScroll(std::int32_t kind = 0) : CQNNotification(kind) {}
    std::int32_t step = 0; // 1 line, 2 page, 0 any other move
    double position = 0;   // content units
    std::uint8_t bars = 0;
    double result = 0; // starts equal to position
};

// Kinds 0-10 of a drag and drop; see the fields' comments for which kind uses what.
class CQNNotificationDragNDrop : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationDragNDrop)
    explicit CQNNotificationDragNDrop(std::int32_t kind = 0) : CQNNotification(kind) {}
    const std::uint32_t* formats = nullptr; // kinds 0, 1, 4
    std::int32_t formatCount = 0;
    std::uint32_t format = 0; // answer of kind 0; format of the data of kind 7
    double x = 0, y = 0;
    TMBMContext* image = nullptr;       // dropped image, kind 6
    TMBMContext* imageAnswer = nullptr; // kind 9
    const void* data = nullptr;         // dropped bytes, kind 7
    const void* dataAnswer = nullptr;   // kind 10
    std::uint32_t size = 0;             // kinds 7 and 10
    std::u16string text;                // kinds 5 and 8
    bool answer = false;                // kinds 1, 2, 4, 8, 9, 10
};

// Kind 9: the client area was resized (width, height); kinds 0-8 are routed but not sent.
class CQNNotificationViewDelegate : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNNotificationViewDelegate)
    explicit CQNNotificationViewDelegate(std::int32_t kind = 0) : CQNNotification(kind) {}
    double width = 0, height = 0;
    std::int32_t flag = 0;
};
