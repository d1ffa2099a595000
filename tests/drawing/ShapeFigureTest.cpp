// Shape figures: building an outline, closing it, its inside and outline hits, clones and the
// deletion of its shapes with it.

#include "ShapeFixture.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Builds single figures outside a drawing and checks how they connect, close, hit, clone and
// delete their shapes. Add hands a shape over with its own start and end, as AddShape compares the
// given start with the figure's end to decide on a connecting line. Points are fractions; HitTest
// is told the width and height to scale them by, then the reach, while IntersectsRect takes a
// whole frame. Closing a figure makes its inside count as well as its outline.
struct FigureFixture : ShapeFixture {
    CQNDShapeFigure* Figure() { return Make<CQNDShapeFigure>(); }
    void Add(CQNDShapeFigure* figure, CQNDShape* shape)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        figure->AddShape(shape, shape->GetStartPoint(), shape->GetEndPoint());
    }
    // False also covers a missing shape or one of another class. The points are compared exactly,
    // which suits values passed through without arithmetic.
    bool IsLine(CQNDShapeFigure* figure, unsigned i, CQNPoint a, CQNPoint b)
    {
        auto* line = dynamic_cast<CQNDShapeLine*>(figure->GetShape(i).Get());
        return line && line->GetStartPoint() == a && line->GetEndPoint() == b;
    }
};

TEST(ShapeFigure, AddShapeConnectsAShapeThatStartsElsewhere)
{
    FigureFixture f;
    CQNDShapeFigure* figure = f.Figure();
    f.Add(figure, f.Line(0, 0, 0.5, 0));
    EXPECT_EQ(figure->GetStartPoint(), CQNPoint(0, 0));
    f.Add(figure, f.Line(0.5, 0, 0.5, 0.5)); // starts where the figure ends
    EXPECT_EQ(figure->GetShapeCount(), 2u);
    f.Add(figure, f.Line(1, 1, 0, 1)); // starts elsewhere
    ASSERT_EQ(figure->GetShapeCount(), 4u);
    // The connecting line is placed before the new one, running from the old end (0.5, 0.5) to the
    // new start (1, 1).
    EXPECT_TRUE(f.IsLine(figure, 2, {0.5, 0.5}, {1, 1}));
    EXPECT_EQ(figure->GetEndPoint(), CQNPoint(0, 1));
    EXPECT_EQ(figure->GetShape(4).GetID(), -1);
    EXPECT_EQ(figure->GetShape(4).Get(), nullptr);
}

TEST(ShapeFigure, NullShapesAreIgnored)
{
    FigureFixture f;
    CQNDShapeFigure* figure = f.Figure();
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    figure->AddShape(nullptr, {0, 0}, {1, 1});
    figure->InsertShape(nullptr, {0, 0}, {1, 1}, 0);
    EXPECT_EQ(figure->GetShapeCount(), 0u);
    EXPECT_EQ(figure->GetEndPoint(), CQNPoint(0, 0));
}

TEST(ShapeFigure, InsertShapeKeepsEndsAtTheFrontOrBackAndMakesNoLine)
{
    FigureFixture f;
    CQNDShapeFigure* figure = f.Figure();
    // The first shape sets the figure's start and needs no connecting line, though it begins away
    // from (0, 0); the count of 3 below depends on that.
    f.Add(figure, f.Line(0.2, 0, 0.4, 0));
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    // At position 0 the inserted shape's start becomes the figure's start.
    figure->InsertShape(f.Line(0, 0.5, 0.1, 0.5), {0, 0.5}, {0.1, 0.5}, 0);
    EXPECT_EQ(figure->GetStartPoint(), CQNPoint(0, 0.5));
    // Position 99 is past the end, so the shape goes to the back and its end becomes the figure's
    // end. The gap from (0.4, 0) to (0.9, 0.9) is left as it is.
    figure->InsertShape(f.Line(0.9, 0.9, 1, 1), {0.9, 0.9}, {1, 1}, 99);
    EXPECT_EQ(figure->GetShapeCount(), 3u);
    EXPECT_EQ(figure->GetEndPoint(), CQNPoint(1, 1));
    EXPECT_TRUE(f.IsLine(figure, 2, {0.9, 0.9}, {1, 1}));
}

TEST(ShapeFigure, CloseAddsTheClosingLineOnlyWhenTheEndsDiffer)
{
    struct Case {
        const char* name;
        CQNPoint lastEnd;
        bool withLine;
        unsigned shapes;
    } cases[] = {
        {"open ends, closing line", {1, 1}, true, 3},
        {"open ends, no line asked", {1, 1}, false, 2},
        {"ends meet", {0, 0}, true, 2},
    };
    for (const Case& c : cases) {
        FigureFixture f;
        CQNDShapeFigure* figure = f.Figure();
        f.Add(figure, f.Line(0, 0, 1, 0));
        f.Add(figure, f.Line(1, 0, c.lastEnd.x, c.lastEnd.y));
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        figure->Close(c.withLine);
        // This asks for the line even where the first call did not. In the second case a repeated
        // close that took effect would raise the count from 2 to 3.
        figure->Close(true); // a second close changes nothing
        EXPECT_TRUE(figure->IsClosed()) << c.name;
        EXPECT_EQ(figure->GetShapeCount(), c.shapes) << c.name;
        // The recorded end stays at the last added shape's end, even when a closing line back to
        // the start was added.
        EXPECT_EQ(figure->GetEndPoint(), c.lastEnd) << c.name;
    }
}

TEST(ShapeFigure, ClosedFigureIsHitInsideAndOpenOneOnlyOnItsOutline)
{
    FigureFixture f;
    CQNDShapeFigure* closed = f.Figure();
    CQNDShapeRectangle* rect = f.Rectangle(0.1, 0.1, 0.9, 0.9);
    f.Add(closed, rect);
    CQNDShapeFigure* open = f.Figure();
    f.Add(open, f.Rectangle(0.1, 0.1, 0.9, 0.9));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        closed->Close(true);
    }
    const CQNPoint middle{50, 50};
    // The centre is 40 from the nearest edge and the reach is 8, so the rectangle alone misses;
    // the closed figure's hit comes from its inside.
    EXPECT_FALSE(rect->HitTest(middle, 100, 100, 8));
    EXPECT_TRUE(closed->HitTest(middle, 100, 100, 8));
    EXPECT_FALSE(open->HitTest(middle, 100, 100, 8));
    EXPECT_TRUE(open->HitTest({10, 50}, 100, 100, 8));
    EXPECT_FALSE(f.Figure()->HitTest({0, 0}, 100, 100, 8)); // no shapes
}

TEST(ShapeFigure, TriangleInsideFollowsTheEvenOddRule)
{
    // (0, 0) -> (1, 0) -> (0.5, 1) -> back.
    FigureFixture f;
    CQNDShapeFigure* triangle = f.Figure();
    f.Add(triangle, f.Line(0, 0, 1, 0));
    f.Add(triangle, f.Line(1, 0, 0.5, 1));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        triangle->Close(true);
    }
    // At y = 40 the slanted sides lie at x = 20 and x = 80. From x = 50 a horizontal ray crosses
    // one side, an odd number, so the point is inside.
    EXPECT_TRUE(triangle->HitTest({50, 40}, 100, 100, 2));
    // At y = 80 the sides lie at x = 40 and x = 60, so a ray from x = 10 crosses both or neither:
    // outside, though within the triangle's box.
    EXPECT_FALSE(triangle->HitTest({10, 80}, 100, 100, 2));
    EXPECT_FALSE(triangle->HitTest({150, 40}, 100, 100, 2));
}

TEST(ShapeFigure, SmallRectangleInsideMeetsOnlyAClosedFigure)
{
    FigureFixture f;
    CQNDShapeFigure* closed = f.Figure();
    f.Add(closed, f.Ellipse(0, 0, 1, 1));
    CQNDShapeFigure* open = f.Figure();
    f.Add(open, f.Line(0, 0, 1, 0));
    f.Add(open, f.Line(1, 0, 1, 1));
    f.Add(open, f.Line(1, 1, 0, 1));
    f.Add(open, f.Line(0, 1, 0, 0));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        closed->Close(false);
    }
    const CQNRect frame(100, 100, 200, 200);
    const CQNRect inside(140, 140, 160, 160);
    // The ellipse's box holds the small rectangle, so test against the square outline too.
    EXPECT_TRUE(closed->IntersectsRect(inside, frame));
    // The square's sides are 40 away from the small rectangle, so no line meets it, and an open
    // figure has no inside to count.
    EXPECT_FALSE(open->IntersectsRect(inside, frame));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The four lines already meet, so closing sets the flag and adds no shape; the changed
        // answer below comes from the flag alone.
        open->Close(false);
    }
    EXPECT_TRUE(open->IntersectsRect(inside, frame));
    EXPECT_FALSE(open->IntersectsRect({300, 300, 310, 310}, frame));
}

TEST(ShapeFigure, CloneCopiesPointsFlagAndEveryShape)
{
    FigureFixture f;
    CQNDShapeFigure* figure = f.Figure();
    f.Add(figure, f.Line(0, 0, 1, 0));
    f.Add(figure, f.Bezier({1, 0}, {1, 1}, {0, 1}, {0, 0.5}));
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    // The curve ends at (0, 0.5) and the figure starts at (0, 0), so closing adds a third shape
    // that the clone must carry too.
    figure->Close(true);
    CQNDShapeFigure* copy = figure->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_EQ(copy->GetStartPoint(), figure->GetStartPoint());
    EXPECT_EQ(copy->GetEndPoint(), figure->GetEndPoint());
    ASSERT_EQ(copy->GetShapeCount(), figure->GetShapeCount());
    for (unsigned i = 0; i < copy->GetShapeCount(); ++i) {
        CQNDShape* a = figure->GetShape(i).Get();
        CQNDShape* b = copy->GetShape(i).Get();
        // Matching shapes must be separate objects, or a change to the copy would reach the
        // original.
        EXPECT_NE(a, b);
        EXPECT_EQ(a->GetClassID(), b->GetClassID());
        EXPECT_EQ(a->GetStartPoint(), b->GetStartPoint());
        EXPECT_EQ(a->GetEndPoint(), b->GetEndPoint());
    }
}

TEST(ShapeFigure, DeletingAFigureDeletesItsShapesAndUndoBringsThemBack)
{
    FigureFixture f;
    CQNDShapeFigure* figure = f.Figure();
    CQNDShapeLine* line = f.Line(0, 0, 1, 1);
    f.Add(figure, line);
    // With the setup steps gone, the one Undo below reverses the deletion.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        figure->MarkDeleted();
    }
    EXPECT_TRUE(line->IsDeleted());
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(figure->IsDeleted());
    EXPECT_FALSE(line->IsDeleted());
    // The figure refers to the very same line again, so its list came through deletion and undo
    // unchanged.
    EXPECT_EQ(figure->GetShape(0).Get(), line);
}

TEST(ShapeFigure, KindOfShapeByItsClassRecord)
{
    FigureFixture f;
    // A figure counts as a kind of shape itself, so a test by this class record does not tell
    // figures from the shapes in them.
    EXPECT_TRUE(f.Figure()->IsKindOf(&QN_CLASS_RECORD(CQNDShape)));
    EXPECT_TRUE(f.Line(0, 0, 1, 1)->IsKindOf(&QN_CLASS_RECORD(CQNDShape)));
}

} // namespace
