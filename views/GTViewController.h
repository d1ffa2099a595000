#pragma once
// The common base of the view controllers (Gantt chart, network diagram, project list,
// resource sheet). A controller maps one view of a workspace onto a grid and/or a drawing
// and has four faces: it hears the model's events (the kernel's second event manager), takes
// part in undo (its snapshot record holds nothing: undo records that it exists), hears the
// notifications of its grid, drawing and document, and prints its view.
//
// Calls: the child frames report their activation to the main frame's active controller
// (views/GTActiveController.h), which calls OnActivate and OnDeactivate. The print
// path asks GetPageCount (which runs Paginate) before OnBeginPrinting, then PrintPage per page,
// then OnEndPrinting; the document is busy in between and every command tests
// IsDocumentBusy first.
//
// Lifetime: made with the undo flag inside an update, a controller is tracked by the
// document's undo manager: undoing its creation silences both listener faces until a redo
// brings it back, and the manager deletes it when that creation can no longer be redone or
// when the manager goes. Its owner may delete it at any time before that.

#include "appdata/GTFilterTarget.h"
#include "framework/QNView.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNStateUndoObject.h"
#include "views/print/GTPrintLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGTActiveController;
class CGTDocument;
class CGTPrintingProperties;
class CQNDDrawManager;
class CQNGridControl;
class IGTPagePrinter;
class ITMGraphics;

struct CGTViewControllerFields {
    bool operator==(const CGTViewControllerFields&) const = default;
};
using CGTViewControllerProp = CQNStateRecordT<CGTViewControllerFields>;

// Answers the class record of CQNListener: the controllers have none of their own.
class CGTViewController : public CQNEventListener,
                          public CQNStateUndoObject,
                          public CQNListener,
                          public IQNPrintingDelegate,
                          public IGTFilterTarget {
public:
    // document may be null (then neither flag does anything); it must outlive the controller.
    CGTViewController(CGTDocument* document, bool registerUndo, bool subscribe);
    ~CGTViewController() override;

    // Filters: the derived controllers re-filter their rows and say which filter ids fit them.
    virtual void ApplyFilter() {}
    virtual bool AcceptsFilter(std::int32_t /*filterId*/) { return false; }
    // After the grid and drawing are attached.
    virtual void SetupView() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // Cuts the view into page columns (grid columns, then the drawing) and page rows by the
    // document's page settings and the printer of the application's printer information
    // (views/print/GTPrintLayout.h does the arithmetic); pageCount 0 when something cannot be
    // printed (a message says what).
    virtual void Paginate(CQNGridControl* grid, CQNDDrawManager* drawManager, std::int32_t& pageCount);

    // The active controller of the main frame that last activated this one; null when none
    // is active there, or this one was never activated.
    CGTViewController* GetActive() const;
    // When this is the active one: it is deactivated, leaving none active.
    void Deactivate();

    CGTDocument* GetDocument() const { return m_document; }
    bool IsDocumentBusy() const;
    // Not printing: the frames enable their printing, zoom and insert commands by it.
    bool IsIdle() const { return !IsDocumentBusy(); }
    // -1 clears the filter and always re-filters; another id is taken only when accepted.
    void SetFilter(std::int32_t filterId) override;
    std::int32_t GetFilter() const { return m_filterId; }

    // State-undo face.
    void ResetState();
    // 1: the controller comes back (listening again); 3: it goes away (silenced).
    void OnUndoNotify(std::int32_t kind);
    void OnStateRestored(std::int32_t kind) override { OnUndoNotify(kind); }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTViewControllerProp>();
    }

    // Notification face: each controller replaces it.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // Printing face: the document is busy while a view prints.
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    // Page n (from 1) of the last pagination: borders, title, page number, the page's part of
    // grid and drawing, the legend. The graphics draws in printer dots; the page is laid out
    // in view units (screen pixels).
    void PrintPage(std::int32_t page, ITMGraphics* graphics) override;

    // The print test of Print Setup, Page Setup, Print and Print Preview: not printing, and
    // for a view with a grid, the grid holds a data row (an empty list prints no bare headings).
    virtual bool CanPrint() const { return IsIdle(); }

    // What the last pagination found (the page printer draws by it).
    const GTPrintLayout& GetPrintLayout() const { return m_layout; }
    std::int32_t GetPagesAcross() const { return m_layout.pagesAcross; }
    std::int32_t GetPagesDown() const { return m_layout.pagesDown; }
    // The pages of content the last pagination counted: its cells less those showing nothing
    // (no title page, no legend page).
    std::int32_t GetContentPageCount() const { return m_layout.ContentPageCount(); }
    double GetPrintScale() const { return m_layout.scale; }
    const CQNRect& GetGridExtent() const { return m_layout.gridExtent; }
    const CQNRect& GetDrawingExtent() const { return m_layout.drawingExtent; }
    const std::vector<double>& GetColumnBreaks() const { return m_layout.columnBreaks; }
    const std::vector<double>& GetRowBreaks() const { return m_layout.rowBreaks; }

    // The document's page settings; fallback when the document has none of the workspace's.
    const CGTPrintingProperties& GetPrintSettings(const CGTPrintingProperties& fallback) const;

protected:
    // The part of the drawing a print shows, in the drawing's units (the grid extent is set
    // when it is asked); the base prints no drawing.
    virtual CQNRect GetPrintDrawingExtent(const CGTPrintingProperties& /*settings*/) const { return CQNRect(); }
    // Whether the view's pages carry the legend of bar shapes (its own strip or page).
    virtual bool HasPrintLegend() const { return false; }
    // The boxes of a view printed without a grid, in the drawing's units: its pages end
    // between them. None: the pages end where the page size says.
    virtual std::vector<CQNRect> GetPrintBoxes() const { return {}; }
    // The grid exists and holds a row below its header.
    static bool HasDataRow(const CQNGridControl* grid);
    // What the pages' title names while the settings keep the default title (the program's
    // name): the view's project; empty: the settings' title.
    virtual std::u16string GetPrintTitle() const { return {}; }

    CGTDocument* m_document;
    std::int32_t m_filterId = -1;

private:
    friend class CGTActiveController;

    // The page columns of a grid printed alone that some cell with text falls in.
    std::vector<std::int32_t> PagesWithText(const CQNGridControl& grid) const;

    GTPrintLayout m_layout;
    std::unique_ptr<IGTPagePrinter> m_pagePrinter; // made by the last pagination
    CGTActiveController* m_activeSlot = nullptr;     // observed; it clears this when it goes
};
