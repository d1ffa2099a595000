// Undo and redo put back exactly the values a plain deep copy of every task took at each step,
// whatever the records and commands share or reuse underneath.

#include "tests/model/LinkWorkspace.h"
#include "tests/model/TaskPlan.h"

#include "model/GTCalendarUnits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace task_undo_records {

using namespace plan;

// Every field of a task, texts as strings of their own, numbers exactly.
struct PlainTask {
    std::u16string name, note, hyperlink;
    std::vector<double> numbers;
    bool operator==(const PlainTask&) const = default;
};

PlainTask Plain(const CGTTask& task)
{
    const CGTTaskFields& f = task.Fields();
    return {f.name.str(), f.note.str(), f.hyperlink.str(),
            {static_cast<double>(f.hyperlinkType), f.start, f.finish, f.duration,
             static_cast<double>(f.durationUnit), static_cast<double>(f.lastEntered),
             static_cast<double>(f.previousEntered), f.designStart, f.designFinish, f.designDuration, f.complete,
             f.baseCost, f.cost, static_cast<double>(f.milestone), static_cast<double>(f.hasDeadline), f.deadline,
             f.earlyStart, f.earlyFinish, f.lateStart, f.lateFinish, f.startSlack, f.finishSlack,
             static_cast<double>(f.critical)}};
}

// Random edits of texts, entered values and links over a small linked plan, mixed with undos,
// redos and cleared histories: after every step each task equals, field by field, the copy
// taken when the history first reached that state.
TEST(TaskUndoRecords, RandomEditsUndosAndRedosMatchPlainCopies)
{
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::vector<CGTTask*> tasks{w.a, w.a1, w.a2, w.b, w.c, w.d, w.x};
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        const auto state = [&] {
            std::vector<PlainTask> all;
            for (CGTTask* t : tasks)
                all.push_back(Plain(*t));
            return all;
        };
        const std::u16string texts[] = {u"", u"Dig the trench", u"Pour", u"A note long enough to need a block"};
        std::vector<std::vector<PlainTask>> states{state()};
        std::size_t at = 0; // the state the history stands at
        for (int step = 0; step < 400; ++step) {
            const std::size_t action = pick(10);
            if (action < 2 && at > 0) {
                ASSERT_TRUE(w.undo.Undo());
                --at;
            } else if (action < 4 && at + 1 < states.size()) {
                ASSERT_TRUE(w.undo.Redo());
                ++at;
            } else if (action == 4 && pick(8) == 0) {
                w.undo.ClearAll();
                states = {states[at]};
                at = 0;
            } else {
                CGTTask* t = tasks[pick(tasks.size())];
                CGTTask* other = tasks[pick(tasks.size())];
                const double date = At(kMon + static_cast<double>(pick(10)), static_cast<double>(8 + pick(9)));
                switch (pick(9)) {
                case 0: t->SetName(texts[pick(4)]); break;
                case 1: t->SetNote(texts[pick(4)]); break;
                case 2: t->SetHyperlink(texts[pick(4)], static_cast<std::int32_t>(pick(3))); break;
                case 3: t->SetStart(date); break;
                case 4: t->SetDurationInUnit(static_cast<double>(pick(30)), GTDurationHours); break;
                case 5: t->MoveBy(static_cast<double>(pick(5)) - 2.0); break;
                case 6: t->SetMilestone(pick(2) == 0); break;
                case 7: w.Link(t, other, static_cast<std::int32_t>(pick(4)), static_cast<double>(pick(3))); break;
                default: {
                    if (CGTLink* link = w.links().FindLinkBetween(t, other))
                        w.links().DeleteLink(t, other, link->GetType());
                    break;
                }
                }
                // A refused edit files no step; a link may file one that moves no task.
                if (w.undo.GetUndoCount() == static_cast<std::int32_t>(at)) {
                    ASSERT_TRUE(state() == states[at]) << "step " << step;
                    continue;
                }
                states.resize(at + 1);
                states.push_back(state());
                ++at;
                ASSERT_EQ(w.undo.GetUndoCount(), static_cast<std::int32_t>(at)) << "step " << step;
                continue;
            }
            ASSERT_TRUE(state() == states[at]) << "step " << step << " at " << at;
        }
        while (at > 0) {
            ASSERT_TRUE(w.undo.Undo());
            ASSERT_TRUE(state() == states[--at]) << "undo to " << at;
        }
        while (at + 1 < states.size()) {
            ASSERT_TRUE(w.undo.Redo());
            ASSERT_TRUE(state() == states[++at]) << "redo to " << at;
        }
    }
}

} // namespace task_undo_records
