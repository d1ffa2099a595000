// Painting of a tree grid: onto the QPainter surface (offscreen, checked by pixels and kept
// as a PNG to look at) and onto the recording surface (checked by calls).
#include "GridFixture.h"

#include "platform/TMGdiPlusDraw.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "tests/support/RecordingGraphics.h"

#include <QColor>
#include <QImage>

#include <filesystem>

using namespace qn::test;

namespace {

// Header, one fixed column "Id", then "Name" (the tree column) and "Cost"; two parents with
// three children each, the second parent collapsed.
struct TreeGrid : GridFixture {
    TreeGrid()
    {
        AddColumns(3, 1);
        CQNGridControl& g = Grid();
        g.BeginUpdate();
        g.SetTreeColumn(1);
        int id = 1;
        for (int p = 0; p < 2; ++p) {
            CQNGridControlNode* parent = g.InsertNode(&Root(), -1);
            Fill(parent, id++, u"Phase " + Utf16Number(p + 1));
            parents.push_back(parent);
            for (int c = 0; c < 3; ++c)
                Fill(g.InsertNode(parent, -1), id++, u"Task " + Utf16Number(c + 1));
        }
        g.EndUpdate();
        g.SetNodeExpanded(parents[1], false);
        g.SetClientSize(360.0, 200.0);
    }
    void Fill(CQNGridControlNode* node, int id, const std::u16string& name)
    {
        CQNGridControlRow* row = node->GetRow();
        static_cast<CQNGridControlCell*>(row->GetChild(0))->SetText(Utf16Number(id));
        static_cast<CQNGridControlCell*>(row->GetChild(1))->SetText(name);
        static_cast<CQNGridControlCell*>(row->GetChild(2))->SetText(Utf16Number(id * 100));
    }
    std::vector<CQNGridControlNode*> parents;
};

QColor Pixel(const QImage& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

} // namespace

TEST(GridPaint, TreeGridRendersHeaderExpandersSortMarkSelectionAndFocus)
{
    TreeGrid f;
    CQNGridControl& g = f.Grid();
    CWQNViewWin window;
    g.SetViewService(window.GetView());
    g.GetColumn(1)->SetWidth(140.0);
    // Without an owner's comparator the sort state shows its mark but the tree stays.
    g.SortByColumn(2);
    ASSERT_TRUE(g.IsTreeShown());
    g.SetFocusCell(2, 1, true);
    g.AddRow(4);

    QImage image(360, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    {
        CTMGdiPlusDraw graphics(&image);
        g.Paint(graphics, nullptr);
    }
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "grid_tree_paint.png";
    image.save(QString::fromStdString(png.string()));

    // The background is filled past the content too.
    EXPECT_EQ(Pixel(image, 300, 150), QColor(Qt::white));
    // A grid line of the default style under the first data row, right of the fixed column.
    const QColor line = Pixel(image, 220, 39);
    EXPECT_EQ(line, QColor(222, 222, 222));
    // The selected row 4 is tinted right of the fixed column, the unselected row 3 is not.
    const QColor selected = Pixel(image, 220, 90);
    const QColor plain = Pixel(image, 220, 70);
    EXPECT_EQ(plain, QColor(Qt::white));
    EXPECT_NE(selected, plain);
    // The sort mark: dark pixels near the lower right corner of the sort column's header.
    EXPECT_LT(Pixel(image, 242 - 8, 19 - 6).lightness(), 100);
    // Layout rows: header, Phase 1, three tasks, Phase 2 (collapsed).
    EXPECT_EQ(g.GetLayoutRowCount(), 6);
    // Measured text extents are kept for fitting columns.
    EXPECT_GT(static_cast<CQNGridControlCell*>(g.GetLayoutRow(1)->GetChild(1))->GetTextExtent(), 10.0);
}

TEST(GridPaint, FixedPartsAreDrawnAfterTheScrolledOnes)
{
    TreeGrid f;
    CQNGridControl& g = f.Grid();
    g.SetScrollPosition(40.0, 20.0);
    RecordingGraphics graphics;
    g.Paint(graphics, nullptr);
    // Text draws, in order: scrolled block, header over it, fixed column, corner.
    std::vector<std::u16string> texts;
    for (const GraphicsCall& call : graphics.CallsOf("DrawString"))
        texts.push_back(call.text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), u"C0"); // the corner cell comes last
    EXPECT_EQ(graphics.ClipDepth(), 0);
    EXPECT_EQ(graphics.TransformDepth(), 0);
}

TEST(GridPaint, SortMarkPointsByDirection)
{
    struct Case {
        const char* name;
        int clicks;
        int marks;
        double tipOffset; // tip y measured from the cell's bottom
    } cases[] = {
        {"ascending", 1, 1, -10.0},
        {"descending", 2, 1, -4.0},
        {"unsorted", 3, 0, 0.0},
    };
    for (const Case& c : cases) {
        TreeGrid f;
        CQNGridControl& g = f.Grid();
        for (int i = 0; i < c.clicks; ++i)
            g.SortByColumn(2);
        RecordingGraphics graphics;
        g.Paint(graphics, nullptr);
        int marks = 0;
        for (const GraphicsCall& call : graphics.CallsOf("AddLines"))
            if (call.args.size() >= 6) {
                ++marks;
                EXPECT_DOUBLE_EQ(call.args.back(), 19.0 + c.tipOffset) << c.name;
            }
        EXPECT_EQ(marks, c.marks) << c.name;
    }
}

TEST(GridPaint, PaintingWaitsWhileTheLayoutIsStale)
{
    TreeGrid f;
    CQNGridControl& g = f.Grid();
    g.BeginUpdate();
    g.InsertNode(&f.Root(), -1);
    RecordingGraphics graphics;
    g.Paint(graphics, nullptr);
    EXPECT_TRUE(graphics.Calls().empty());
    g.EndUpdate();
    g.Paint(graphics, nullptr);
    EXPECT_FALSE(graphics.Calls().empty());
}
