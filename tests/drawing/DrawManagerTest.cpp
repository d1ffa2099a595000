// The draw manager as a view: layers, adding and removing, update brackets and batched
// invalidation, the document extent, coordinates at zoom and scroll, painting order, hit
// tests through the index, the hot drawing, undo, loading and printing.

#include "DrawManagerFixture.h"

#include "drawing/kernel/QNDDrawingsExtent.h"
#include "drawing/kernel/QNDHitIndex.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "framework/QNApplication.h"
#include "framework/QNDocument.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace qn::test;

namespace {

// Gives the names in the order of painting. The log is shared by the boxes of the fixture, so it
// is emptied first; what the graphics records is thrown away. A box whose log pointer was not set
// does not show up here.
std::vector<std::string> Painted(DrawManagerFixture& f, const CQNRect& area)
{
    f.paintLog.clear();
    RecordingGraphics g;
    f.Manager().Paint(g, &area);
    return f.paintLog;
}

// A listener of the draw manager's broadcaster that widens the document size.
class WideningListener : public CQNListener {
public:
    // The rectangle is changed through the pointer in the message, so the sender sees the wider
    // one: a right edge of 190 becomes 290. Messages of another kind, or without a rectangle, are
    // neither counted nor changed.
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (auto* m = dynamic_cast<CQNDrawKernelNotificationMessage*>(n); m && m->GetRect()) {
            ++heard;
            m->GetRect()->right += 100.0;
        }
        return false;
    }
    int heard = 0;
};

// The top-most zone at the point by a full scan: layers from the top, each from its top
// drawing down.
CQNDActiveZone* ScannedHit(CQNDDrawManager& m, const CQNPoint& p)
{
    // Counting down with i-- > 0 visits the last layer first and stops after index 0 without
    // wrapping the unsigned index; with no layers the loop is not entered.
    for (std::size_t i = m.GetLayerCount(); i-- > 0;) {
        CQNDLayer* layer = m.GetLayer(i);
        // A hidden or disabled layer gives no hits, though a disabled one is still painted. The
        // qualified call picks the storage's own walk even if the layer overrides HitTest, which
        // keeps this scan apart from the index it is compared with.
        if (layer->IsVisible() && layer->IsEnabled())
            if (CQNDActiveZone* hit = layer->CQNDDrawingStorage::HitTest(p))
                return hit;
    }
    return nullptr;
}

// Asks the draw manager for its document size on the undo manager's restore notification,
// as a view that places its drawings there does. Static, so that its address, and with it
// its turn in the notification, comes before the heap-made draw manager's.
class SizeAskedOnRestore : public CQNListener {
public:
    // Counts how many extent walks the question itself caused by taking the tracker's counter
    // before and after, and adds them up over several restores. Without a manager set, or on
    // another notification, it does nothing.
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (!manager || !dynamic_cast<CQNStateUndoNotification*>(n))
            return false;
        const auto walks = manager->GetExtentTracker().GetWalkCount();
        manager->UpdateDocumentSize();
        walked += manager->GetExtentTracker().GetWalkCount() - walks;
        ++asked;
        return false;
    }
    bool HearsBefore(CQNDDrawManager& m) const
    {
        // std::less gives a total order even for pointers into unrelated objects, where a plain <
        // need not. The manager is cast to its listener part first, since that part's address is
        // the one to compare and may differ from the manager's own.
        return std::less<const CQNListener*>()(this, static_cast<const CQNListener*>(&m));
    }
    CQNDDrawManager* manager = nullptr;
    std::uint64_t walked = 0;
    int asked = 0;
};
SizeAskedOnRestore g_sizeAskedOnRestore;

// The static listener hears the undo manager for the scope.
class AskingOnRestore {
public:
    // There is one static listener, so only one of these objects may live at a time. The manager
    // is set before the listener is added, so the first notification already finds it.
    AskingOnRestore(CQNDDrawManager& m, CQNStateUndoManager& undo) : m_undo(undo)
    {
        g_sizeAskedOnRestore.manager = &m;
        undo.AddListener(&g_sizeAskedOnRestore);
    }
    // The object has to go before the undo manager it refers to, so tests declare it after the
    // fixture. The counters return to 0 here so that the next case counts from the start.
    ~AskingOnRestore()
    {
        m_undo.RemoveListener(&g_sizeAskedOnRestore);
        g_sizeAskedOnRestore.manager = nullptr;
        g_sizeAskedOnRestore.walked = 0;
        g_sizeAskedOnRestore.asked = 0;
    }
    // A copy would take the listener away a second time and reset the counters while the first
    // object is still in use.
    AskingOnRestore(const AskingOnRestore&) = delete;
    AskingOnRestore& operator=(const AskingOnRestore&) = delete;

private:
    CQNStateUndoManager& m_undo;
};

// Random rectangles, points and picks for the hit-index tests, each value drawn in a fixed
// order (never two in one expression: the order of evaluating arguments is the compiler's).
class RandomPlacing {
public:
    // The same seed gives the same sequence, so a failing step fails again at the same place.
    RandomPlacing(unsigned seed, double from, double to, double minSize, double maxSize)
        : m_random(seed), m_at(from, to), m_size(minSize, maxSize)
    {
    }
    // Gives 0 to n - 1. n must be positive, since a remainder by zero is undefined.
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    CQNRect AnyRect()
    {
        const double x = m_at(m_random);
        const double y = m_at(m_random);
        const double w = m_size(m_random);
        // Only the height is still drawn in this expression, so the order of the draws stays x, y,
        // width, height whatever order the arguments are evaluated in.
        return CQNRect(x, y, x + w, y + m_size(m_random));
    }
    CQNPoint AnyPoint()
    {
        const double y = m_at(m_random);
        return CQNPoint(m_at(m_random), y);
    }
    CPaintBox* AnyBox(CQNDDrawManager& m)
    {
        // An empty manager gives null without drawing a number, as Pick(0) would divide by zero.
        // The cast gives null as well for an object that is no CPaintBox, so callers test the
        // result.
        return m.Count() == 0 ? nullptr : dynamic_cast<CPaintBox*>(m.At(static_cast<std::size_t>(Pick(static_cast<int>(m.Count())))));
    }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_at, m_size;
};

} // namespace

TEST(DrawManagerLayers, NewManagerHasOneCurrentLayerThatCannotBeDeleted)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    ASSERT_EQ(m.GetLayerCount(), 1u);
    CQNDLayer* only = m.GetLayer(0);
    EXPECT_EQ(m.GetCurrentLayer(), only);
    // Deleting the only layer is refused with false, not obeyed and then repaired, so the count
    // and the current layer stay as they were.
    EXPECT_FALSE(m.DeleteLayer(only));
    EXPECT_FALSE(m.DeleteLayer(nullptr));
    EXPECT_EQ(m.GetLayerCount(), 1u);
    EXPECT_EQ(m.GetCurrentLayer(), only);
}

TEST(DrawManagerLayers, DeletingTheCurrentLayerTakesItsDrawingsAndUndoBringsThemBack)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CQNDLayer* bottom = m.GetCurrentLayer();
    CPaintBox* keep = f.Box("keep", {0, 0, 10, 10});
    CQNDLayer* top = nullptr;
    CPaintBox* gone = nullptr;
    {
        // The outer bracket joins the new layer, the switch to it and the box, whose own bracket
        // nests inside, into one change.
        CQNUpdateBracket<CQNDObject> update(m);
        top = m.NewLayer();
        m.SetCurrentLayer(top);
        gone = f.Box("gone", {20, 0, 30, 10});
    }
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        ASSERT_TRUE(m.DeleteLayer(top));
    }
    // With its layer gone the manager must fall back to one that still exists, or new drawings
    // would have nowhere to go.
    EXPECT_EQ(m.GetCurrentLayer(), bottom);
    EXPECT_TRUE(gone->IsDeleted());
    EXPECT_EQ(m.CQNDDrawingStorage::IndexOf(gone), -1);
    EXPECT_EQ(Painted(f, {0, 0, 100, 100}), std::vector<std::string>{"keep"});
    // The point (25, 5) lies in the deleted box (20, 0, 30, 10) alone, so null shows that the hit
    // index has dropped it too; (5, 5) shows that the neighbour survived.
    EXPECT_EQ(m.HitTest({25, 5}), nullptr);
    EXPECT_EQ(m.HitTest({5, 5}), keep);

    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(gone->IsDeleted());
    EXPECT_EQ(m.GetLayerCount(), 2u);
    EXPECT_EQ(Painted(f, {0, 0, 100, 100}), (std::vector<std::string>{"keep", "gone"}));
    EXPECT_EQ(m.HitTest({25, 5}), gone);
}

TEST(DrawManagerStorage, AddingOwnsListsOnceAndTakesADrawingFromItsParent)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* parent = f.Box("parent", {0, 0, 50, 50});
    CPaintBox* child = f.Box("child", {5, 5, 10, 10});
    {
        CQNUpdateBracket<CQNDObject> update(m);
        parent->Add(child);
    }
    ASSERT_EQ(child->GetOwner(), parent);
    CQNDLayer* layer = m.GetCurrentLayer();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // Adding takes the child out of the parent's list as well as putting it into the manager's
        // and the current layer's. The second call must not list it again, or the count below
        // would be 3 and not 2.
        m.Add(child);
        m.Add(child); // already owned: nothing
    }
    EXPECT_EQ(child->GetOwner(), &m);
    EXPECT_EQ(parent->IndexOf(child), -1);
    EXPECT_EQ(m.Count(), 2u);
    EXPECT_TRUE(layer->Contains(child));
    EXPECT_EQ(child->GetLayer(), layer);

    CPaintBox* other = f.Box("other", {0, 0, 1, 1});
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // Remove gives up the ownership but leaves the drawing alive, so it can be added
        // elsewhere. Once another drawing owns it, the manager's Delete answers false and must not
        // mark it deleted.
        EXPECT_TRUE(m.Remove(child));
        EXPECT_FALSE(m.Remove(child)); // no longer ours
        other->Add(child);
        EXPECT_FALSE(m.Delete(child)); // owned by another
    }
    EXPECT_FALSE(layer->Contains(child));
    EXPECT_EQ(child->GetOwner(), other);
    EXPECT_FALSE(child->IsDeleted());
}

TEST(DrawManagerStorage, BatchRemovalLeavesTheListsAsRemovalsOneByOneDo)
{
    // Which of the 100 boxes go, and whether one of them is put back on top before the end.
    struct Case {
        const char* name;
        std::function<bool(int)> goes;
        bool putBack;
    };
    // The share that goes decides how the lists are mended. Of 100 boxes the first case takes 3;
    // the second takes 9 (0, 12, up to 96), just over 100 / 16 = 6.25; the third takes 80. The
    // result has to be the same by whichever way it is reached.
    const Case cases[] = {
        {"a few of many: removed at once", [](int i) { return i == 3 || i == 50 || i == 99; }, false},
        {"just past a sixteenth: the last few erased at the end", [](int i) { return i % 12 == 0; }, false},
        {"most: the lists made anew", [](int i) { return i % 5 != 0; }, false},
        {"all", [](int) { return true; }, false},
        {"most, one of them added back", [](int i) { return i % 5 != 0; }, true},
    };
    const auto names = [](const CQNDDrawingStorage& storage) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < storage.Count(); ++i)
            out.push_back(dynamic_cast<CPaintBox*>(storage.At(i))->name);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        CQNDLayer* first = m.GetCurrentLayer();
        CQNDLayer* second = nullptr;
        std::vector<CPaintBox*> boxes;
        {
            CQNUpdateBracket<CQNDObject> update(m);
            second = m.NewLayer();
            // Every third box in the second layer, so both layers lose some.
            for (int i = 0; i < 100; ++i) {
                // The second layer gets 34 boxes and the first 66, taking turns, so the order
                // within a layer differs from the order in the manager's list and each has to be
                // kept on its own.
                m.SetCurrentLayer(i % 3 == 0 ? second : first);
                // A grid of ten by ten with steps of 20 and boxes of 10, so no two overlap and the
                // centre of a box can hit that box alone.
                const double x = 20.0 * (i % 10), y = 20.0 * (i / 10);
                boxes.push_back(f.Box("d" + std::to_string(i), {x, y, x + 10.0, y + 10.0}));
            }
            m.SetCurrentLayer(first);
        }
        f.Undo().ClearAll();
        const std::vector<std::string> before[] = {names(m), names(*first), names(*second)};
        std::vector<std::string> after[3];
        // The expected lists are the old ones without the boxes that went, in the old order. The
        // number is read back from the name: "d37" gives 37.
        for (int k = 0; k < 3; ++k)
            for (const std::string& name : before[k])
                if (!c.goes(std::stoi(name.substr(1))))
                    after[k].push_back(name);
        // Box 1 goes (1 % 5 is not 0) and stood in the first layer (1 % 3 is not 0), which is also
        // the current one. Added back, it must therefore stand last in the manager's list and in
        // the first layer's.
        CPaintBox* back = c.putBack ? boxes[1] : nullptr;
        if (back) {
            after[0].push_back(back->name);
            after[1].push_back(back->name);
        }
        {
            // The lists are compared only after this object has gone out of scope, because its end
            // completes the removals. It also makes them one step, which the single Undo below
            // brings back.
            const CQNDBatchRemoval removal(&m);
            for (int i = 0; i < 100; ++i)
                if (c.goes(i)) {
                    // The box that returns is taken out with Remove, which does not mark it
                    // deleted, so it can be added again before the batch ends.
                    if (boxes[static_cast<std::size_t>(i)] == back)
                        EXPECT_TRUE(m.Remove(back));
                    else
                        EXPECT_TRUE(m.Delete(boxes[static_cast<std::size_t>(i)]));
                }
            if (back)
                m.Add(back);
        }
        EXPECT_EQ(names(m), after[0]);
        EXPECT_EQ(names(*first), after[1]);
        EXPECT_EQ(names(*second), after[2]);
        for (int i = 0; i < 100; ++i) {
            CPaintBox* box = boxes[static_cast<std::size_t>(i)];
            const bool listed = !c.goes(i) || box == back;
            EXPECT_EQ(box->IsDeleted(), !listed) << box->name;
            const CQNPoint centre = box->GetBoundingRect().GetCenter();
            EXPECT_EQ(m.HitTest(centre), ScannedHit(m, centre)) << box->name;
            // Agreeing with the scan is not enough, as both could miss a box; a listed box must be
            // found at its own centre and a removed one must not.
            EXPECT_EQ(m.HitTest(centre) == box, listed) << box->name;
        }
        CQNRect kept;
        m.GetDrawingsExtent(kept, false);
        // The extent kept up to date through the batch is set against one measured from the list
        // as it now stands.
        EXPECT_EQ(kept, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false));

        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(names(m), before[0]);
        EXPECT_EQ(names(*first), before[1]);
        EXPECT_EQ(names(*second), before[2]);
        EXPECT_EQ(m.HitTest(boxes[50]->GetBoundingRect().GetCenter()), boxes[50]);
        ASSERT_TRUE(f.Undo().Redo());
        EXPECT_EQ(names(m), after[0]);
        EXPECT_EQ(names(*first), after[1]);
        EXPECT_EQ(names(*second), after[2]);
    }
}

// Drawings made in one batch stand as the same drawings made one by one: in the top-level
// list and the current layer's list in order, owned, found by hit tests where a walk over the
// list finds them, counted in the extent; one undo takes the batch away and redo brings it back.
TEST(DrawManagerStorage, DrawingsMadeInOneBatchStandAsThoseMadeOneByOne)
{
    struct Case {
        const char* name;
        int before;      // drawings already listed
        bool otherLayer; // the batch goes into a layer made after them
        bool reserved = false; // the tables were given the batch's room first, as a view's fill does
    };
    const Case cases[] = {
        {"into an empty diagram", 0, false},
        {"on top of drawings of the same layer", 5, false},
        {"on top of drawings, into another layer", 5, true},
        {"on top of drawings, into room reserved for them", 5, false, true},
    };
    // Writes the manager's list and then each layer's list as text, with the owner and layer of
    // each drawing. Two kernels can be compared this way though their pointers differ, and a
    // failure prints readable lines.
    const auto describe = [](CQNDDrawManager& m) {
        std::vector<std::string> out;
        const auto nameOf = [](const CQNDActiveZone* zone) {
            const auto* box = dynamic_cast<const CPaintBox*>(zone);
            return box ? box->name : std::string("?");
        };
        for (std::size_t i = 0; i < m.Count(); ++i) {
            auto* drawing = dynamic_cast<CQNDDrawing*>(m.At(i));
            out.push_back(nameOf(drawing) + (drawing->GetOwner() == &m ? "" : " unowned") + " in layer " +
                          std::to_string(m.IndexOfLayer(drawing->GetLayer())));
        }
        for (std::size_t k = 0; k < m.GetLayerCount(); ++k)
            for (std::size_t i = 0; i < m.GetLayer(k)->Count(); ++i)
                out.push_back("layer " + std::to_string(k) + ": " + nameOf(m.GetLayer(k)->At(i)));
        return out;
    };
    constexpr int kMade = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two kernels get the same history side by side; the one difference is whether the forty
        // drawings come from single calls or from one.
        DrawManagerFixture single, batch;
        std::vector<std::string> before;
        for (DrawManagerFixture* f : {&single, &batch}) {
            CQNDDrawManager& m = f->Manager();
            {
                CQNUpdateBracket<CQNDObject> update(m);
                for (int i = 0; i < c.before; ++i)
                    f->Box("old" + std::to_string(i), {15.0 * i, 0.0, 15.0 * i + 10.0, 10.0});
                if (c.otherLayer)
                    m.SetCurrentLayer(m.NewLayer());
            }
            f->Undo().ClearAll();
            before = describe(m);
            // The hit index is filed by now: the batch must note what it adds.
            EXPECT_EQ(m.HitTest({-100.0, -100.0}), nullptr);
            if (c.reserved)
                m.ReserveDrawings(kMade);
            CQNUpdateBracket<CQNDObject> update(m);
            std::vector<CQNDDrawing*> made;
            if (f == &batch)
                made = m.CreateDrawings(&QN_CLASS_RECORD(CPaintBox), kMade);
            else
                for (int i = 0; i < kMade; ++i)
                    made.push_back(m.CreateDrawing(&QN_CLASS_RECORD(CPaintBox)));
            ASSERT_EQ(made.size(), static_cast<std::size_t>(kMade));
            for (int i = 0; i < kMade; ++i) {
                auto* box = dynamic_cast<CPaintBox*>(made[static_cast<std::size_t>(i)]);
                ASSERT_NE(box, nullptr);
                box->name = "new" + std::to_string(i);
                box->log = &f->paintLog;
                // The last stays where it was made: nothing but its making files it.
                if (i == kMade - 1)
                    continue;
                // Eight to a row: number 10 stands at x = 15 * 2 = 30 and y = 30 + 15 * 1 = 45, so
                // its centre is (35, 50). The rows begin at 30, clear of the old boxes, which end
                // at 10.
                const double x = 15.0 * (i % 8), y = 30.0 + 15.0 * (i / 8);
                box->SetOrigin({x, y});
                box->SetSize({10.0, 10.0});
            }
        }
        // Called after the making and again after the redo, so the redo is held to the same
        // standard as the first run.
        const auto standsAsMadeOneByOne = [&]() {
            EXPECT_EQ(describe(batch.Manager()), describe(single.Manager()));
            for (int i = 0; i < kMade; ++i) {
                // The last box was never placed, so its centre is taken from where it stands;
                // being made last, it is the last in the manager's list.
                const CQNPoint centre = i == kMade - 1 ? batch.Manager().At(batch.Manager().Count() - 1)->GetBoundingRect().GetCenter()
                                                       : CQNPoint{15.0 * (i % 8) + 5.0, 30.0 + 15.0 * (i / 8) + 5.0};
                CQNDActiveZone* hit = batch.Manager().HitTest(centre);
                EXPECT_EQ(hit, ScannedHit(batch.Manager(), centre)) << i;
                ASSERT_NE(hit, nullptr) << i;
                EXPECT_EQ(dynamic_cast<CPaintBox*>(hit)->name, "new" + std::to_string(i));
            }
            CQNRect kept, alone;
            batch.Manager().GetDrawingsExtent(kept, false);
            single.Manager().GetDrawingsExtent(alone, false);
            EXPECT_EQ(kept, CQNDDrawingsExtent::Scan(*batch.Manager().ReadStorage(), false));
            EXPECT_EQ(kept, alone);
        };
        standsAsMadeOneByOne();
        ASSERT_TRUE(batch.Undo().Undo());
        // The list in before was last written for the batch kernel, which comes second in the
        // loop, so it is that kernel's own state from before the batch.
        EXPECT_EQ(describe(batch.Manager()), before) << "one undo step took the batch";
        // The point (5, 35) is the centre of the first new box, and no old box reaches below 10,
        // so a hit here could only come from a drawing left behind in the index.
        EXPECT_EQ(batch.Manager().HitTest({5.0, 35.0}), nullptr);
        ASSERT_TRUE(batch.Undo().Redo());
        standsAsMadeOneByOne();
    }
    // A class that is no drawing makes none.
    DrawManagerFixture f;
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    EXPECT_TRUE(f.Manager().CreateDrawings(&QN_CLASS_RECORD(CQNDLayer), 3).empty());
    EXPECT_EQ(f.Manager().Count(), 0u);
}

TEST(DrawManagerBracket, OneBracketIsOneUndoStepAndItsInvalidationsArriveTogetherAtTheEnd)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* a = f.Box("a", {0, 0, 10, 10});
    f.Undo().ClearAll();
    f.host.Reset();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        m.InvalidateDocRect({1, 1, 2, 2});
        m.InvalidateDocRect({3, 3, 4, 4});
        // Moving the box asks for repaints of its own between the explicit ones, so the list
        // afterwards is checked for at least three entries, the first two and the last, and not
        // for an exact count.
        a->SetOrigin({100, 0});
        m.InvalidateDocRect({5, 5, 6, 6});
        EXPECT_TRUE(f.host.invalidated.empty()) << "nothing reaches the window inside the bracket";
    }
    ASSERT_GE(f.host.invalidated.size(), 3u);
    EXPECT_EQ(f.host.invalidated[0], CQNRect(1, 1, 2, 2));
    EXPECT_EQ(f.host.invalidated[1], CQNRect(3, 3, 4, 4));
    EXPECT_EQ(f.host.invalidated.back(), CQNRect(5, 5, 6, 6));
    EXPECT_EQ(f.Undo().GetUndoCount(), 1);
    EXPECT_TRUE(m.GetPendingInvalidations().empty());

    // The next bracket does not repeat them; a cancelled one hands nothing over.
    f.host.Reset();
    {
        CQNUpdateBracket<CQNDObject> update(m);
    }
    EXPECT_TRUE(f.host.invalidated.empty());
    // BeginUpdate is called by hand here, as the bracket has to end by CancelUpdate and not by the
    // closing of a scope.
    m.BeginUpdate();
    m.InvalidateDocRect({7, 7, 8, 8});
    m.CancelUpdate();
    EXPECT_TRUE(f.host.invalidated.empty());
}

TEST(DrawManagerBracket, ManyMovedDrawingsReachTheWindowAsOneBoundingRectangle)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    std::vector<CPaintBox*> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.push_back(f.Box("b", {i * 20.0, 0, i * 20.0 + 10, 10}));
    f.host.Reset();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        for (CPaintBox* b : boxes)
            b->SetOrigin({b->GetOrigin().x, 50});
    }
    // The one rectangle must cover where the boxes were and where they went: the right edge of the
    // last is 99 * 20 + 10 = 1990, the old top is 0, and the new bottom is 50 + 10 = 60.
    ASSERT_EQ(f.host.invalidated.size(), 1u);
    const CQNRect& r = f.host.invalidated[0];
    EXPECT_LE(r.left, 0.0);
    EXPECT_GE(r.right, 99 * 20.0 + 10);
    EXPECT_LE(r.top, 0.0);
    EXPECT_GE(r.bottom, 60.0);
    // A few stay separate.
    f.host.Reset();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // A single box moved from y = 50 back to 0 gives two rectangles, the place it left and the
        // place it took, and these are not joined.
        boxes[0]->SetOrigin({0, 0});
    }
    EXPECT_EQ(f.host.invalidated.size(), 2u);
}

TEST(DrawManagerInvalidation, DocumentRectangleReachesTheWindowConvertedOnce)
{
    struct Case {
        const char* name;
        CQNZoom zoom;
        CQNPoint scroll;
    } cases[] = {
        {"plain", {1, 1}, {0, 0}},
        {"scrolled", {1, 1}, {100, 40}},
        {"zoomed and scrolled", {2, 0.5}, {60, 30}},
    };
    for (const Case& c : cases) {
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        m.SetZoom(c.zoom.x, c.zoom.y);
        f.host.scroll = c.scroll;
        f.host.Reset();
        const CQNRect doc(200, 100, 240, 120);
        // The last argument chooses how the host is told: false only marks the area and lands in
        // invalidated, true lands in redrawn. The same conversion is expected either way.
        m.InvalidateRect(&doc, false);
        m.InvalidateRect(&doc, true);
        // Zoom first, then the scroll comes off. For zoom (2, 0.5) and scroll (60, 30) the
        // rectangle (200, 100, 240, 120) becomes (340, 20, 420, 30). Converting twice would give
        // other numbers.
        CQNRect expected(doc.left * c.zoom.x - c.scroll.x, doc.top * c.zoom.y - c.scroll.y,
                         doc.right * c.zoom.x - c.scroll.x, doc.bottom * c.zoom.y - c.scroll.y);
        ASSERT_EQ(f.host.invalidated.size(), 1u) << c.name;
        EXPECT_EQ(f.host.invalidated[0], expected) << c.name;
        ASSERT_EQ(f.host.redrawn.size(), 1u) << c.name;
        EXPECT_EQ(f.host.redrawn[0], expected) << c.name;
    }
}

TEST(DrawManagerInvalidation, NothingWhileSuspendedOrPrinting)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    const CQNRect doc(0, 0, 10, 10);
    m.SuspendInvalidation();
    m.InvalidateRect(&doc);
    m.ResumeInvalidation();
    RecordingGraphics printer;
    // A host whose graphics prints must not have its window marked. The pointer is set back to
    // null before the last question, which has to get through again.
    printer.SetPrinting(true);
    f.host.graphics = &printer;
    m.InvalidateRect(&doc);
    f.host.graphics = nullptr;
    EXPECT_TRUE(f.host.invalidated.empty());
    // Without a rectangle the whole client area is marked. This also shows that the empty list
    // above came from the suspension and the printing, not from a host that hears nothing.
    m.InvalidateRect(nullptr);
    ASSERT_EQ(f.host.invalidated.size(), 1u);
    EXPECT_EQ(f.host.invalidated[0], f.host.GetClientRect());
}

TEST(DrawManagerExtent, RulesOfTheDocumentExtent)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    // Starts with other numbers, so that the zeros below must have been written by the call.
    CQNRect extent(1, 1, 2, 2);
    m.GetDrawingsExtent(extent, false);
    EXPECT_EQ(extent, CQNRect(0, 0, 0, 0)) << "an empty diagram";

    CPaintBox* flat = f.Box("flat", {10, 10, 10, 30}); // no width: still the first
    m.GetDrawingsExtent(extent, false);
    EXPECT_EQ(extent, CQNRect(10, 10, 10, 30));
    f.Box("line", {0, 0, 0, 100}); // later zero-width drawings do not widen it
    f.Box("link", {-50, -50, 500, 500}, &QN_CLASS_RECORD(CPaintLink));
    CPaintBox* hidden = f.Box("hidden", {-100, 0, -90, 10});
    CPaintBox* box = f.Box("box", {20, 20, 40, 50});
    {
        CQNUpdateBracket<CQNDObject> update(m);
        hidden->Hide();
    }
    m.GetDrawingsExtent(extent, false);
    // Only two drawings count here: flat, as the first, with (10, 10, 10, 30), and box with (20,
    // 20, 40, 50). Together they give (10, 10, 40, 50); the line, the connector and the hidden box
    // would each have moved an edge.
    EXPECT_EQ(extent, CQNRect(10, 10, 40, 50));

    m.Select(box);
    // With true the question covers the selected drawings alone, so flat no longer holds the left
    // and top edges.
    m.GetDrawingsExtent(extent, true);
    EXPECT_EQ(extent, CQNRect(20, 20, 40, 50));
    (void)flat;
}

// The extent kept from one question to the next against the plain walk, over random edits on
// a small grid (so drawings often share an edge): boxes added, moved, resized, hidden, shown
// and deleted, some without width or height, connectors, visibility switched outside the
// history; undo, redo and cancelled brackets, with questions inside brackets too.
TEST(DrawManagerExtent, KeptExtentMatchesTheWalkOverRandomEdits)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    std::mt19937 random(20261215);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Twelve places from -20 to 35 in steps of 5. With so few, drawings often end on the same
    // line, and taking one of them away must leave the edge where the other still holds it.
    auto coordinate = [&] { return static_cast<double>(pick(12)) * 5.0 - 20.0; };
    auto anyRect = [&] {
        const double x = coordinate(), y = coordinate();
        // One in eight has no width and the rest are 5 to 25 wide; the height is drawn in the same
        // way. This reaches the rule that a later drawing without width or height does not widen
        // the extent.
        const double w = pick(8) == 0 ? 0.0 : static_cast<double>(pick(5)) * 5.0 + 5.0;
        const double h = pick(8) == 0 ? 0.0 : static_cast<double>(pick(5)) * 5.0 + 5.0;
        return CQNRect(x, y, x + w, y + h);
    };
    auto anyBox = [&]() -> CPaintBox* {
        return m.Count() == 0 ? nullptr : dynamic_cast<CPaintBox*>(m.At(static_cast<std::size_t>(pick(static_cast<int>(m.Count())))));
    };
    // The assertion returns from this lambda only, so the loop asks HasFatalFailure after each
    // step to stop at the first mismatch.
    auto check = [&](int step, const char* what) {
        CQNRect kept;
        m.GetDrawingsExtent(kept, false);
        ASSERT_EQ(kept, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false)) << "step " << step << ": " << what;
    };
    auto edit = [&](CPaintBox* box) {
        switch (pick(4)) {
        case 0: box->SetOrigin(anyRect().TopLeft()); break;
        case 1: box->SetSize(anyRect().Size()); break;
        case 2: box->IsVisible() ? box->Hide() : box->Show(); break;
        default: m.Delete(box); break;
        }
    };
    for (int step = 0; step < 1500; ++step) {
        const int kind = pick(10);
        // Three kinds in ten add a box, and a manager with fewer than three always gets one, so
        // the later kinds seldom run out of drawings.
        if (kind <= 2 || m.Count() < 3) {
            const bool link = pick(6) == 0;
            f.Box("b", anyRect(), link ? &QN_CLASS_RECORD(CPaintLink) : &QN_CLASS_RECORD(CPaintBox));
            check(step, "added");
        } else if (kind <= 5) {
            CQNUpdateBracket<CQNDObject> update(m);
            for (int i = pick(3); i >= 0; --i)
                if (CPaintBox* box = anyBox())
                    edit(box);
            // The bracket is ended by hand so that the check sees the finished edit and not one
            // still under way.
            update.End();
            check(step, "edited");
        } else if (kind == 6) {
            // The answer is ignored on purpose: with an empty history nothing is undone, and the
            // extent must still match.
            f.Undo().Undo();
            check(step, "undone");
        } else if (kind == 7) {
            f.Undo().Redo();
            check(step, "redone");
        } else if (kind == 8) {
            CQNUpdateBracket<CQNDObject> update(m);
            if (CPaintBox* box = anyBox())
                edit(box);
            // Asking inside the bracket makes the tracker take in the unfinished edit. The cancel
            // has to take it back out again, which the second check shows.
            check(step, "inside a bracket");
            update.Cancel();
            check(step, "cancelled");
        } else if (CPaintBox* box = anyBox()) {
            // This switch leaves no undo step, so the tracker must learn of it in another way than
            // through the history.
            box->SetVisibilityOverride(!box->HasVisibilityOverride());
            check(step, "override switched");
        }
        if (HasFatalFailure())
            return;
    }
}

// Moving, adding or deleting one drawing of many costs no walk over the others, unless it
// leaves the edge of the extent that it alone held.
TEST(DrawManagerExtent, OnlyADrawingLeavingTheEdgeMakesTheExtentWalk)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    std::vector<CPaintBox*> boxes;
    // A staircase: box i covers i * 10 to i * 10 + 8 both ways, so the extent is (0, 0, 498, 498)
    // and each edge is held by one box, the first or the last.
    for (int i = 0; i < 50; ++i)
        boxes.push_back(f.Box("b", {i * 10.0, i * 10.0, i * 10.0 + 8, i * 10.0 + 8}));
    CQNRect extent;
    // The first question may have to walk the list, so it is asked before the counter is read.
    m.GetDrawingsExtent(extent, false);
    const auto walks = [&] { return m.GetExtentTracker().GetWalkCount(); };
    const auto before = walks();
    enum Edit { kMove, kDelete, kMoveThenDelete, kAdd, kUndo, kRedo };
    // The cases build on each other: each starts from the drawings and the history left by the one
    // before, so their order must stay. For an undo or redo the box field is the number of steps,
    // and -1 stands for one step.
    struct Case {
        const char* name;
        Edit edit;
        int box;
        CQNPoint to; // where a box moves, or the corner of an added one
        CQNRect extent;
        bool walks;
    } cases[] = {
        {"inside", kMove, 20, {205, 205}, {0, 0, 498, 498}, false},
        {"widens downwards", kMove, 20, {205, 600}, {0, 0, 498, 608}, false},
        {"widens to the left", kMove, 0, {-40, 0}, {-40, 0, 498, 608}, false},
        {"leaves the left edge", kMove, 0, {100, 0}, {10, 0, 498, 608}, true},
        {"leaves the bottom edge", kMove, 20, {205, 205}, {10, 0, 498, 498}, true},
        {"deleted inside", kDelete, 30, {}, {10, 0, 498, 498}, false},
        {"added inside", kAdd, -1, {300, 300}, {10, 0, 498, 498}, false},
        {"added beyond the right edge", kAdd, -1, {600, 300}, {10, 0, 608, 498}, false},
        {"moved and deleted in one bracket", kMoveThenDelete, 31, {305, 100}, {10, 0, 608, 498}, false},
        {"deleted on the bottom edge", kDelete, 49, {}, {10, 0, 608, 488}, true},
        {"the first deleted", kDelete, 0, {}, {10, 10, 608, 488}, true},
        // Undo puts the list back: what came back widens, what went on an edge narrows.
        {"the first's deletion undone", kUndo, -1, {}, {10, 0, 608, 488}, false},
        {"the bottom one's deletion undone", kUndo, -1, {}, {10, 0, 608, 498}, false},
        {"the bottom one's deletion redone", kRedo, -1, {}, {10, 0, 608, 488}, true},
        {"the redone deletion undone again", kUndo, -1, {}, {10, 0, 608, 498}, false},
        {"the one added beyond the right edge undone in two steps", kUndo, 2, {}, {10, 0, 498, 498}, true},
    };
    auto counted = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.edit == kAdd) {
            f.Box("b", {c.to.x, c.to.y, c.to.x + 8, c.to.y + 8});
        } else if (c.edit == kUndo || c.edit == kRedo) {
            // Several steps put back before the extent is asked again.
            for (int i = 0; i < std::max(c.box, 1); ++i)
                ASSERT_TRUE(c.edit == kUndo ? f.Undo().Undo() : f.Undo().Redo());
        } else {
            CQNUpdateBracket<CQNDObject> update(m);
            CPaintBox* box = boxes[static_cast<std::size_t>(c.box)];
            if (c.edit != kDelete)
                box->SetOrigin(c.to);
            if (c.edit != kMove)
                m.Delete(box);
        }
        m.GetDrawingsExtent(extent, false);
        EXPECT_EQ(extent, c.extent);
        // However many steps lie between two questions, one question walks at most once: the last
        // case undoes two steps and counts a single walk.
        EXPECT_EQ(walks() - counted, c.walks ? 1u : 0u);
        counted = walks();
    }
}

TEST(DrawManagerExtent, DocumentSizeIsZoomedOfferedToListenersAndRenewedOncePerBracket)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    WideningListener listener;
    m.AddListener(&listener);
    m.SetZoom(2, 2);
    f.host.contentSets = 0;
    listener.heard = 0;
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // The last box ends at 95, so the size asked for is 95 * 2 = 190 wide plus the listener's
        // 100, and 5 * 2 = 10 high. Box closes an inner bracket ten times, yet only the outer
        // one's end may set the content.
        for (int i = 0; i < 10; ++i)
            f.Box("b", {i * 10.0, 0, i * 10.0 + 5, 5});
    }
    EXPECT_EQ(f.host.contentSets, 1);
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(f.host.content, CQNRect(0, 0, 95 * 2 + 100, 10));
    m.RemoveListener(&listener);
}

TEST(DrawManagerCoordinates, ZoomAndScrollKeepViewAndDocumentExact)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* box = f.Box("box", {300, 200, 340, 220});
    struct Case {
        CQNZoom zoom;
        CQNPoint scroll;
    } cases[] = {{{1, 1}, {0, 0}}, {{2, 2}, {150, 75}}, {{0.25, 4}, {13, 900}}, {{1.5, 0.75}, {-20, 10}}};
    for (const Case& c : cases) {
        m.SetZoom(c.zoom.x, c.zoom.y);
        f.host.scroll = c.scroll;
        CQNDDrawView& view = m.GetView();
        // The client pixel that shows the box's centre leads back to it, exactly.
        CQNPoint p(320, 210);
        // With zoom 2 and scroll (150, 75) the centre shows at client point (320 * 2 - 150, 210 *
        // 2 - 75) = (490, 345).
        view.ViewToClient(p);
        CQNPoint back = p;
        view.ClientToView(back);
        m.ViewToDocPointIn(view.GetClientRect(), back);
        // Compared without a tolerance: these zooms and coordinates are exact in a double, so any
        // difference would be an error in the order or number of conversions.
        EXPECT_EQ(back, CQNPoint(320, 210));
        EXPECT_EQ(m.HitTest(back), box);
        // Editor placement: scaled first, then the scroll position comes off.
        CQNRect r(300, 200, 340, 220);
        view.ScaleRect(r, false);
        m.DocToViewRect(r);
        CQNRect expected(300, 200, 340, 220);
        view.ViewToClientRect(expected);
        EXPECT_EQ(r, expected);
    }
}

TEST(DrawManagerPaint, LayersFromTheBottomWithConnectorsFirstInEachLayer)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CQNDLayer* bottom = m.GetCurrentLayer();
    CQNDLayer* top = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(m);
        top = m.NewLayer();
        m.SetCurrentLayer(top);
        // Drawings are made in the opposite order to the painting, the top layer first and the box
        // before its link, so the order of making cannot pass for the order expected below.
        f.Box("top box", {0, 0, 10, 10});
        f.Box("top link", {0, 0, 10, 10}, &QN_CLASS_RECORD(CPaintLink));
        m.SetCurrentLayer(bottom);
        f.Box("bottom box", {0, 0, 10, 10});
        f.Box("bottom link", {0, 0, 10, 10}, &QN_CLASS_RECORD(CPaintLink));
        // Lies far right of the area painted, so its name must not appear in the list.
        f.Box("far", {5000, 0, 5010, 10});
    }
    EXPECT_EQ(Painted(f, {0, 0, 100, 100}),
              (std::vector<std::string>{"bottom link", "bottom box", "top link", "top box"}));
    {
        CQNUpdateBracket<CQNDObject> update(m);
        top->SetEnabled(false);
    }
    EXPECT_EQ(Painted(f, {0, 0, 100, 100}).size(), 4u) << "a disabled layer is still painted";
    std::vector<CQNDActiveZone*> zones;
    // Zones are collected for picking, so a disabled layer must contribute none although its
    // drawings were painted a moment ago. Hiding the layer below takes it out of the painting as
    // well.
    m.CollectZonesInRect(zones, {0, 0, 100, 100});
    for (CQNDActiveZone* z : zones)
        EXPECT_NE(dynamic_cast<CQNDDrawing*>(z->GetOwnerDrawing())->GetLayer(), top) << "nor is it collected";
    {
        CQNUpdateBracket<CQNDObject> update(m);
        top->SetVisible(false);
    }
    EXPECT_EQ(Painted(f, {0, 0, 100, 100}), (std::vector<std::string>{"bottom link", "bottom box"}));
}

TEST(DrawManagerPaint, BackgroundIsTheWindowFillOrThePainterClippedToTheClient)
{
    struct Painter : IQNDBackgroundDrawListener {
        void DrawBackground(ITMGraphics&, const CQNRect& doc, const CQNRect& view) override
        {
            docRect = doc;
            viewRect = view;
            ++calls;
        }
        CQNRect docRect, viewRect;
        int calls = 0;
    } painter;
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    RecordingGraphics plain;
    // No area means the whole client. The diagram is empty, so the one FillPath can only be the
    // window's background.
    m.Paint(plain, nullptr);
    EXPECT_EQ(plain.CallsOf("FillPath").size(), 1u);
    EXPECT_EQ(plain.ClipDepth(), 0);

    m.SetBackgroundPainter(&painter);
    f.host.scroll = {10, 20};
    RecordingGraphics g;
    m.Paint(g, nullptr);
    EXPECT_EQ(painter.calls, 1);
    // The view rectangle is the 400 x 300 client moved by the scroll (10, 20), which gives (10,
    // 20, 410, 320). With a painter set the window's own fill is left out, and the clip pushed for
    // it must be popped again.
    EXPECT_EQ(painter.viewRect, CQNRect(10, 20, 410, 320));
    EXPECT_EQ(g.CallsOf("PushClipRect").size(), 1u);
    EXPECT_EQ(g.ClipDepth(), 0);
    EXPECT_TRUE(g.CallsOf("FillPath").empty());
}

// The hit index is kept drawing by drawing: after every kind of edit, undo, redo and
// cancel, hit tests and rectangle searches answer what a plain scan of the lists answers.
TEST(DrawManagerHitTest, IndexAnswersWhatAFullScanAnswersThroughEditsAndUndo)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    RandomPlacing random(7, -300.0, 900.0, 0.0, 180.0);
    auto pick = [&](int n) { return random.Pick(n); };
    auto anyRect = [&] { return random.AnyRect(); };
    CQNDLayer* second = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(m);
        second = m.NewLayer();
        // The first 150 boxes go into the original layer and the rest into the second, so
        // overlapping drawings of different layers test the layer order as well as the order
        // within one.
        for (int i = 0; i < 300; ++i) {
            if (i == 150)
                m.SetCurrentLayer(second);
            f.Box("b", anyRect());
        }
        // Handles are zones that reach beyond the drawing's rectangle, so the index has to file
        // the drawing by more than its own bounds to find them.
        dynamic_cast<CPaintBox*>(m.At(3))->ShowHandles(255);
        // Covers the whole field that the points and rectangles are drawn from and reaches far
        // past it, so one drawing spans very many cells while the others span few.
        f.Box("huge", {-5000, -5000, 5000, 5000});
    }
    auto anyBox = [&] { return random.AnyBox(m); };
    // The full scans: layers from the top, each from its top drawing down; the list from the top.
    auto scan = [&](const CQNPoint& p) { return ScannedHit(m, p); };
    // FindDrawingInRect passes over selected drawings, so the plain walk does too. It goes by the
    // manager's list from its end and does not look at layers.
    auto scanRect = [&](const CQNRect& r) -> CQNDDrawing* {
        for (std::size_t i = m.Count(); i-- > 0;)
            if (auto* d = dynamic_cast<CQNDDrawing*>(m.At(i)); d && d->Intersects(r) && !d->IsSelected())
                return d;
        return nullptr;
    };
    auto check = [&](const std::string& stage) {
        // Sixty random points and as many rectangles after each step; the ASSERT macros stop this
        // lambda at the first mismatch and the loop then ends the test.
        for (int k = 0; k < 60; ++k) {
            const CQNPoint p = random.AnyPoint();
            ASSERT_EQ(m.HitTest(p), scan(p)) << stage << " at " << p.x << "," << p.y;
            const CQNRect r = anyRect();
            ASSERT_EQ(m.FindDrawingInRect(r), scanRect(r)) << stage << " in " << r.left << "," << r.top;
        }
        // Points on cell edges.
        for (double v : {0.0, 128.0, -128.0, 256.0})
            ASSERT_EQ(m.HitTest({v, v}), scan({v, v})) << stage;
    };
    check("built");
    // Covers what may change the answer for a point: place, size, visibility, order, handles,
    // selection and existence. The visibility and handle cases switch over, so repeated picks go
    // both ways.
    auto edit = [&](CPaintBox* box) {
        switch (pick(7)) {
        case 0: box->SetOrigin(anyRect().TopLeft()); break;
        case 1: box->SetSize(anyRect().Size()); break;
        case 2: box->IsVisible() ? box->Hide() : box->Show(); break;
        case 3: box->BringToFront(); break;
        case 4: box->ShowHandles(box->FindZoneOfClass(QNDHandleClass(kQNDHandleLeft)) ? 0 : 255); break;
        case 5: m.Select(box); break;
        default: m.Delete(box); break;
        }
    };
    for (int step = 0; step < 400; ++step) {
        const int kind = pick(10);
        std::string stage = "step " + std::to_string(step);
        if (kind <= 1 || m.Count() < 3) {
            f.Box("b", anyRect(), pick(6) == 0 ? &QN_CLASS_RECORD(CPaintLink) : &QN_CLASS_RECORD(CPaintBox));
            stage += ": added";
        } else if (kind <= 4) {
            CQNUpdateBracket<CQNDObject> update(m);
            for (int i = pick(4); i >= 0; --i)
                if (CPaintBox* box = anyBox())
                    edit(box);
            update.End();
            stage += ": edited";
        } else if (kind == 5) {
            f.Undo().Undo();
            stage += ": undone";
        } else if (kind == 6) {
            f.Undo().Redo();
            stage += ": redone";
        } else if (kind == 7) {
            CQNUpdateBracket<CQNDObject> update(m);
            if (CPaintBox* box = anyBox())
                edit(box);
            check(stage + ": inside a bracket");
            update.Cancel();
            stage += ": cancelled";
        } else if (kind == 8) {
            if (CPaintBox* box = anyBox())
                box->SetVisibilityOverride(!box->HasVisibilityOverride());
            stage += ": override switched";
        } else {
            // Clearing matters here because a selected drawing is skipped by FindDrawingInRect and
            // has to be found again afterwards.
            m.ClearSelection();
            stage += ": selection cleared";
        }
        check(stage);
        if (HasFatalFailure())
            return;
    }
    // Filed anew from scratch, it answers the same again.
    m.MarkHitIndexStale();
    check("filed anew");
}

// Undo and redo hand the hit index and the extent only the drawings that came back or went:
// runs of several steps put back before the next question, a batch removal or a batch made,
// a reordering, and a new edit made before the next question (it discards the redo history,
// and with it drawings only that history knew), answered as a walk over the list answers.
TEST(DrawManagerHitTest, IndexAndExtentFollowRunsOfUndoAndRedoBetweenQuestions)
{
    // Also with the document size asked during each restore, before the manager hears it.
    for (const bool askedAhead : {false, true}) {
        SCOPED_TRACE(askedAhead ? "document size asked during the restore" : "asked after");
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        // The case rests on the static listener being called before the manager. Should the
        // addresses ever fall the other way, the test stops here instead of passing without having
        // tried that order.
        ASSERT_TRUE(g_sizeAskedOnRestore.HearsBefore(m));
        // Declared after the fixture, so it is destroyed first and takes its listener away while
        // the undo manager still exists. In the first pass it stays empty.
        std::optional<AskingOnRestore> asking;
        if (askedAhead)
            asking.emplace(m, f.Undo());
        RandomPlacing random(20261217, -200.0, 700.0, 1.0, 90.0);
        auto pick = [&](int n) { return random.Pick(n); };
        auto anyRect = [&] { return random.AnyRect(); };
        {
            CQNUpdateBracket<CQNDObject> update(m);
            CQNDLayer* first = m.GetCurrentLayer();
            CQNDLayer* second = m.NewLayer();
            // Every fourth box goes to the second layer, 30 of the 120, so undo has to put
            // drawings back into more than one list.
            for (int i = 0; i < 120; ++i) {
                m.SetCurrentLayer(i % 4 == 0 ? second : first);
                f.Box("b", anyRect());
            }
            m.SetCurrentLayer(first);
        }
        f.Undo().ClearAll();
        auto anyBox = [&] { return random.AnyBox(m); };
        auto check = [&](const std::string& stage) {
            // Random points may miss small drawings, so every seventh drawing is also asked for at
            // its own centre, where something is bound to be if it is visible.
            for (std::size_t i = 0; i < m.Count(); i += 7) {
                const CQNPoint centre = m.At(i)->GetBoundingRect().GetCenter();
                ASSERT_EQ(m.HitTest(centre), ScannedHit(m, centre)) << stage << " at drawing " << i;
            }
            for (int k = 0; k < 20; ++k) {
                const CQNPoint p = random.AnyPoint();
                ASSERT_EQ(m.HitTest(p), ScannedHit(m, p)) << stage << " at " << p.x << "," << p.y;
            }
            CQNRect kept;
            m.GetDrawingsExtent(kept, false);
            ASSERT_EQ(kept, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false)) << stage;
        };
        // Makes one change and returns its name for the failure text. Null from anyBox is allowed
        // for, since earlier rounds may have emptied the manager.
        auto edit = [&]() -> std::string {
            switch (pick(6)) {
            case 0:
                f.Box("b", anyRect());
                return "added";
            case 1: {
                CQNUpdateBracket<CQNDObject> update(m);
                for (int i = pick(3); i >= 0; --i)
                    if (CPaintBox* box = anyBox())
                        m.Delete(box);
                return "deleted";
            }
            case 2: {
                const CQNDBatchRemoval removal(&m);
                // Goes from the end of the list to its start, so a deletion does not move the
                // drawings still to be visited to other indices.
                for (std::size_t i = m.Count(); i-- > 0;)
                    if (pick(3) == 0)
                        m.Delete(m.At(i));
                return "a third deleted in a batch";
            }
            case 3: {
                CQNUpdateBracket<CQNDObject> update(m);
                // These do not come through Box, so the name and the log are set here to make them
                // like the others. The count is 1 to 20.
                for (CQNDDrawing* made : m.CreateDrawings(&QN_CLASS_RECORD(CPaintBox), static_cast<std::size_t>(pick(20) + 1))) {
                    auto* box = dynamic_cast<CPaintBox*>(made);
                    box->name = "made";
                    box->log = &f.paintLog;
                    const CQNRect rect = anyRect();
                    box->SetOrigin(rect.TopLeft());
                    box->SetSize(rect.Size());
                }
                return "made in a batch";
            }
            case 4: {
                CQNUpdateBracket<CQNDObject> update(m);
                if (CPaintBox* box = anyBox())
                    pick(2) == 0 ? box->BringToFront() : box->SendToBack();
                if (CPaintBox* box = anyBox())
                    box->SetOrigin(anyRect().TopLeft());
                return "reordered and moved";
            }
            default:
                if (CPaintBox* box = anyBox())
                    box->IsVisible() ? box->Hide() : box->Show();
                return "shown or hidden";
            }
        };
        for (int step = 0; step < 300; ++step) {
            std::string stage = "step " + std::to_string(step) + ": ";
            const int kind = pick(4);
            if (kind <= 1) {
                stage += edit();
            } else {
                const bool undo = kind == 2;
                // One to four steps with no question in between, so the changes of several
                // restores pile up before the index and the extent are asked. Steps past the end
                // of the history do nothing.
                for (int i = pick(4); i >= 0; --i)
                    undo ? f.Undo().Undo() : f.Undo().Redo();
                stage += undo ? "undone" : "redone";
                // In about one round in three a new edit follows at once. It ends the redo history
                // while the index may still have notes about drawings that only this history held.
                if (pick(3) == 0)
                    stage += ", then " + edit();
            }
            check(stage);
            if (HasFatalFailure())
                return;
        }
        // Makes sure that the listener was really called, since the checks above would pass just
        // as well without it.
        if (askedAhead) {
            EXPECT_GT(g_sizeAskedOnRestore.asked, 0);
        }
    }
}

// The undo of a block made at once takes its drawings out of the index in one sweep, also
// when they all stand in one cell (links not laid yet stand at the chart's corner): whatever
// stays and whatever comes back by redo is hit as a scan of the list finds it.
TEST(DrawManagerHitTest, UndoOfABlockMadeAtOnceLeavesTheIndexAsAScanFindsIt)
{
    const struct {
        const char* name;
        bool stacked;
    } cases[] = {{"made in one cell", true}, {"made apart", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        {
            CQNUpdateBracket<CQNDObject> update(m);
            // Another staircase, drawn before the history is cleared, so these forty survive each
            // undo below.
            for (int i = 0; i < 40; ++i)
                f.Box("kept", CQNRect(30.0 * i, 20.0 * i, 30.0 * i + 25.0, 20.0 * i + 15.0));
        }
        f.Undo().ClearAll();
        constexpr int kMade = 200;
        // Stacked, the two hundred share the rectangle (2, 2, 6, 6), which lies inside the first
        // kept box (0, 0, 25, 15). Once they are undone, the point (4, 4) must find that box and
        // none of them.
        const auto madeRect = [&c](int i) {
            return c.stacked ? CQNRect(2.0, 2.0, 6.0, 6.0) : CQNRect(11.0 * i, 7.0 * i + 3.0, 11.0 * i + 9.0, 7.0 * i + 8.0);
        };
        auto check = [&](const std::string& stage) {
            // Asks at the places of the new drawings in every stage, also when they are gone, so
            // that an entry left in the index would be noticed.
            for (int i = 0; i < kMade; i += 3) {
                const CQNPoint p = madeRect(i).GetCenter();
                ASSERT_EQ(m.HitTest(p), ScannedHit(m, p)) << stage << " at made " << i;
            }
            for (std::size_t i = 0; i < m.Count(); ++i) {
                const CQNPoint p = m.At(i)->GetBoundingRect().GetCenter();
                ASSERT_EQ(m.HitTest(p), ScannedHit(m, p)) << stage << " at drawing " << i;
            }
            CQNRect kept;
            m.GetDrawingsExtent(kept, false);
            ASSERT_EQ(kept, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false)) << stage;
        };
        {
            CQNUpdateBracket<CQNDObject> update(m);
            int i = 0;
            for (CQNDDrawing* made : m.CreateDrawings(&QN_CLASS_RECORD(CPaintBox), kMade)) {
                auto* box = dynamic_cast<CPaintBox*>(made);
                box->name = "made";
                box->log = &f.paintLog;
                const CQNRect rect = madeRect(i++);
                box->SetOrigin(rect.TopLeft());
                box->SetSize(rect.Size());
            }
        }
        check("made");
        f.Undo().Undo();
        // The count falls straight back to 40, so the bracket with all two hundred was one undo
        // step.
        ASSERT_EQ(m.Count(), 40u);
        check("undone");
        f.Undo().Redo();
        ASSERT_EQ(m.Count(), 40u + kMade);
        check("redone");
        // Undone a second time because the drawings now come from the redo and not from their
        // making, and the index has filed them by that other way.
        f.Undo().Undo();
        check("undone again");
        if (HasFatalFailure())
            return;
    }
}

// An undo of a drawing added, deleted or moved inside the extent puts one drawing back or
// takes it away: a view asking for the document size while the undo is restoring (before the
// draw manager heard it) costs that drawing, not a walk over all of them, and the index and
// the extent answer as a scan does once the manager has heard.
TEST(DrawManagerExtent, DocumentSizeAskedDuringARestoreFollowsTheListPutBack)
{
    enum Edit { kAdd, kDelete, kMove };
    const struct Case {
        const char* name;
        Edit edit;
    } cases[] = {{"added", kAdd}, {"deleted", kDelete}, {"moved", kMove}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        std::vector<CPaintBox*> boxes;
        {
            CQNUpdateBracket<CQNDObject> update(m);
            // Box i stands at (10 i, 12 i) and is 8 by 8, so the forty fill (0, 0, 398, 476) and
            // box 20 stands at (200, 240), well inside.
            for (int i = 0; i < 40; ++i)
                boxes.push_back(f.Box("b", {i * 10.0, i * 12.0, i * 10.0 + 8, i * 12.0 + 8}));
        }
        f.Undo().ClearAll();
        ASSERT_TRUE(g_sizeAskedOnRestore.HearsBefore(m));
        // Made after the history is cleared and before the edit, so it hears the two restores of
        // the loop and counts from 0.
        const AskingOnRestore asking(m, f.Undo());
        switch (c.edit) {
        case kAdd:
            // Each of the three edits stays clear of the edges: the new box ends at (120, 110),
            // and box 20 moves to (150, 60). None of them gives the extent a reason to walk, which
            // makes the zero below a fair demand.
            f.Box("new", {100, 100, 120, 110});
            break;
        case kDelete: {
            CQNUpdateBracket<CQNDObject> update(m);
            m.Delete(boxes[20]);
            break;
        }
        case kMove: {
            CQNUpdateBracket<CQNDObject> update(m);
            boxes[20]->SetOrigin({150, 60});
            break;
        }
        }
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(undo ? "undone" : "redone");
            ASSERT_TRUE(undo ? f.Undo().Undo() : f.Undo().Redo());
            // The listener asked for the size while the restore was under way, before the manager
            // had heard of it; even then the change must be followed without a walk over the list.
            EXPECT_EQ(g_sizeAskedOnRestore.walked, 0u);
            CQNRect extent;
            m.GetDrawingsExtent(extent, false);
            EXPECT_EQ(extent, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false));
            // The host holds the size in view units, so the extent is scaled in the same way
            // before the two are compared.
            CQNRect size = extent;
            m.GetView().ScaleRect(size, false);
            EXPECT_EQ(f.host.content, size);
            // The steps of 3.5 and 4.5 are smaller than a box's 8, so the grid meets each of the
            // forty boxes.
            for (double y = -10; y < 500; y += 3.5)
                for (double x = -10; x < 420; x += 4.5)
                    ASSERT_EQ(m.HitTest({x, y}), ScannedHit(m, {x, y})) << x << "," << y;
        }
        // One question for the undo and one for the redo.
        EXPECT_EQ(g_sizeAskedOnRestore.asked, 2);
    }
}

TEST(DrawManagerHitTest, FindDrawingAtSkipsSelectedAndOtherClasses)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* under = f.Box("under", {0, 0, 50, 50});
    CPaintBox* over = f.Box("over", {10, 10, 40, 40});
    CPaintBox* link = f.Box("link", {10, 10, 40, 40}, &QN_CLASS_RECORD(CPaintLink));
    EXPECT_EQ(m.FindDrawingAt(20, 20, false, nullptr), link);
    // The link lies on top but is passed over: its record derives the connector's and not
    // CPaintBox's, and the filter goes by the record, not by the C++ base.
    EXPECT_EQ(m.FindDrawingAt(20, 20, false, &QN_CLASS_RECORD(CPaintBox)), over);
    m.Select(over);
    // With true the selected box is skipped, so the search goes on to the one beneath.
    EXPECT_EQ(m.FindDrawingAt(20, 20, true, &QN_CLASS_RECORD(CPaintBox)), under);
    EXPECT_EQ(m.FindDrawingAt(45, 45, false, nullptr), under);
    EXPECT_EQ(m.FindDrawingAt(60, 60, false, nullptr), nullptr);
    // Both over and link meet this rectangle; link is higher, and over is selected besides.
    EXPECT_EQ(m.FindDrawingInRect({35, 35, 60, 60}), link);
    // The corners come as right bottom first. Only under reaches past 45; the other two end at 40.
    EXPECT_EQ(m.DrawingInRect(60, 60, 45, 45), under) << "corners in any order";
}

// Rows of boxes with links between them, as a chart lays them out: every drawing at or below
// a row moved by one distance without a note of its own, then handed to NoteDrawingsShifted
// (or, moved in x as well, to NoteDrawingMoved one by one, as bars whose dates move are).
// The index, the extent and the document size then answer what a fresh build answers, also
// after the undo of the move. The index moves what it filed by the distance, so a distance
// that does not add up exactly must still file each drawing where a fresh measure does.
TEST(DrawManagerHitTest, DrawingsShiftedAtOnceAreFoundWhereAFreshBuildFindsThem)
{
    // walks tells whether the shift may cost a uniting of the kept rectangles. Moving rows below
    // the middle down only widens the extent: the bottom goes from 796 to 816. Moving them up
    // gives up that edge, so the next one has to be looked for.
    struct Case {
        const char* name;
        int fromRow;
        double dy;
        bool links;
        bool walks; // the extent unites its kept rectangles again
        double top = 0.0; // of the first row
        int times = 1;    // shifts in a row, each its own command
        double dx = 0.0;
    } cases[] = {
        {"rows below the middle down", 20, 20, true, false},
        {"rows below the middle up", 20, -20, true, true},
        {"every row down: the top edge moves", 0, 20, false, true},
        {"the last row up, off the bottom edge", 39, -20, false, true},
        {"far down, across many cells", 10, 700, true, false},
        {"far up, above the first row", 30, -900, true, true},
        {"every row down onto cell edges", 0, 5, true, true},
        // Row 6's box sits at 136.7: moved by 0.3 its grab margin's top is 128 measured and
        // just under 128 summed.
        {"a distance that rounds: an edge lands on a cell edge", 0, 0.3, true, true, 12.7},
        {"a tenth down ten times: the sums drift off the cell edges measured", 5, 0.1, true, false, 0.0, 10},
        {"a third up ten times", 5, -1.0 / 3.0, true, true, 0.0, 10},
        {"rows below the middle right, across cells", 20, 0, true, false, 0.0, 1, 300},
        {"every row left: the left edge moves", 0, 0, true, true, 0.0, 1, -40},
        // Row 4's box sits at x 148: moved by -11.3 its grab margin's left edge lies on 128.
        {"a distance in x that rounds onto a cell edge", 0, 0, true, true, 0.0, 1, -11.3},
        {"a tenth right and a third up ten times", 5, -1.0 / 3.0, true, true, 0.0, 10, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        std::vector<std::vector<CQNDActiveZone*>> rows(40);
        for (int i = 0; i < 40; ++i) {
            // Spreads the bars sideways without randomness: row 10 starts at 370 % 300 = 70. The
            // link's top at y - 36 is the top of the bar two rows up, (y - 40) + 4.
            const double x = (i * 37) % 300, y = c.top + i * 20.0;
            rows[static_cast<std::size_t>(i)].push_back(f.Box("bar", {x, y + 4, x + 60, y + 16}));
            // A link runs from the bar two rows up down to this one.
            if (c.links && i >= 2)
                rows[static_cast<std::size_t>(i)].push_back(
                    f.Box("link", {x - 10, y - 36, x + 2, y + 10}, &QN_CLASS_RECORD(CPaintLink)));
        }
        auto check = [&](const std::string& stage) {
            CQNRect extent;
            m.GetDrawingsExtent(extent, false);
            EXPECT_EQ(extent, CQNDDrawingsExtent::Scan(*m.ReadStorage(), false)) << stage;
            // Reaches from above the place of the farthest shift up, by 900, to below that of the
            // farthest shift down, by 700.
            for (double y = -960; y < 1600; y += 14.5)
                for (double x = -60; x < 700; x += 17)
                    ASSERT_EQ(m.HitTest({x, y}), ScannedHit(m, {x, y})) << stage << " at " << x << "," << y;
        };
        check("built");
        // Built once and used for each repeat, as it names the drawings and the distance but not
        // their places.
        std::vector<CQNDDrawManager::SShifted> moved;
        for (std::size_t i = static_cast<std::size_t>(c.fromRow); i < rows.size(); ++i)
            for (CQNDActiveZone* d : rows[i])
                moved.push_back({d, c.dy});
        for (int time = 1; time <= c.times; ++time) {
            const std::string stage = "shifted " + std::to_string(time);
            const auto walks = m.GetExtentTracker().GetWalkCount();
            {
                CQNUpdateBracket<CQNDObject> update(m);
                // The qualified call moves the zone without going through the drawing's own
                // SetOrigin, so the manager hears nothing of it and has to be told by the notes
                // below.
                for (const CQNDDrawManager::SShifted& d : moved)
                    d.drawing->CQNDActiveZone::SetOrigin(
                        {d.drawing->GetOrigin().x + c.dx, d.drawing->GetOrigin().y + c.dy});
                // The shift note carries one vertical distance for each drawing and brings the
                // document size up to date itself. The single notes take both distances but leave
                // the size to the explicit call after the loop.
                if (c.dx == 0.0) {
                    m.NoteDrawingsShifted(moved);
                } else {
                    for (const CQNDDrawManager::SShifted& d : moved)
                        m.NoteDrawingMoved(d.drawing, c.dx, d.dy);
                    m.UpdateDocumentSizeNowOrAtEnd();
                }
            }
            CQNRect extent;
            m.GetDrawingsExtent(extent, false);
            // The kept rectangles are united at most once for a shift, however many drawings
            // moved, and not at all if no edge was given up.
            EXPECT_EQ(m.GetExtentTracker().GetWalkCount() - walks, c.walks ? 1u : 0u) << stage;
            CQNRect size = extent;
            m.GetView().ScaleRect(size, false);
            EXPECT_EQ(f.host.content, size) << stage << ": the document size follows";
            check(stage);
        }
        // Takes back the last shift only; in the cases with ten shifts the drawings then stand at
        // the ninth.
        f.Undo().Undo();
        check("undone");
        // Drops what was built up step by step, so the last check tells an error in keeping the
        // index from one in building it.
        m.MarkHitIndexStale();
        check("filed anew");
        if (HasFatalFailure())
            return;
    }
}

// Batches filed at once (some slots named twice, some large, inverted or not finite, some
// below the size that files at once) answer every query as the same placements made one by
// one, and later moves and removals go on from there alike; so do blocks taken out at once.
TEST(HitIndex, PlacedAtOnceAnswersAsPlacedOneByOne)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-600.0, 2400.0), size(0.0, 300.0), step(-200.0, 200.0);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // In one call out of twenty each, the bounds are enormous, inverted, or have a NaN top. Such
    // bounds must be treated alike in both indexes, whatever a query makes of them.
    auto anyBounds = [&]() -> CQNRect {
        const double x = at(random), y = at(random);
        switch (pick(20)) {
        case 0: return CQNRect(-50000, -50000, 50000, 50000);
        case 1: return CQNRect(x, y, x - 10.0, y + 5.0);
        case 2: return CQNRect(x, std::numeric_limits<double>::quiet_NaN(), x + 5.0, y);
        default: {
            // The width gets its own line so that only one draw is left in the expression below
            // and the sequence does not depend on the compiler.
            const double w = size(random);
            return CQNRect(x, y, x + w, y + size(random));
        }
        }
    };
    constexpr std::uint32_t kSlots = 600;
    // The index one is fed by single calls and all by the block calls; neither is right by
    // definition, they only have to agree.
    CQNDHitIndex one, all;
    for (int round = 0; round < 60; ++round) {
        const std::string stage = "round " + std::to_string(round);
        std::vector<CQNDHitIndex::Placement> batch;
        // The first round has 900 placements for 600 slots, so some are bound to be named twice.
        // Later ones have 20 to 89 or 100 to 699, which falls on either side of the size that is
        // filed at once.
        const int count = round == 0 ? 900 : pick(2) == 0 ? 20 + pick(70) : 100 + pick(600);
        for (int i = 0; i < count; ++i)
            batch.push_back({static_cast<std::uint32_t>(pick(kSlots)), anyBounds()});
        // In this order a slot named twice keeps its last bounds, and PlaceAll has to come to the
        // same result from the unsorted batch.
        for (const CQNDHitIndex::Placement& p : batch)
            one.Place(p.slot, p.bounds);
        all.PlaceAll(batch);
        // Up to 29 single edits follow on both, so a difference in how the batch was filed would
        // show in later moves even if the first queries agreed.
        for (int i = pick(30); i > 0; --i) {
            const auto slot = static_cast<std::uint32_t>(pick(kSlots));
            if (pick(3) == 0) {
                one.Erase(slot);
                all.Erase(slot);
            } else {
                const double dx = pick(2) == 0 ? 0.0 : step(random), dy = step(random);
                // Whether the move was accepted must match too, since a refusal leaves the slot's
                // bounds as they were.
                ASSERT_EQ(one.Move(slot, dx, dy), all.Move(slot, dx, dy)) << stage << ": slot " << slot;
            }
        }
        // A block taken out at once: slots named twice, some never filed or beyond any filed.
        if (pick(3) == 0) {
            // Numbers from 600 to 619 are never placed, so erasing them has to be harmless, and so
            // has erasing the same slot twice within a block.
            std::vector<std::uint32_t> gone;
            for (int i = pick(2) == 0 ? 10 + pick(50) : 80 + pick(400); i > 0; --i)
                gone.push_back(static_cast<std::uint32_t>(pick(kSlots + 20)));
            for (const std::uint32_t slot : gone)
                one.Erase(slot);
            all.EraseAll(gone);
        }
        ASSERT_EQ(one.GetEntryCount(), all.GetEntryCount()) << stage;
        std::vector<std::uint32_t> a, b;
        for (int k = 0; k < 80; ++k) {
            const CQNRect r = anyBounds();
            // One rectangle serves both kinds of query, with its left top corner as the point, so
            // the odd bounds above are used as questions as well.
            const CQNDHitIndex::Query q = pick(2) == 0 ? CQNDHitIndex::PointQuery(r.TopLeft()) : CQNDHitIndex::RectQuery(r);
            one.Candidates(q, a);
            all.Candidates(q, b);
            // The two may find the slots in a different order, which is not part of the
            // comparison.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            ASSERT_EQ(a, b) << stage << ": query " << k;
        }
    }
}

// Slots moved again and again (sideways, up and down, across cell edges, onto them, past the
// moves it trusts) answer every query as the plain test of their bounds as they stand does:
// the cells a slot is filed in follow its bounds, whether Move took the move or the slot was
// placed again.
TEST(HitIndex, MovedSlotsAnswerAsTheirBoundsStand)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> at(-300.0, 1200.0), size(0.0, 200.0), step(-150.0, 150.0);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr std::uint32_t kSlots = 200;
    CQNDHitIndex index;
    // The test's own record of where each slot stands; an empty entry means that the slot is not
    // filed and may not be found.
    std::vector<std::optional<CQNRect>> bounds(kSlots);
    auto place = [&](std::uint32_t slot, const CQNRect& r) {
        index.Place(slot, r);
        bounds[slot] = r;
    };
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        const double x = at(random), y = at(random);
        // One in twelve each is inverted, very large or placed exactly between the cell edges 128
        // and 256, where a rounding slip would file it in the wrong column.
        switch (pick(12)) {
        case 0: place(slot, CQNRect(x, y, x - 10.0, y + 5.0)); break;  // inverted
        case 1: place(slot, CQNRect(x, y, x + 3000.0, y + 3000.0)); break; // large
        case 2: place(slot, CQNRect(128.0, y, 256.0, y + 10.0)); break; // on cell edges
        default: place(slot, CQNRect(x, y, x + size(random), y + size(random)));
        }
    }
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 40; ++i) {
            const auto slot = static_cast<std::uint32_t>(pick(kSlots));
            // An erased slot stays out for the rest of the test, as the line below passes over
            // slots without bounds.
            if (pick(25) == 0) {
                index.Erase(slot);
                bounds[slot].reset();
                continue;
            }
            if (!bounds[slot])
                continue;
            // Whole cells, fractions and none, so that edges land on cell edges too.
            const double dx = pick(3) == 0 ? 0.0 : pick(4) == 0 ? 128.0 * (pick(3) - 1) : step(random);
            // Sideways moves of whole cells are -128, 0 or 128, and downward ones are multiples of
            // 64 from -128 to 128, so a slot standing on a cell edge can land on another.
            const double dy = pick(4) == 0 ? 0.0 : pick(4) == 0 ? 64.0 * (pick(5) - 2) : step(random);
            CQNRect& r = *bounds[slot];
            const CQNRect moved(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
            // False means that the index did not take the move, and the caller must then place the
            // slot again with the new bounds. Either way the test's record ends up the same, and
            // the queries below must agree with it.
            if (index.Move(slot, dx, dy))
                r = moved;
            else
                place(slot, moved);
        }
        std::vector<std::uint32_t> found;
        for (int k = 0; k < 20; ++k) {
            const double x = at(random), y = at(random);
            const CQNDHitIndex::Query q = pick(2) == 0 ? CQNDHitIndex::PointQuery({x, y})
                                                       : CQNDHitIndex::RectQuery(CQNRect(x, y, x + size(random), y + size(random)));
            index.Candidates(q, found);
            std::sort(found.begin(), found.end());
            // Filled in rising slot order, so only the list of the index needs sorting before the
            // two are compared.
            std::vector<std::uint32_t> expected;
            for (std::uint32_t slot = 0; slot < kSlots; ++slot)
                if (bounds[slot] && CQNDHitIndex::Meets(q, *bounds[slot]))
                    expected.push_back(slot);
            ASSERT_EQ(found, expected) << "round " << round << ", query " << k;
        }
    }
}

// A row keeps each entry's columns packed beside its slot: the widest entry rows take, one a
// cell wider, and entries at negative columns answer as the plain test of their bounds does,
// and so does a small drawing filed next to them.
TEST(HitIndex, WideEntriesAnswerAsTheirBoundsStand)
{
    constexpr double c = CQNDHitIndex::kCellSize;
    struct Case {
        const char* name;
        CQNRect bounds;
    };
    // The limits count cells touched: from 0.5 to 255.5 cells the entry meets columns 0 to 255,
    // which is 256 of them; one cell farther makes 257, and the entry is kept in the list instead.
    // Negative places check that columns left of the origin are told apart as well.
    const Case cases[] = {
        {"within one cell", CQNRect(10.0, 10.0, 20.0, 20.0)},
        {"256 cells of one row, the widest in rows", CQNRect(0.5, 10.0, 255.5 * c, 20.0)},
        {"257 cells of one row, in the list", CQNRect(0.5, 10.0, 256.5 * c, 20.0)},
        {"128 cells of two rows", CQNRect(-64.5 * c, c - 1.0, 63.5 * c, c + 1.0)},
        {"256 cells left of the origin", CQNRect(-255.5 * c, -20.0, -0.5 * c, -10.0)},
    };
    // Slots past 16 bits, so that a column spilling into the slot's bits would show.
    constexpr std::uint32_t kWide = 70001, kSmall = 70002;
    // Stands in column 3, close to or within the wide entries, so a fault in their packed columns
    // could hide it or bring it up in the wrong place.
    const CQNRect small(3.0 * c + 1.0, 5.0, 3.0 * c + 9.0, 15.0);
    for (const Case& k : cases) {
        CQNDHitIndex index;
        index.Place(kWide, k.bounds);
        index.Place(kSmall, small);
        std::vector<std::uint32_t> found;
        // Asks along the entry's top and bottom edges and along 10 and -15, which lie above and
        // below the origin's row edge. Half-cell steps begin two cells before the entry and end
        // two cells after it, so the first and last columns are crossed.
        for (double y : {k.bounds.top, k.bounds.bottom, 10.0, -15.0})
            for (double x = k.bounds.left - 2.0 * c; x <= k.bounds.right + 2.0 * c; x += c / 2.0) {
                const CQNDHitIndex::Query q = CQNDHitIndex::PointQuery({x + 0.25, y});
                index.Candidates(q, found);
                std::sort(found.begin(), found.end());
                // The wide slot has the smaller number, so adding it first leaves the expected
                // list sorted.
                std::vector<std::uint32_t> expected;
                if (CQNDHitIndex::Meets(q, k.bounds))
                    expected.push_back(kWide);
                if (CQNDHitIndex::Meets(q, small))
                    expected.push_back(kSmall);
                ASSERT_EQ(found, expected) << k.name << " at (" << x << ", " << y << ")";
            }
    }
}

// A block edit of a chart (every bar moved, grown, hidden, made or deleted in one command)
// files its drawings at once: hit tests answer as a scan does, and painting draws what a
// chart built again drawing by drawing draws, after the command, its undo and its redo.
TEST(DrawManagerHitTest, BlockEditsFiledAtOnceAnswerAndPaintAsAChartBuiltAgain)
{
    using Boxes = std::vector<CPaintBox*>;
    // The edit gets the list of boxes by reference, since the cases that make or delete drawings
    // also have to change which ones the test knows.
    struct Case {
        const char* name;
        std::function<void(DrawManagerFixture&, Boxes&)> edit;
    } cases[] = {
        {"every bar moved right across cells",
         [](DrawManagerFixture&, Boxes& boxes) {
             // A distance of 150 is more than a cell's 128, so each box leaves the columns it was
             // filed in.
             for (CPaintBox* b : boxes)
                 b->SetOrigin({b->GetOrigin().x + 150.0, b->GetOrigin().y});
         }},
        {"every bar moved down inside its cells",
         [](DrawManagerFixture&, Boxes& boxes) {
             for (CPaintBox* b : boxes)
                 b->SetOrigin({b->GetOrigin().x, b->GetOrigin().y + 1.0});
         }},
        {"every other bar grown over the whole chart",
         [](DrawManagerFixture&, Boxes& boxes) {
             // At 6000 by 6000 these boxes cover very many cells and one another, which tries both
             // the filing of large entries and the order among overlapping hits.
             for (std::size_t i = 0; i < boxes.size(); i += 2)
                 boxes[i]->SetSize({6000.0, 6000.0});
         }},
        {"every third bar hidden, the rest moved up",
         [](DrawManagerFixture&, Boxes& boxes) {
             for (std::size_t i = 0; i < boxes.size(); ++i)
                 if (i % 3 == 0)
                     boxes[i]->Hide();
                 else
                     boxes[i]->SetOrigin({boxes[i]->GetOrigin().x, boxes[i]->GetOrigin().y - 300.0});
         }},
        {"as many bars again made below the rest",
         [](DrawManagerFixture& f, Boxes& boxes) {
             // The number is taken before the loop because the loop itself appends to the list;
             // testing against the growing size would never end.
             const std::size_t n = boxes.size();
             for (std::size_t i = 0; i < n; ++i) {
                 const double x = static_cast<double>((i * 53) % 900), y = 4000.0 + static_cast<double>(i) * 10.0;
                 boxes.push_back(f.Box("new " + std::to_string(i), {x, y, x + 80, y + 12}));
             }
         }},
        {"most deleted, the rest moved onto them",
         [](DrawManagerFixture& f, Boxes& boxes) {
             // The boxes to keep are gathered first and replace the list at the end, so the test
             // does not go on with pointers to deleted drawings.
             Boxes kept;
             for (std::size_t i = 0; i < boxes.size(); ++i)
                 if (i % 4 == 0)
                     kept.push_back(boxes[i]);
                 else
                     f.Manager().Delete(boxes[i]);
             for (CPaintBox* b : kept)
                 b->SetOrigin({b->GetOrigin().x + 40.0, b->GetOrigin().y + 40.0});
             boxes = kept;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManagerFixture f;
        CQNDDrawManager& m = f.Manager();
        Boxes boxes;
        {
            CQNUpdateBracket<CQNDObject> update(m);
            // Makes 200 bars and 198 links, as the first two rows have no bar two rows above them.
            for (int i = 0; i < 200; ++i) {
                const double x = (i * 37) % 900, y = i * 20.0;
                boxes.push_back(f.Box("bar " + std::to_string(i), {x, y + 4, x + 60, y + 16}));
                if (i >= 2)
                    boxes.push_back(f.Box("link " + std::to_string(i), {x - 10, y - 36, x + 2, y + 10},
                                          &QN_CLASS_RECORD(CPaintLink)));
            }
        }
        const std::vector<CQNRect> areas = {
            {0, 0, 400, 300}, {300, 1000, 900, 1400}, {-100, 3000, 1200, 4200}, {500, 4000, 520, 4020}, {-50, -400, 2000, 8000}};
        auto check = [&](const std::string& stage) {
            for (double y = -300; y < 8200; y += 67.5)
                for (double x = -60; x < 1300; x += 97)
                    ASSERT_EQ(m.HitTest({x, y}), ScannedHit(m, {x, y})) << stage << " at " << x << "," << y;
            // The same chart made drawing by drawing, each filed alone before the next.
            DrawManagerFixture again;
            // Copies the drawings in the order of the list, since that order decides which lies on
            // top and so the painting order too.
            for (std::size_t i = 0; i < m.Count(); ++i) {
                const auto* d = dynamic_cast<const CPaintBox*>(m.At(i));
                ASSERT_NE(d, nullptr);
                // The copy must be made with the same class, because connectors are painted before
                // the other drawings of their layer.
                const ClassID* cls = d->IsKindOf(&QN_CLASS_RECORD(CPaintLink)) ? &QN_CLASS_RECORD(CPaintLink) : &QN_CLASS_RECORD(CPaintBox);
                CPaintBox* copy = again.Box(d->name, CQNRect(d->GetOrigin(), d->GetSize()), cls);
                if (!d->IsVisible())
                    copy->Hide();
                // The question makes the index file this one drawing before the next is made, so
                // the second chart never takes the way of filing many at once.
                again.Manager().HitTest({0.0, 0.0});
            }
            // The areas include a part of the chart, a tiny one of 20 by 20 and one larger than
            // the whole, as painting may look its drawings up in a different way for each.
            for (const CQNRect& area : areas)
                ASSERT_EQ(Painted(f, area), Painted(again, area)) << stage << " in " << area.left << "," << area.top;
        };
        check("built");
        {
            CQNUpdateBracket<CQNDObject> update(m);
            c.edit(f, boxes);
        }
        check("edited");
        f.Undo().Undo();
        check("undone");
        f.Undo().Redo();
        check("redone");
        if (HasFatalFailure())
            return;
    }
}

TEST(DrawManagerHot, SettingTheHotDrawingRepaintsOldAndNewOnce)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* a = f.Box("a", {0, 0, 10, 10});
    CPaintBox* b = f.Box("b", {50, 0, 60, 10});
    f.host.Reset();
    m.SetHot(a);
    EXPECT_TRUE(m.IsHot(a));
    EXPECT_EQ(f.host.invalidated.size(), 1u);
    f.host.Reset();
    m.SetHot(a);
    EXPECT_TRUE(f.host.invalidated.empty()) << "the same hot drawing repaints nothing";
    m.SetHot(b);
    // Two rectangles: a has to lose its hot look and b has to gain it. The first SetHot had no old
    // drawing and gave one.
    EXPECT_EQ(f.host.invalidated.size(), 2u);
    EXPECT_EQ(m.GetHot(), b);
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // The manager keeps only a pointer to the hot drawing, so the deletion must clear it, or
        // later questions would reach a drawing that is gone.
        m.Delete(b);
    }
    EXPECT_EQ(m.GetHot(), nullptr) << "a deleted drawing is no longer hot";
}

TEST(DrawManagerUndo, UndoAndRedoRepaintTheWholeViewAndEmptyTheSelection)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* a = f.Box("a", {0, 0, 10, 10});
    m.Select(a);
    f.host.Reset();
    ASSERT_TRUE(f.Undo().Undo());
    // At least one repaint of the whole view is asked for, without fixing the number; the redo
    // then has to add to it, which is why the count is kept.
    EXPECT_GE(f.host.wholeInvalidations, 1);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(m.GetSelectionManager()->Count(), 0u);
    const int afterUndo = f.host.wholeInvalidations;
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_GT(f.host.wholeInvalidations, afterUndo);
    CQNRect extent;
    m.GetDrawingsExtent(extent, false);
    // Compared without scaling, because the zoom is still 1 here.
    EXPECT_EQ(f.host.content, extent) << "the document size follows undo and redo";
}

TEST(DrawManagerUndo, UndoneDeletionOfAChildFollowsItsParentAgain)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* parent = f.Box("parent", {0, 0, 50, 50});
    CPaintBox* child = f.Box("child", {10, 10, 20, 20});
    {
        CQNUpdateBracket<CQNDObject> update(m);
        parent->Add(child);
        child->SetFollowsOwner(1);
    }
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // Marks the child itself instead of going through its owner, so the undo has to restore
        // its place in the parent and its following, not just the mark.
        child->MarkDeleted();
    }
    ASSERT_TRUE(f.Undo().Undo());
    ASSERT_FALSE(child->IsDeleted());
    ASSERT_EQ(child->GetOwner(), parent);
    EXPECT_EQ(child->FollowsOwner(), 1);
    {
        CQNUpdateBracket<CQNDObject> update(m);
        parent->SetOrigin({100, 0});
    }
    // The parent went from 0 to 100 across, so the child goes from 10 to 110 and keeps its y. It
    // only does so if the undo also made it hear its parent again.
    EXPECT_EQ(child->GetOrigin(), CQNPoint(110, 10));
}

TEST(DrawManagerStore, RoundTripKeepsLayersTheirOrderTheCurrentLayerAndPainting)
{
    DrawManagerFixture source;
    CQNDDrawManager& m = source.Manager();
    {
        CQNUpdateBracket<CQNDObject> update(m);
        CQNDLayer* top = m.NewLayer();
        m.SetCurrentLayer(top);
        source.Box("top", {0, 0, 10, 10});
        m.SetCurrentLayer(m.GetLayer(0));
        source.Box("bottom", {0, 0, 10, 10});
        // Makes the second layer current before storing, so a loader that simply took the first
        // would fail the check on the current layer.
        m.SetCurrentLayer(top);
        m.GetLayer(0)->SetEnabled(false);
    }
    const auto bytes = StoreKernel(source.kernel);

    DrawManagerFixture loaded;
    ASSERT_TRUE(LoadKernel(loaded.kernel, bytes));
    CQNDDrawManager& l = loaded.Manager();
    ASSERT_EQ(l.GetLayerCount(), 2u);
    EXPECT_EQ(l.GetCurrentLayer(), l.GetLayer(1));
    EXPECT_FALSE(l.GetLayer(0)->IsEnabled());
    ASSERT_EQ(l.Count(), 2u);
    EXPECT_EQ(l.GetLayer(1)->Count(), 1u);
    EXPECT_EQ(l.GetLayer(0)->Count(), 1u);
    // The loaded drawings are heard again: moving one makes the extent dirty.
    auto* first = dynamic_cast<CQNDDrawing*>(l.At(0));
    ASSERT_NE(first, nullptr);
    // Set to 0 after the load, so the one setting expected below can only come from the move.
    loaded.host.contentSets = 0;
    {
        CQNUpdateBracket<CQNDObject> update(l);
        first->SetOrigin({500, 500});
    }
    EXPECT_EQ(loaded.host.contentSets, 1);
}

TEST(DrawManagerStore, LoadWithoutLayersKeepsALayerAndPutsTheDrawingsInIt)
{
    DrawManagerFixture source;
    CQNDDrawManager& m = source.Manager();
    source.Box("a", {0, 0, 10, 10});
    source.Box("b", {20, 0, 30, 10});
    {
        // A file whose layer list is empty.
        CQNUpdateBracket<CQNDObject> update(m);
        // GetLayer(0) gives null once no layer is left, which ends the loop. Discarding a layer
        // takes it off the list without deleting its drawings, so both boxes are still stored.
        while (CQNDLayer* layer = m.GetLayer(0))
            m.DiscardLayer(layer);
    }
    ASSERT_EQ(m.GetLayerCount(), 0u);
    const auto bytes = StoreKernel(source.kernel);

    DrawManagerFixture loaded;
    ASSERT_TRUE(LoadKernel(loaded.kernel, bytes));
    CQNDDrawManager& l = loaded.Manager();
    // One layer has to be there after the load although the file named none, and the two boxes
    // have to be in it, or they would be neither painted nor hit.
    ASSERT_EQ(l.GetLayerCount(), 1u);
    CQNDLayer* current = l.GetCurrentLayer();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Count(), 2u);
    EXPECT_NE(l.HitTest({5, 5}), nullptr);
    CQNDDrawing* added = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(l);
        added = l.CreateDrawing(&QN_CLASS_RECORD(CPaintBox));
    }
    ASSERT_NE(added, nullptr);
    // New drawings must go into the same layer as the loaded ones, which shows that it is a full
    // current layer and not a stopgap for the load.
    EXPECT_EQ(added->GetLayer(), current);
}

TEST(DrawManagerPrint, DefaultPrintingReadsTheDocumentsPageSettings)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    f.Box("a", {0, 0, 10, 10});
    CQNDocument document(nullptr);
    CQNPrintingProperties& settings = *document.GetPrintingProperties();
    // Two pages across and three down make the six pages expected below.
    settings.pagesAcross = 2;
    settings.pagesDown = 3;
    settings.pageFrame = 1;
    // The margins are in tenths of a millimetre: 254 is one inch and gives printerDpiX dots from
    // the left, 127 is half an inch and gives printerDpiY / 2 from the top.
    settings.leftMargin = 254.0; // one inch
    settings.topMargin = 127.0;
    settings.headerText = u"Head";
    f.host.document = &document;
    // The printer settings belong to the application and are shared by the whole test program, so
    // they are copied first and put back at the end.
    CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
    const CQNPrinterInfo saved = printer;
    printer.SetA4Defaults();

    std::int32_t pages = 0;
    m.GetView().GetPrintingDelegate()->GetPageCount(pages);
    EXPECT_EQ(pages, 6);

    RecordingGraphics g;
    g.SetPrinting(true);
    f.host.graphics = &g;
    m.GetView().GetPrintingDelegate()->OnBeginPrinting();
    const CQNRect printable = m.GetPrintableRect();
    EXPECT_DOUBLE_EQ(m.GetHeaderRect().left, printer.printerDpiX);
    EXPECT_DOUBLE_EQ(m.GetHeaderRect().top, printer.printerDpiY / 2);
    EXPECT_EQ(printable.top, m.GetHeaderRect().bottom);
    EXPECT_DOUBLE_EQ(printable.right, printer.widthDots);

    // Two of the four flags are set, which is why exactly two lines are expected for the page
    // frame.
    m.SetPageRect({0, 0, 100, 100}, {true, false, false, true});
    m.GetView().GetPrintingDelegate()->PrintPage(0, &g);
    EXPECT_EQ(g.CallsOf("AddLine").size(), 2u) << "only the flagged page edges";
    ASSERT_EQ(g.CallsOf("DrawStringAt").size(), 1u);
    EXPECT_EQ(g.CallsOf("DrawStringAt")[0].text, u"Head");
    EXPECT_TRUE(g.CallsOf("FillPath").size() >= 1u) << "the drawing is painted";
    EXPECT_EQ(g.ClipDepth(), 0);
    EXPECT_EQ(g.TransformDepth(), 0);
    // The graphics and the document are locals declared after the fixture and so are destroyed
    // before it; the host's pointers are cleared while they still point to something.
    f.host.graphics = nullptr;
    f.host.document = nullptr;
    printer = saved;
}

TEST(DrawManagerHitTest, HandlesOfAMovedAndResizedDrawingAreHitWhereTheyShow)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* box = f.Box("box", {100, 100, 140, 120});
    {
        CQNUpdateBracket<CQNDObject> update(m);
        box->ShowHandles(255);
    }
    {
        // Moves and resizes in a later bracket than the one that made the handles, so existing
        // handles have to be laid out again instead of being placed right from the start.
        CQNUpdateBracket<CQNDObject> update(m);
        box->SetOrigin({300, 200});
        box->ResizeTo({80, 40});
    }
    for (std::uint32_t bit : {kQNDHandleLeft, kQNDHandleRight, kQNDHandleTop, kQNDHandleBottom, kQNDHandleRightTop,
                              kQNDHandleRightBottom, kQNDHandleLeftBottom, kQNDHandleLeftTop}) {
        // The handle's box is worked out anew for the size 80 by 40 and counts from the drawing's
        // corner, so its place in the view is that plus (300, 200).
        const CQNDHandleBox expected = QNDHandleBox(bit, {80, 40}, 255);
        CQNDActiveZone* handle = box->FindZoneOfClass(QNDHandleClass(bit));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->GetOrigin(), expected.origin) << bit;
        EXPECT_EQ(handle->GetViewOrigin(), CQNPoint(300 + expected.origin.x, 200 + expected.origin.y)) << bit;
        // The handle's corner that lies outside the drawing still hits it.
        const CQNPoint corner(300 + expected.origin.x + 0.5, 200 + expected.origin.y + 0.5);
        EXPECT_EQ(m.HitTest(corner), handle) << bit;
    }
    // The point lay inside the old rectangle (100, 100, 140, 120), so an entry left in the old
    // cells would still be found here.
    EXPECT_EQ(m.HitTest({110, 110}), nullptr) << "nothing is left where the box was";
}

TEST(DrawManagerScroll, ScrollIntoViewCentresARectangleOutsideTheClient)
{
    // The target puts the scaled rectangle's centre in the middle of the 400 x 300 client: for 500
    // to 600 across it is 500 - (400 - 100) / 2 = 350. At zoom 2 the last one becomes (300, 200,
    // 420, 280) and passes the right edge at 400, so it scrolls to (160, 90).
    struct Case {
        const char* name;
        double zoom;
        CQNRect doc;
        bool scrolls;
        CQNPoint to;
    } cases[] = {
        {"inside", 1, {10, 10, 50, 50}, false, {}},
        {"right of the client", 1, {500, 100, 600, 140}, true, {500 - (400 - 100) / 2.0, 100 - (300 - 40) / 2.0}},
        {"inside until zoomed", 2, {150, 100, 210, 140}, true, {300 - (400 - 120) / 2.0, 200 - (300 - 80) / 2.0}},
    };
    for (const Case& c : cases) {
        DrawManagerFixture f;
        f.Manager().SetZoom(c.zoom, c.zoom);
        // A place that no case leads to, so an untouched scroll position can be told from one that
        // was set.
        f.host.scroll = {-1, -1};
        f.Manager().ScrollIntoView(c.doc);
        if (c.scrolls)
            EXPECT_EQ(f.host.scroll, c.to) << c.name;
        else
            EXPECT_EQ(f.host.scroll, CQNPoint(-1, -1)) << c.name;
    }
}

TEST(DrawManagerPaint, StrokeOutsideTheOutlineIsRepaintedAndPrintingPaintsBeyondTheWindow)
{
    DrawManagerFixture f;
    CQNDDrawManager& m = f.Manager();
    CPaintBox* box = f.Box("box", {10, 10, 50, 50});
    // The check below only means something if the box has a stroke; the area from 50.5 to 51 lies
    // just outside the outline, which ends at 50.
    ASSERT_GT(box->GetLineWidth(), 0.0);
    // An area that meets only the stroke right of the outline.
    const CQNRect strokeOnly(50.5, 20, 51, 30);
    EXPECT_TRUE(box->IsPaintNeeded(&strokeOnly));
    const CQNRect farAway(60, 20, 70, 30);
    EXPECT_FALSE(box->IsPaintNeeded(&farAway));

    // The page shows what no window shows: a drawing far outside the 400 x 300 client.
    f.Box("far", {2000, 2000, 2100, 2100});
    RecordingGraphics printer;
    // The printing flag is what lifts the limit of the client area here: no area is passed, as in
    // the painting of a window, and yet the far box has to appear.
    printer.SetPrinting(true);
    f.paintLog.clear();
    m.Paint(printer, nullptr);
    EXPECT_EQ(f.paintLog, (std::vector<std::string>{"box", "far"}));
}
