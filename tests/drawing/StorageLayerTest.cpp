// Drawing storages, layers and the layer manager: order, z-order moves, hit tests, undo.
#include "DrawKernelFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;

namespace {

// A layer with five 10 x 10 test drawings side by side, d[0] at the bottom.
struct LayerFixture : DrawKernelFixture {
    // The undo history is not cleared here. A test that undoes therefore has to make its own
    // update last, or it takes back part of this setup.
    LayerFixture()
    {
        // Drawing i covers x from 10 * i to 10 * i + 10, so neighbours share an edge.
        for (int i = 0; i < 5; ++i)
            d.push_back(Drawing({i * 10.0, 0}, {10, 10}));
        CQNUpdateBracket<CQNDObject> update(Manager());
        layer = Manager().NewLayer();
        for (CTestDrawing* x : d)
            layer->Add(x);
    }
    // Gives one digit per place in the layer, bottom first, the digit being the drawing's index in
    // d. A drawing that is not in d leaves no digit, so tests that add others check them by
    // pointer. One digit is enough while d has at most ten entries.
    std::string Order() const
    {
        std::string s;
        for (std::size_t i = 0; i < layer->Count(); ++i)
            for (std::size_t k = 0; k < d.size(); ++k)
                if (layer->At(i) == d[k])
                    s += static_cast<char>('0' + k);
        return s;
    }
    std::vector<CTestDrawing*> d;
    CQNDLayer* layer = nullptr;
};

TEST(DrawStorage, AddAppendsOnTopAndNeverTwice)
{
    LayerFixture f;
    EXPECT_EQ(f.Order(), "01234");
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Adding a member again must not bring it to the top either: the order stays 01234, not
        // 01342.
        f.layer->Add(f.d[2]);
        f.layer->Add(nullptr);
    }
    EXPECT_EQ(f.Order(), "01234");
    EXPECT_EQ(f.layer->IndexOf(f.d[3]), 3);
    EXPECT_EQ(f.layer->IndexOf(nullptr), -1);
    EXPECT_EQ(f.layer->At(5), nullptr);
    // The cast gives the largest std::size_t, a value for which a bounds check written as index +
    // 1 would wrap to 0 and let it through.
    EXPECT_EQ(f.layer->At(static_cast<std::size_t>(-1)), nullptr);
}

TEST(DrawStorage, ZOrderMoves)
{
    // The index counts places in the finished list. Moving 1 to index 3 takes it out, leaving
    // 0234, and puts it back before 4: 02314. An index equal to the count is refused, not treated
    // as the top, which would have given 02341.
    struct Case {
        const char* name;
        int drawing;
        int op; // 0 MoveTo(index), 1 SendToBack, 2 BringToFront
        std::size_t index;
        const char* order;
    } cases[] = {
        {"index 1 to 3", 1, 0, 3, "02314"},
        {"to the count", 1, 0, 5, "01234"},
        {"to 0 is send to back", 3, 0, 0, "30124"},
        {"already there", 2, 0, 2, "01234"},
        {"send to back", 4, 1, 0, "40123"},
        {"bottom to back", 0, 1, 0, "01234"},
        {"bring to front", 0, 2, 0, "12340"},
        {"top to front", 4, 2, 0, "01234"},
    };
    for (const Case& c : cases) {
        // A new layer for every row, so that no move builds on an earlier one.
        LayerFixture f;
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            if (c.op == 0)
                f.layer->MoveTo(f.d[c.drawing], c.index);
            else if (c.op == 1)
                f.layer->SendToBack(f.d[c.drawing]);
            else
                f.layer->BringToFront(f.d[c.drawing]);
        }
        EXPECT_EQ(f.Order(), c.order) << c.name;
        // Membership survives the reordering.
        EXPECT_EQ(f.layer->IndexOf(f.d[c.drawing]) >= 0, true) << c.name;
    }
}

TEST(DrawStorage, RemoveAndUndoRestoreTheList)
{
    LayerFixture f;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The second removal reports false because the drawing is no longer listed. With d[0]
        // brought to the front, the list goes from 01234 by way of 0234 to 2340.
        EXPECT_TRUE(f.layer->Remove(f.d[1]));
        EXPECT_FALSE(f.layer->Remove(f.d[1]));
        f.layer->BringToFront(f.d[0]);
    }
    EXPECT_EQ(f.Order(), "2340");
    // The removal and the move shared one update, so a single undo takes back both.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Order(), "01234");
    // The membership test follows the restored list.
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Adding the restored member has to change nothing and file no undo step. A new step here
        // would discard the redo that the test calls next.
        f.layer->Add(f.d[1]);
    }
    EXPECT_EQ(f.Order(), "01234");
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(f.Order(), "2340");
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Clear must empty the membership record along with the list, or the following Add would
        // take d[1] for a member and skip it.
        f.layer->Clear();
        f.layer->Add(f.d[1]);
    }
    EXPECT_EQ(f.Order(), "1");
}

TEST(DrawStorage, FindOfClassWantsTheExactClass)
{
    LayerFixture f;
    CTestDrawing* shape = f.Drawing({0, 0}, {1, 1}, &QN_CLASS_RECORD(CTestShapeDrawing));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.layer->Add(shape);
    }
    EXPECT_EQ(f.layer->FindOfClass(&QN_CLASS_RECORD(CTestShapeDrawing)), shape);
    // Among several of the same class the lowest is returned, unlike hit tests, which begin at the
    // top.
    EXPECT_EQ(f.layer->FindOfClass(&QN_CLASS_RECORD(CTestDrawing)), f.d[0]);
    // A base class finds nothing: no member was created with exactly that class.
    EXPECT_EQ(f.layer->FindOfClass(&QN_CLASS_RECORD(CQNDDrawing)), nullptr);
}

TEST(DrawStorage, HitTestAndCollectionStartAtTheTop)
{
    LayerFixture f;
    CTestDrawing* over = f.Drawing({5, 0}, {10, 10}); // overlaps d[0] and d[1]
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.layer->Add(over);
    }
    // At x = 7 both d[0] and the overlapping drawing are hit and the upper one wins. At x = 2
    // there is only d[0].
    EXPECT_EQ(f.layer->HitTest({7, 5}), over);
    EXPECT_EQ(f.layer->HitTest({2, 5}), f.d[0]);
    EXPECT_EQ(f.layer->HitTest({100, 5}), nullptr);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.layer->SendToBack(over);
    }
    EXPECT_EQ(f.layer->HitTest({7, 5}), f.d[0]);
    std::vector<CQNDActiveZone*> found;
    // The rectangle reaches to x = 12 and so meets d[0], d[1] and the drawing at 5 to 15, but not
    // d[2], which starts at 20. The overlapping one was sent to the back and is therefore
    // collected last.
    f.layer->CollectZonesInRect(found, CQNRect(0, 0, 12, 1));
    const std::vector<CQNDActiveZone*> expected{f.d[1], f.d[0], over};
    EXPECT_EQ(found, expected);
}

// The storage finds places through an index kept beside the list: against a plain list over
// random removals, moves and adds (several in one update, as a batch delete does), and undo
// and redo of every update.
TEST(DrawStorage, PlacesMatchAPlainListThroughRandomEditsUndoAndRedo)
{
    DrawKernelFixture f;
    std::vector<CTestDrawing*> pool;
    // Forty drawings for a layer that starts with thirty: the other ten give Add something new and
    // Remove something that is not there.
    for (int i = 0; i < 40; ++i)
        pool.push_back(f.Drawing({i * 10.0, 0}, {10, 10}));
    CQNDLayer* layer = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        layer = f.Manager().NewLayer();
        for (int i = 0; i < 30; ++i)
            layer->Add(pool[i]);
    }
    // Drops the setup from the undo history, so that its steps and the entries of history
    // correspond one to one from here on.
    f.Undo().ClearAll();
    using Plain = std::vector<CQNDActiveZone*>;
    Plain plain(pool.begin(), pool.begin() + 30);
    std::vector<Plain> history{plain}; // history[done] is the current state
    std::size_t done = 0;
    // The seed is fixed, so a failing step can be reached again by another run.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int step = 0; step < 400; ++step) {
        const int op = static_cast<int>(random() % 10);
        // An undo or redo drawn when there is none to make falls through to the editing branch, so
        // every step does something.
        if (op == 8 && done > 0) {
            ASSERT_TRUE(f.Undo().Undo());
            plain = history[--done];
        } else if (op == 9 && done + 1 < history.size()) {
            ASSERT_TRUE(f.Undo().Redo());
            plain = history[++done];
        } else {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            // One to four edits share an update and must become one undo step together.
            for (int k = 1 + static_cast<int>(pick(4)); k > 0; --k) {
                CTestDrawing* d = pool[pick(pool.size())];
                // Looked up anew for each edit, because erasing or inserting below invalidates the
                // iterator.
                const auto it = std::find(plain.begin(), plain.end(), d);
                const int kind = static_cast<int>(random() % 5);
                if (kind == 0) {
                    EXPECT_EQ(layer->Remove(d), it != plain.end());
                    if (it != plain.end())
                        plain.erase(it);
                } else if (kind == 1) {
                    layer->Add(d);
                    if (it == plain.end())
                        plain.push_back(d);
                } else if (it != plain.end()) {
                    // To the back, to the front, or between.
                    const std::size_t to = kind == 2 ? 0 : kind == 3 ? plain.size() - 1 : pick(plain.size());
                    layer->MoveTo(d, to);
                    plain.erase(it);
                    plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(to), d);
                }
            }
            // An update that left the list as it was files no step.
            if (plain != history[done]) {
                // Cuts off the states that could have been redone. With done at 3, four entries
                // stay, 0 to 3, and the new state goes in as entry 4, which is the new done.
                history.resize(++done);
                history.push_back(plain);
            }
        }
        ASSERT_EQ(layer->Count(), plain.size()) << "step " << step;
        // Goes through the whole pool, not only the members, so that a stale place kept for a
        // removed drawing shows up as something other than -1.
        for (CTestDrawing* d : pool) {
            const auto it = std::find(plain.begin(), plain.end(), d);
            const std::int32_t expected = it == plain.end() ? -1 : static_cast<std::int32_t>(it - plain.begin());
            ASSERT_EQ(layer->IndexOf(d), expected) << "step " << step;
            ASSERT_EQ(layer->Contains(d), expected >= 0) << "step " << step;
        }
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(layer->At(i), plain[i]) << "step " << step;
    }
}

TEST(DrawLayers, FlagsAreRecordedAndUndone)
{
    LayerFixture f;
    EXPECT_TRUE(f.layer->IsVisible());
    EXPECT_TRUE(f.layer->IsEnabled());
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.layer->SetVisible(false);
        f.layer->SetEnabled(false);
    }
    EXPECT_FALSE(f.layer->IsVisible());
    EXPECT_FALSE(f.layer->IsEnabled());
    // Both flags were set in one update, so one undo has to bring back both.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_TRUE(f.layer->IsVisible());
    EXPECT_TRUE(f.layer->IsEnabled());
}

TEST(DrawLayers, ManagerOrdersAndDiscardsLayers)
{
    DrawKernelFixture f;
    CQNDDrawManager& m = f.Manager();
    // The manager starts out with one layer, and new ones are placed above it.
    CQNDLayer* base = m.GetLayer(0);
    CQNDLayer* a;
    CQNDLayer* b;
    {
        CQNUpdateBracket<CQNDObject> update(m);
        a = m.NewLayer();
        b = m.NewLayer();
        m.AddLayer(a); // already listed
        m.AddLayer(nullptr);
    }
    ASSERT_EQ(m.GetLayerCount(), 3u);
    EXPECT_EQ(m.IndexOfLayer(b), 2);
    EXPECT_EQ(m.GetLayer(3), nullptr);
    {
        CQNUpdateBracket<CQNDObject> update(m);
        // The order goes from base, a, b to b, base, a. The index 3 leaves a at the top, and
        // bringing base to the front then gives b, a, base.
        m.SendLayerToBack(b);
        m.MoveLayerTo(a, 3); // beyond the count
        m.BringLayerToFront(base);
    }
    EXPECT_EQ(m.GetLayer(0), b);
    EXPECT_EQ(m.GetLayer(1), a);
    EXPECT_EQ(m.GetLayer(2), base);
    {
        CQNUpdateBracket<CQNDObject> update(m);
        EXPECT_TRUE(m.DiscardLayer(a));
        EXPECT_FALSE(m.DiscardLayer(a));
        // A discarded layer cannot be made current, so base stays the current layer.
        EXPECT_FALSE(m.SetCurrentLayer(a));
    }
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_EQ(m.GetLayerCount(), 2u);
    EXPECT_EQ(m.GetCurrentLayer(), base);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(a->IsDeleted());
    // Undo puts the layer back in its old place between b and base, not at the end.
    EXPECT_EQ(m.IndexOfLayer(a), 1);
    EXPECT_TRUE(m.SetCurrentLayer(a));
    EXPECT_EQ(m.GetCurrentLayer(), a);
}

} // namespace
