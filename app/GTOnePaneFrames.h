#pragma once
// The windows of the network diagram, the project list and the resource sheet: one pane each,
// titled after the document and the view. Their views come with their controllers; until
// then the pane is empty.

#include "app/MainFrm.h"
#include "app/VantrelProjectView.h"

#include <QMdiSubWindow>
#include <QString>

class CGTFramePlacement;
class CGTListController;
class CGTNetDiagramController;
class CGTNetDiagramViewData;
class CGTProjectController;
class CGTResourceController;
class CWQNViewWin;

class CGTOnePaneFrame : public QMdiSubWindow, public IGTChildFrame {
public:
    CGTOnePaneFrame(CVantrelProjectDoc& document, EGTViewKind kind, QWidget* parent = nullptr);
    ~CGTOnePaneFrame() override;

    CVantrelProjectDoc* GetDocument() const override { return &m_document; }
    EGTViewKind GetViewKind() const override { return m_kind; }
    // Print and Print Preview of the view, through the pane that holds its printing delegate.
    void OnPrintCommand(int commandId) override;
    CGTViewController* GetViewController() const override { return nullptr; }
    CVantrelProjectView* GetPrintView() const override { return m_pane; }
    CWQNViewWin* GetPane() const { return m_pane; }

    void UpdateTitle() override;
    // Puts the frame on the saved placement of its kind and brings its pane forward.
    void ActivateFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::u16string PositionValue() const;

    CVantrelProjectDoc& m_document;
    EGTViewKind m_kind;
    CVantrelProjectView* m_pane = nullptr; // owned by the frame (Qt)
    CGTFramePlacement* m_placement = nullptr; // owned by the frame (Qt)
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

// The project list's and the resource sheet's window: the list's grid in the pane, its
// controller the active one while the window is. Ins adds a row's object, Del deletes the
// selected ones, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste, unless a cell is being edited.
class CGTListFrame : public CGTOnePaneFrame {
public:
    CGTListFrame(CVantrelProjectDoc& document, EGTViewKind kind, CGTListController* controller);
    ~CGTListFrame() override;

    CGTViewController* GetViewController() const override;
    CGTListController* GetListController() const { return m_controller; }
    bool OnFrameCommand(int commandId) override;
    bool UpdateFrameCommand(int commandId, QAction& action) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame's insert and delete commands.
    virtual int InsertCommand() const = 0;
    virtual int DeleteCommand() const = 0;

private:
    bool IsOneOfOurKeys(int key, Qt::KeyboardModifiers modifiers) const;

    CGTListController* m_controller; // the document's
};

class CGTProjectFrame final : public CGTListFrame {
public:
    explicit CGTProjectFrame(CVantrelProjectDoc& document);
    CGTProjectController* GetController() const;
    // Show Project: the Gantt chart of the one selected project.
    bool OnFrameCommand(int commandId) override;
    bool UpdateFrameCommand(int commandId, QAction& action) override;

protected:
    int InsertCommand() const override;
    int DeleteCommand() const override;
};

class CGTResourceFrame final : public CGTListFrame {
public:
    explicit CGTResourceFrame(CVantrelProjectDoc& document);
    CGTResourceController* GetController() const;

protected:
    int InsertCommand() const override;
    int DeleteCommand() const override;
};
