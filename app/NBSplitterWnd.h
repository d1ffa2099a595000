#pragma once
// The two-pane splitter of the Gantt frame: the task grid on the left, the drawing on the
// right. It keeps the share of its usable width that the first pane gets (the ratio) and
// lays the panes out by it whenever its size or the drawing's size changes, so the grid keeps
// its share when the frame is resized. Dragging the bar sets the ratio, always within 0..1.
//
// The usable width is the inside width less the bar and one pixel, less a scroll bar's
// width while the grid's rows are taller than the pane. The frame stores the ratio under
// "SplitKoefMain" as the 8 bytes of the double.

#include "kernel/QNBroadcaster.h"

#include <QByteArray>
#include <QSplitter>

class CNBSplitterWnd : public QSplitter, public CQNListener {
public:
    static constexpr double kDefaultRatio = 0.5;
    static constexpr int kGap = 6;

    explicit CNBSplitterWnd(QWidget* parent = nullptr);

    void SetRatio(double ratio);
    double GetRatio() const { return m_ratio; }
    void RecalcLayout();
    double GetUsableWidth() const;

    // The ratio of a bar dragged to x over the usable width: within 0..1, and the ratio as it
    // was (given) when there is no usable width.
    static double RatioOfDrag(double x, double usable, double current);
    // A stored ratio: 8 bytes of a finite double, within 0..1; anything else is the default.
    static double RatioFromStored(const QByteArray& bytes);
    static QByteArray StoreRatio(double ratio);

    // The drawing's document size changed: the grid may have grown a scroll bar's need.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnMoved(int position, int index);

    double m_ratio = kDefaultRatio;
    bool m_laying = false;
};
