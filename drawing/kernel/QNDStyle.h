#pragma once
// The draw kernel's styles and style attributes: the style templates of
// framework/QNStyleT.h over the draw-kernel object base, the same code the grid runs.
// A drawing paints with its own private style, a shared style it refers to, or the kernel's
// default style; a change of an attribute is broadcast as a CQNDStyleNotification down every
// chain below the style, to every drawing that listens to one of them.
//
// Unlike a grid style, a deleted drawing style stops listening to its parent and marks its
// own attributes deleted (undo brings them back with it).

// The object base first: the templates use the broadcaster and notification it brings.
#include "drawing/kernel/QNDObject.h"
#include "kernel/QNNotification.h"

#include "framework/QNStyleT.h"

// The style whose attribute changed (the styles below pass the same object on).
class CQNDStyleNotification : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNDStyleNotification)
    explicit CQNDStyleNotification(IQNStyle* style) : m_style(style) {}
    IQNStyle* GetStyle() const { return m_style; }

private:
    IQNStyle* m_style;
};

struct CQNDStyleTraits {
    using Object = CQNDObject;
    using Manager = CQNDManager;
    using Notification = CQNDStyleNotification;
    static constexpr bool kDeleteReleasesAttribs = true;

    static const ClassID* StyleClass() { return &QN_CLASS_RECORD(CQNDStyle); }
    static const ClassID* DefaultStyleClass() { return &QN_CLASS_RECORD(CQNDDefaultStyle); }
    static const ClassID* CurrentStyleClass() { return &QN_CLASS_RECORD(CQNDCurrentStyle); }
    static const ClassID* VariantAttribClass() { return &QN_CLASS_RECORD(CQNDStyleAttribVariant); }
    static const ClassID* ColorAttribClass() { return &QN_CLASS_RECORD(CQNDStyleAttribColor); }
    static void RegisterStyleClasses(CQNDManager::FactoryMap& classes);
    static CQNDObject* DefaultStyleOf(CQNDObject& object);
    // The draw kernel's default values (ids 1-21), for ids no style of a chain holds.
    static TM_COLOR DefaultColor(std::int32_t id);
    static CQNVariant DefaultValue(std::int32_t id);
};

class CQNDStyleAttrib : public TQNStyleAttribBaseT<CQNDObject> {
public:
    QN_RTTI_CLASS(CQNDStyleAttrib)
    using TQNStyleAttribBaseT::TQNStyleAttribBaseT;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void AssignValue(const IQNStyleAttrib&) override {}
};

class CQNDStyleAttribVariant : public TQNStyleAttribVariantT<CQNDStyleAttrib> {
public:
    QN_RTTI_CLASS(CQNDStyleAttribVariant)
    using TQNStyleAttribVariantT::TQNStyleAttribVariantT;
};

class CQNDStyleAttribColor : public TQNStyleAttribValueT<CQNDStyleAttrib, TM_COLOR, IQNStyleAttribColor> {
public:
    QN_RTTI_CLASS(CQNDStyleAttribColor)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNDStyleAttribPoint : public TQNStyleAttribValueT<CQNDStyleAttrib, CQNPoint, IQNStyleAttribPoint> {
public:
    QN_RTTI_CLASS(CQNDStyleAttribPoint)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNDStyleAttribSize : public TQNStyleAttribValueT<CQNDStyleAttrib, CQNSize, IQNStyleAttribSize> {
public:
    QN_RTTI_CLASS(CQNDStyleAttribSize)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNDStyleAttribRect : public TQNStyleAttribValueT<CQNDStyleAttrib, CQNRect, IQNStyleAttribRect> {
public:
    QN_RTTI_CLASS(CQNDStyleAttribRect)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNDStyle : public TQNStyleT<CQNDStyleTraits> {
public:
    QN_RTTI_CLASS(CQNDStyle)
    using TQNStyleT::TQNStyleT;
};

class CQNDDefaultStyle : public TQNSingleStyleT<CQNDStyle> {
public:
    QN_RTTI_CLASS(CQNDDefaultStyle)
    using TQNSingleStyleT::TQNSingleStyleT;
};

class CQNDCurrentStyle : public TQNSingleStyleT<CQNDStyle> {
public:
    QN_RTTI_CLASS(CQNDCurrentStyle)
    using TQNSingleStyleT::TQNSingleStyleT;
};
