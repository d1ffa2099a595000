// Arbitrary bytes read as a vector picture's display list. A refused list leaves the list
// as it was; an accepted one stores and loads again to the same bytes, scales, copies, and
// plays into a bitmap through a vector drawing, with its outline and bounds, without a
// crash or an unbounded allocation.
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "drawing/vector/QNDVectorDrawing.h"
#include "fuzz/FuzzQtApplication.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "platform/TMGdiPlusDraw.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::uint8_t> Store(CQNDVectorFormat& list)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch out(*file, false);
        list.Serialize(out);
        out.Flush();
        Check(!out.IsFailed());
    }
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + static_cast<std::size_t>(file->Tell()));
}

bool Load(CQNDVectorFormat& list, const std::vector<std::uint8_t>& bytes)
{
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
    list.Serialize(in);
    return !in.IsFailed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Text measures and paints with the screen's fonts.
    fuzz::StartQtApplication<QGuiApplication>();
    CQNDVectorFormat list;
    CQNArch in(static_cast<const void*>(data), size, true);
    list.Serialize(in);
    if (in.IsFailed()) {
        Check(list.GetListCount() == 0);
        return 0;
    }

    const auto once = Store(list);
    CQNDVectorFormat again;
    Check(Load(again, once));
    Check(again.GetListCount() == list.GetListCount());
    // Images decode and encode again, so compare from the second store on.
    const auto twice = Store(again);
    CQNDVectorFormat third;
    Check(Load(third, twice));
    Check(Store(third) == twice);

    CQNDrawKernel kernel;
    kernel.InitDefaultStyle();
    CQNDDrawManager* manager = kernel.GetDrawManager();
    CQNDVectorDrawing* drawing = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(*manager);
        drawing = dynamic_cast<CQNDVectorDrawing*>(manager->CreateDrawing(&QN_CLASS_RECORD(CQNDVectorDrawing)));
        Check(drawing != nullptr);
        drawing->SetSize({64.0, 48.0});
    }
    drawing->CopyFrom(list);
    drawing->RebuildOutline(true);
    drawing->GetPictureBounds();
    drawing->Select();

    TMBMContext bitmap;
    Check(bitmap.Create(64, 48));
    {
        CTMGdiPlusDraw graphics(bitmap);
        drawing->Paint(graphics, nullptr);
    }
    drawing->ResizeTo({128.0, 24.0});
    drawing->HitTest({10.0, 10.0});
    CQNDVectorDrawing* copy = drawing->Clone();
    Check(copy != nullptr && copy->GetListCount() == list.GetListCount());
    return 0;
}
