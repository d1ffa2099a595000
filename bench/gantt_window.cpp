// What a person waits for in the Gantt window of a linked plan (phases of ten, each task the
// successor of two earlier tasks): each one-task command as its menu runs it, then the
// pending events and a repaint of both panes, and its Undo the same way (counter undo_ms), at
// 1,000, 10,000 and 100,000 tasks; a few commands on large selections at 10,000; the saved
// plan opened into the window and its MS Project XML imported into it; and the heap the plan
// holds in its window after an open and after an import, and the most it took on the way. The commands act near the top of the plan, where a change moves the most
// rows and bars below it.
#include "bench/BenchProgram.h"
#include "appdata/GTCommandIds.h"
#include "app/GTCommandRegistry.h"
#include "controls/grid/QNGridControl.h"
#include "kernel/QNRecordPool.h"
#include "model/GTCalendarUnits.h"
#include "model/GTEvents.h"
#include "model/GTTreeItem.h"
#include "platform/WQNClipboardController.h"
#include "platform/WQNViewWin.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QFileInfo>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

BenchProgram& TheProgram() { return BenchProgram::Get(); }

// The plan of `tasks` opened into its window, kept open while the benchmarks of one size run.
CGTGanttFrame* OpenPlan(int tasks)
{
    static int open = 0;
    BenchProgram& p = TheProgram();
    if (open == tasks && p.Frame())
        return p.Frame();
    p.app->CloseAllDocuments();
    QApplication::processEvents();
    open = 0;
    p.SaveLinkedPlan(tasks);
    if (!p.app->OpenDocumentFile(p.file) || !p.Frame())
        return nullptr;
    const QPointer<CGTGanttFrame> opened = p.Frame();
    QApplication::processEvents();
    // Painted as the user sees it, so the first command does not pay the open's first paint.
    if (opened)
        RepaintPanes(*opened);
    open = tasks;
    return p.Frame();
}

// The menu's command, its events and a repaint of both panes.
void Run(CGTGanttFrame& frame, int command)
{
    if (QAction* action = TheProgram().app->GetCommands().Action(command))
        action->trigger();
    QApplication::processEvents();
    RepaintPanes(frame);
}

// The task of phase `phase` (from 0), row `row` in it (from 0).
CGTTreeItem* ItemAt(CGTGanttFrame& frame, int phase, int row)
{
    IGTProject* project = frame.GetController()->GetProject();
    IGTTask* summary = project ? project->GetSummaryTask() : nullptr;
    if (!summary || phase >= summary->GetChildCount())
        return nullptr;
    IGTTask* parent = summary->GetChild(phase);
    if (row < 0)
        return static_cast<CGTTask*>(parent)->GetItem();
    return row < parent->GetChildCount() ? static_cast<CGTTask*>(parent->GetChild(row))->GetItem() : nullptr;
}

void Select(CGTGanttFrame& frame, const std::vector<CGTTreeItem*>& items)
{
    frame.GetController()->GetGridControl()->RebuildRowsNow();
    frame.GetController()->TaskGrid().SelectItems(items, items.empty() ? nullptr : items.back());
}

// One benchmark: prepare (untimed) selects and may act on the model; act is the timed
// command; Undo follows each time, timed apart.
struct WindowCommand {
    const char* name;
    std::function<bool(CGTGanttFrame&)> prepare;
    std::function<void(CGTGanttFrame&)> act;
};

// Counts the tasks whose scheduled start a command moved (one event per move): what the
// command changed, to set its cost against.
struct MovedStarts : CQNEventListener {
    std::int64_t count = 0;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        count += event->GetID() == CGTEventTaskUpdateDesignStartDate::kID;
        return 0;
    }
};

void RunWindowCommand(benchmark::State& state, const WindowCommand& command)
{
    CGTGanttFrame* frame = OpenPlan(static_cast<int>(state.range(0)));
    if (!frame) {
        state.SkipWithError("the plan did not open into its Gantt window");
        return;
    }
    CGTDocument* model = frame->GetDocument()->GetModelDocument();
    double undoSeconds = 0.0;
    MovedStarts moved;
    CQNKernelEventManager* events = model->GetKernel()->GetKernelEventManager();
    for (auto _ : state) {
        state.PauseTiming();
        model->GetUndoManager()->ClearAll();
        if (!command.prepare(*frame)) {
            state.SkipWithError("nothing to select");
            break;
        }
        // The commands' enabling, as before a menu shows.
        TheProgram().app->GetCommands().UpdateAll();
        events->AddListener(&moved);
        state.ResumeTiming();
        command.act(*frame);
        state.PauseTiming();
        events->RemoveListener(&moved);
        if (!model->CanUndo()) {
            state.SkipWithError("the command left nothing to undo");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        Run(*frame, ID_EDIT_UNDO);
        undoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["starts_moved"] =
        benchmark::Counter(static_cast<double>(moved.count), benchmark::Counter::kAvgIterations);
}

std::function<void(CGTGanttFrame&)> Menu(int command)
{
    return [command](CGTGanttFrame& frame) { Run(frame, command); };
}

std::function<bool(CGTGanttFrame&)> SelectRow(int phase, int row)
{
    return [phase, row](CGTGanttFrame& frame) {
        CGTTreeItem* item = ItemAt(frame, phase, row);
        if (item)
            Select(frame, {item});
        return item != nullptr;
    };
}

// The tasks of phases [first, first + count), phases and their rows in row order.
std::function<bool(CGTGanttFrame&)> SelectPhases(int first, int count, bool withPhases)
{
    return [=](CGTGanttFrame& frame) {
        std::vector<CGTTreeItem*> items;
        for (int phase = first; phase < first + count; ++phase) {
            if (withPhases)
                items.push_back(ItemAt(frame, phase, -1));
            for (int row = 0; CGTTreeItem* item = ItemAt(frame, phase, row); ++row)
                items.push_back(item);
        }
        Select(frame, items);
        return !items.empty();
    };
}

bool SelectTwoToLink(CGTGanttFrame& frame)
{
    CGTTreeItem* from = ItemAt(frame, 2, 1);
    CGTTreeItem* to = ItemAt(frame, 3, 7);
    if (from && to)
        Select(frame, {from, to});
    return from && to;
}

const std::vector<WindowCommand>& OneTaskCommands()
{
    static const std::vector<WindowCommand> commands = {
        {"InsertTask", SelectRow(2, 3), Menu(ID_TASK_INSERT)},
        {"DeleteTask", SelectRow(2, 3), Menu(ID_TASK_DELETE)},
        {"IndentTask", SelectRow(2, 3), Menu(ID_TASK_INDENT)},
        {"OutdentTask", SelectRow(2, 8), Menu(ID_TASK_OUTDENT)},
        {"MoveTaskUp", SelectRow(2, 3), Menu(ID_TASK_MOVE_UP)},
        {"LinkTwoTasks", SelectTwoToLink, Menu(ID_TASK_LINK)},
        {"Milestone", SelectRow(2, 3), Menu(ID_TASK_MILESTONE)},
        // The value a typed duration commits: one setter in one update, then the events and a
        // repaint.
        {"TypedDuration", SelectRow(2, 0),
         [](CGTGanttFrame& frame) {
             CGTTreeItem* item = frame.GetController()->TaskGrid().GetFocusItem();
             IGTTask* task = item ? item->GetTask() : nullptr;
             if (task) {
                 CQNUpdateBracket<CQNKernel> update(*frame.GetDocument()->GetModelDocument()->GetKernel());
                 task->SetDurationInUnit(task->GetDesignDurationInUnit() + 3.0, GTDurationDays);
             }
             QApplication::processEvents();
             RepaintPanes(frame);
         }},
    };
    return commands;
}

const std::vector<WindowCommand>& BlockCommands()
{
    static const std::vector<WindowCommand> commands = {
        // Link two after an indent and its undo (untimed): what an undone edit leaves behind
        // must not slow the commands that follow (compare LinkTwoTasks).
        {"LinkTwoAfterIndentUndo",
         [](CGTGanttFrame& frame) {
             if (!SelectRow(2, 3)(frame))
                 return false;
             Run(frame, ID_TASK_INDENT);
             Run(frame, ID_EDIT_UNDO);
             return SelectTwoToLink(frame);
         },
         Menu(ID_TASK_LINK)},
        {"LinkTasksOnAll",
         [](CGTGanttFrame& frame) {
             frame.GetController()->GetGridControl()->RebuildRowsNow();
             frame.GetController()->TaskGrid().SelectAll();
             return true;
         },
         Menu(ID_TASK_LINK)},
        {"SelectAllThenDelete",
         [](CGTGanttFrame& frame) {
             frame.GetController()->GetGridControl()->RebuildRowsNow();
             return true;
         },
         [](CGTGanttFrame& frame) {
             Run(frame, ID_EDIT_SELECT_ALL);
             Run(frame, ID_TASK_DELETE);
         }},
        // The 900 tasks of 100 phases: the first of each stays, the rest go under it.
        {"Indent900Tasks",
         [](CGTGanttFrame& frame) {
             std::vector<CGTTreeItem*> items;
             for (int phase = 2; phase < 102; ++phase)
                 for (int row = 1; CGTTreeItem* item = ItemAt(frame, phase, row); ++row)
                     items.push_back(item);
             Select(frame, items);
             return !items.empty();
         },
         Menu(ID_TASK_INDENT)},
        // 100 phases with their 900 tasks and the links among them, copied (untimed) and
        // pasted above the third phase.
        {"Paste1000Tasks",
         [](CGTGanttFrame& frame) {
             if (!SelectPhases(2, 100, true)(frame))
                 return false;
             // Copy is enabled by the selection only once the commands are updated, as a
             // menu about to show would.
             TheProgram().app->GetCommands().UpdateAll();
             Run(frame, ID_EDIT_COPY);
             return SelectRow(2, -1)(frame);
         },
         Menu(ID_EDIT_PASTE)},
    };
    return commands;
}

void BM_OpenLinkedPlan(benchmark::State& state)
{
    BenchProgram& p = TheProgram();
    p.app->CloseAllDocuments();
    QApplication::processEvents();
    p.SaveLinkedPlan(static_cast<int>(state.range(0)));
    p.TimeOpenings(state);
}

// The saved plan's MS Project XML imported into the window, as File > Open does with it.
void BM_ImportLinkedPlan(benchmark::State& state)
{
    BenchProgram& p = TheProgram();
    p.app->CloseAllDocuments();
    QApplication::processEvents();
    if (!p.SaveLinkedPlanXml(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the plan could not be exported");
        return;
    }
    p.TimeOpenings(state);
}

// Heap in use, large blocks that malloc maps on their own included (a peak is often one).
// What the record pool holds but no record uses is left out, as malloc's free lists are: an
// earlier plan's records leave their chunks with the pool.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd)
           - static_cast<double>(CQNRecordPool::GetIdleBytes());
}

// The heap malloc hands out from its arena, less what the record pool holds idle.
double ArenaInUse()
{
    return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(CQNRecordPool::GetIdleBytes());
}

// The most heap in use while it lives, sampled every millisecond by a thread of its own
// (malloc keeps no peak): a spike shorter than that can be missed.
class HeapPeak {
public:
    HeapPeak()
        : m_peak(HeapInUse()), m_sampler([this] {
              while (!m_stop.load(std::memory_order_relaxed)) {
                  Sample();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~HeapPeak() { Stop(); }
    double Stop()
    {
        if (m_sampler.joinable()) {
            m_stop = true;
            m_sampler.join();
            Sample();
        }
        return m_peak.load();
    }

private:
    void Sample()
    {
        const double now = HeapInUse();
        double peak = m_peak.load();
        while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
        }
    }

    std::atomic<double> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};

// The heap in use that the plan adds with its Gantt window (counter heap_kb_per_task), opened
// from the saved workspace (second argument 0) or imported from its MS Project XML (1); and
// the most it added on the way (peak_kb_per_task, counting large mapped blocks too).
void BM_HeapPerTask(benchmark::State& state)
{
    BenchProgram& p = TheProgram();
    const int tasks = static_cast<int>(state.range(0));
    p.app->CloseAllDocuments();
    QApplication::processEvents();
    if (state.range(1) == 0)
        p.SaveLinkedPlan(tasks);
    else if (!p.SaveLinkedPlanXml(tasks)) {
        state.SkipWithError("the plan could not be exported");
        return;
    }
    const QString path = p.file;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ArenaInUse();
        const double beforeAll = HeapInUse();
        HeapPeak peak;
        if (!p.app->OpenDocumentFile(path) || !p.Frame()) {
            state.SkipWithError("the plan did not open into its Gantt window");
            break;
        }
        QApplication::processEvents();
        const double after = ArenaInUse();
        state.counters["heap_kb_per_task"] = (after - before) / 1024.0 / tasks;
        state.counters["peak_kb_per_task"] = (peak.Stop() - beforeAll) / 1024.0 / tasks;
        state.PauseTiming();
        p.app->CloseAllDocuments();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Grouped by size, so that each plan is opened once for all its commands.
const bool registered = [] {
    InstallClipboardController();
    for (const int tasks : {1000, 10000, 100000}) {
        const int iterations = tasks >= 100000 ? 1 : tasks >= 10000 ? 3 : 5;
        benchmark::RegisterBenchmark("OpenLinkedPlan", BM_OpenLinkedPlan)
            ->Arg(tasks)
            ->Iterations(tasks >= 100000 ? 1 : 3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ImportLinkedPlan", BM_ImportLinkedPlan)
            ->Arg(tasks)
            ->Iterations(tasks >= 100000 ? 1 : 3)
            ->Unit(benchmark::kMillisecond);
        for (const WindowCommand& command : OneTaskCommands())
            benchmark::RegisterBenchmark(command.name, RunWindowCommand, command)
                ->Arg(tasks)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond);
        if (tasks <= 10000)
            benchmark::RegisterBenchmark("HeapPerTask", BM_HeapPerTask)
                ->Args({tasks, 0})
                ->Args({tasks, 1})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        if (tasks == 10000)
            for (const WindowCommand& command : BlockCommands())
                benchmark::RegisterBenchmark(command.name, RunWindowCommand, command)
                    ->Arg(tasks)
                    ->Iterations(3)
                    ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
