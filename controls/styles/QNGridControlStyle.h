#pragma once
// The grid's styles and style attributes: the style templates of QNStyleT.h over the grid
// object base. Rows and cells paint through the style they use (their own style, else a
// shared style by id, else the kernel's default style); a change of an attribute is
// broadcast as a CQNGridControlStyleNotification down every chain below it.

#include "controls/grid/QNGridControlObject.h"
#include "framework/QNStyleT.h"
#include "kernel/QNNotification.h"

class CQNGridControlStyle;

// The style whose attribute changed (the styles below pass the same object on).
class CQNGridControlStyleNotification : public CQNNotification {
public:
    QN_RTTI_CLASS(CQNGridControlStyleNotification)
    explicit CQNGridControlStyleNotification(IQNStyle* style) : m_style(style) {}
    IQNStyle* GetStyle() const { return m_style; }

private:
    IQNStyle* m_style;
};

struct CQNGridStyleTraits {
    using Object = CQNGridControlObject;
    using Manager = CQNGridControlManager;
    using Notification = CQNGridControlStyleNotification;
    // Deleting a grid style only clears its alive flag: it keeps listening and keeps its
    // attributes, so undo finds them as they were.
    static constexpr bool kDeleteReleasesAttribs = false;

    static const ClassID* StyleClass() { return &QN_CLASS_RECORD(CQNGridControlStyle); }
    static const ClassID* DefaultStyleClass() { return &QN_CLASS_RECORD(CQNGridControlDefaultStyle); }
    static const ClassID* CurrentStyleClass() { return &QN_CLASS_RECORD(CQNGridControlCurrentStyle); }
    static const ClassID* VariantAttribClass() { return &QN_CLASS_RECORD(CQNGridControlStyleAttribVariant); }
    static const ClassID* ColorAttribClass() { return &QN_CLASS_RECORD(CQNGridControlStyleAttribColor); }
    static void RegisterStyleClasses(CQNGridControlManager::FactoryMap& classes);
    static CQNGridControlObject* DefaultStyleOf(CQNGridControlObject& object);
    // The grid default style's values (ids 1-19), for ids no style of a chain holds.
    static TM_COLOR DefaultColor(std::int32_t id);
    static CQNVariant DefaultValue(std::int32_t id);
};

class CQNGridControlStyleAttrib : public TQNStyleAttribBaseT<CQNGridControlObject> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttrib)
    using TQNStyleAttribBaseT::TQNStyleAttribBaseT;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void AssignValue(const IQNStyleAttrib&) override {}
};

class CQNGridControlStyleAttribVariant : public TQNStyleAttribVariantT<CQNGridControlStyleAttrib> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttribVariant)
    using TQNStyleAttribVariantT::TQNStyleAttribVariantT;
};

class CQNGridControlStyleAttribColor
    : public TQNStyleAttribValueT<CQNGridControlStyleAttrib, TM_COLOR, IQNStyleAttribColor> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttribColor)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNGridControlStyleAttribPoint
    : public TQNStyleAttribValueT<CQNGridControlStyleAttrib, CQNPoint, IQNStyleAttribPoint> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttribPoint)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNGridControlStyleAttribSize
    : public TQNStyleAttribValueT<CQNGridControlStyleAttrib, CQNSize, IQNStyleAttribSize> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttribSize)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNGridControlStyleAttribRect
    : public TQNStyleAttribValueT<CQNGridControlStyleAttrib, CQNRect, IQNStyleAttribRect> {
public:
    QN_RTTI_CLASS(CQNGridControlStyleAttribRect)
    using TQNStyleAttribValueT::TQNStyleAttribValueT;
};

class CQNGridControlStyle : public TQNStyleT<CQNGridStyleTraits> {
public:
    QN_RTTI_CLASS(CQNGridControlStyle)
    using TQNStyleT::TQNStyleT;
};

class CQNGridControlDefaultStyle : public TQNSingleStyleT<CQNGridControlStyle> {
public:
    QN_RTTI_CLASS(CQNGridControlDefaultStyle)
    using TQNSingleStyleT::TQNSingleStyleT;
};

class CQNGridControlCurrentStyle : public TQNSingleStyleT<CQNGridControlStyle> {
public:
    QN_RTTI_CLASS(CQNGridControlCurrentStyle)
    using TQNSingleStyleT::TQNSingleStyleT;
};
