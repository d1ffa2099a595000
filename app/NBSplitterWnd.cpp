/*
 * Holds two panes at a constant share of the usable width. The ratio is the lasting state: a drag
 * rewrites it through OnMoved, and RecalcLayout turns it back into pixel sizes after a resize, a
 * show, SetRatio or a drawing notification. The m_laying flag keeps a layout in progress from
 * re-entering itself or being read as a drag.
 */
#include "app/NBSplitterWnd.h"

#include "drawing/kernel/QNDDrawManager.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

CNBSplitterWnd::CNBSplitterWnd(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kGap);
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this](int position, int index) { OnMoved(position, index); });
}

double CNBSplitterWnd::RatioOfDrag(double x, double usable, double current)
{
    // Written as a negated comparison so that a NaN width also keeps the current ratio.
    if (!(usable > 0.0) || !std::isfinite(x))
        return current;
    return std::clamp(x / usable, 0.0, 1.0);
}

double CNBSplitterWnd::RatioFromStored(const QByteArray& bytes)
{
    double ratio = kDefaultRatio;
    // The length must match before memcpy reads that many bytes from the array.
    if (bytes.size() != static_cast<qsizetype>(sizeof ratio))
        return kDefaultRatio;
    std::memcpy(&ratio, bytes.constData(), sizeof ratio);
    return std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : kDefaultRatio;
}

QByteArray CNBSplitterWnd::StoreRatio(double ratio)
{
    return QByteArray(reinterpret_cast<const char*>(&ratio), static_cast<qsizetype>(sizeof ratio));
}

void CNBSplitterWnd::SetRatio(double ratio)
{
    m_ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : kDefaultRatio;
    if (count() > 0)
        RecalcLayout();
}

double CNBSplitterWnd::GetUsableWidth() const
{
    double usable = width() - handleWidth() - 1.0;
    // The grid's rows taller than its pane: the pane keeps room for a scroll bar.
    if (auto* grid = count() > 0 ? dynamic_cast<CWQNViewWin*>(widget(0)) : nullptr) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (grid->GetView()->GetContentRect().Height() > height() - bar)
            usable -= bar;
    }
    return usable;
}

void CNBSplitterWnd::RecalcLayout()
{
    if (count() < 2 || m_laying)
        return;
    m_laying = true;
    const double usable = GetUsableWidth();
    const int first = std::max(0, static_cast<int>(m_ratio * usable));
    // With a width of 1007, a bar of 6 and no scroll bar, 1000 is usable: a ratio of 0.5 gives 500
    // to the first pane and the remaining 501 to the second.
    const int second = std::max(0, width() - handleWidth() - first);
    setSizes({first, second});
    m_laying = false;
}

void CNBSplitterWnd::OnMoved(int position, int)
{
    if (m_laying)
        return;
    m_ratio = RatioOfDrag(position, GetUsableWidth(), m_ratio);
}

bool CNBSplitterWnd::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    // Code 0 alone leads to a new layout; other notifications are accepted without effect.
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CQNDrawKernelNotificationMessage)) &&
        static_cast<CQNDrawKernelNotificationMessage*>(notification)->GetCode() == 0)
        RecalcLayout();
    return true;
}

void CNBSplitterWnd::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    RecalcLayout();
}

void CNBSplitterWnd::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    RecalcLayout();
}
