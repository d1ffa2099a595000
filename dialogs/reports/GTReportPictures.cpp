/*
 * Paints the dialogs' pictures in code with QPainter, so no image files are loaded. Each public
 * function fills a pixmap of fixed size with a background, chooses a drawing by number and returns
 * the result; a number without its own case gets the default drawing. The helpers set the
 * painter's pen and brush and leave them changed, so code that draws after them must set its own.
 * Later shapes cover earlier ones, which makes the order of drawing matter.
 */
#include "dialogs/reports/GTReportPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A sheet with a dark header row over a grid, its top right corner curled.
void DrawSheet(QPainter& p, QRectF r)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    QPainterPath sheet;
    // The curl scales with the sheet: a width of 110 gives about 18.3.
    const double curl = r.width() / 6;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - curl, r.top());
    sheet.lineTo(r.right(), r.top() + curl);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.drawPath(sheet);
    // The grid starts 4 below the curl, so the two never overlap.
    const QRectF grid = r.adjusted(8, curl + 4, -8, -8);
    p.fillRect(QRectF(grid.left(), grid.top(), grid.width(), grid.height() / 6), QColor(40, 60, 100));
    p.setPen(QColor(160, 170, 190));
    // The header fills the first sixth of the grid, so the lines start at its second sixth, and
    // row 6 is the lower edge.
    for (int row = 2; row <= 6; ++row)
        p.drawLine(QPointF(grid.left(), grid.top() + row * grid.height() / 6), QPointF(grid.right(), grid.top() + row * grid.height() / 6));
    for (int col = 0; col <= 3; ++col)
        p.drawLine(QPointF(grid.left() + col * grid.width() / 3, grid.top()), QPointF(grid.left() + col * grid.width() / 3, grid.bottom()));
    p.setBrush(QColor(220, 220, 220));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawPolygon(QPolygonF({QPointF(r.right() - curl, r.top()), QPointF(r.right() - curl, r.top() + curl), QPointF(r.right(), r.top() + curl)}));
}

// The foot is the middle of the figure's lower edge, and the other sizes except the corner radius
// follow from the height. A height of 95 gives a head 19 across and a body 26.6 wide, with a gap
// of 1.9 between them.
void DrawFigure(QPainter& p, QPointF foot, double height, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double head = height / 5;
    p.drawEllipse(QPointF(foot.x(), foot.y() - height + head / 2), head / 2, head / 2);
    p.drawRoundedRect(QRectF(foot.x() - head * 0.7, foot.y() - height + head * 1.1, head * 1.4, height - head * 1.1), 4, 4);
}

} // namespace

QPixmap DrawReportPicture(int bitmapId)
{
    QPixmap picture(185, 140);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (bitmapId) {
    case 1143: // current activities: a strip of film over a table
        DrawSheet(p, QRectF(40, 40, 110, 92));
        // The strip ends at y 42 and the sheet starts at y 40, so the film must be painted second
        // to lie over the sheet's edge.
        p.fillRect(QRectF(10, 12, 165, 30), QColor(30, 30, 30));
        for (int i = 0; i < 10; ++i)
            p.fillRect(QRectF(16 + i * 16, 16, 8, 5), Qt::white), p.fillRect(QRectF(16 + i * 16, 33, 8, 5), Qt::white);
        break;
    case 1144: // assignments: three standing figures
        DrawFigure(p, QPointF(55, 125), 95, QColor(40, 90, 200));
        DrawFigure(p, QPointF(92, 125), 105, QColor(40, 160, 70));
        DrawFigure(p, QPointF(129, 125), 95, QColor(200, 50, 50));
        break;
    case 1146: // costs: coins before a chart
        p.setPen(Qt::NoPen);
        // Top and height change by the same 20, so the bars grow from 30 to 90 while all stand on
        // y 130.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(70 + i * 25, 100 - i * 20, 18, 30 + i * 20), QColor(90, 130, 200));
        p.setBrush(QColor(230, 180, 40));
        p.setPen(QPen(QColor(160, 120, 20), 1));
        // Each coin is 16 tall but only 9 higher than the one before, so it covers part of that
        // one and the stack is seen from above.
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QRectF(20, 112 - i * 9, 50, 16));
        break;
    case 1148: // overview: a fanned stack of pages
        for (int i = 0; i < 4; ++i) {
            // Moves and turns add up in the painter. Restoring the state after each page keeps the
            // angles at -24, -12, 0 and 12 degrees around the same point.
            p.save();
            p.translate(92, 125);
            p.rotate(-24 + i * 12);
            p.setPen(QPen(QColor(160, 80, 0), 1));
            p.setBrush(QColor(250, 150 + i * 15, 40));
            p.drawRect(QRectF(-35, -105, 70, 95));
            p.restore();
        }
        break;
    default: DrawSheet(p, QRectF(38, 10, 110, 120)); break;
    }
    return picture;
}

QPixmap DrawWizardPicture(int kind)
{
    QPixmap picture(120, 230);
    picture.fill(QColor(236, 241, 250));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 175, 220), 10));
    // Qt counts arc angles in sixteenths of a degree, hence the factor 16: the arc starts at 30
    // degrees and spans 120. Its ends lie outside the pixmap and are cut off.
    p.drawArc(QRectF(-90, 40, 240, 260), 30 * 16, 120 * 16);
    // A row of forward arrows near the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 100, 200));
    for (int i = 0; i < 3; ++i)
        p.drawPolygon(QPolygonF({QPointF(22 + i * 28, 196), QPointF(40 + i * 28, 206), QPointF(22 + i * 28, 216)}));
    // The sign of the page.
    const QRectF sign(30, 16, 60, 50);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    switch (kind) {
    case 0: // table columns
        p.drawRect(sign);
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(sign.left() + i * 15, sign.top()), QPointF(sign.left() + i * 15, sign.bottom()));
        break;
    case 1: // pages of projects
        // Counts down so that the front page, at the top left, is painted last. Each page is 48 by
        // 40, and the three steps of 6 and 5 together fill the sign's 60 by 50.
        for (int i = 2; i >= 0; --i)
            p.drawRect(sign.adjusted(i * 6, i * 5, -12 + i * 6, -10 + i * 5));
        break;
    case 2: // standing figures
        DrawFigure(p, QPointF(45, 66), 48, QColor(40, 90, 200));
        DrawFigure(p, QPointF(75, 66), 48, QColor(40, 160, 70));
        break;
    case 3: // a calendar with a clock
        p.drawRect(sign.adjusted(0, 0, -14, 0));
        p.fillRect(QRectF(sign.left(), sign.top(), sign.width() - 14, 10), QColor(200, 50, 50));
        // The clock's centre is at (78, 54) and its radius is 14, so it overlaps the calendar's
        // right edge at x 76.
        p.drawEllipse(QPointF(sign.right() - 12, sign.bottom() - 12), 14, 14);
        p.drawLine(QPointF(sign.right() - 12, sign.bottom() - 12), QPointF(sign.right() - 12, sign.bottom() - 22));
        break;
    case 4: // a row of time bars
        p.setBrush(QColor(50, 100, 200));
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(sign.left() + i * 15, sign.top() + 18, 12, 14));
        break;
    default: // a tree of bars
        p.setBrush(QColor(50, 100, 200));
        // The first bar is the root, 60 wide. The others are indented by 12 and shrink to 40, 36
        // and 32.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(sign.left() + (i == 0 ? 0 : 12), sign.top() + i * 13, i == 0 ? 60 : 44 - i * 4, 8));
        break;
    }
    return picture;
}
