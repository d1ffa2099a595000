/*
 * Gives the style templates what they need from the draw kernel: the factories of its concrete
 * style and attribute classes, the way from an object to the kernel's default style, and the
 * fallback values.
 */
#include "drawing/kernel/QNDStyle.h"

#include "drawing/kernel/QNDStyleManager.h"

void CQNDStyleTraits::RegisterStyleClasses(CQNDManager::FactoryMap& classes)
{
    classes[&QN_CLASS_RECORD(CQNDStyle)] = &MakeObject<CQNDStyle>;
    classes[&QN_CLASS_RECORD(CQNDDefaultStyle)] = &MakeObject<CQNDDefaultStyle>;
    classes[&QN_CLASS_RECORD(CQNDCurrentStyle)] = &MakeObject<CQNDCurrentStyle>;
    classes[&QN_CLASS_RECORD(CQNDStyleAttribColor)] = &MakeObject<CQNDStyleAttribColor>;
    classes[&QN_CLASS_RECORD(CQNDStyleAttribVariant)] = &MakeObject<CQNDStyleAttribVariant>;
    classes[&QN_CLASS_RECORD(CQNDStyleAttribPoint)] = &MakeObject<CQNDStyleAttribPoint>;
    classes[&QN_CLASS_RECORD(CQNDStyleAttribSize)] = &MakeObject<CQNDStyleAttribSize>;
    classes[&QN_CLASS_RECORD(CQNDStyleAttribRect)] = &MakeObject<CQNDStyleAttribRect>;
}

CQNDObject* CQNDStyleTraits::DefaultStyleOf(CQNDObject& object)
{
    CQNObjectManager_RTTIObject* table = object.GetTable();
    // Null when the object has no table or no style manager is found in it, so a caller must be
    // ready for no default style.
    auto* manager =
        table ? dynamic_cast<CQNDStyleManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDStyleManager))) : nullptr;
    return manager ? manager->GetDefaultStyle() : nullptr;
}

TM_COLOR CQNDStyleTraits::DefaultColor(std::int32_t id)
{
    // Opaque white for the fill's back colour and opaque black for every other id, with no check
    // that the id names a colour.
    return id == QND_ATTR_FILL_BACK_COLOR ? MakeArgbColor(0xFFFFFFFFu) : MakeArgbColor(0xFF000000u);
}

CQNVariant CQNDStyleTraits::DefaultValue(std::int32_t id)
{
    return QNDefaultStyleValue(id);
}
