// Arbitrary bytes read as a draw kernel's object table, into a kernel that already holds a
// zone in its layer and a style. A refused table leaves the diagram as it was; an accepted
// one has no empty entries in its lists, every style chain ends, and it stores and loads
// again.
#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CQNDrawKernel kernel;
    kernel.InitDefaultStyle();
    CQNDDrawManager* manager = kernel.GetDrawManager();
    CQNDLayer* layer = manager->GetCurrentLayer();
    {
        CQNUpdateBracket<CQNDObject> update(*manager);
        auto* zone = dynamic_cast<CQNDActiveZone*>(
            kernel.GetObjectManager().CreateObject(&QN_CLASS_RECORD(CQNDActiveZone)));
        layer->Add(zone);
        manager->Add(zone);
        kernel.GetStyleManager()->CreateStyle(kernel.GetDefaultStyle(), true);
    }

    CQNArch in(static_cast<const void*>(data), size, true);
    if (!kernel.SerializeObjects(in)) {
        Check(manager->GetLayerCount() == 1 && manager->GetCurrentLayer() == layer);
        Check(layer->Count() == 1 && manager->Count() == 1);
        Check(kernel.GetStyleManager()->GetStyleCount() == 1);
        Check(manager->GetUpdateCount() == 0);
        return 0;
    }
    for (std::size_t i = 0; i < manager->GetLayerCount(); ++i) {
        CQNDLayer* l = manager->GetLayer(i);
        Check(l != nullptr);
        for (std::size_t k = 0; k < l->Count(); ++k)
            Check(l->At(k) != nullptr);
    }
    for (std::size_t k = 0; k < manager->Count(); ++k)
        Check(manager->At(k) != nullptr);
    CQNDStyleManager* styles = kernel.GetStyleManager();
    Check(styles->GetDefaultStyle() != nullptr);
    for (std::size_t i = 0; i < styles->GetStyleCount(); ++i)
        if (CQNDStyle* style = styles->GetStyleAt(i)) {
            std::size_t steps = 0;
            for (IQNStyle* s = style; s; s = s->GetParent())
                Check(++steps <= styles->GetStyleCount() + 3);
            style->GetAttrib(QND_ATTR_FONT_FACE);
        }

    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch out(*file, false);
        Check(kernel.SerializeObjects(out));
        out.Flush();
    }
    CQNDrawKernel again;
    again.InitDefaultStyle();
    CQNArch back(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
    Check(again.SerializeObjects(back));
    Check(again.GetDrawManager()->GetLayerCount() == manager->GetLayerCount());
    return 0;
}
