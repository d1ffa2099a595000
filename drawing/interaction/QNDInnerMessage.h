#pragma once
// Messages a zone or a drawing sends to its listeners (normally its owner drawing) through
// its own broadcaster. They live on the sender's stack for one broadcast; receivers test the
// class with IsKindOf and never keep the pointer.

#include "drawing/kernel/QNDObject.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNNotification.h"

class CQNDInnerMessage : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNDInnerMessage)
    explicit CQNDInnerMessage(CQNDObject* sender) : m_sender(sender) {}
    CQNDObject* GetSender() const { return m_sender; }

private:
    CQNDObject* m_sender;
};

// Two doubles whose meaning the subclass gives.
class CQNDInnerMessageAZ : public CQNDInnerMessage {
public:
    QN_RTTI_CLASS(CQNDInnerMessageAZ)
    CQNDInnerMessageAZ(CQNDObject* sender, double a, double b) : CQNDInnerMessage(sender), m_a(a), m_b(b) {}
    double GetA() const { return m_a; }
    double GetB() const { return m_b; }

private:
    double m_a;
    double m_b;
};

// After a move by (dx, dy).
class CQNDInnerMessageAZChangeOrigin : public CQNDInnerMessageAZ {
public:
    QN_RTTI_CLASS(CQNDInnerMessageAZChangeOrigin)
    CQNDInnerMessageAZChangeOrigin(CQNDObject* sender, double dx, double dy) : CQNDInnerMessageAZ(sender, dx, dy) {}
    double GetDX() const { return GetA(); }
    double GetDY() const { return GetB(); }
};

// After a resize by (dw, dh).
class CQNDInnerMessageAZChangeSize : public CQNDInnerMessageAZ {
public:
    QN_RTTI_CLASS(CQNDInnerMessageAZChangeSize)
    CQNDInnerMessageAZChangeSize(CQNDObject* sender, double dw, double dh) : CQNDInnerMessageAZ(sender, dw, dh) {}
    double GetDW() const { return GetA(); }
    double GetDH() const { return GetB(); }
};

// After a turn: the first double is 0, the second the angle difference in radians.
class CQNDInnerMessageAZChangeAngle : public CQNDInnerMessageAZ {
public:
    QN_RTTI_CLASS(CQNDInnerMessageAZChangeAngle)
    CQNDInnerMessageAZChangeAngle(CQNDObject* sender, double angleDelta) : CQNDInnerMessageAZ(sender, 0.0, angleDelta) {}
    double GetAngleDelta() const { return GetB(); }
};

class CQNDInnerMessageChangeVisible : public CQNDInnerMessage {
public:
    QN_RTTI_CLASS(CQNDInnerMessageChangeVisible)
    using CQNDInnerMessage::CQNDInnerMessage;
};

// A trigger zone counted a click.
class CQNDInnerMessageClickZone : public CQNDInnerMessage {
public:
    QN_RTTI_CLASS(CQNDInnerMessageClickZone)
    using CQNDInnerMessage::CQNDInnerMessage;
};

// An edit-text zone was clicked at a point relative to its view origin.
class CQNDInnerMessageTextZone : public CQNDInnerMessage {
public:
    QN_RTTI_CLASS(CQNDInnerMessageTextZone)
    CQNDInnerMessageTextZone(CQNDObject* sender, const CQNPoint& point) : CQNDInnerMessage(sender), m_point(point) {}
    const CQNPoint& GetPoint() const { return m_point; }

private:
    CQNPoint m_point;
};

// A drawing is being deleted.
class CQNDInnerMessageDeleteDrawing : public CQNDInnerMessage {
public:
    QN_RTTI_CLASS(CQNDInnerMessageDeleteDrawing)
    using CQNDInnerMessage::CQNDInnerMessage;
};
