#pragma once
// The common base of the view controllers (Gantt chart, network diagram, project list,
// resource sheet). A controller maps one view of a workspace onto a grid and/or a drawing
// and has four faces: it hears the model's events (the kernel's second event manager), takes
// part in undo (its snapshot record holds nothing: undo records that it exists), hears the
// notifications of its grid, drawing and document, and prints its view.
//
// Calls: the child frames call SetActive on activation, so that exactly one controller is the
// active one (the old one gets OnDeactivate before the new one gets OnActivate). The print
// path asks GetPageCount (which runs Paginate) before OnBeginPrinting, then PrintPage per page,
// then OnEndPrinting; the document is busy in between and every command tests
// IsDocumentBusy first.
//
// Lifetime: made with the undo flag inside an update, a controller is tracked by the
// document's undo manager: undoing its creation silences both listener faces until a redo
// brings it back, and the manager deletes it when that creation can no longer be redone or
// when the manager goes. Its owner may delete it at any time before that.

#include "framework/QNView.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNStateUndoObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGTDocument;
class CGTPrintingProperties;
class CQNDDrawManager;
class CQNGridControl;
class ITMGraphics;

struct CGTViewControllerFields {
    bool operator==(const CGTViewControllerFields&) const = default;
};
using CGTViewControllerProp = CQNStateRecordT<CGTViewControllerFields>;

// One span of the print scale search: a column or row extent, and whether a page break may
// cut it.
struct GTPrintSpan {
    double extent = 0.0;
    bool splittable = false;
};

// Answers the class record of CQNListener: the controllers have none of their own.
class CGTViewController : public CQNEventListener,
                          public CQNStateUndoObject,
                          public CQNListener,
                          public IQNPrintingDelegate {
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
    // Lowers scale until every whole span fits one page and the spans, filled page by page
    // (each page starting at startOffset, the first one border narrower), need fewer than
    // pageCount pages, or pageCount passes have run. Each pass lowers the scale so that the
    // page of its number holds the span that opened the next page. A pass visits the pages,
    // not every span: runs of whole spans are measured through their prefix sums.
    virtual void ComputePrintScale(double& scale, double pageExtent, double startOffset, double border,
                                   std::int32_t pageCount, const GTPrintSpan* spans, std::int32_t spanCount);
    // Cuts the view into page columns (grid columns, then the drawing) and page rows by the
    // document's page settings and the printer of the application's printer information;
    // pageCount 0 when something cannot be printed (a message says what).
    virtual void Paginate(CQNGridControl* grid, CQNDDrawManager* drawManager, std::int32_t& pageCount);

    // With activate set: the active controller (if any) is deactivated and controller (if not
    // null) becomes the active one. With activate clear: only the active controller is
    // deactivated, leaving none.
    static void SetActive(CGTViewController* controller, bool activate);
    static CGTViewController* GetActive();

    CGTDocument* GetDocument() const { return m_document; }
    bool IsDocumentBusy() const;
    // Not printing: the frames enable their printing, zoom and insert commands by it.
    bool IsIdle() const { return !IsDocumentBusy(); }
    // -1 clears the filter and always re-filters; another id is taken only when accepted.
    void SetFilter(std::int32_t filterId);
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

    // What the last pagination found (read by PrintPage).
    std::int32_t GetPagesAcross() const { return m_pagesAcross; }
    std::int32_t GetPagesDown() const { return m_pagesDown; }
    // The pages of content the last pagination counted: its cells less those showing nothing
    // (no title page, no legend page).
    std::int32_t GetContentPageCount() const
    {
        return m_printedPages.empty() ? m_pagesAcross * m_pagesDown : static_cast<std::int32_t>(m_printedPages.size());
    }
    double GetPrintScale() const { return m_printScale; }
    const CQNRect& GetPrintableArea() const { return m_printableArea; }
    const CQNRect& GetGridExtent() const { return m_gridExtent; }
    const CQNRect& GetDrawingExtent() const { return m_drawingExtent; }
    const std::vector<double>& GetColumnBreaks() const { return m_columnBreaks; }
    const std::vector<double>& GetRowBreaks() const { return m_rowBreaks; }
    CQNGridControl* GetPrintedGrid() const { return m_printedGrid; }
    CQNDDrawManager* GetPrintedDrawManager() const { return m_printedDrawManager; }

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
    std::vector<std::int32_t> PagesWithText(const CQNGridControl& grid) const;

    CGTDocument* m_document;
    std::int32_t m_filterId = -1;
    std::int32_t m_pagesAcross = 0;
    std::int32_t m_pagesDown = 0;
    CQNRect m_printableArea;    // view units, less the margins
    CQNRect m_gridExtent;       // the printed part of the grid
    CQNRect m_drawingExtent;    // the printed part of the drawing
    double m_printScale = 1.0;  // view units to page units
    double m_borderWidth = 0.0; // view units
    double m_borderHeight = 0.0;
    std::vector<double> m_columnBreaks; // x (grid and drawing joined) where page column k ends
    std::vector<double> m_rowBreaks;    // y (grid, header included) where page row k ends
    // The page cells (row * across + column) that are printed, in order; empty: every one.
    // A cell that would show nothing (no box, only empty columns) is left out.
    std::vector<std::int32_t> m_printedPages;
    CQNGridControl* m_printedGrid = nullptr;           // observed
    CQNDDrawManager* m_printedDrawManager = nullptr;   // observed
};
