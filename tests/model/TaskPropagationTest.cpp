// How an edit spreads: the task manager hears the model's events, recalculates what follows
// the changed tasks in topological order (each task once), and runs the critical path once at
// the end of the update, inside the edit's undo step.
#include "tests/model/TaskPlan.h"

#include "kernel/QNKernelProperty.h"
#include "model/GTDependencyManager.h"
#include "model/GTLink.h"
#include "model/GTAssignmentManager.h"
#include "model/GTLinkManager.h"
#include "model/GTResourceManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace plan;

namespace task_propagation_test {

constexpr double kTol = 1e-6;
constexpr double kHour = 1.0 / 24.0;

// Which task each delivered task event named.
struct TaskEventLog : CQNEventListener {
    std::vector<std::pair<std::int32_t, const CGTTask*>> events;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        if (event->IsKindOf(CGTEventTask::kID))
            events.emplace_back(event->GetID(), static_cast<CGTEventTask*>(event)->GetTask());
        return 0;
    }
    int Count(std::int32_t id, const CGTTask* task) const
    {
        int n = 0;
        for (const auto& [i, t] : events)
            n += i == id && t == task;
        return n;
    }
};

struct Network : TaskPlan {
    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }
    CGTDependencyManager& deps() { return Manager<CGTDependencyManager>(kGTClassDependencyManager); }
    std::uint64_t Runs() { return tasks().GetCriticalPathRunCount(); }

    // A start-driven task from Monday 08:00 lasting the given working time (in the unit).
    CGTTask* Task(const char16_t* name, double length, std::int32_t unit = GTDurationDays, CGTTask* parent = nullptr)
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTTask* task = Add(parent ? parent : summary, name);
        task->SetStart(At(kMon, 8));
        task->SetDurationInUnit(length, unit);
        return task;
    }
    CGTLink* Link(CGTTask* from, CGTTask* to, std::int32_t type = GTLinkFinishStart, double lag = 0.0)
    {
        EXPECT_EQ(links().AddLink(from, to, type, lag, GTDurationDays, false), GTLinkValid);
        return links().FindLinkBetween(from, to);
    }
    std::vector<CGTTaskFields> Snapshot()
    {
        std::vector<CGTTaskFields> fields;
        for (std::size_t i = 0; i < tasks().GetTaskCount(); ++i)
            fields.push_back(tasks().GetTaskAt(i)->Fields());
        return fields;
    }
    // Recalculates every task in list order until nothing moves, within one update; answers
    // how many sweeps moved something. A workspace at its fixpoint answers 0.
    int SweepsUntilSettled()
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        int moving = 0;
        for (int sweep = 0; sweep < 100; ++sweep) {
            const std::vector<CGTTaskFields> before = Snapshot();
            for (std::size_t i = 0; i < tasks().GetTaskCount(); ++i)
                tasks().RecalcTask(tasks().GetTaskAt(i), false);
            if (Snapshot() == before)
                break;
            ++moving;
        }
        return moving;
    }
};

void ExpectDesign(const CGTTask* task, double start, double finish)
{
    SCOPED_TRACE(Narrow(task->GetName()));
    EXPECT_NEAR(task->GetDesignStart(), start, kTol);
    EXPECT_NEAR(task->GetDesignFinish(), finish, kTol);
}

// The marks a batch collects come back in id order, each task once, keeping its assignments
// only when every mark asked for that; a few ids among many are sorted, many are read off the
// flags, and a take leaves no flag behind for the next batch.
TEST(RecalcMarks, TakenInIdOrderKeepingOnlyWhereEveryMarkKeeps)
{
    using Marks = std::vector<std::pair<std::int32_t, bool>>;
    struct Case {
        const char* name;
        Marks marks;
        Marks taken;
    };
    Marks dense, denseTaken;
    for (std::int32_t id = 19; id >= 0; --id)
        dense.emplace_back(id, id % 3 == 0);
    for (std::int32_t id = 0; id < 20; id += 2)
        dense.emplace_back(id, true);
    dense.emplace_back(3, false);
    for (std::int32_t id = 0; id < 20; ++id)
        denseTaken.emplace_back(id, id % 3 == 0 && id != 3);
    const Case cases[] = {
        {"few ids far apart",
         {{900, true}, {5, false}, {900, true}, {40, true}, {5, true}, {40, false}},
         {{5, false}, {40, false}, {900, true}}},
        {"every id up to twenty", dense, denseTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTRecalcMarks marks;
        for (const auto& [id, keep] : c.marks)
            marks.Mark(id, keep);
        Marks taken;
        marks.Take(taken);
        EXPECT_EQ(taken, c.taken);
        EXPECT_TRUE(marks.IsEmpty());
        // A task that lost its keep flag in the last batch keeps its assignments in the next.
        marks.Mark(c.taken.front().first, true);
        marks.Take(taken);
        EXPECT_EQ(taken, (Marks{{c.taken.front().first, true}}));
    }
}

TEST(TaskPropagation, LagChangeMovesTheWholeChainInOneUpdate)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* b = w.Task(u"B", 1);
    CGTTask* c = w.Task(u"C", 1);
    CGTLink* ab = w.Link(a, b);
    w.Link(b, c);
    // A successor starts the morning after its predecessor finishes.
    ExpectDesign(b, At(kTue, 8), At(kTue, 17));
    ExpectDesign(c, At(kWed, 8), At(kWed, 17));
    w.undo.ClearAll();

    const std::uint64_t runs = w.Runs();
    w.links().SetLinkLag(ab, kDay8h, GTDurationDays);
    ExpectDesign(b, At(kWed, 8), At(kWed, 17));
    ExpectDesign(c, At(kThu, 8), At(kThu, 17));
    ExpectDesign(w.summary, At(kMon, 8), At(kThu, 17));
    EXPECT_EQ(w.Runs(), runs + 1);
    EXPECT_TRUE(c->IsCritical());
    EXPECT_EQ(w.undo.GetUndoCount(), 1);
}

// T0 reaches X directly and through Y1 -> Y2. Lengthening T0 moves X twice if X is
// recalculated before Y2 has moved (first after T0, then after Y2); in topological order it
// moves once, straight to its final place.
TEST(TaskPropagation, TaskReachedByManyPathsMovesOnce)
{
    Network w;
    CGTTask* t0 = w.Task(u"T0", 1);
    CGTTask* y1 = w.Task(u"Y1", 1, GTDurationHours);
    CGTTask* y2 = w.Task(u"Y2", 1, GTDurationHours);
    CGTTask* x = w.Task(u"X", 1, GTDurationHours);
    w.Link(t0, y1);
    w.Link(y1, y2);
    w.Link(y2, x);
    w.Link(t0, x);
    ExpectDesign(x, At(kTue, 10), At(kTue, 11));

    TaskEventLog seen;
    w.kernel->GetKernelEventManager()->AddListener(&seen);
    t0->SetDurationInUnit(2, GTDurationDays);
    ExpectDesign(y2, At(kWed, 9), At(kWed, 10));
    ExpectDesign(x, At(kWed, 10), At(kWed, 11));
    for (const CGTTask* task : {y1, y2, x}) {
        SCOPED_TRACE(Narrow(task->GetName()));
        EXPECT_EQ(seen.Count(CGTEventTaskUpdateDesignStartDate::kID, task), 1);
    }
    EXPECT_EQ(w.SweepsUntilSettled(), 0);
}

TEST(TaskPropagation, PhasesSpanTheirChildrenAndPassTheirLinksDown)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* p = w.Task(u"P", 1);
    CGTTask* p1 = w.Task(u"P1", 1, GTDurationDays, p);
    CGTTask* p2 = w.Task(u"P2", 2, GTDurationDays, p);
    CGTTask* after = w.Task(u"After", 1);
    CGTLink* ap = w.Link(a, p);
    w.Link(p, after);
    ExpectDesign(p1, At(kTue, 8), At(kTue, 17));
    ExpectDesign(p2, At(kTue, 8), At(kWed, 17));
    ExpectDesign(p, At(kTue, 8), At(kWed, 17));
    ExpectDesign(after, At(kThu, 8), At(kThu, 17));

    const struct Step {
        const char* name;
        std::function<void()> edit;
        double leafStart;  // P1 and P2
        double afterStart; // the phase's successor
    } steps[] = {
        {"predecessor of the phase longer", [&] { a->SetDurationInUnit(2, GTDurationDays); }, At(kWed, 8),
         At(kFri, 8)},
        // The link's own change reaches the leaves, whose bounds hold the links into the phase.
        {"lag of the link into the phase", [&] { w.links().SetLinkLag(ap, kDay8h, GTDurationDays); }, At(kThu, 8),
         At(kNextMon, 8)},
        {"child of the phase longer", [&] { p1->SetDurationInUnit(4, GTDurationDays); }, At(kThu, 8),
         At(kNextMon + 2, 8)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_NEAR(p1->GetDesignStart(), step.leafStart, kTol);
        EXPECT_NEAR(p2->GetDesignStart(), step.leafStart, kTol);
        EXPECT_NEAR(p->GetDesignStart(), step.leafStart, kTol);
        EXPECT_NEAR(p->GetDesignFinish(), std::max(p1->GetDesignFinish(), p2->GetDesignFinish()), kTol);
        EXPECT_NEAR(after->GetDesignStart(), step.afterStart, kTol);
        EXPECT_EQ(w.SweepsUntilSettled(), 0);
    }
}

// Random networks with phases and links of every type: after every edit each task is where
// its own recalculation puts it, as the repeated passes would leave it.
TEST(TaskPropagation, RandomNetworksEndAtTheirFixpoint)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Network w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> all;
        std::vector<CGTTask*> phases;
        for (int i = 0; i < 6; ++i)
            phases.push_back(w.Task(u"P", 1));
        std::uniform_int_distribution<int> hours(0, 20);
        std::uniform_int_distribution<std::size_t> phase(0, phases.size() - 1);
        for (int i = 0; i < 30; ++i) {
            CGTTask* parent = random() % 3 == 0 ? nullptr : phases[phase(random)];
            all.push_back(w.Task(u"T", hours(random), GTDurationHours, parent));
        }
        all.insert(all.end(), phases.begin(), phases.end());
        std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
        std::uniform_int_distribution<int> type(0, 3);
        std::uniform_int_distribution<int> lag(-4, 8);
        std::vector<CGTLink*> made;
        for (int i = 0; i < 45; ++i) {
            // Refused links (cycles, a task and its phase) are simply not made.
            CGTTask* from = all[pick(random)];
            CGTTask* to = all[pick(random)];
            // Drawn one by one: the order of evaluating arguments is the compiler's.
            const double linkLag = lag(random) * kHour;
            const std::int32_t linkType = type(random);
            if (w.links().AddLink(from, to, linkType, linkLag, GTDurationDays, false) == GTLinkValid)
                made.push_back(w.links().FindLinkBetween(from, to));
        }
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(w.SweepsUntilSettled(), 0);
        std::uniform_int_distribution<std::size_t> pickLink(0, made.size() - 1);
        for (int edit = 0; edit < 25; ++edit) {
            CGTTask* task = all[pick(random)];
            switch (random() % 4) {
            case 0:
                task->SetDurationInUnit(hours(random), GTDurationHours);
                break;
            case 1: {
                const double hour = 8 + static_cast<double>(random() % 9);
                task->SetStart(At(kMon + static_cast<double>(random() % 5), hour));
                break;
            }
            case 2: {
                const double linkLag = lag(random) * kHour;
                w.links().SetLinkLag(made[pickLink(random)], linkLag, GTDurationDays);
                break;
            }
            default: {
                const std::int32_t linkType = type(random);
                w.links().SetLinkType(made[pickLink(random)], linkType);
                break;
            }
            }
            ASSERT_EQ(w.SweepsUntilSettled(), 0) << "edit " << edit;
        }
    }
}

// Links made and deleted, undone and redone, on random networks: each edit is carried in an
// order the last critical path left for another graph (the edit's own and the undone ones
// among them), and every task still ends where its own recalculation puts it.
TEST(TaskPropagation, RandomLinkEditsAndUndosEndAtTheirFixpoint)
{
    for (unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        Network w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> all;
        for (int p = 0; p < 4; ++p) {
            CGTTask* phase = w.Task(u"P", 1);
            all.push_back(phase);
            for (int i = 0; i < 6; ++i)
                all.push_back(w.Task(u"T", 1 + static_cast<double>(random() % 20), GTDurationHours, phase));
        }
        for (int i = 0; i < 6; ++i)
            all.push_back(w.Task(u"T", 1 + static_cast<double>(random() % 20), GTDurationHours));
        w.undo.ClearAll();
        const auto any = [&] { return all[random() % all.size()]; };
        for (int step = 0; step < 120; ++step) {
            switch (random() % 6) {
            case 0:
                w.undo.Undo();
                break;
            case 1:
                w.undo.Redo();
                break;
            case 2:
                if (w.links().GetLinkCount() > 0) {
                    CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
                    w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
                }
                break;
            case 3: {
                CGTTask* task = any();
                if (!task->IsPhase())
                    task->SetDurationInUnit(1 + static_cast<double>(random() % 20), GTDurationHours);
                break;
            }
            default: {
                // A few links in one update, so that one pass carries several new edges
                // (and their undo takes them away together). Refused links (cycles, a task
                // and its phase) are simply not made.
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                for (int k = 0; k < 3; ++k) {
                    CGTTask* from = any();
                    CGTTask* to = any();
                    const auto type = static_cast<std::int32_t>(random() % 4);
                    const double lag = (static_cast<double>(random() % 9) - 2.0) * kHour;
                    w.links().AddLink(from, to, type, lag, GTDurationDays, false);
                }
                break;
            }
            }
            ASSERT_EQ(w.SweepsUntilSettled(), 0) << "step " << step;
        }
    }
}

CGTTask* Named(ModelKernel& k, const char* name)
{
    for (std::size_t i = 0; i < k.tasks().GetTaskCount(); ++i)
        if (Narrow(k.tasks().GetTaskAt(i)->GetName()) == name)
            return k.tasks().GetTaskAt(i);
    return nullptr;
}

// Links read from a damaged file can close a cycle: the propagation ends, the tasks on the
// cycle keep their dates and everything else follows the edit.
TEST(TaskPropagation, CycleFromDamagedDataNeitherHangsNorMovesItsTasks)
{
    std::vector<std::uint8_t> file;
    {
        Network w;
        CGTTask* u = w.Task(u"U", 1);
        CGTTask* a = w.Task(u"A", 1);
        CGTTask* b = w.Task(u"B", 1);
        CGTTask* c = w.Task(u"C", 1);
        CGTTask* d = w.Task(u"D", 1);
        CGTTask* e = w.Task(u"E", 1);
        w.Link(u, a);
        w.Link(a, b);
        w.Link(b, c);
        CGTLink* cd = w.Link(c, d);
        w.Link(u, e);
        // C -> A in place of C -> D closes A -> B -> C -> A, past the link checks.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        cd->GetStateT<CGTLinkProp>()->to = CQNObjectPtrT<CGTTask>(a);
        update.End();
        file = w.Store();
    }
    ModelKernel k;
    ASSERT_TRUE(k.Load(file));
    CGTTask* u = Named(k, "U");
    CGTTask* e = Named(k, "E");
    const std::vector<CGTTask*> cycle = {Named(k, "A"), Named(k, "B"), Named(k, "C")};
    ASSERT_TRUE(u && e && cycle[0] && cycle[1] && cycle[2]);
    std::vector<CGTTaskFields> kept;
    for (CGTTask* t : cycle)
        kept.push_back(t->Fields());
    const std::uint64_t runs = k.tasks().GetCriticalPathRunCount();

    u->SetDurationInUnit(3, GTDurationDays);
    ExpectDesign(e, At(kThu, 8), At(kThu, 17));
    EXPECT_NEAR(e->GetEarlyStart(), At(kThu, 8), kTol);
    EXPECT_EQ(k.tasks().GetCriticalPathRunCount(), runs + 1);
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        SCOPED_TRACE(Narrow(cycle[i]->GetName()));
        EXPECT_EQ(cycle[i]->Fields(), kept[i]);
    }

    // The next edit goes by the order that critical path found, in which the cycle has none.
    u->SetDurationInUnit(2, GTDurationDays);
    ExpectDesign(e, At(kWed, 8), At(kWed, 17));
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        SCOPED_TRACE(Narrow(cycle[i]->GetName()));
        EXPECT_EQ(cycle[i]->Fields(), kept[i]);
    }
}

// The standard calendar schedules every task without a worker; another calendar schedules
// nothing here, but the critical path runs over the new state all the same.
TEST(TaskPropagation, StandardCalendarChangeReschedulesTheTasks)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* b = w.Task(u"B", 1);
    w.Link(a, b);
    CGTCalendarManagerMS& calendars = w.calendars();
    CGTCalendarMS* other = calendars.CreateCalendar();
    ASSERT_NE(other, nullptr);
    constexpr int kMonday = 1;

    std::uint64_t runs = w.Runs();
    calendars.SetCalendarName(other, u"Night shift");
    EXPECT_EQ(w.Runs(), runs + 1);
    ExpectDesign(a, At(kMon, 8), At(kMon, 17));

    runs = w.Runs();
    calendars.SetWeekDayWorking(calendars.GetFirstCalendar(), kMonday, false);
    EXPECT_EQ(w.Runs(), runs + 1);
    ExpectDesign(a, At(kTue, 8), At(kTue, 17));
    ExpectDesign(b, At(kWed, 8), At(kWed, 17));
    EXPECT_NEAR(b->GetEarlyStart(), At(kWed, 8), kTol);
}

// Each edit runs the critical path once, at the end of its update, when it can move a date.
TEST(CriticalPathWiring, RunsOncePerUpdateThatNeedsIt)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* b = w.Task(u"B", 1);
    CGTLink* ab = w.Link(a, b);
    std::vector<CGTTask*> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(w.Task(u"M", 1));
    CQNKernelProperty* properties = GTGetKernelProperty(w.kernel.get());
    ASSERT_NE(properties, nullptr);

    const struct Case {
        const char* name;
        std::function<void()> edit;
        std::uint64_t runs;
    } cases[] = {
        {"rename", [&] { a->SetName(u"A2"); }, 0},
        {"duration", [&] { a->SetDurationInUnit(2, GTDurationDays); }, 1},
        {"lag", [&] { w.links().SetLinkLag(ab, kHour, GTDurationDays); }, 1},
        // Every link's cycle check delivers the events queued before it: twelve deliveries,
        // one run.
        {"twelve links in one update",
         [&] {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             for (std::size_t i = 0; i + 1 < many.size(); ++i)
                 w.Link(many[i], many[i + 1]);
             w.Link(b, many.front());
         },
         1},
        {"hours per day", [&] { properties->SetDouble(258, 7.0); }, 1},
        {"another kernel property", [&] { properties->SetDouble(257, 3.0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = w.Runs();
        c.edit();
        EXPECT_EQ(w.Runs(), before + c.runs);
    }
    // The one run saw the whole chain.
    EXPECT_GT(many.back()->GetEarlyStart(), many.front()->GetEarlyFinish());
    EXPECT_TRUE(many.back()->IsCritical());
}

TEST(CriticalPathWiring, UndoOfAnEditRestoresEveryResult)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* b = w.Task(u"B", 3);
    CGTTask* c = w.Task(u"C", 1);
    w.Link(a, c);
    w.undo.ClearAll();
    const std::vector<CGTTaskFields> before = w.Snapshot();
    EXPECT_TRUE(b->IsCritical());
    EXPECT_FALSE(c->IsCritical());

    a->SetDurationInUnit(3, GTDurationDays);
    const std::vector<CGTTaskFields> after = w.Snapshot();
    EXPECT_TRUE(c->IsCritical());
    EXPECT_FALSE(b->IsCritical());
    EXPECT_NEAR(b->GetStartSlack(), kDay8h, kTol);
    ASSERT_EQ(w.undo.GetUndoCount(), 1);

    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(w.Snapshot(), before);
    ASSERT_TRUE(w.undo.Redo());
    EXPECT_EQ(w.Snapshot(), after);
}

// The examples on the standard calendar, made through the model's own edits: A and B start
// Monday 08:00; the results are those of the update that made the link.
TEST(CriticalPathWiring, EditsGiveTheScheduleOfTheExamples)
{
    const struct Case {
        const char* name;
        double lengthB; // working days
        std::int32_t type;
        double lag;
        double earlyStartB, earlyFinishB;
        bool criticalA;
    } cases[] = {
        {"no link, A one day, B two", 2, -1, 0, At(kMon, 8), At(kTue, 17), false},
        {"finish-to-start", 1, GTLinkFinishStart, 0, At(kTue, 8), At(kTue, 17), true},
        {"finish-to-start, an hour's lag", 1, GTLinkFinishStart, kHour, At(kTue, 9), At(kWed, 9), true},
        {"finish-to-start, an hour's lead", 1, GTLinkFinishStart, -kHour, At(kMon, 16), At(kTue, 16), true},
        {"start-to-start, an hour's lag", 1, GTLinkStartStart, kHour, At(kMon, 9), At(kTue, 9), true},
        {"finish-to-finish", 1, GTLinkFinishFinish, 0, At(kMon, 8), At(kMon, 17), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network w;
        CGTTask* a = w.Task(u"A", 1);
        CGTTask* b = w.Task(u"B", c.lengthB);
        if (c.type >= 0)
            w.Link(a, b, c.type, c.lag);
        EXPECT_NEAR(b->GetEarlyStart(), c.earlyStartB, kTol);
        EXPECT_NEAR(b->GetEarlyFinish(), c.earlyFinishB, kTol);
        EXPECT_EQ(a->IsCritical(), c.criticalA);
        EXPECT_TRUE(b->IsCritical());
        EXPECT_TRUE(w.summary->IsCritical());
    }
}

// A start that falls at the end of a working period (a predecessor's finish, a lag that ends
// at noon, a typed Friday 17:00) is where the first work begins: the next period's start, in
// the scheduled start and in the early and late start alike. Finishes, durations and slack
// stay; a milestone stays at its day's end. A worker on the task changes nothing of it.
TEST(TaskPropagation, AStartAtTheEndOfAWorkingPeriodIsTheNextPeriodsStart)
{
    enum Shape { Linked, Entered, Milestone, Phase, Worker };
    const struct Case {
        const char* name;
        Shape shape;
        double lengthA; // working days of A, from Monday 08:00
        std::int32_t type;
        double lag;
        double enteredStart; // of B, where it has no link
        double holiday;      // a day off on the standard calendar, 0 for none
        double start, finish; // B's (a milestone's, the phase's) scheduled and early dates
    } cases[] = {
        {"finish-to-start", Linked, 1, GTLinkFinishStart, 0, 0, 0, At(kTue, 8), At(kTue, 17)},
        {"finish-to-start on Friday, before the weekend", Linked, 5, GTLinkFinishStart, 0, 0, 0, At(kNextMon, 8),
         At(kNextMon, 17)},
        {"finish-to-start before a day off", Linked, 4, GTLinkFinishStart, 0, 0, kFri, At(kNextMon, 8),
         At(kNextMon, 17)},
        {"finish-to-start, a day's lag", Linked, 1, GTLinkFinishStart, kDay8h, 0, 0, At(kWed, 8), At(kWed, 17)},
        {"start-to-start, a morning's lag ends at noon", Linked, 1, GTLinkStartStart, kDay8h / 2, 0, 0,
         At(kMon, 13), At(kTue, 12)},
        {"finish-to-finish, a day's lag", Linked, 1, GTLinkFinishFinish, kDay8h, 0, 0, At(kTue, 8), At(kTue, 17)},
        {"start-to-finish, two days' lag", Linked, 1, GTLinkStartFinish, 2 * kDay8h, 0, 0, At(kTue, 8),
         At(kTue, 17)},
        {"typed start on Friday 17:00", Entered, 1, -1, 0, At(kFri, 17), 0, At(kNextMon, 8), At(kNextMon, 17)},
        {"typed start at noon", Entered, 1, -1, 0, At(kTue, 12), 0, At(kTue, 13), At(kWed, 12)},
        {"milestone after a finish stays at the day's end", Milestone, 1, GTLinkFinishStart, 0, 0, 0, At(kMon, 17),
         At(kMon, 17)},
        {"phase whose task follows a finish", Phase, 1, GTLinkFinishStart, 0, 0, 0, At(kTue, 8), At(kTue, 17)},
        {"worker on the successor", Worker, 1, GTLinkFinishStart, 0, 0, 0, At(kTue, 8), At(kTue, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network w;
        if (c.holiday != 0)
            w.calendars().GetFirstCalendar()->SetExceptedDay(c.holiday, true);
        CGTTask* a = w.Task(u"A", c.lengthA);
        CGTTask* phase = c.shape == Phase ? w.Task(u"P", 1) : nullptr;
        CGTTask* b = w.Task(u"B", 1, GTDurationDays, phase);
        if (c.shape == Milestone) {
            ASSERT_TRUE(b->SetMilestone(true));
        }
        if (c.shape == Worker) {
            auto& resources = w.Manager<CGTResourceManager>(kGTClassResourceManager);
            auto& assignments = w.Manager<CGTAssignmentManager>(kGTClassAssignmentManager);
            ASSERT_NE(assignments.CreateAssignment(resources.CreateResource(GTResourceWorker, true), b, 100), nullptr);
        }
        if (c.shape == Entered)
            b->SetStart(c.enteredStart);
        else
            w.Link(a, phase ? phase : b, c.type, c.lag);

        CGTTask* shown = phase ? phase : b;
        ExpectDesign(shown, c.start, c.finish);
        EXPECT_NEAR(b->GetDesignDuration(), c.shape == Milestone ? 0.0 : kDay8h, kTol);
        if (c.shape == Entered)
            continue; // not linked: it starts early at the project's start
        EXPECT_NEAR(shown->GetEarlyStart(), c.start, kTol);
        EXPECT_NEAR(shown->GetEarlyFinish(), c.finish, kTol);
        // B ends the plan: its late dates are its early ones, with no slack.
        EXPECT_NEAR(shown->GetLateStart(), c.start, kTol);
        EXPECT_NEAR(shown->GetLateFinish(), c.finish, kTol);
        EXPECT_NEAR(shown->GetStartSlack(), 0.0, kTol);
        EXPECT_TRUE(shown->IsCritical());
        EXPECT_EQ(w.SweepsUntilSettled(), 0);
    }
}

// Data of a format before 10 holds no results: the load fills them in.
TEST(CriticalPathWiring, LoadOfOldDataComputesTheResults)
{
    Network w;
    CGTTask* a = w.Task(u"A", 1);
    CGTTask* b = w.Task(u"B", 1);
    w.Link(a, b);
    const std::vector<CGTTaskFields> computed = w.Snapshot();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (CGTTask* t : {a, b, w.summary}) {
            auto* p = t->GetStateT<CGTTaskProp>();
            p->earlyStart = p->earlyFinish = p->lateStart = p->lateFinish = 0.0;
            p->startSlack = p->finishSlack = 0.0;
            p->critical = false;
        }
    }
    ASSERT_NE(w.Snapshot(), computed);

    for (const std::int32_t version : {10, 9}) {
        SCOPED_TRACE(version);
        w.objects().SetStoredFormatVersion(version);
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.deps().AfterLoad();
        EXPECT_EQ(w.Snapshot() == computed, version < 10);
    }
}

// The propagation walks with a queue: a start-to-start chain of a hundred thousand tasks,
// moved at its head, moves to its end.
TEST(TaskPropagation, LongChainMovesWithoutRecursion)
{
    Network w;
    constexpr int kCount = 100000;
    std::vector<CGTTask*> chain;
    chain.reserve(kCount);
    {
        // Successors start with their predecessors, so no link moves anything yet.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (int i = 0; i < kCount; ++i) {
            chain.push_back(Network::Add(w.summary, u"T"));
            chain.back()->SetStart(At(kMon, 8));
            if (i > 0)
                w.links().AddLink(chain[i - 1], chain[i], GTLinkStartStart, 0.0, GTDurationDays, false);
        }
    }
    ASSERT_NEAR(chain.back()->GetDesignStart(), At(kMon, 8), kTol);
    w.undo.ClearAll();
    chain.front()->SetStart(At(kTue, 8));
    EXPECT_NEAR(chain[kCount / 2]->GetDesignStart(), At(kTue, 8), kTol);
    EXPECT_NEAR(chain.back()->GetDesignStart(), At(kTue, 8), kTol);
    EXPECT_NEAR(chain.back()->GetEarlyStart(), At(kTue, 8), kTol);
    EXPECT_NEAR(w.summary->GetDesignStart(), At(kTue, 8), kTol);
}

// An edit that moves well over a thousand tasks, and one that makes a plan, is carried along
// an order that takes the tasks as they were made wherever the links allow: on random networks
// whose links run both ways between the tasks as they were made, the move in one update leaves
// every task, and every critical path result, where the same moves one update each leave them,
// and each task at its own recalculation's place.
TEST(TaskPropagation, MoveOfEveryTaskEndsWhereMovesOneByOneEnd)
{
    constexpr int kPhases = 120;
    constexpr int kLeaves = 9;
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        const auto build = [seed](Network& w, std::vector<CGTTask*>& leaves) {
            std::mt19937 random(seed);
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            for (int p = 0; p < kPhases; ++p) {
                CGTTask* phase = Network::Add(w.summary, u"P");
                for (int i = 0; i < kLeaves; ++i) {
                    CGTTask* task = Network::Add(phase, u"T");
                    task->SetStart(At(kMon, 8));
                    task->SetDurationInUnit(static_cast<double>(random() % 20), GTDurationHours);
                    leaves.push_back(task);
                }
            }
            // Refused links (cycles) are simply not made.
            for (std::size_t i = 0; i < 2 * leaves.size(); ++i) {
                CGTTask* from = leaves[random() % leaves.size()];
                CGTTask* to = leaves[random() % leaves.size()];
                const auto type = static_cast<std::int32_t>(random() % 4);
                const double lag = (static_cast<double>(random() % 9) - 2.0) * kHour;
                w.links().AddLink(from, to, type, lag, GTDurationDays, false);
            }
        };
        Network together;
        Network oneByOne;
        std::vector<CGTTask*> leavesTogether;
        std::vector<CGTTask*> leavesOneByOne;
        build(together, leavesTogether);
        build(oneByOne, leavesOneByOne);
        ASSERT_TRUE(together.Snapshot() == oneByOne.Snapshot());
        // The plan's own update carried every task, lowest index first among those ready.
        ASSERT_EQ(together.SweepsUntilSettled(), 0);
        // Twice: the second walk follows the critical path the first one's update ran.
        for (const double days : {2.0, -1.0}) {
            {
                CQNUpdateBracket<CQNKernel> update(*together.kernel);
                for (CGTTask* task : leavesTogether)
                    task->SetStart(task->GetStart() + days);
            }
            for (CGTTask* task : leavesOneByOne)
                task->SetStart(task->GetStart() + days);
            ASSERT_TRUE(together.Snapshot() == oneByOne.Snapshot()) << days;
            ASSERT_EQ(together.SweepsUntilSettled(), 0) << days;
        }
    }
}

} // namespace task_propagation_test
