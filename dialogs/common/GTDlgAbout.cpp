/*
 * Shows a modal box of fixed size whose background is a picture painted in code. DoModal draws
 * that picture, lays the version text and a clickable address over its right half as child labels,
 * and runs the window until OK or a cancel ends it. A followed link goes to the stored opener and
 * does not close the window. Labels and picture share the size constants, so their coordinates
 * must change together.
 */
#include "dialogs/common/GTDlgAbout.h"

#include "QNVersion.h"
#include "appdata/GTTexts.h"
#include "dialogs/common/GTDialogWindow.h"
#include "platform/WQNDialogRunner.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor kPanel(27, 99, 188);
const QColor kStaticText(117, 140, 182);

// The window's background is the picture; the statics are drawn over it without a fill.
class CAboutWindow : public CGTDialogWindow {
public:
    CAboutWindow(QWidget* parent, QImage picture) : CGTDialogWindow(parent), m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kPanel);
        // Drawn unscaled from the corner, so it covers the window only because DoModal fixes the
        // window to the picture's size.
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

QLabel* MakeStatic(QWidget& parent, const QString& text, const QRect& place, const QString& name)
{
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kStaticText);
    label->setPalette(palette);
    return label;
}

} // namespace

CGTDlgAbout::CGTDlgAbout(LinkOpener opener) : m_opener(std::move(opener)) {}

QString CGTDlgAbout::GetVersionText()
{
    return QStringLiteral("Version: " QN_VERSION_STRING);
}

QImage CGTDlgAbout::MakePicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int half = kWidth / 2;

    // The emblem: a few bars of a plan, staggered like a schedule, on a night sky.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(20, 38, 74));
    sky.setColorAt(1, QColor(58, 92, 150));
    painter.fillRect(QRect(0, 0, half, kHeight), sky);
    const QColor bars[] = {QColor(240, 190, 80), QColor(120, 200, 140), QColor(230, 110, 90), QColor(150, 170, 230)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        painter.setBrush(bars[i % 4]);
        // The sixth bar (i = 5) starts at 124 and is 118 wide, so it ends at 242, past the half at
        // 225; the credits panel, painted afterwards, cuts it off there.
        painter.drawRoundedRect(QRectF(24 + i * 20, 150 + i * 30, 70 + (i % 3) * 24, 16), 4, 4);
    }

    // The panel of credits.
    painter.fillRect(QRect(half, 0, kWidth - half, kHeight), kPanel);
    // Text is drawn with the pen, which the bars left at NoPen; without this the credits would not
    // appear.
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(half + 16, 60, kWidth - half - 24, 80), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral(QN_PRODUCT_NAME));
    // Copies the painter's current font, the bold title, hence the explicit setBold(false).
    QFont small = painter.font();
    small.setPixelSize(13);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(half + 16, 150, kWidth - half - 24, 60), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Plans, schedules and tracks projects."));
    painter.drawText(QRect(half + 16, 400, kWidth - half - 24, 20), Qt::AlignLeft,
                     QStringLiteral("\u00a9 " QN_MAKER_NAME));
    return image;
}

int CGTDlgAbout::DoModal()
{
    CAboutWindow window(CGTDialogWindow::ParentForNewDialog(), MakePicture());
    window.setWindowTitle(QStringLiteral("About " QN_PRODUCT_NAME));
    window.setFixedSize(kWidth, kHeight);
    // Matches the inset of the picture's text: 225 + 16 = 241, which leaves 450 - 241 - 16 = 193
    // for the labels.
    const int left = kWidth / 2 + 16;
    const int width = kWidth - left - 16;
    MakeStatic(window, GetVersionText(), QRect(left, 240, width, 20), QStringLiteral("static1483"));
    MakeStatic(window, QStringLiteral("Web support resource"), QRect(left, 290, width, 20), QStringLiteral("static1481"));
    const QString address = QString::fromStdU16String(GTText::DlgAboutURL.Text());
    // The two-argument arg fills both markers in one pass, so a percent sequence in the address is
    // not taken for a marker; escaping keeps a quote or ampersand from breaking the tag.
    QLabel* link = MakeStatic(window, QStringLiteral("<a href=\"%1\" style=\"color:%2\">%1</a>").arg(address.toHtmlEscaped(), kStaticText.name()),
                              QRect(left, 310, width, 20), QStringLiteral("static1484"));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(link, &QLabel::linkActivated, &window, [this](const QString& target) {
        // With an empty opener the link does nothing.
        if (m_opener)
            m_opener(target.toStdU16String());
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setDefault(true);
    ok->setGeometry(kWidth - 96, kHeight - 44, 80, 28);
    QObject::connect(ok, &QPushButton::clicked, &window, [&window] { window.done(GTIdOk); });
    return RunDialog(window);
}
