#pragma once
// CNBSpinBut: the up-down button beside a spin edit, a small widget of ours painted with two
// arrows. A press on the upper half steps up, on the lower half down, and a held button
// repeats. Each step is one position-change notification (OnDeltaPos), which always allows
// the change and asks the target spin edit to step once: up for a delta of 0 or less (the
// up arrow gives a negative delta), down otherwise. Made without a target; the spin edit
// that creates it, or that is given it as its buddy, becomes the target.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CNBSpinEdit;

class CNBSpinBut : public QWidget {
public:
    explicit CNBSpinBut(QWidget* parent = nullptr);
    ~CNBSpinBut() override;

    virtual void SetTarget(CNBSpinEdit* target) { m_target = target; }
    CNBSpinEdit* GetTarget() const { return m_target; }
    // Answers 0: the change is allowed.
    int OnDeltaPos(int delta);

    // Delays of the auto-repeat (milliseconds).
    static constexpr int kFirstRepeat = 400;
    static constexpr int kRepeat = 80;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StepOnce();

    CNBSpinEdit* m_target = nullptr; // not owned
    QTimer m_repeat;
    int m_held = 0; // -1 the up half held, 1 the down half, 0 none
};
