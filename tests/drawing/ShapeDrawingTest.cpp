// Shape drawings: building figures, their editable points, hit tests, the frame fitted to the
// figures, the overhang, the stored form, undo and deletion.

#include "ShapeFixture.h"

#include "drawing/kernel/QNDStyleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>
#include <string>

using namespace qn::test;

namespace {

// Builds shape drawings from lines, arcs, curves, rectangles and ellipses and checks what the
// drawing then reports. Points given to the append and insert calls are fractions of the drawing's
// frame, while hit tests, bands and the frame itself are in diagram units, so most expected values
// come from scaling by the frame and adding its origin. Edits run inside an update bracket, and
// closing it completes one undo step. The undo tests therefore clear the history after the setup,
// and several checks wait until the bracket's block has ended.
CQNDShapeFigure* FigureOf(CQNDShapeDrawing* d, unsigned i) { return d->GetFigure(i).Get(); }

TEST(ShapeDrawing, StartsWithOneEmptyFigureAndAllEightHandles)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({10, 10, 110, 60});
    ASSERT_EQ(d->GetFigureCount(), 1u);
    EXPECT_EQ(FigureOf(d, 0)->GetShapeCount(), 0u);
    EXPECT_EQ(d->GetZoneCount(), 8u);
    // An index past the last figure is allowed and yields a reference with ID -1.
    EXPECT_EQ(d->GetFigure(1).GetID(), -1);
}

TEST(ShapeDrawing, ClosedAppendsMakeFiguresOfTheirOwnFollowedByAnEmptyOne)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendRectangle(0.1, 0.1, 0.3, 0.3);
        d->AppendEllipse(0.5, 0.5, 0.4, 0.4);
    }
    // The rectangle takes the empty figure the drawing began with, the ellipse takes the one left
    // after it, and a new empty figure follows: three in all.
    ASSERT_EQ(d->GetFigureCount(), 3u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_TRUE(FigureOf(d, i)->IsClosed()) << i;
        EXPECT_EQ(FigureOf(d, i)->GetShapeCount(), 1u) << i; // the anchor is start and end: no line
    }
    EXPECT_EQ(FigureOf(d, 0)->GetStartPoint(), CQNPoint(0.1, 0.1));
    EXPECT_EQ(FigureOf(d, 2)->GetShapeCount(), 0u);
    // After an open line the rectangle starts a figure of its own.
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine(0, 0, 1, 0);
        d->AppendRectangle(CQNRect(0.9, 0.9, 0.5, 0.5));
    }
    // The line goes into the empty figure at index 2 and leaves it open, the rectangle gets index
    // 3, and the empty figure after it is index 4.
    ASSERT_EQ(d->GetFigureCount(), 5u);
    EXPECT_FALSE(FigureOf(d, 2)->IsClosed());
    // The rectangle was given with its corners swapped, (0.9, 0.9) to (0.5, 0.5); its anchor is
    // still the corner with the smaller coordinates.
    EXPECT_EQ(FigureOf(d, 3)->GetStartPoint(), CQNPoint(0.5, 0.5));
}

TEST(ShapeDrawing, AppendLineJoinsTheLastFigure)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    d->AppendLine({0, 0}, {0.5, 0});
    d->AppendLine({0.5, 0}, {0.5, 0.5}); // from the end: one shape
    EXPECT_EQ(FigureOf(d, 0)->GetShapeCount(), 2u);
    d->AppendLine({1, 1}, {0, 1}); // from elsewhere: connecting line and the line
    // The figure ended at (0.5, 0.5), so a line from there to (1, 1) is put in first: 2 + 1 + 1 =
    // 4.
    EXPECT_EQ(FigureOf(d, 0)->GetShapeCount(), 4u);
    d->AppendArc(0, 0, 1, 1, 0, 1.0);
    d->AppendBezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    // Arcs and curves join the last figure as lines do, unlike rectangles and ellipses, so the
    // count stays at one.
    EXPECT_EQ(d->GetFigureCount(), 1u);
    // Passing true closes the figure being left before the new empty one is added.
    d->StartNewFigure(true);
    EXPECT_TRUE(FigureOf(d, 0)->IsClosed());
    EXPECT_EQ(d->GetFigureCount(), 2u);
}

TEST(ShapeDrawing, InsertChoosesTheLastFigureForAnIndexBeyondIt)
{
    struct Case {
        const char* name;
        unsigned figure;
        unsigned position;
        unsigned expectFigure;
        unsigned expectIndex;
    } cases[] = {
        {"first figure, front", 0, 0, 0, 0},
        {"-1 means the last figure", static_cast<unsigned>(-1), 0, 1, 0},
        {"beyond the count means the last figure", 7, 0, 1, 0},
        {"position beyond the shapes appends", 0, 50, 0, 1},
    };
    for (const Case& c : cases) {
        ShapeFixture f;
        CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 0});
        d->StartNewFigure(false);
        d->AppendLine({0, 1}, {1, 1});
        // Figures 0 and 1 hold one line each at this point, so position 50 in figure 0 comes down
        // to index 1, just behind its line.
        d->InsertLine({0.2, 0.2}, {0.3, 0.3}, c.figure, c.position);
        CQNDShape* inserted = FigureOf(d, c.expectFigure)->GetShape(c.expectIndex).Get();
        ASSERT_NE(inserted, nullptr) << c.name;
        EXPECT_EQ(inserted->GetStartPoint(), CQNPoint(0.2, 0.2)) << c.name;
        // Two lines plus the inserted one make 3. The new line touches neither neighbour, so a
        // connecting line, as AppendLine would add, would show up here as a fourth shape.
        EXPECT_EQ(FigureOf(d, 0)->GetShapeCount() + FigureOf(d, 1)->GetShapeCount(), 3u) << c.name;
    }
}

// Gives the point tests a drawing whose fractions are easy to convert: with a frame of 100 x 100
// at (100, 100), the fraction (0.2, 0.6) is the diagram point (120, 160). The curve sits in a
// second figure, so its ends count as figure ends and not as joints with the lines. The bracket
// closes with the constructor, before a test asks for hits.
struct PointsFixture : ShapeFixture {
    // Two joined lines and a curve in a drawing at (100, 100), 100 x 100.
    PointsFixture()
    {
        d = Drawing({100, 100, 200, 200});
        CQNUpdateBracket<CQNDObject> update(Manager());
        d->AppendLine({0, 0}, {0.5, 0});
        d->AppendLine({0.5, 0}, {0.5, 0.5});
        d->StartNewFigure(false);
        d->AppendBezier({0, 1}, {0.2, 0.6}, {0.8, 0.6}, {1, 1});
    }
    // Reduces the hit list to kind and point but keeps its order, so the cases also fix which
    // entry comes first, such as the end of one line before the start of the next at a joint.
    std::vector<std::pair<std::int32_t, CQNPoint>> Kinds(CQNPoint p)
    {
        std::vector<std::pair<std::int32_t, CQNPoint>> out;
        const auto list = d->HitPoints(p);
        for (const ShapePointHit& h : list->entries)
            out.push_back({h.kind, h.point});
        return out;
    }
    CQNDShapeDrawing* d = nullptr;
};

TEST(ShapeDrawingPoints, KindsOfFigureEndsJointsAndControlPoints)
{
    using K = std::vector<std::pair<std::int32_t, CQNPoint>>;
    // The clicks lie up to about three units off the point, and the expected point is the exact
    // one: (152, 99) finds the joint at (150, 100).
    struct Case {
        const char* name;
        CQNPoint at;
        K expect;
    } cases[] = {
        {"figure start", {101, 102}, K{{kQNDPointFigureStart, {100, 100}}}},
        {"joint of two lines", {152, 99}, K{{kQNDPointJointEnd, {150, 100}}, {kQNDPointJointStart, {150, 100}}}},
        {"figure end", {150, 153}, K{{kQNDPointFigureEnd, {150, 150}}}},
        {"control point only, not the curve's ends", {120, 161}, K{{kQNDPointControl1, {120, 160}}}},
        {"second control point", {180, 160}, K{{kQNDPointControl2, {180, 160}}}},
        {"curve end", {200, 200}, K{{kQNDPointFigureEnd, {200, 200}}}},
        {"nothing near", {130, 130}, K{}},
    };
    for (const Case& c : cases) {
        PointsFixture f;
        EXPECT_EQ(f.Kinds(c.at), c.expect) << c.name;
    }
}

TEST(ShapeDrawingPoints, ListIsForTheDrawingAndKeepsAtMostAHundredEntries)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Both ends of these lines lie at (50, 50), so 80 lines offer 160 points, more than the
        // list holds.
        for (int i = 0; i < 80; ++i)
            d->AppendLine({0.5, 0.5}, {0.5, 0.5});
    }
    auto list = d->HitPoints({50, 50});
    EXPECT_EQ(list->drawing, d);
    EXPECT_EQ(list->GetCount(), ShapePointHitList::kMaxEntries);
}

TEST(ShapeDrawingHitTest, PointsOutlinesAndInsides)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 300, 300});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 0});
        d->AppendLine({1, 0}, {1, 1}); // an open corner
        // The arguments are left, top, width and height: on this 200 x 200 frame the rectangle
        // covers (120, 200) to (180, 260), which puts the later click at (150, 230) in its centre,
        // 30 from the outline.
        d->AppendRectangle(0.1, 0.5, 0.3, 0.3);
    }
    EXPECT_EQ(d->HitTest({200, 102}), d) << "on the open outline";
    EXPECT_EQ(d->HitTest({150, 230}), d) << "inside the closed rectangle";
    // The nearest outline is the rectangle's right edge at x = 180, 20 units away and beyond the
    // reach of 10.5 for a pen of width 1.
    EXPECT_EQ(d->HitTest({200, 200}), nullptr) << "inside the open corner, far from its outline";
    EXPECT_EQ(d->HitTest({500, 500}), nullptr) << "far away";
    // Selected, a click within 4 of a line's point is the drawing, not the handle there.
    f.Manager().Select(d);
    EXPECT_EQ(d->HitTest({302, 101}), d);
    // No line ends at the bottom left corner, so nothing takes precedence over the handle there.
    // The handle is a zone of its own whose owner is the drawing.
    CQNDActiveZone* handle = d->HitTest({100, 300});
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle, d);
    EXPECT_EQ(handle->GetOwner(), d);
    // Selected, its box answers too.
    EXPECT_EQ(d->HitTest({200, 200}), d);
}

TEST(ShapeDrawingHitTest, OutlineReachFollowsThePenWidth)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 200, 200});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0.5}, {1, 0.5});
    }
    // Pen width 1: reach (1 + 20) / 2 = 10.5.
    EXPECT_EQ(d->HitTest({100, 110}), d);
    // The line runs at y = 100, so y = 110 is 10 away and within reach, while y = 111 is 11 away
    // and just outside.
    EXPECT_EQ(d->HitTest({100, 111}), nullptr);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        ShapeStyleValues v;
        v.lineColor = 0xFF0000FFu;
        v.lineStyle = 1;
        v.lineWidth = 9;
        d->ApplyStyleValues(&v);
    }
    // With pen width 9 the reach is (9 + 20) / 2 = 14.5, so a point 14 below the line now hits.
    EXPECT_EQ(d->HitTest({100, 114}), d);
}

TEST(ShapeDrawingHitTest, TurnedDrawingIsHitWhereItsFiguresAreShown)
{
    // A horizontal line through a 100 x 20 drawing turned a quarter clockwise about its
    // origin (100, 100) shows as the vertical line x = 90, y 100 to 200.
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 200, 120});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Unturned, this line lies at y = 110. Its middle (150, 110) is (50, 10) from the origin,
        // and the quarter turn makes that (-10, 50), which is the point (90, 150).
        d->AppendLine({0, 0.5}, {1, 0.5});
        d->SetAngle(std::numbers::pi / 2);
    }
    EXPECT_EQ(d->HitTest({90, 150}), d);
    // This is the line's middle before the turn; a hit here would mean the angle was ignored.
    EXPECT_EQ(d->HitTest({150, 110}), nullptr);
}

TEST(ShapeDrawing, CollectZonesInRectAddsTheDrawingWhenAFigureMeetsTheBand)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 1});
    }
    std::vector<CQNDActiveZone*> zones;
    d->CollectZonesInRect(zones, {40, 45, 60, 55});
    // The drawing itself is added, once, and not its figures or shapes.
    EXPECT_EQ(zones, std::vector<CQNDActiveZone*>{d});
    zones.clear();
    // The line is the diagonal y = x, and at x = 70 to 90 it is well below this band. Overlapping
    // the frame is not enough to be collected.
    d->CollectZonesInRect(zones, {70, 10, 90, 30}); // inside the frame, off the line
    EXPECT_TRUE(zones.empty());
    d->CollectZonesInRect(zones, {200, 200, 300, 300});
    EXPECT_TRUE(zones.empty());
}

TEST(ShapeDrawingFrame, FitToAHorizontalLineGivesHeightOne)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 300, 300});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0.25, 0.5}, {0.75, 0.5});
        d->FitFrameToFigures();
    }
    // The line spans (150, 200) to (250, 200) in diagram units, which gives the new origin and the
    // width of 100. Its height is 0 and becomes 1, since points are kept as fractions of the frame
    // and a height of 0 could not carry them.
    EXPECT_EQ(d->GetOrigin(), CQNPoint(150, 200));
    EXPECT_EQ(d->GetSize(), CQNSize(100, 1));
    CQNDShape* line = FigureOf(d, 0)->GetShape(0).Get();
    // The points are rewritten as fractions of the new frame so that the line stays where it was:
    // 0.25 and 0.75 across the old width become 0 and 1.
    EXPECT_EQ(line->GetStartPoint(), CQNPoint(0, 0));
    EXPECT_EQ(line->GetEndPoint(), CQNPoint(1, 0));
}

TEST(ShapeDrawingFrame, FitTakesInTheCurveAndKeepsEverythingInPlace)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendBezier({0, 0}, {0, 2}, {1, 2}, {1, 0}); // dips to y 150
        d->FitFrameToFigures();
    }
    EXPECT_EQ(d->GetOrigin(), CQNPoint(0, 0));
    // The frame follows the curve and not its control points, which lie at y 200. Halfway along,
    // the curve reaches 0.75 * 2 = 1.5 of the old height, hence 150.
    EXPECT_EQ(d->GetSize(), CQNSize(100, 150));
    auto* curve = dynamic_cast<CQNDShapeBezier*>(FigureOf(d, 0)->GetShape(0).Get());
    // The control point stays at y 200 on the diagram, so its fraction changes from 2 to 200 /
    // 150, about 1.33, and may lie outside 0 to 1.
    EXPECT_NEAR(curve->GetControlPoint1().y * 150, 200, 1e-9);
}

TEST(ShapeDrawingFrame, FitWithoutLinesOrCurvesLeavesTheFrame)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 300, 300});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendEllipse(0, 0, 1, 1);
        d->FitFrameToFigures();
    }
    EXPECT_EQ(d->GetOrigin(), CQNPoint(100, 100));
    EXPECT_EQ(d->GetSize(), CQNSize(200, 200));
}

TEST(ShapeDrawingFrame, OverhangWidensTheNextRepaintOnceAfterAShrink)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 200, 200});
    CQNDShapeLine* line = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1.5, 1}); // 50 past the right edge
        // The line is kept at hand because the next block moves its end directly, without going
        // through the drawing.
        line = dynamic_cast<CQNDShapeLine*>(FigureOf(d, 0)->GetShape(0).Get());
        d->UpdateOverhang();
    }
    // The line ends at x = 250 and the frame at 200: 50 beyond the edge plus the margin of 12
    // makes 62.
    EXPECT_DOUBLE_EQ(d->GetOverhang(), 62);
    EXPECT_DOUBLE_EQ(d->GetLineWidth(), 62);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        line->SetEndPoint({1, 1});
        d->UpdateOverhang();
    }
    EXPECT_DOUBLE_EQ(d->GetOverhang(), 12);
    // GetLineWidth reports the larger of the old and new overhang here, so that the area the
    // longer line covered is repainted too.
    EXPECT_DOUBLE_EQ(d->GetLineWidth(), 62); // the old extent once more
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Nothing has changed since the last call, but a further update is what drops the
        // remembered 62.
        d->UpdateOverhang();
    }
    EXPECT_DOUBLE_EQ(d->GetLineWidth(), 12);
}

TEST(ShapeDrawingFrame, OverhangWithoutPointsIsMeasuredFromTheFrame)
{
    // Arcs bring no points to measure: the extent is the frame itself, not (0, 0), so a
    // drawing far from the origin keeps the plain margin of 12.
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({500, 500, 600, 600});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendArc(0, 0, 1, 1, 0, 1);
        d->UpdateOverhang();
    }
    EXPECT_DOUBLE_EQ(d->GetOverhang(), 12);
}

TEST(ShapeDrawing, ApplyStyleValuesGivesTheDrawingItsOwnStyle)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    // The fields are filled by position, so reordering the struct would change what is tested. The
    // fifth value is not read back below.
    ShapeStyleValues v{0x80FF0000u, 3, 4, 0xFF00FF00u, 0xFFFFFFFFu, 2, 5, 19};
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->ApplyStyleValues(&v);
    }
    CQNDStyle* own = d->GetStyle(true);
    ASSERT_NE(own, nullptr);
    auto color = [&](std::int32_t id) { return dynamic_cast<IQNStyleAttribColor*>(own->GetAttrib(id, true))->Get(); };
    auto integer = [&](std::int32_t id) {
        return dynamic_cast<IQNStyleAttribVariant*>(own->GetAttrib(id, true))->GetValue().ToInt();
    };
    // The lower three bytes come out in reverse: 0x80FF0000 gives 0x80, 0x00, 0x00, 0xFF, so the
    // packed form runs alpha, blue, green, red from the top byte down. The fill colour reads the
    // same either way and would not show a mix-up.
    EXPECT_EQ(color(QND_ATTR_LINE_COLOR), TM_COLOR::FromArgb(1, 0x80, 0x00, 0x00, 0xFF));
    EXPECT_EQ(color(QND_ATTR_FILL_COLOR), TM_COLOR::FromArgb(1, 0xFF, 0x00, 0xFF, 0x00));
    EXPECT_EQ(integer(QND_ATTR_LINE_STYLE), 3);
    EXPECT_EQ(integer(QND_ATTR_LINE_WIDTH), 4);
    EXPECT_EQ(integer(QND_ATTR_FILL_KIND), 2);
    EXPECT_EQ(integer(QND_ATTR_ARROW_START), 5);
    EXPECT_EQ(integer(QND_ATTR_ARROW_END), 19);
    // A second set replaces the own style instead of piling styles up.
    CQNDStyleManager* styles = f.Manager().GetStyleManager();
    // The count is taken after the first set, when the drawing already has its own style; a style
    // left behind by the second set would raise it.
    const std::size_t before = styles->GetStyleCount();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->ApplyStyleValues(&v);
    }
    EXPECT_EQ(styles->GetStyleCount(), before);
}

TEST(ShapeDrawing, EditsAreOneUndoStepAndDeletionTakesFiguresAndShapes)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    // Clearing the history leaves the edit below as its first step, so one Undo takes back that
    // edit and not the making of the drawing.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 0});
        d->AppendLine({1, 1}, {0, 1});
    }
    CQNDShapeFigure* figure = FigureOf(d, 0);
    // The second line starts away from the first one's end, so a line from (1, 0) to (1, 1) joins
    // them.
    ASSERT_EQ(figure->GetShapeCount(), 3u);
    CQNDShape* first = figure->GetShape(0).Get();
    ASSERT_TRUE(f.Undo().Undo());
    // The two appended lines and the connecting one leave together, because one bracket held both
    // calls. The figure itself was there before and stays.
    EXPECT_EQ(figure->GetShapeCount(), 0u);
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(figure->GetShapeCount(), 3u);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.Manager().Delete(d);
    }
    // Deletion marks the objects and keeps them for undo, which is why the pointers taken earlier
    // can still be asked here.
    EXPECT_TRUE(figure->IsDeleted());
    EXPECT_TRUE(first->IsDeleted());
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(d->IsDeleted());
    EXPECT_FALSE(figure->IsDeleted());
    EXPECT_FALSE(first->IsDeleted());
}

TEST(ShapeDrawing, ResetFiguresDeletesTheOldOnesForUndo)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 0});
    }
    CQNDShapeFigure* old = FigureOf(d, 0);
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->ResetFigures();
    }
    EXPECT_TRUE(old->IsDeleted());
    ASSERT_EQ(d->GetFigureCount(), 1u);
    EXPECT_EQ(FigureOf(d, 0)->GetShapeCount(), 0u);
    ASSERT_TRUE(f.Undo().Undo());
    // Undo brings back the same figure object and not a copy, so pointers to it hold again.
    EXPECT_EQ(FigureOf(d, 0), old);
    EXPECT_FALSE(old->IsDeleted());
}

// Every figure's shapes as class name and points, for comparing drawings.
std::vector<std::string> Describe(CQNDShapeDrawing* d)
{
    // Numbers go through to_string with six decimals, so smaller differences than that do not show
    // when two descriptions are compared.
    std::vector<std::string> out;
    for (unsigned i = 0; i < d->GetFigureCount(); ++i) {
        CQNDShapeFigure* fig = FigureOf(d, i);
        out.push_back("figure closed=" + std::to_string(fig->IsClosed()) + " " + std::to_string(fig->GetStartPoint().x) +
                      "," + std::to_string(fig->GetEndPoint().y));
        for (unsigned s = 0; s < fig->GetShapeCount(); ++s) {
            CQNDShape* shape = fig->GetShape(s).Get();
            std::string line = shape->GetClassID()->GetName();
            for (CQNPoint p : {shape->GetStartPoint(), shape->GetEndPoint()})
                line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            // One coordinate per control point goes in, x of the first and y of the second, which
            // is enough to notice a swapped or lost point but does not compare both in full.
            if (auto* b = dynamic_cast<CQNDShapeBezier*>(shape))
                line += " " + std::to_string(b->GetControlPoint1().x) + "," + std::to_string(b->GetControlPoint2().y);
            // The start angle is not written; a wrong one would have to show through the start and
            // end points above.
            if (auto* a = dynamic_cast<CQNDShapeArc*>(shape))
                line += " " + std::to_string(a->GetRect().right) + "," + std::to_string(a->GetSweepAngle());
            if (auto* r = dynamic_cast<CQNDShapeRectangle*>(shape))
                line += " " + std::to_string(r->GetRect().left) + "," + std::to_string(r->GetRect().bottom);
            out.push_back(line);
        }
    }
    return out;
}

// Finds the living shape drawing of a kernel, or null when there is none, which the refused load
// relies on. With several, the last one visited would be returned, so it suits tests that keep a
// single drawing.
CQNDShapeDrawing* OnlyShapeDrawing(CQNDrawKernel& kernel)
{
    CQNDShapeDrawing* found = nullptr;
    for (const auto& [id, object] : kernel.GetObjectManager().GetObjects())
        if (auto* d = dynamic_cast<CQNDShapeDrawing*>(object); d && d->IsAlive())
            found = d;
    return found;
}

TEST(ShapeDrawingStore, EveryShapeKindSurvivesStoreAndLoad)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({10, 20, 210, 120});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {0.5, 0.25});
        d->AppendArc(0, 0, 1, 1, 0.5, 1.25);
        d->AppendBezier({0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8});
        d->StartNewFigure(true);
        d->AppendRectangle(0.2, 0.3, 0.4, 0.5);
        // The negative width has to come back in whatever form the ellipse keeps it, since the
        // description taken before storing is the measure.
        d->AppendEllipse(0.6, 0.7, -0.2, 0.1);
    }
    const auto expected = Describe(d);
    const auto bytes = StoreKernel(f.kernel);
    ShapeFixture g;
    ASSERT_TRUE(LoadKernel(g.kernel, bytes));
    CQNDShapeDrawing* loaded = OnlyShapeDrawing(g.kernel);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Describe(loaded), expected);
    EXPECT_EQ(loaded->GetOrigin(), CQNPoint(10, 20));
    EXPECT_EQ(loaded->GetZoneCount(), 8u); // the stored handles, none made twice
    // Loading made no figure of its own: every alive figure is one of the drawing's.
    unsigned figures = 0;
    for (const auto& [id, object] : g.kernel.GetObjectManager().GetObjects())
        if (dynamic_cast<CQNDShapeFigure*>(object) && object->IsAlive())
            ++figures;
    EXPECT_EQ(figures, loaded->GetFigureCount());
}

TEST(ShapeDrawingStore, LiveCopyWritesNothing)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    d->SetLiveCopy(true);
    auto file = CQNMemoryFile::MakeGrowable(256, 1 << 12);
    CQNArch archive(*file, false);
    d->Serialize(archive);
    // Flushing first pushes out what the archive may still hold in its buffer, so a position of 0
    // really means that nothing was written.
    archive.Flush();
    EXPECT_EQ(file->Tell(), 0);
}

TEST(ShapeDrawingStore, DamagedShapeValuesRefuseTheWholeTable)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0.25, 0.5}, {0.75, 0.5});
    }
    auto bytes = StoreKernel(f.kernel);
    // The line's end y, 0.5, becomes a NaN.
    const double half = 0.5;
    const std::uint8_t* h = reinterpret_cast<const std::uint8_t*>(&half);
    auto at = std::search(bytes.begin(), bytes.end(), h, h + 8);
    // Searching on from next + 1 ends with the last match. If 0.5 does not occur, at stays at the
    // end and the assertion below stops the test before the copy.
    for (auto next = at; next != bytes.end(); next = std::search(next + 1, bytes.end(), h, h + 8))
        at = next; // the last 0.5 written is the line's end y
    ASSERT_NE(at, bytes.end());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Eight bytes replace eight, so lengths and later positions in the data stay right and the bad
    // value is what the load meets.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&nan), 8, at);
    ShapeFixture g;
    EXPECT_FALSE(LoadKernel(g.kernel, bytes));
    // One bad coordinate leaves no living drawing behind, not even one without its line.
    EXPECT_EQ(OnlyShapeDrawing(g.kernel), nullptr);
}

TEST(ShapeDrawing, CopyFiguresAppendsClonesAndTakesTheRunTimeFlags)
{
    ShapeFixture f;
    CQNDShapeDrawing* a = f.Drawing({0, 0, 100, 100});
    CQNDShapeDrawing* b = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        a->AppendLine({0, 0}, {1, 1});
        // The flag is set before the copy because CopyFigures takes it over together with the
        // figures.
        a->SetLiveCopy(true);
        b->CopyFigures(*a);
    }
    ASSERT_EQ(b->GetFigureCount(), 2u); // its own empty figure, then the clone
    CQNDShape* copied = FigureOf(b, 1)->GetShape(0).Get();
    // The target gets a line of its own, so editing one drawing leaves the other alone.
    EXPECT_NE(copied, FigureOf(a, 0)->GetShape(0).Get());
    EXPECT_EQ(copied->GetEndPoint(), CQNPoint(1, 1));
    EXPECT_TRUE(b->IsLiveCopy());
}

} // namespace

namespace {

TEST(ShapeDrawing, CloneCarriesTheFiguresNotAnEmptyOne)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({10, 10, 110, 110});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        d->AppendLine({0, 0}, {1, 1});
    }
    // Clone makes new objects, so it runs inside a bracket too; this one stays open until the test
    // ends.
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    auto* copy = dynamic_cast<CQNDShapeDrawing*>(d->Clone());
    ASSERT_NE(copy, nullptr);
    // A new drawing starts with an empty figure, as the CopyFigures test shows for its target; the
    // clone must not keep that one in front of the copied figure.
    ASSERT_EQ(copy->GetFigureCount(), 1u);
    CQNDShape* line = copy->GetFigure(0).Get()->GetShape(0).Get();
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line, d->GetFigure(0).Get()->GetShape(0).Get());
    EXPECT_EQ(line->GetEndPoint(), CQNPoint(1, 1));
    EXPECT_EQ(copy->GetOrigin(), CQNPoint(10, 10));
}

} // namespace
