/*
 * Gives the shared style templates their grid-specific parts: makers for the concrete style and
 * attribute classes, the way from an object to its kernel's default style, and the attribute
 * values used as a last resort.
 */
#include "controls/styles/QNGridControlStyle.h"

#include "controls/styles/QNGridControlStyleManager.h"

// The common base CQNGridControlStyleAttrib gets no entry; a new concrete class needs one here
// before this map can make it.
void CQNGridStyleTraits::RegisterStyleClasses(CQNGridControlManager::FactoryMap& classes)
{
    classes[&QN_CLASS_RECORD(CQNGridControlStyle)] = &MakeObject<CQNGridControlStyle>;
    classes[&QN_CLASS_RECORD(CQNGridControlDefaultStyle)] = &MakeObject<CQNGridControlDefaultStyle>;
    classes[&QN_CLASS_RECORD(CQNGridControlCurrentStyle)] = &MakeObject<CQNGridControlCurrentStyle>;
    classes[&QN_CLASS_RECORD(CQNGridControlStyleAttribVariant)] = &MakeObject<CQNGridControlStyleAttribVariant>;
    classes[&QN_CLASS_RECORD(CQNGridControlStyleAttribColor)] = &MakeObject<CQNGridControlStyleAttribColor>;
    classes[&QN_CLASS_RECORD(CQNGridControlStyleAttribPoint)] = &MakeObject<CQNGridControlStyleAttribPoint>;
    classes[&QN_CLASS_RECORD(CQNGridControlStyleAttribSize)] = &MakeObject<CQNGridControlStyleAttribSize>;
    classes[&QN_CLASS_RECORD(CQNGridControlStyleAttribRect)] = &MakeObject<CQNGridControlStyleAttribRect>;
}

// Reaches the style manager through the object's table. The answer is null when the object has no
// table or the table holds no such manager, so callers must check it.
CQNGridControlObject* CQNGridStyleTraits::DefaultStyleOf(CQNGridControlObject& object)
{
    CQNObjectManager_RTTIObject* table = object.GetTable();
    auto* manager = table ? dynamic_cast<CQNGridControlStyleManager*>(
                                table->GetManagerObject(&QN_CLASS_RECORD(CQNGridControlStyleManager)))
                          : nullptr;
    return manager ? manager->GetDefaultStyle() : nullptr;
}

TM_COLOR CQNGridStyleTraits::DefaultColor(std::int32_t id)
{
    switch (id) {
    case QND_ATTR_LINE_COLOR:
        return TM_COLOR::Rgb(222, 222, 222);
    case QND_ATTR_FILL_COLOR:
        return TM_COLOR::Rgb(255, 255, 255);
    // Any other id, known or not, gives black.
    default:
        return TM_COLOR::Rgb(0, 0, 0);
    }
}

CQNVariant CQNGridStyleTraits::DefaultValue(std::int32_t id)
{
    return QNDefaultStyleValue(id);
}
