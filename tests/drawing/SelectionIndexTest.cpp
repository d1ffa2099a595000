// The selection's position index against a plain list, through adds, removals, reorders
// and bulk removals.

#include "DrawManagerFixture.h"

#include "drawing/kernel/QNDSelectionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace qn::test;

// Runs twelve scripted steps on the selection and on a plain vector, then compares the two after
// each step. The vector is the reference and is searched in full, while the selection has to keep
// its order, its position lookup and the boxes' own selected flags in agreement. The steps build
// on one another, so their order in the table matters.
TEST(SelectionIndex, PositionsMatchAPlainListThroughEveryChange)
{
    DrawManagerFixture f;
    std::vector<CPaintBox*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(f.Box("b" + std::to_string(i), {i * 20.0, 0, i * 20.0 + 10, 10}));
    CQNDSelectionManager& selection = *f.Manager().GetSelectionManager();
    std::vector<CQNDDrawing*> model;

    enum class Op { Add, Remove, First, RemoveMany, Clear };
    struct Step {
        Op op;
        std::vector<int> which;
    };
    const Step steps[] = {
        {Op::Add, {0, 1, 2, 3, 4, 5}}, {Op::Remove, {5}},          {Op::Remove, {0}},
        {Op::First, {3}},              {Op::Add, {0, 3}},          {Op::RemoveMany, {1, 4, 6}},
        {Op::First, {0}},              {Op::Remove, {7}},          {Op::Add, {7, 6, 5}},
        {Op::Remove, {2}},             {Op::Clear, {}},            {Op::Add, {4, 2}},
    };
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        const Step& step = steps[s];
        switch (step.op) {
        case Op::Add:
            for (int i : step.which) {
                selection.Add(boxes[i]);
                // A box already listed keeps its place: step 4 adds 0 and 3 to [3, 1, 2, 4] and
                // gives [3, 1, 2, 4, 0].
                if (std::find(model.begin(), model.end(), boxes[i]) == model.end())
                    model.push_back(boxes[i]);
            }
            break;
        case Op::Remove:
            for (int i : step.which) {
                const bool listed = std::find(model.begin(), model.end(), boxes[i]) != model.end();
                // Remove reports whether the box was selected; step 7 removes box 7, which is not
                // listed, and expects false.
                EXPECT_EQ(selection.Remove(boxes[i]), listed);
                model.erase(std::remove(model.begin(), model.end(), boxes[i]), model.end());
            }
            break;
        case Op::First:
            for (int i : step.which) {
                selection.MoveTo(boxes[i], 0);
                auto it = std::find(model.begin(), model.end(), boxes[i]);
                // Moving to the front shifts the boxes before it back by one: step 3 turns [1, 2,
                // 3, 4] into [3, 1, 2, 4].
                if (it != model.end())
                    std::rotate(model.begin(), it, it + 1);
            }
            break;
        case Op::RemoveMany: {
            std::unordered_set<CQNDDrawing*> gone;
            for (int i : step.which)
                gone.insert(boxes[i]);
            // The set may name boxes that are not selected, here box 6: [3, 1, 2, 4, 0] becomes
            // [3, 2, 0].
            selection.RemoveMany(gone);
            model.erase(std::remove_if(model.begin(), model.end(), [&](CQNDDrawing* d) { return gone.count(d); }),
                        model.end());
            break;
        }
        case Op::Clear:
            selection.DeselectAll();
            model.clear();
            break;
        }
        ASSERT_EQ(selection.Count(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(selection.At(i), model[i]);
        // Looping over the eight boxes, not just the listed ones, catches a removed box that still
        // has an old position or flag.
        for (CPaintBox* b : boxes) {
            const auto it = std::find(model.begin(), model.end(), b);
            const std::int32_t expected = it == model.end() ? -1 : static_cast<std::int32_t>(it - model.begin());
            EXPECT_EQ(selection.IndexOf(b), expected) << b->name;
            EXPECT_EQ(b->IsSelected(), expected >= 0) << b->name;
        }
    }
}
