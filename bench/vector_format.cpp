// A vector picture of 10,000 sections (about 100,000 records): storing and loading the
// list, scaling it, rebuilding the outline and bounds, and playing it into a 1920 x 1080
// bitmap.
#include "bench/BenchApplication.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "drawing/vector/QNDVectorDrawing.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "platform/TMGdiPlusDraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSections = 10000;


// The reference is taken before the pointer is moved away. Callers fill the record after it was
// appended, which relies on the list keeping this same object.
template <class T>
T& Add(CQNDVectorFormat& list)
{
    auto record = std::make_unique<T>();
    T& ref = *record;
    list.Append(std::move(record));
    return ref;
}

// Sections of a bar (filled rectangle) and a stroked link of lines, in a few pen widths.
void Fill(CQNDVectorFormat& list)
{
    // A grid of 100 by 100 sections that stays inside the 1920 x 1000 drawing: section 9999 starts
    // at (1881, 990) and its shape ends at (1896, 998). An even section takes 8 records and an odd
    // one 10.
    for (int i = 0; i < kSections; ++i) {
        const double x = (i % 100) * 19.0, y = (i / 100) * 10.0;
        Add<VF_SBEGIN>(list);
        auto& pen = Add<VF_PEN>(list);
        pen.width = 1.0 + i % 3;
        pen.style = 0;
        Add<VF_BRUSH>(list).color1 = TM_COLOR::Rgb(100, 150, 255);
        auto& begin = Add<VF_GBEGIN>(list);
        // Only the even sections, the bars, are filled; the open lines of the odd ones are just
        // stroked.
        begin.fill = i % 2 == 0;
        begin.stroke = true;
        Add<VF_GSTART>(list).start = {x, y};
        if (i % 2 == 0) {
            auto& rect = Add<VF_RECT>(list);
            rect.corner1 = {x, y};
            rect.corner2 = {x + 15.0, y + 8.0};
        } else {
            Add<VF_LINE>(list).end = {x + 10.0, y};
            Add<VF_LINE>(list).end = {x + 10.0, y + 8.0};
            Add<VF_LINE>(list).end = {x + 15.0, y + 8.0};
        }
        Add<VF_GEND>(list);
        Add<VF_SEND>(list);
    }
}

// Serves both as the timed body of BM_StoreList and as the source of the bytes BM_LoadList reads.
// The archive's last argument chooses the direction: false here to write, true there to read.
std::vector<uint8_t> Store(CQNDVectorFormat& list)
{
    auto file = CQNMemoryFile::MakeGrowable(1 << 20, 1 << 20);
    {
        CQNArch out(*file, false);
        list.Serialize(out);
        // Must come before the buffer is read, so that nothing is left waiting in the archive.
        out.Flush();
    }
    // Copies up to the write position only, since the buffer starts at a megabyte whatever the
    // list needs. The copy outlives the file.
    return std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + static_cast<size_t>(file->Tell()));
}

// The drawing is created through the kernel's draw manager and is not released here, so its
// pointer is good only as long as the kernel is.
struct Picture {
    Picture()
    {
        EnsureApplication();
        kernel.InitDefaultStyle();
        CQNDDrawManager* manager = kernel.GetDrawManager();
        CQNUpdateBracket<CQNDObject> update(*manager);
        drawing = dynamic_cast<CQNDVectorDrawing*>(manager->CreateDrawing(&QN_CLASS_RECORD(CQNDVectorDrawing)));
        drawing->SetSize({1920.0, 1000.0});
        Fill(*drawing);
    }
    CQNDrawKernel kernel;
    CQNDVectorDrawing* drawing = nullptr;
};

void BM_StoreList(benchmark::State& state)
{
    Picture p;
    for (auto _ : state)
        benchmark::DoNotOptimize(Store(*p.drawing));
}
BENCHMARK(BM_StoreList)->Unit(benchmark::kMillisecond);

void BM_LoadList(benchmark::State& state)
{
    Picture p;
    const auto bytes = Store(*p.drawing);
    for (auto _ : state) {
        // A new list each pass, so records never add up; destroying it is measured as well.
        CQNDVectorFormat list;
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        list.Serialize(in);
        benchmark::DoNotOptimize(list.GetListCount());
    }
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_ScaleList(benchmark::State& state)
{
    Picture p;
    bool up = true;
    for (auto _ : state) {
        // The qualified name calls the list's own Scale even if the drawing overrides it. Doubling
        // and halving in turn brings the picture back to its size after two passes, so coordinates
        // do not grow with the number of passes.
        p.drawing->CQNDVectorFormat::Scale(up ? 2.0 : 0.5, up ? 2.0 : 0.5);
        up = !up;
    }
}
BENCHMARK(BM_ScaleList)->Unit(benchmark::kMillisecond);

void BM_RebuildOutline(benchmark::State& state)
{
    Picture p;
    for (auto _ : state) {
        p.drawing->RebuildOutline(true);
        benchmark::DoNotOptimize(p.drawing->GetPictureBounds());
    }
}
BENCHMARK(BM_RebuildOutline)->Unit(benchmark::kMillisecond);

void BM_PlayIntoBitmap(benchmark::State& state)
{
    Picture p;
    TMBMContext bitmap;
    bitmap.Create(1920, 1080);
    for (auto _ : state) {
        // The bitmap is made once, but the graphics object is set up and torn down in each pass
        // and counts in the time.
        CTMGdiPlusDraw graphics(bitmap);
        p.drawing->DrawContent(graphics);
    }
}
BENCHMARK(BM_PlayIntoBitmap)->Unit(benchmark::kMillisecond);

} // namespace
