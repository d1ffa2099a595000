#pragma once
// Draws the pages of a laid-out print (views/GTPrintLayout.h). The view controllers print
// through IGTPagePrinter; CGTPagePrinter is the page every view prints: borders, title, page
// number, the page's part of the grid and of the drawing, and the legend.
//
// Units: the page is laid out in view units; PrintPage maps them onto the printer's dots by
// the application's printer information, and text keeps its screen size relative to the
// content.

#include "views/print/GTPrintLayout.h"

#include <cstdint>
#include <string>

class CGTPrintingProperties;
class CQNDDrawManager;
class CQNGridControl;
class ITMGraphics;

class IGTPagePrinter {
public:
    virtual ~IGTPagePrinter() = default;
    // Page n (from 1) of the print: the title page and the legend page count when the
    // settings give them pages of their own.
    virtual void PrintPage(std::int32_t page, const CGTPrintingProperties& settings, ITMGraphics& graphics) const = 0;
};

class CGTPagePrinter final : public IGTPagePrinter {
public:
    // layout, grid and drawManager (observed; grid and drawManager may be null) must outlive
    // the printer; legend: the view's pages carry the legend of bar shapes; title: what the
    // title strip or page says.
    CGTPagePrinter(const GTPrintLayout& layout, CQNGridControl* grid, CQNDDrawManager* drawManager, bool legend,
                   std::u16string title);

    void PrintPage(std::int32_t page, const CGTPrintingProperties& settings, ITMGraphics& graphics) const override;

private:
    // The page cell (row * across + column) that content page n shows; past the printed
    // cells, the legend's own page.
    std::int32_t CellOfPage(std::int32_t n) const;
    // Borders, title and page number around the content; page shrinks to what they leave.
    void DrawFrame(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t n, std::int32_t column,
                   std::int32_t row, CQNRect& page) const;
    // The part of the grid and of the drawing between the page's breaks.
    void DrawContent(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t column, std::int32_t row,
                     const CQNRect& page) const;
    void DrawGridPart(ITMGraphics& g, const CQNRect& page, double x0, double x1, double y0, double y1) const;
    void DrawDrawingPart(ITMGraphics& g, const CQNRect& page, double x0, double x1, double y0, double y1) const;
    void DrawLegendIfDue(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t column, std::int32_t row,
                         const CQNRect& page) const;

    const GTPrintLayout& m_layout;
    CQNGridControl* m_grid;
    CQNDDrawManager* m_drawManager;
    bool m_legend;
    std::u16string m_title;
};
