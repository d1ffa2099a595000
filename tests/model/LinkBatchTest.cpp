// Links made as a batch (CGTLinkManager::CreateLinks) against the same links made one by one.
#include "tests/model/LinkWorkspace.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace link_batch_test {

std::vector<std::string> LinkList(CGTLinkManager& links)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < links.GetLinkCount(); ++i) {
        const CGTLink* link = links.GetLinkAt(i);
        out.push_back(LinkWorkspace::Name(link->GetFromTask()) + ">" + LinkWorkspace::Name(link->GetToTask()) + " "
                      + std::to_string(link->GetType()) + " " + std::to_string(link->GetLag()));
    }
    return out;
}

TEST(LinkBatch, EachLinkCountsForTheOnesAfterIt)
{
    using W = LinkWorkspace;
    struct Request {
        CGTTask* W::*from;
        CGTTask* W::*to;
        double lag = 0.0;
    };
    const struct Case {
        const char* name;
        std::vector<Request> batch;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"a chain and the link closing it", {{&W::b, &W::c}, {&W::c, &W::d}, {&W::d, &W::b}}, {0, 0, GTLinkCycle}},
        {"the same links, the closing one first", {{&W::d, &W::b}, {&W::b, &W::c}, {&W::c, &W::d}}, {0, 0, GTLinkCycle}},
        {"a pair twice", {{&W::b, &W::c}, {&W::b, &W::c}}, {0, GTLinkExists}},
        {"refusals before the checked links keep each answer in its place",
         {{&W::d, nullptr}, {&W::b, &W::c}, {&W::b, &W::c}, {&W::c, &W::d}, {&W::a, &W::a2}, {&W::d, &W::b}},
         {GTLinkMissingTask, 0, GTLinkExists, 0, GTLinkCycle, GTLinkCycle}},
        {"a pair twice, the first refused as a cycle",
         {{&W::b, &W::c}, {&W::c, &W::b}, {&W::c, &W::b}},
         {0, GTLinkCycle, GTLinkCycle}},
        {"a refused lag is not made: the pair stays open", {{&W::b, &W::c, 1e9}, {&W::b, &W::c}}, {GTLinkRefused, 0}},
        {"a pair three times, the first lag refused: the second is made",
         {{&W::b, &W::c, 1e9}, {&W::b, &W::c}, {&W::b, &W::c}},
         {GTLinkRefused, 0, GTLinkExists}},
        {"a pair twice among other links of its predecessor",
         {{&W::b, &W::d}, {&W::b, &W::c}, {&W::c, &W::d}, {&W::b, &W::d}, {&W::b, &W::c}},
         {0, 0, 0, GTLinkExists, GTLinkExists}},
        {"a cycle beats a refused lag", {{&W::b, &W::c}, {&W::c, &W::b, 1e9}}, {0, GTLinkCycle}},
        {"a link not made closes nothing", {{&W::b, &W::c, 1e9}, {&W::c, &W::b}}, {GTLinkRefused, 0}},
        {"through a phase and its leaves", {{&W::a1, &W::b}, {&W::b, &W::a}, {&W::b, &W::c}}, {0, GTLinkCycle, 0}},
        {"the tree and the other project", {{&W::a, &W::a2}, {&W::x, &W::b}, {&W::b, nullptr}},
         {GTLinkCycle, GTLinkRefused, GTLinkMissingTask}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        std::vector<SGTNewLink> batch;
        for (const Request& r : c.batch)
            batch.push_back({w.*r.from, r.to ? w.*r.to : nullptr, GTLinkFinishStart, r.lag, GTDurationDays, false});
        EXPECT_EQ(w.links().CreateLinks(batch), c.expected);
        EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    }
}

// The batch made once one by one in one update (each checked on its own) and, after undo, as a
// batch: the codes, the links made and the graph must be the same.
// The workspace's tasks (X of the other project first) and 25 more under random parents of
// the first project, phases among them.
std::vector<CGTTask*> RandomTree(LinkWorkspace& w, std::mt19937& random)
{
    std::vector<CGTTask*> tasks{w.x, w.a, w.a1, w.a2, w.b, w.c, w.d};
    CQNUpdateBracket<CQNKernel> update(*w.kernel);
    for (int i = 0; i < 25; ++i) {
        CGTTask* parent = random() % 4 == 0 ? w.p1->GetSummary() : tasks[1 + random() % (tasks.size() - 1)];
        tasks.push_back(LinkWorkspace::Add(parent, (u"T" + std::u16string(1, char16_t(u'a' + i))).c_str()));
    }
    return tasks;
}

void ExpectBatchGivesOneByOne(LinkWorkspace& w, const std::vector<SGTNewLink>& batch, int& cycles, int& made)
{
    std::vector<std::int32_t> oneByOne;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (const SGTNewLink& link : batch)
            oneByOne.push_back(w.links().AddLink(link.from, link.to, link.type, link.lag, link.unit, link.lagInUnit));
    }
    const auto linksOneByOne = LinkList(w.links());
    const auto edgesOneByOne = w.FreshEdges();
    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(w.links().CreateLinks(batch), oneByOne);
    EXPECT_EQ(LinkList(w.links()), linksOneByOne);
    EXPECT_EQ(w.KeptEdges(), edgesOneByOne);
    cycles += static_cast<int>(std::count(oneByOne.begin(), oneByOne.end(), GTLinkCycle));
    made += static_cast<int>(std::count(oneByOne.begin(), oneByOne.end(), GTLinkValid));
}

// Random trees and links; then a batch of random links (backwards ones, phases, repeated pairs,
// refused lags among them) made once one by one in one update and, after undo, as a batch: the
// codes, the links made and the graph must be the same.
TEST(LinkBatch, RandomBatchesGiveTheCodesAndLinksOfOneByOne)
{
    int cycles = 0, made = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> tasks = RandomTree(w, random);
        auto pick = [&]() { return tasks[random() % tasks.size()]; };
        for (int i = 0; i < 12; ++i) {
            CGTTask* from = pick();
            w.Link(from, pick());
        }
        w.undo.ClearAll();
        std::vector<SGTNewLink> batch;
        for (int i = 0; i < 30; ++i) {
            CGTTask* from = pick();
            CGTTask* to = pick();
            const double lag = random() % 8 == 0 ? 1e9 : static_cast<double>(random() % 3);
            batch.push_back({from, to, static_cast<std::int32_t>(random() % 4), lag, GTDurationDays, false});
            if (random() % 6 == 0)
                batch.push_back({to, from, GTLinkFinishStart, 0.0, GTDurationDays, false});
            if (random() % 8 == 0)
                batch.push_back(batch[random() % batch.size()]);
        }
        ExpectBatchGivesOneByOne(w, batch, cycles, made);
    }
    EXPECT_GT(cycles, 40) << "the batches met cycles";
    EXPECT_GT(made, 200) << "the batches made links";
}

// A flat plan with near links, a third of them backwards (as in a plan's network): the batch's
// refusals come from the order it keeps, mended after each backward link it makes.
TEST(LinkBatch, NearBackwardLinksGiveTheCodesOfOneByOne)
{
    int cycles = 0, made = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> tasks;
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            for (int i = 0; i < 40; ++i)
                tasks.push_back(LinkWorkspace::Add(w.p1->GetSummary(), std::u16string{u'N', char16_t(u'a' + i / 10), char16_t(u'a' + i % 10)}.c_str()));
        }
        w.undo.ClearAll();
        std::vector<SGTNewLink> batch;
        for (int i = 0; i < 80; ++i) {
            const std::size_t from = random() % (tasks.size() - 1);
            const std::size_t to = std::min<std::size_t>(from + 1 + random() % 6, tasks.size() - 1);
            CGTTask* earlier = tasks[from];
            CGTTask* later = tasks[to];
            if (i % 3 == 0)
                std::swap(earlier, later);
            const double lag = random() % 10 == 0 ? 1e9 : 0.0; // some refused: made by neither way
            batch.push_back({earlier, later, GTLinkFinishStart, lag, GTDurationDays, false});
        }
        ExpectBatchGivesOneByOne(w, batch, cycles, made);
    }
    EXPECT_GT(cycles, 200) << "the batches met cycles";
    EXPECT_GT(made, 600) << "the batches made links";
}

// One link at a time, each as a batch of its own over a graph the critical path has just
// ordered: random trees with phases, random pairs (backwards ones among them); the code must be
// the one the link check of a single link gives just before.
TEST(LinkBatch, SingleLinksGiveTheCodesOfTheLinkCheck)
{
    int cycles = 0, made = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> tasks = RandomTree(w, random);
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(i);
            CGTTask* from = tasks[random() % tasks.size()];
            CGTTask* to = tasks[random() % tasks.size()];
            const std::int32_t expected = w.links().ValidateLink(from, to, GTLinkFinishStart, nullptr);
            EXPECT_EQ(w.links().CreateLinks({{from, to, GTLinkFinishStart, 0.0, GTDurationDays, false}}),
                      std::vector<std::int32_t>{expected});
            cycles += expected == GTLinkCycle;
            made += expected == GTLinkValid;
        }
        EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    }
    EXPECT_GT(cycles, 100) << "the links met cycles";
    EXPECT_GT(made, 300) << "links were made";
}

// Inside one open update the critical path does not run, so its order grows older link by
// link, and an undo puts back a graph it never ordered: a single link must still get the code
// of the link check (links made along the order, against it, and tasks made in between).
TEST(LinkBatch, SingleLinksAfterEditsNoRunHasSeen)
{
    int cycles = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        std::vector<CGTTask*> tasks = RandomTree(w, random);
        for (int round = 0; round < 2; ++round) {
            {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                for (int i = 0; i < 30; ++i) {
                    SCOPED_TRACE(i);
                    if (random() % 10 == 0)
                        tasks.push_back(LinkWorkspace::Add(tasks[1 + random() % (tasks.size() - 1)], u"N"));
                    CGTTask* from = tasks[random() % tasks.size()];
                    CGTTask* to = tasks[random() % tasks.size()];
                    const std::int32_t expected = w.links().ValidateLink(from, to, GTLinkFinishStart, nullptr);
                    EXPECT_EQ(w.links().CreateLinks({{from, to, GTLinkFinishStart, 0.0, GTDurationDays, false}}),
                              std::vector<std::int32_t>{expected});
                    cycles += expected == GTLinkCycle;
                }
            }
            // The next round starts from the graph before this one's links.
            if (round == 0) {
                ASSERT_TRUE(w.undo.Undo());
                std::erase_if(tasks, [](const CGTTask* task) { return task->IsDeleted(); });
            }
        }
        EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    }
    EXPECT_GT(cycles, 100) << "the links met cycles";
}

// A cycle read from a damaged file: a single link whose successor reaches it, straight or
// through tasks the predecessor does not reach, is refused; the rest of the plan still takes
// links.
TEST(LinkBatch, SingleLinksNearACycleAlreadyThere)
{
    LinkWorkspace w;
    CGTTask* e = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        e = LinkWorkspace::Add(w.p1->GetSummary(), u"E");
    }
    for (const auto& [from, to] : {std::pair{w.b, w.c}, {w.c, w.a1}, {w.a2, w.d}, {w.d, w.b}})
        ASSERT_EQ(w.Link(from, to), GTLinkValid);
    {
        // C -> A1 made C -> B, past the link checks: B -> C -> B, and A2 -> D -> B leads there.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (std::size_t i = 0; i < w.links().GetLinkCount(); ++i)
            if (CGTLink* link = w.links().GetLinkAt(i); link->GetFromTask() == w.c && link->GetToTask() == w.a1)
                link->GetStateT<CGTLinkProp>()->to = CQNObjectPtrT<CGTTask>(w.b);
    }
    w.deps().BuildGraph(true);
    w.tasks().CalcCriticalPath();
    const struct Case {
        const char* name;
        CGTTask* from;
        CGTTask* to;
        std::int32_t expected;
    } cases[] = {
        {"into the cycle", w.a1, w.b, GTLinkCycle},
        {"to a task that leads into the cycle", e, w.a2, GTLinkCycle},
        {"from the cycle to a task past it", w.c, e, GTLinkValid},
        {"to a phase whose leaf reaches the predecessor", w.d, w.a, GTLinkCycle},
        {"away from the cycle", w.a2, w.a1, GTLinkValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.links().CreateLinks({{c.from, c.to, GTLinkFinishStart, 0.0, GTDurationDays, false}}),
                  std::vector<std::int32_t>{c.expected});
    }
}

} // namespace link_batch_test
