#pragma once
// The windows of the network diagram, the project list and the resource sheet: one pane each,
// titled after the document and the view. Their views come with their controllers; until
// then the pane is empty.

#include "app/MainFrm.h"
#include "app/VantrelProjectView.h"

#include <QMdiSubWindow>
#include <QString>

class CGTNetDiagramController;
class CGTNetDiagramViewData;
class CWQNViewWin;

class CGTOnePaneFrame : public QMdiSubWindow, public IGTChildFrame {
public:
    CGTOnePaneFrame(CVantrelProjectDoc& document, EViewKind kind, QWidget* parent = nullptr);
    ~CGTOnePaneFrame() override;

    CVantrelProjectDoc* GetDocument() const override { return &m_document; }
    EViewKind GetViewKind() const override { return m_kind; }
    // Print and Print Preview of the view, through the pane that holds its printing delegate.
    void OnPrintCommand(int commandId) override;
    CGTViewController* GetViewController() const override { return nullptr; }
    CVantrelProjectView* GetPrintView() const override { return m_pane; }
    CWQNViewWin* GetPane() const { return m_pane; }

    void UpdateTitle();
    // Applies the saved placement of the frame kind and brings its pane forward.
    void ActivateFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::u16string PositionValue() const;

    CVantrelProjectDoc& m_document;
    EViewKind m_kind;
    CVantrelProjectView* m_pane = nullptr; // owned by the frame (Qt)
    bool m_placed = false;
};

// Shows the workspace's network diagram; its controller is the active one while the frame is
// the active window (activation may lay the diagram out again). Zoom In and Zoom Out, from the
// menu or as Ctrl+= and Ctrl+- while its pane has the keyboard, are enabled while the
// workspace is not printing.
class CGTNetDiagramFrame final : public CGTOnePaneFrame {
public:
    explicit CGTNetDiagramFrame(CVantrelProjectDoc& document);
    ~CGTNetDiagramFrame() override;

    CGTViewController* GetViewController() const override;
    CGTNetDiagramController* GetController() const;
    bool OnFrameCommand(int commandId) override;
    bool UpdateFrameCommand(int commandId, QAction& action) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // +1 zoom in, -1 zoom out, 0 not a zoom key.
    static int ZoomKey(int key, Qt::KeyboardModifiers modifiers);
    // +1 in, -1 out; nothing while the workspace prints.
    void Zoom(int direction);

    CGTNetDiagramViewData* m_viewData = nullptr; // the document's
};

class CGTProjectFrame final : public CGTOnePaneFrame {
public:
    explicit CGTProjectFrame(CVantrelProjectDoc& document) : CGTOnePaneFrame(document, ViewProjects) {}
};

class CGTResourceFrame final : public CGTOnePaneFrame {
public:
    explicit CGTResourceFrame(CVantrelProjectDoc& document) : CGTOnePaneFrame(document, ViewResources) {}
};
