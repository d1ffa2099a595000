#pragma once
// The owner of a Windows view inside a Qt window. CWQNViewPlane is mixed into the two
// hosting windows: CWQNViewWin (the scroll view of the frames' panes, which also prints)
// and CWQNWndWin (the plain window inside dialogs). Both are QAbstractScrollArea widgets
// whose viewport is the client area; CWQNHostWindow, their shared base, hands every event
// of the viewport, the keyboard and the scroll bars to the view first.
//
// What the host window does differently from a stock scroll area: it never scrolls by
// itself (arrows, wheel and bar actions all go through the view, which decides the
// position), it accepts every mouse press (an ignored press hands the mouse grab to the
// parent and breaks every drag), and it has mouse tracking on.

#include <QAbstractScrollArea>

#include <memory>

class CWQNView;
class IQNDocument;

class CWQNViewPlane {
public:
    CWQNViewPlane();
    virtual ~CWQNViewPlane();
    CWQNViewPlane(const CWQNViewPlane&) = delete;
    CWQNViewPlane& operator=(const CWQNViewPlane&) = delete;

    // Makes a view bound to this plane; derived planes may make a derived view.
    virtual std::unique_ptr<CWQNView> CreateView();
    // The view, made on first use.
    CWQNView* GetView();
    bool HasView() const { return m_view != nullptr; }

    // The hosting window and its client area.
    virtual QAbstractScrollArea* GetHostWindow() = 0;
    virtual QWidget* GetClientWindow() = 0;
    // The framework document shown in the window; none by default.
    virtual IQNDocument* GetFrameworkDocument() { return nullptr; }

protected:
    // Deletes the view while the window still exists.
    void DestroyView();

private:
    std::unique_ptr<CWQNView> m_view;
};

class CWQNHostWindow : public QAbstractScrollArea, public CWQNViewPlane {
public:
    explicit CWQNHostWindow(QWidget* parent = nullptr);
    ~CWQNHostWindow() override;

    QAbstractScrollArea* GetHostWindow() override { return this; }
    QWidget* GetClientWindow() override { return viewport(); }

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
