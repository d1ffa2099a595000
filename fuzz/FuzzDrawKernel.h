#pragma once
// The draw kernel the drawing targets read into: after set-up, with one zone in its layer
// and one style of its own, so that a refused input can be seen to leave both alone.

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <cstddef>
#include <cstdlib>

namespace fuzz {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct DrawKernelWithZone {
    CQNDrawKernel kernel;
    CQNDDrawManager* manager = nullptr;
    CQNDLayer* layer = nullptr;

    DrawKernelWithZone()
    {
        kernel.InitDefaultStyle();
        manager = kernel.GetDrawManager();
        layer = manager->GetCurrentLayer();
        CQNUpdateBracket<CQNDObject> update(*manager);
        auto* zone =
            dynamic_cast<CQNDActiveZone*>(kernel.GetObjectManager().CreateObject(&QN_CLASS_RECORD(CQNDActiveZone)));
        layer->Add(zone);
        manager->Add(zone);
        kernel.GetStyleManager()->CreateStyle(kernel.GetDefaultStyle(), true);
    }

    // The zone and the style are still the only ones, and no update is open.
    bool Untouched() const
    {
        return manager->GetLayerCount() == 1 && manager->GetCurrentLayer() == layer && layer->Count() == 1
               && manager->Count() == 1 && kernel.GetStyleManager()->GetStyleCount() == 1
               && manager->GetUpdateCount() == 0;
    }

    // Every style chain ends in the default style within the number of styles.
    void CheckStyleChains() const
    {
        CQNDStyleManager* styles = kernel.GetStyleManager();
        Check(styles->GetDefaultStyle() != nullptr);
        for (std::size_t i = 0; i < styles->GetStyleCount(); ++i)
            if (CQNDStyle* style = styles->GetStyleAt(i)) {
                std::size_t steps = 0;
                for (IQNStyle* s = style; s; s = s->GetParent())
                    Check(++steps <= styles->GetStyleCount() + 3);
                style->GetAttrib(QND_ATTR_FONT_FACE);
            }
    }

    // The table stores, and a fresh kernel loads it with as many layers.
    void CheckStoresAndLoadsAgain()
    {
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
    }
};

} // namespace fuzz
