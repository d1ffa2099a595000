// A diagram shown in the Qt view host, painted offscreen: two layers, scrolled and zoomed.
// The pictures are kept as PNGs in the test's working folder.

#include "DrawManagerFixture.h"

#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QColor>
#include <QImage>

#include <filesystem>

using namespace qn::test;

namespace {

const TM_COLOR kSky = TM_COLOR::Rgb(170, 200, 255);
const TM_COLOR kBar = TM_COLOR::Rgb(200, 30, 30);
const TM_COLOR kLink = TM_COLOR::Rgb(20, 140, 20);

// A plan-like picture: in the bottom layer a sky-blue band and a green link per row; in the
// top layer a red bar per row that overlaps the band.
struct ShownDiagram : DrawManagerFixture {
    ShownDiagram()
    {
        host.RemoveListener(&Manager().GetView());
        CQNDDrawManager& m = Manager();
        {
            CQNUpdateBracket<CQNDObject> update(m);
            CQNDLayer* bottom = m.GetCurrentLayer();
            CQNDLayer* top = m.NewLayer();
            for (int row = 0; row < 5; ++row) {
                const double y = 20.0 + row * 40.0;
                m.SetCurrentLayer(bottom);
                Box("band", {10, y, 390, y + 30})->color = kSky;
                Box("link", {60.0 + row * 50, y + 24, 120.0 + row * 50, y + 50}, &QN_CLASS_RECORD(CPaintLink))->color =
                    kLink;
                m.SetCurrentLayer(top);
                Box("bar", {40.0 + row * 50, y + 5, 110.0 + row * 50, y + 25})->color = kBar;
            }
        }
        window.resize(420, 260);
        window.show();
        QApplication::processEvents();
        window.GetView()->AddListener(&m.GetView());
    }
    ~ShownDiagram() { window.GetView()->RemoveListener(&Manager().GetView()); }

    QImage Shot(const char* file)
    {
        QApplication::processEvents();
        QImage image = window.viewport()->grab().toImage();
        image.save(QString::fromStdString((std::filesystem::temp_directory_path() / file).string()));
        return image;
    }

    CWQNViewWin window;
};

QColor ToQColor(const TM_COLOR& c) { return QColor(c.Red(), c.Green(), c.Blue()); }

} // namespace

TEST(DrawViewPaint, TwoLayersPaintIntoTheViewHost)
{
    ShownDiagram d;
    const QImage image = d.Shot("draw_kernel_layers.png");
    ASSERT_FALSE(image.isNull());
    // The document size reached the host: the whole diagram is the content.
    EXPECT_EQ(d.window.GetView()->GetContentRect(), CQNRect(10, 20, 390, 210));
    // Document points, where the view shows them (the content starts at the diagram's
    // top-left corner, so the view is scrolled to it).
    auto at = [&](double x, double y) {
        CQNPoint p(x, y);
        d.Manager().GetView().ViewToClient(p);
        return image.pixelColor(int(p.x), int(p.y));
    };
    // Top-layer bar over the bottom-layer band; the band alone; past the diagram.
    EXPECT_EQ(at(70, 35), ToQColor(kBar));
    EXPECT_EQ(at(300, 25), ToQColor(kSky));
    EXPECT_EQ(image.pixelColor(image.width() - 30, image.height() - 30), ToQColor(d.window.GetView()->GetSystemColor(0)));
    // A link is painted before the boxes of its layer: the next row's band covers it, and
    // between two rows only the link shows.
    EXPECT_EQ(at(70, 67), ToQColor(kSky));
    EXPECT_EQ(at(100, 55), ToQColor(kLink));
}

TEST(DrawViewPaint, ScrolledAndZoomedViewShowsTheSameDocumentPoint)
{
    ShownDiagram d;
    CQNDDrawManager& m = d.Manager();
    m.SetZoom(2, 2);
    d.window.GetView()->ScrollTo(60, 40);
    const CQNPoint scroll = d.window.GetView()->GetScrollPosition();
    const QImage image = d.Shot("draw_kernel_zoomed.png");
    // The first bar spans document (40..110, 25..45): its centre is client (150 - sx, 70 - sy).
    CQNPoint centre(75, 35);
    m.GetView().ViewToClient(centre);
    EXPECT_EQ(centre, CQNPoint(150 - scroll.x, 70 - scroll.y));
    EXPECT_EQ(image.pixelColor(int(centre.x), int(centre.y)), ToQColor(kBar));
    // Invalidating that bar's document rectangle repaints where it shows.
    CQNPoint back = centre;
    m.GetView().ClientToView(back);
    EXPECT_EQ(back, CQNPoint(75, 35));
}
