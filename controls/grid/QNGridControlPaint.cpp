// Painting of the grid view: four passes so that the header row and the fixed columns stay
// over the scrolled cells, grid lines only in the scrolling area, then the selection.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "graphics/TMBMContext.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "framework/QNView.h"

#include <algorithm>
#include <iterator>

namespace {

// Width of one tree level and also the side of the expander square. Drawing, the text rectangle
// and the hit test in ToggleNodeAt all use it, so they stay in step only while they share it.
constexpr double kTreeIndent = 15.0;

// Without a view service the fallbacks apply: 0 is the white background, 1 the blue of selection
// and focus, and any other index gives black, which DrawCell uses for text through index 2.
TM_COLOR SystemColor(IQNViewService* service, int index)
{
    if (service)
        return service->GetSystemColor(index);
    switch (index) {
    case 0: return TM_COLOR::Rgb(255, 255, 255);
    case 1: return TM_COLOR::Rgb(0, 120, 215);
    default: return TM_COLOR::Rgb(0, 0, 0);
    }
}

TM_COLOR WithAlpha(TM_COLOR c, std::uint8_t alpha)
{
    return TM_COLOR::FromArgb(2, alpha, c.Red(), c.Green(), c.value[3]);
}

} // namespace

bool CQNGridControlCustom::IsLayoutStale()
{
    // Any one of the three marks is enough: the first two are shared through the grid context, the
    // third belongs to this object.
    const std::uint8_t* flags = GetLayoutFlags();
    return flags[kGridRowsLayoutDirty] || flags[kGridColumnLayoutDirty] || m_fullListDirty;
}

// Gives the half-open range of layout rows touching the band. With tops 0, 20 and 40 and a band
// from 25 to 45, first is 1 and end is 3.
void CQNGridControlCustom::RowsInBand(double top, double bottom, int& first, int& end) const
{
    // The layout rows are sorted by top: binary search, never a walk.
    const auto lower = std::upper_bound(m_layoutRows.begin(), m_layoutRows.end(), top,
                                        [](double y, const CQNGridLayoutRow& r) { return y < r.top; });
    // The search finds the first row starting below the band's top, and one step back is the row
    // that contains it. The floor of 0 covers an empty layout and a band above the first row. A
    // band past the last row still yields that row, so callers must test the geometry themselves.
    first = static_cast<int>(std::max<std::ptrdiff_t>(0, std::distance(m_layoutRows.begin(), lower) - 1));
    const auto upper = std::upper_bound(m_layoutRows.begin(), m_layoutRows.end(), bottom,
                                        [](double y, const CQNGridLayoutRow& r) { return y < r.top; });
    end = static_cast<int>(std::distance(m_layoutRows.begin(), upper));
}

void CQNGridControlCustom::PositionsInBand(double left, double right, int& first, int& end) const
{
    const auto lower = std::upper_bound(m_layoutColumns.begin(), m_layoutColumns.end(), left,
                                        [](double x, const CQNGridLayoutColumn& c) { return x < c.left; });
    // Same step back as for rows; among columns with an equal left edge it lands on the last one.
    first = static_cast<int>(std::max<std::ptrdiff_t>(0, std::distance(m_layoutColumns.begin(), lower) - 1));
    const auto upper = std::upper_bound(m_layoutColumns.begin(), m_layoutColumns.end(), right,
                                        [](double x, const CQNGridLayoutColumn& c) { return x < c.left; });
    end = static_cast<int>(std::distance(m_layoutColumns.begin(), upper));
}

void CQNGridControlCustom::Paint(ITMGraphics& graphics, const CQNRect* clipIn)
{
    // A paint while the layout is stale would read rows the update is about to move; the
    // host repaints after the update's end, which rebuilds and invalidates.
    if (IsLayoutStale())
        return;
    IQNViewService* const service = GetViewService();
    const double scrollX = GetScrollX();
    const double scrollY = GetScrollY();
    const bool printing = graphics.IsPrinting();
    CQNRect visible = printing ? CQNRect(0.0, 0.0, GetContentRight(), GetContentBottom()) : GetClientViewRect();
    if (!printing) {
        // The content ends are relative to the scroll position, so the scroll is added before
        // comparing. With a view from 100 to 500, scroll 100 and content end 250, right becomes
        // 350. The inner max keeps the rectangle from turning inside out when the content ends
        // before the view begins.
        visible.right = std::min(visible.right, std::max(visible.left, GetContentRight() + scrollX));
        visible.bottom = std::min(visible.bottom, std::max(visible.top, GetContentBottom() + scrollY));
    }
    // Without a given clip the screen uses the untrimmed client area, so the background is also
    // painted beyond the last row and column.
    const CQNRect clip = clipIn ? *clipIn : (printing ? visible : GetClientViewRect());

    graphics.BeginPath();
    graphics.AddRectangle(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    // Needed before any cell: DrawCell fills a scrolled cell only when it or its row has its own
    // style, so this colour is what shows behind the others.
    graphics.FillPath(CTMBrush(TM_BRUSH_SOLID, SystemColor(service, 0)));

    // Limited to the layout because these counts serve as end indexes into it: two fixed rows with
    // one layout row give 1.
    const int fixedRows = std::min(GetFixedRowCount(), GetLayoutRowCount());
    const int fixedColumns = std::min<int>(GetFixedColumnCount(), static_cast<int>(m_layoutColumns.size()));
    int firstRow = 0, endRow = 0, firstPos = 0, endPos = 0;
    // Scrolled cells lie at their layout place; the clip is in view units.
    RowsInBand(clip.top, clip.bottom, firstRow, endRow);
    PositionsInBand(clip.left, clip.right, firstPos, endPos);
    // One row and one column of margin, cut to the layout size. On the screen they cost little, as
    // DrawCells drops cells outside the clip.
    endRow = std::min(endRow + 1, GetLayoutRowCount());
    endPos = std::min<int>(endPos + 1, static_cast<int>(m_layoutColumns.size()));

    if (printing) {
        DrawCells(graphics, firstRow, endRow, firstPos, endPos, clip);
    } else {
        // Scrolled cells come first, then fixed rows, then fixed columns, and the corner shared by
        // both last, so each pass covers what scrolled beneath it. The fixed ranges start at 0
        // whatever the band search found, because that search goes by layout place and fixed cells
        // do not scroll with it.
        DrawCells(graphics, std::max(firstRow, fixedRows), endRow, std::max(firstPos, fixedColumns), endPos, clip);
        DrawCells(graphics, 0, fixedRows, std::max(firstPos, fixedColumns), endPos, clip);
        DrawCells(graphics, std::max(firstRow, fixedRows), endRow, 0, fixedColumns, clip);
        DrawCells(graphics, 0, fixedRows, 0, fixedColumns, clip);
        const double contentWidth = GetContentRight();
        // Continues the header strip from the last column to the clip's edge. With content end
        // 300, no scroll, clip right 500 and header height 24, the frame spans x 300 to 500 and y
        // 0 to 23.
        if (fixedRows > 0 && contentWidth + 1.0 < clip.right - scrollX && service) {
            const double headerHeight = GetFixedRowsHeight();
            service->DrawRaisedFrame(graphics, CQNRect(contentWidth + scrollX, scrollY, clip.right,
                                                       scrollY + headerHeight - 1.0));
        }
    }

    // Grid lines: only the scrolling area, each line stroked on its own.
    const CQNGridControlCustomFields* settings = ReadSettings();
    if (settings && !m_layoutColumns.empty()) {
        // The grey pen is only the fallback; the default style, when there is one, sets its own.
        CTMPen pen(TM_COLOR::Rgb(222, 222, 222), 1.0);
        if (CQNGridControlStyleManager* styles = GetStyleManager())
            if (CQNGridControlStyle* def = styles->GetDefaultStyle())
                def->MakePen(pen, 1, 4, 3, false);
        // On the screen the lines begin after the fixed columns and rows, which draw their own
        // frames; on paper nothing is held back at the edge.
        const double x0 = std::max(visible.left + (printing ? 0.0 : GetFixedColumnsWidth()), clip.left);
        const double x1 = std::min(visible.right, clip.right);
        const double y0 = std::max(visible.top + (printing ? 0.0 : GetFixedRowsHeight()), clip.top);
        const double y1 = std::min(visible.bottom, clip.bottom);
        if (settings->horizontalLines && x0 < x1)
            for (int i = std::max(firstRow, fixedRows); i < endRow; ++i) {
                // The line takes the last unit of the row: top 40 and height 20 give y 59. Lines
                // above y0 would run across the fixed rows and are skipped.
                const double y = m_layoutRows[i].top + m_layoutRows[i].row->GetHeight() - 1.0;
                if (y < y0 || y > y1)
                    continue;
                graphics.BeginPath();
                graphics.AddLine(x0, y, x1, y);
                graphics.StrokePath(pen);
            }
        if (settings->verticalLines && y0 < y1)
            for (int i = std::max(firstPos, fixedColumns); i < endPos; ++i) {
                const double x = m_layoutColumns[i].left + m_layoutColumns[i].width - 1.0;
                // A hidden column must not draw: with left 100 and width 0 its line would fall at
                // 99, outside the column itself.
                if (m_layoutColumns[i].width <= 0.0 || x < x0 || x > x1)
                    continue;
                graphics.BeginPath();
                graphics.AddLine(x, y0, x, y1);
                graphics.StrokePath(pen);
            }
    }
    if (!printing) {
        // Feedback of a drag or a sizing over the cells, under the selection.
        GetStateManager().Paint(graphics);
        DrawSelection(graphics, clipIn ? *clipIn : visible);
    }
}

// Ranges are half-open layout places, and the caller must keep them within the layout, since the
// arrays are indexed unchecked. Rows and columns are turned from places into their own indexes
// before DrawCell is called.
void CQNGridControlCustom::DrawCells(ITMGraphics& graphics, int firstRow, int endRow, int firstPos, int endPos,
                                     const CQNRect& clip)
{
    const bool printing = graphics.IsPrinting();
    const int fixedRows = GetFixedRowCount();
    const int fixedColumns = GetFixedColumnCount();
    for (int r = firstRow; r < endRow; ++r) {
        CQNGridControlRow* row = m_layoutRows[r].row;
        for (int p = firstPos; p < endPos; ++p) {
            CQNGridControlColumnHeader* column = m_layoutColumns[p].column;
            if (!column || m_layoutColumns[p].width <= 0.0)
                continue;
            // Place and index can differ: the geometry needs the place p, while the cell lookup
            // needs the column's index.
            const int columnIndex = column->GetColumnIndex();
            CQNRect rect;
            if (!GetCellRect(r, p, rect, printing))
                continue;
            // Tested only on the screen; a printout draws every cell of the range that has a
            // rectangle.
            if (!printing && !rect.Intersects(clip))
                continue;
            rect.Normalize();
            DrawCell(graphics, rect, row->GetIndex(), columnIndex,
                     static_cast<CQNGridControlCell*>(row->GetCell(columnIndex)),
                     columnIndex < fixedColumns || r < fixedRows);
        }
    }
}

// Works in layers: backdrop, images, the owner's own drawing, then text. Row and column are
// indexes, so the visible row and the position are looked up first, as focus and selection are
// kept in those terms. A missing cell still gets its fixed frame.
void CQNGridControlCustom::DrawCell(ITMGraphics& graphics, CQNRect rect, int row, int column,
                                    CQNGridControlCell* cell, bool fixed)
{
    const bool printing = graphics.IsPrinting();
    CQNGridControlRow* gridRow = GetRow(row);
    const int visibleRow = gridRow ? gridRow->GetVisibleIndex() : -1;
    CQNGridControlColumnHeader* header = GetColumn(column);
    const int position = header ? header->GetPosition() : -1;
    IQNStyle* style = cell ? cell->GetStyle() : nullptr;
    if (fixed) {
        if (printing) {
            // Grown by one unit towards the previous column and row so that neighbouring frames
            // meet instead of leaving two lines side by side. Column 1 at left 50 starts at 49;
            // column 0 has no neighbour there and keeps its edge.
            CQNRect box = rect;
            if (column >= 1)
                box.left -= 1.0;
            if (row >= 1)
                box.top -= 1.0;
            CTMBrush brush;
            CTMPen pen;
            if (style) {
                style->MakeBrush(brush, 5, 6, 7, false, &box);
                style->MakePen(pen, 1, 4, 3, false);
            }
            graphics.BeginPath();
            graphics.AddRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
            graphics.FillAndStrokePath(pen, brush);
        } else if (IQNViewService* service = GetViewService()) {
            int focusRow = -1, focusColumn = -1;
            GetFocusCell(focusRow, focusColumn);
            // The test for visibleRow >= 0 matters because -1 stands both for a missing row and
            // for no focus, and the two would otherwise match.
            const bool focused = visibleRow == focusRow && position == focusColumn && visibleRow >= 0;
            // Fixed rows never count as selected here, though they can show the focus.
            const bool selected = visibleRow >= GetFixedRowCount() && IsCellSelected(visibleRow, position);
            service->DrawRaisedFrame(graphics, rect);
            if (focused || selected) {
                graphics.BeginPath();
                graphics.AddRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
                // The tint is translucent and goes over the raised frame, so it has to be drawn
                // after it. Focus wins over selection, with alpha 60 against 30.
                graphics.FillPath(CTMBrush(TM_BRUSH_SOLID, WithAlpha(SystemColor(service, 1), focused ? 60 : 30)));
            }
        }
        // The sort mark sits in the header cell of the sort column.
        if (visibleRow >= 0 && visibleRow < GetFixedRowCount() && column == GetSortColumn() &&
            GetSortState() != kUnsorted) {
            // Ascending points up, descending down. For a cell with right 100 and bottom 20,
            // ascending puts the base at y 16 from x 88 to 96 and the tip at x 92, y 10.
            const double baseY = GetSortState() == kSortAscending ? rect.bottom - 4.0 : rect.bottom - 10.0;
            const double tipY = GetSortState() == kSortAscending ? rect.bottom - 10.0 : rect.bottom - 4.0;
            const CQNPoint triangle[] = {{rect.right - 4.0, baseY}, {rect.right - 12.0, baseY}, {rect.right - 8.0, tipY}};
            graphics.BeginPath();
            graphics.AddLines(triangle, 3);
            graphics.StartFigure(true);
            graphics.FillPath(CTMBrush());
        }
    } else if (cell && ((cell->HasOwnStyle()) || (gridRow && gridRow->HasOwnStyle())) && style) {
        // Reached only when the cell or its row has its own style; a style obtained in another way
        // leaves Paint's background showing. The box takes in one more unit to the left and above,
        // and the grid lines are drawn over it later.
        CQNRect box(rect.left - 1.0, rect.top - 1.0, rect.right, rect.bottom);
        CTMBrush brush;
        style->MakeBrush(brush, 5, 6, 7, false, &box);
        graphics.BeginPath();
        graphics.AddRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
        graphics.FillPath(brush);
    }

    CQNRect textRect = rect;
    textRect.left += 2.0;
    textRect.right -= 2.0;
    // Passed by reference: the tree grid moves the left edge past the indent and expander, so the
    // text below starts after them.
    DrawCellImages(graphics, cell, textRect);
    if (!cell)
        return;
    CQNGridCellDrawQuery drawQuery{row, column, &graphics};
    // Asked after the backdrop and images, so an owner answering 0 replaces just the text. It also
    // skips the extent update below. The query lives on the stack and is valid only during the
    // call.
    if (NotifyOwner(static_cast<int>(GridNotifyCode::CustomDrawCell), reinterpret_cast<std::intptr_t>(&drawQuery), 1) == 0)
        return;
    CQNGridCellQuery fontQuery{row, column, printing};
    const auto* ownerFont = reinterpret_cast<const CTMFont*>(
        NotifyOwner(static_cast<int>(GridNotifyCode::QueryCellFont), reinterpret_cast<std::intptr_t>(&fontQuery), 0));
    // The owner's font is used through the returned pointer, so it must stay valid until the text
    // has been drawn. A zero answer selects the grid's font.
    const CTMFont& font = ownerFont ? *ownerFont : m_font;
    const std::u16string text = cell->GetText();
    // Painting also stores the needed width in the cell: the text plus 10 units. This comes before
    // the return for empty text, so a cleared cell drops to 10 instead of keeping its old width.
    cell->SetTextExtent(MeasureText(graphics, text, font) + 10.0);

    std::uint32_t flags = 0;
    if (cell->GetHAlign() == kGridCellAlignRight)
        flags |= TM_TEXT_HFAR;
    else if (cell->GetHAlign() == kGridCellAlignCentre)
        flags |= TM_TEXT_HCENTER;
    // Values other than 2 and 3 set no flag and leave the default vertical placement.
    if (cell->GetVAlign() == 2)
        flags |= TM_TEXT_VFAR;
    else if (cell->GetVAlign() == 3)
        flags |= TM_TEXT_VCENTER;

    TM_COLOR color = SystemColor(GetViewService(), 2);
    // Fixed columns keep the system text colour. The cast gives null when the attribute is absent
    // or is not a colour, and the system colour then stays too.
    if (column >= GetFixedColumnCount() && style)
        if (auto* attrib = dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(18)))
            color = attrib->Get();
    if (text.empty())
        return;
    // Keeps long text out of the neighbouring cell and off the expander. It must be matched by
    // PopClip, so no return may come between them.
    graphics.PushClipRect(textRect.left, textRect.top, textRect.right - textRect.left, textRect.bottom - textRect.top);
    graphics.DrawString(textRect.left, textRect.top, textRect.right - textRect.left, textRect.bottom - textRect.top,
                        text.c_str(), static_cast<int>(text.size()), font, CTMBrush(TM_BRUSH_SOLID, color), flags);
    graphics.PopClip();
}

// Adds up the widths of single UTF-16 units, each measured on its own and remembered per font, so
// repainting the same text rarely asks the graphics again. Effects between characters, such as
// kerning, are not counted.
double CQNGridControlCustom::MeasureText(ITMGraphics& graphics, const std::u16string& text, const CTMFont& font)
{
    constexpr std::size_t kCached = 0x2000;
    CAdvanceCache* cache = nullptr;
    for (CAdvanceCache& c : m_advances)
        if (c.font == font)
            cache = &c;
    if (!cache) {
        // At most eight fonts are kept, each with 8192 doubles, or 64 KB. The ninth pushes out the
        // one added first, not the one least used. The pointer is taken after push_back because
        // growing the vector moves its elements.
        if (m_advances.size() >= 8)
            m_advances.erase(m_advances.begin());
        m_advances.push_back({font, std::vector<double>(kCached, -1.0)});
        cache = &m_advances.back();
    }
    double sum = 0.0;
    for (char16_t ch : text) {
        double w = ch < kCached ? cache->widths[ch] : -1.0;
        // -1 marks a width not yet measured, since 0 is a valid width. Units from 0x2000 upwards
        // have no slot and are measured each time.
        if (w < 0.0) {
            w = 0.0;
            graphics.GetCharWidths(&ch, 1, font, &w, 1);
            if (ch < kCached)
                cache->widths[ch] = w;
        }
        sum += w;
    }
    return sum;
}

// Gathers the highlighted areas in one path and fills it once with a translucent brush, then
// treats the focus cell separately. Select-all takes precedence, then whole-row and whole-column
// highlighting, and only otherwise are the exact ranges drawn.
void CQNGridControlCustom::DrawSelection(ITMGraphics& graphics, const CQNRect& r)
{
    const CQNGridControlCustomFields* settings = ReadSettings();
    if (!settings)
        return;
    const double x0 = r.left + GetFixedColumnsWidth();
    const double y0 = r.top + GetFixedRowsHeight();
    // -1 means that no selection colour was set, so the system's is used. The fill takes alpha 30
    // and the frame 255.
    const TM_COLOR c = m_selectionColor == -1 ? SystemColor(GetViewService(), 1)
                                              : TM_COLOR(static_cast<std::uint32_t>(m_selectionColor));
    const CTMBrush fill(TM_BRUSH_SOLID, WithAlpha(c, 30));
    const CTMPen frame(WithAlpha(c, 255), m_focusFrameWidth);
    bool any = false;
    graphics.BeginPath();
    auto add = [&](double left, double top, double right, double bottom) {
        // Empty or inverted rectangles are dropped, so any becomes true only when the path really
        // holds something to fill.
        if (right <= left || bottom <= top)
            return;
        graphics.AddRectangle(left, top, right - left, bottom - top);
        any = true;
    };
    if (IsSelectAll()) {
        // One rectangle stands for the whole selection, cut at the end of the content so the empty
        // area below the last row stays plain.
        add(x0, y0, r.right, std::min(r.bottom, GetContentBottom() + GetScrollY()));
    } else if (settings->wholeRowHighlight || settings->wholeColumnHighlight) {
        if (settings->wholeRowHighlight) {
            // Only the visible rows: the selected rows are tested one by one against the
            // selection's indexes instead of listing every selected row.
            int first = 0, end = 0;
            RowsInBand(r.top, r.bottom, first, end);
            for (int i = std::max(first, GetFixedRowCount()); i < end; ++i) {
                if (!IsRowSelected(i))
                    continue;
                const double top = m_layoutRows[i].top;
                // Ends one unit short of the next row. With top 40, height 20 and y0 45, the
                // highlight runs from 45 to 59; a row ending at or above y0 is left out.
                const double bottom = top + m_layoutRows[i].row->GetHeight() - 1.0;
                if (bottom > y0)
                    add(x0, std::max(top, y0), r.right, bottom);
            }
        }
        if (settings->wholeColumnHighlight) {
            std::vector<int> columns;
            GetSelectedColumns(columns);
            for (int p : columns) {
                // Selected positions are checked against the current layout before they are used
                // as indexes.
                if (p < 0 || p >= static_cast<int>(m_layoutColumns.size()))
                    continue;
                const double left = m_layoutColumns[p].left;
                const double right = left + m_layoutColumns[p].width - 1.0;
                if (right > x0)
                    add(std::max(left, x0), y0, right, r.bottom);
            }
        }
    } else {
        for (const CQNGridSelectionRange& range : GetRanges()) {
            CQNRect rect;
            // Skips ranges without a rectangle, those hidden behind the fixed cells and those
            // outside the painted area; the rest are cut at x0 and y0.
            if (!GetRangeRect(range, rect) || rect.right <= x0 || rect.bottom <= y0 || !rect.Intersects(r))
                continue;
            add(std::max(rect.left, x0), std::max(rect.top, y0), rect.right, rect.bottom);
        }
    }
    if (any)
        graphics.FillPath(fill);
    // This setting drops the extra fill of the focus cell as well as its frame.
    if (settings->noFocusFrame)
        return;
    int focusRow = -1, focusColumn = -1;
    GetFocusCell(focusRow, focusColumn);
    CQNRect focus;
    if (focusRow < 0 || !GetCellRect(focusRow, focusColumn, focus) || focus.right <= x0 || focus.bottom <= y0)
        return;
    focus.left = std::max(focus.left, x0);
    focus.top = std::max(focus.top, y0);
    graphics.BeginPath();
    graphics.AddRectangle(focus.left, focus.top, focus.right - focus.left, focus.bottom - focus.top);
    // A second fill over the selection: a focus cell inside a selected range gets alpha 30 twice,
    // about 22 percent cover instead of 12, and so stands out. The opaque frame follows on top.
    graphics.FillPath(fill);
    graphics.BeginPath();
    graphics.AddRectangle(focus.left, focus.top, focus.right - focus.left, focus.bottom - focus.top);
    graphics.StrokePath(frame);
}

// Narrows the cell rectangle in place; the 2 units on the left match the text inset in DrawCell,
// so the two should change together.
bool CQNGridControlCustom::GetCellTextRect(int, int, CQNRect& rect)
{
    rect.left += 2.0;
    rect.top += 1.0;
    rect.bottom -= 1.0;
    return true;
}

// Leaves the rectangle alone, so text in a plain grid starts right at the inset.
void CQNGridControlCustom::DrawCellImages(ITMGraphics&, CQNGridControlCell*, CQNRect&) {}

// ---- tree grid -----------------------------------------------------------------------------

bool CQNGridControl::GetCellTextRect(int visibleRow, int position, CQNRect& rect)
{
    CQNGridControlColumnHeader* column = GetColumnAtPosition(position);
    if (column && column->GetColumnIndex() == GetTreeColumn() && IsTreeShown()) {
        CQNGridControlNode* node = GetNodeAt(visibleRow, true);
        if (!node)
            return false;
        // A level 2 node moves the left edge by 30, and the base adds 2, which gives the 32 units
        // at which DrawCell starts the text. A row without a node has returned false before the
        // rectangle is touched.
        rect.left += kTreeIndent * node->GetLevel();
    }
    return CQNGridControlCustom::GetCellTextRect(visibleRow, position, rect);
}

void CQNGridControl::DrawCellImages(ITMGraphics& graphics, CQNGridControlCell* cell, CQNRect& rect)
{
    // DrawCell calls this before its own test for a missing cell, so null does arrive here.
    if (!cell)
        return;
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    const auto& images = cell->GetImages();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TMBMContext* image = images[i];
        if (!image)
            continue;
        const double w = image->GetWidth();
        const double h = image->GetHeight();
        // Each image has one unit of space before it: with width 16 they start at 1, 18 and 35.
        // The place is computed from the image's own width, so even spacing needs equal widths. A
        // null entry keeps its slot empty.
        const double x = rect.left + static_cast<double>(i) * w + static_cast<double>(i + 1);
        // An image taller than the cell starts at the top edge: in height 20, an image of 16 is
        // moved down by 2 and one of 30 by 0.
        const double y = rect.top + (height - std::min(h, height)) / 2.0;
        // An image that would reach the right edge is left out whole, not cut.
        if (x + w < rect.right)
            graphics.DrawImage(x, y, w, h, *image);
    }
    for (int which = 0; which < 3; ++which)
        if (const TMBMContext* image = cell->GetSingleImage(which)) {
            // Centred, then moved 2 units left and up: in width 96 an image of 16 starts 38 from
            // the left. Up to three can lie on top of each other, the last one uppermost.
            const double x = rect.left + (width - image->GetWidth()) / 2.0 - 2.0;
            const double y = rect.top + (height - image->GetHeight()) / 2.0 - 2.0;
            graphics.DrawImage(x, y, *image, &rect);
        }
    if (!IsTreeShown() || cell->GetColumnIndex() != GetTreeColumn())
        return;
    auto* row = dynamic_cast<CQNGridControlRow*>(cell->GetOwner());
    auto* node = row ? row->GetNode() : nullptr;
    if (!node)
        return;
    // Moves to the expander's place, one level short of the text. For level 2 the expander takes
    // units 15 to 30, and the last line of the method then moves the edge on to 30.
    rect.left += kTreeIndent * node->GetLevel() - kTreeIndent;
    // A leaf, a narrow cell or a printout gets no expander, but the final indent still applies, so
    // the text of siblings lines up.
    if (!graphics.IsPrinting() && node->GetChildCount() > 0 && rect.right - rect.left >= kTreeIndent &&
        GetViewService()) {
        const double top = rect.top + (rect.bottom - rect.top - kTreeIndent) / 2.0;
        GetViewService()->DrawExpander(graphics, CQNRect(rect.left, top, rect.left + kTreeIndent, top + kTreeIndent),
                                       node->IsExpanded());
    }
    rect.left += kTreeIndent;
}

// Returns true only when the point hit an expander place and the node was toggled. The argument
// left must be the tree column's left edge in the same units as x.
bool CQNGridControl::ToggleNodeAt(double x, double y, double left)
{
    if (!IsTreeShown())
        return false;
    int position = -1;
    int visibleRow = -1;
    CellFromPoint(x, y, position, visibleRow, true);
    // Points outside the columns and on fixed rows, such as the header, are not tree clicks.
    if (position < 0 || visibleRow < GetFixedRowCount())
        return false;
    CQNGridControlColumnHeader* column = GetColumnAtPosition(position);
    if (!column || column->GetColumnIndex() != GetTreeColumn())
        return false;
    CQNGridControlNode* node = GetNodeAt(visibleRow, true);
    if (!node)
        return false;
    const double indentEnd = left + kTreeIndent * node->GetLevel();
    // Only x is compared, so the full height of the row reacts. With left 100 and level 2, the hit
    // zone is 115 to 130, both ends included.
    if (x < indentEnd - kTreeIndent || x > indentEnd)
        return false;
    SetNodeExpanded(node, !node->IsExpanded());
    return true;
}
