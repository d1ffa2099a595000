#pragma once
// The style interface shared by the grid and the draw kernel.
//
// A style is a named set of typed attributes keyed by small integer ids, with an optional
// parent through which missing attributes are found. Painting code of either kernel asks
// IQNStyle for pens, brushes and fonts by attribute id without knowing which kernel made the
// style. Ids 1-21 are shared (table below); ids from 256 up belong to the application's own
// drawings. Header-only: the draw kernel includes it without linking the controls layer.

#include "graphics/TMBrush.h"
#include "graphics/TMColor.h"
#include "graphics/TMFont.h"
#include "graphics/TMPen.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNVariant.h"

#include <cstdint>
#include <string>

class ClassID;

// Attribute ids. The numbers are stored in files.
enum QNDAttribEnum : std::int32_t {
    QND_ATTR_LINE_COLOR = 1,        // colour: pen colour (grid lines, outlines)
    QND_ATTR_SELECT_COLOR = 2,      // colour: pen colour of a selected drawing
    QND_ATTR_LINE_WIDTH = 3,        // real: pen width
    QND_ATTR_LINE_STYLE = 4,        // integer: 0 or less no line, 1 solid, 2+ dashes
    QND_ATTR_FILL_COLOR = 5,        // colour: first fill colour (cell background)
    QND_ATTR_FILL_BACK_COLOR = 6,   // colour: second fill colour
    QND_ATTR_FILL_KIND = 7,         // integer: 0 none, 1 solid, 2-38 patterns, 39-42 gradients
    QND_ATTR_SHADOW_COLOR = 8,      // colour
    QND_ATTR_SHADOW_BACK_COLOR = 9, // colour
    QND_ATTR_SHADOW_FILL_KIND = 10, // integer
    QND_ATTR_SHADOW_OFFSET = 11,    // real, view units; a shadow shows only above 0
    QND_ATTR_SHADOW_ANGLE = 12,     // real, radians
    QND_ATTR_FONT_FACE = 13,        // string
    QND_ATTR_FONT_SIZE = 14,        // integer
    QND_ATTR_FONT_STYLE = 15,       // integer: style bits
    QND_ATTR_FONT_UNIT = 16,        // integer: 3 = points
    QND_ATTR_TEXT_FLAGS = 17,       // integer: string-drawing flag bits
    QND_ATTR_TEXT_COLOR = 18,       // colour: cell text
    QND_ATTR_FLAGS = 19,            // integer: drawing flag bits 0-3
    QND_ATTR_ARROW_START = 20,      // integer: arrowhead at a figure's start (draw kernel only)
    QND_ATTR_ARROW_END = 21,        // integer: arrowhead at a figure's end (draw kernel only)
};

// What a style maker reads for a variant attribute that no style of the chain holds; the same
// for both kernels (their default styles differ only in colours). 11, 15, 17, 19, 20, 21 and
// unknown ids read as 0.
inline CQNVariant QNDefaultStyleValue(std::int32_t id)
{
    CQNVariant v;
    switch (id) {
    case QND_ATTR_LINE_WIDTH:
        v.SetDouble(1.0);
        break;
    case QND_ATTR_LINE_STYLE:
    case QND_ATTR_FILL_KIND:
    case QND_ATTR_SHADOW_FILL_KIND:
        v.SetUInt(1);
        break;
    case QND_ATTR_SHADOW_ANGLE:
        v.SetDouble(1.57);
        break;
    case QND_ATTR_FONT_FACE:
        v.SetString(u"Arial");
        break;
    case QND_ATTR_FONT_SIZE:
        v.SetUInt(8);
        break;
    case QND_ATTR_FONT_UNIT:
        v.SetUInt(3);
        break;
    default:
        break;
    }
    return v;
}

// One attribute. Its typed faces derive from it virtually, so an attribute class that
// implements one face has a single IQNStyleAttrib.
class IQNStyleAttrib {
public:
    virtual ~IQNStyleAttrib() = default;
    virtual std::int32_t GetId() const = 0;
    // The class record of the attribute's class (a style copies attributes by class).
    virtual const ClassID* GetAttribClass() const = 0;
    // Copies the other attribute's value (the initial value when the other is deleted or of
    // another class).
    virtual void AssignValue(const IQNStyleAttrib& other) = 0;
};

class IQNStyleAttribVariant : public virtual IQNStyleAttrib {
public:
    virtual void SetValue(const CQNVariant& value) = 0;
    virtual void SetFloat(float value) = 0;
    virtual void SetInt(std::int32_t value) = 0;
    virtual void SetChar(char value) = 0;
    virtual void SetBool(bool value) = 0;
    virtual void SetUInt(std::uint32_t value) = 0;
    virtual void SetDouble(double value) = 0;
    virtual void SetString(const std::u16string& value) = 0;
    virtual const CQNVariant& GetValue() const = 0;
};

class IQNStyleAttribColor : public virtual IQNStyleAttrib {
public:
    virtual void Set(const TM_COLOR& value) = 0;
    virtual const TM_COLOR& Get() const = 0;
};

class IQNStyleAttribPoint : public virtual IQNStyleAttrib {
public:
    virtual void Set(const CQNPoint& value) = 0;
    virtual const CQNPoint& Get() const = 0;
};

class IQNStyleAttribSize : public virtual IQNStyleAttrib {
public:
    virtual void Set(const CQNSize& value) = 0;
    virtual const CQNSize& Get() const = 0;
};

class IQNStyleAttribRect : public virtual IQNStyleAttrib {
public:
    virtual void Set(const CQNRect& value) = 0;
    virtual const CQNRect& Get() const = 0;
};

class IQNStyle {
public:
    virtual ~IQNStyle() = default;
    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetName() const = 0;
    virtual IQNStyle* GetParent() const = 0;
    // False when the parent would make a cycle (the style stays as it was).
    virtual bool SetParent(IQNStyle* parent) = 0;
    // The style's own attribute of the id, made of the given class when it has none.
    virtual IQNStyleAttrib* CreateAttrib(std::int32_t id, const ClassID* attribClass) = 0;
    virtual void RemoveAttrib(std::int32_t id) = 0;
    virtual void RemoveAll() = 0;
    // The attribute that applies (own, else inherited unless ownOnly; with create and a
    // parent, a new own attribute of the class an ancestor holds). Null when none.
    virtual IQNStyleAttrib* GetAttrib(std::int32_t id, bool ownOnly = false, bool create = false) = 0;
    virtual void CopyFrom(IQNStyle& other) = 0;
    virtual void MergeFrom(IQNStyle& other) = 0;
    virtual CTMPen& MakePen(CTMPen& pen, std::int32_t colorId, std::int32_t lineStyleId, std::int32_t widthId,
                            bool faded) = 0;
    virtual CTMBrush& MakeBrush(CTMBrush& brush, std::int32_t colorId, std::int32_t backColorId, std::int32_t kindId,
                                bool faded, const CQNRect* bounds = nullptr) = 0;
    virtual CTMFont& MakeFont(CTMFont& font, std::int32_t faceId, std::int32_t sizeId, std::int32_t styleId,
                              std::int32_t unitId) = 0;
    // Tells everything below the style that one of its attributes changed (its attributes
    // call it after every write).
    virtual void BroadcastStyleChange() = 0;
};

// What rows and cells offer to whoever changes their style.
class IQNStyleContainer {
public:
    virtual ~IQNStyleContainer() = default;
    virtual IQNStyle* GetContainerStyle() = 0;
    virtual void SetContainerStyle(IQNStyle* style) = 0;
    virtual IQNStyle* GetContainerOwnStyle() = 0;
};
