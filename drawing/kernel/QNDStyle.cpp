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
    auto* manager =
        table ? dynamic_cast<CQNDStyleManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDStyleManager))) : nullptr;
    return manager ? manager->GetDefaultStyle() : nullptr;
}

TM_COLOR CQNDStyleTraits::DefaultColor(std::int32_t id)
{
    return id == QND_ATTR_FILL_BACK_COLOR ? MakeArgbColor(0xFFFFFFFFu) : MakeArgbColor(0xFF000000u);
}

CQNVariant CQNDStyleTraits::DefaultValue(std::int32_t id)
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
        break; // 11, 15, 17, 19, 20, 21 and unknown ids read as 0
    }
    return v;
}
