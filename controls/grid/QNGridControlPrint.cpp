// Printing of the grid: the whole content is scaled to fit the pages across and down of the
// document's page settings at 80 per cent of the printable area, and each page shows its
// part of the scaled grid.
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlView.h"
#include "graphics/TMGraphics.h"
#include "framework/QNApplication.h"
#include "framework/QNDocument.h"
#include "framework/QNPrintingProperties.h"

#include <algorithm>
#include <cmath>

namespace {

// The document's page settings, or the defaults (one page, no margins) without a document.
CQNPrintingProperties SettingsOf(CQNView& view)
{
    IQNDocument* document = view.GetDocument();
    CQNPrintingProperties* settings = document ? document->GetPrintingProperties() : nullptr;
    return settings ? *settings : CQNPrintingProperties();
}

} // namespace

void CQNGridControlCustom::GetPageCount(std::int32_t& count)
{
    const CQNPrintingProperties settings = SettingsOf(*m_view);
    count = std::max(1, settings.pagesAcross) * std::max(1, settings.pagesDown);
}

void CQNGridControlCustom::OnBeginPrinting()
{
    CQNPrintingProperties settings = SettingsOf(*m_view);
    const CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
    // The printing graphics draws in printer dots; the margins are tenths of a millimetre.
    const double dotsX = info.printerDpiX > 0.0 ? info.printerDpiX / 254.0 : 1.0;
    const double dotsY = info.printerDpiY > 0.0 ? info.printerDpiY / 254.0 : 1.0;
    settings.leftMargin *= dotsX;
    settings.rightMargin *= dotsX;
    settings.topMargin *= dotsY;
    settings.bottomMargin *= dotsY;
    BeginPrinting(info.widthDots, info.heightDots, settings);
}

void CQNGridControlCustom::BeginPrinting(double pageWidth, double pageHeight, const CQNPrintingProperties& settings)
{
    m_printRect = CQNRect(settings.leftMargin, settings.topMargin, pageWidth - settings.rightMargin,
                          pageHeight - settings.bottomMargin);
    m_pagesAcross = std::max(1, settings.pagesAcross);
    m_pagesDown = std::max(1, settings.pagesDown);
    // An empty axis does not limit the scale: an empty grid would divide by zero.
    const double contentWidth = GetContentRight();
    const double contentHeight = GetContentBottom();
    double scale = HUGE_VAL;
    if (contentWidth > 0.0)
        scale = std::min(scale, m_printRect.Width() * m_pagesAcross * 0.8 / contentWidth);
    if (contentHeight > 0.0)
        scale = std::min(scale, m_printRect.Height() * m_pagesDown * 0.8 / contentHeight);
    m_printScale = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    PreparePrintPage(0);
}

void CQNGridControlCustom::PreparePrintPage(std::int32_t pageIndex)
{
    pageIndex = std::max(0, pageIndex);
    const int column = pageIndex % m_pagesAcross;
    const int row = pageIndex / m_pagesAcross;
    m_printOffsetX = m_printRect.Width() * column;
    m_printOffsetY = m_printRect.Height() * row;
    m_pageAbove = row > 0;
    m_pageLeft = column > 0;
    m_pageRight = column < m_pagesAcross - 1;
    m_pageBelow = row < m_pagesDown - 1;
}

void CQNGridControlCustom::PrintPage(std::int32_t page, ITMGraphics* graphics)
{
    if (!graphics || m_printScale <= 0.0)
        return;
    PreparePrintPage(page - 1);
    // Neighbouring pages' parts of the grid stay off the margins.
    graphics->PushClipRect(m_printRect.left, m_printRect.top, m_printRect.Width(), m_printRect.Height());
    graphics->PushTransform();
    graphics->Translate(m_printRect.left - m_printOffsetX, m_printRect.top - m_printOffsetY);
    graphics->Scale(m_printScale, m_printScale);
    // Only the page's part of the content is painted (content units).
    const CQNRect part(m_printOffsetX / m_printScale, m_printOffsetY / m_printScale,
                       (m_printOffsetX + m_printRect.Width()) / m_printScale,
                       (m_printOffsetY + m_printRect.Height()) / m_printScale);
    Paint(*graphics, &part);
    graphics->PopTransform();
    graphics->PopClip();
}

bool CQNGridControlCustom::ClipToPrintRect(const CQNRect& rect, CQNRect& out) const
{
    if (m_printRect.PtInRect(rect.left, rect.top) && m_printRect.PtInRect(rect.right, rect.bottom)) {
        out = rect;
        return true;
    }
    out = rect;
    return out.IntersectWith(m_printRect);
}
