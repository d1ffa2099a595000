#include "drawing/kernel/QNDDrawManager.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/shapes/QNDShapeDrawing.h"
#include "drawing/shapes/QNDTextDrawing.h"
#include "drawing/vector/QNDVectorDrawing.h"
#include "framework/QNApplication.h"
#include "framework/QNCustomInplaceEdit.h"
#include "framework/QNDocument.h"
#include "framework/QNPrintingProperties.h"
#include "framework/QNTableWalk.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

CQNDDrawing* AsDrawing(CQNDActiveZone* zone) { return zone ? zone->ToDrawing() : nullptr; }

bool IsConnector(const CQNDActiveZone* zone) { return zone->IsKindOf(&QN_CLASS_RECORD(CQNDConnector)); }

} // namespace

CQNDDrawManager::CQNDDrawManager(CQNContext_RTTIObject& context)
    : CQNDLayerManager(context), m_view(std::make_unique<CQNDDrawView>(*this))
{
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager()) {
        m_undo = undo;
        undo->AddListener(this);
    }
}

CQNDDrawManager::~CQNDDrawManager()
{
    // Nothing repaints while the parts go; the states go before anything they point at.
    m_invalidationSuspended = true;
    m_stateManager.reset();
    m_editedZone = nullptr;
    if (GetDContext().GetDrawManager() == this)
        GetDContext().SetDrawManager(nullptr);
}

double CQNDDrawManager::GetZoomX() const { return m_view->GetZoom()->x; }
double CQNDDrawManager::GetZoomY() const { return m_view->GetZoom()->y; }

void CQNDDrawManager::SetZoom(double x, double y)
{
    if (!(x > 0.0) || !(y > 0.0))
        return;
    CQNZoom* zoom = m_view->GetZoom();
    if (zoom->x == x && zoom->y == y)
        return;
    zoom->x = x;
    zoom->y = y;
    UpdateDocumentSize();
    m_view->Invalidate();
}

// ---- update bracket ------------------------------------------------------------------------

void CQNDDrawManager::OnBeginUpdate()
{
    m_extentDirty = false;
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->BeginUpdate();
}

void CQNDDrawManager::OnEndUpdate()
{
    FlushInvalidations();
    if (m_extentDirty)
        UpdateDocumentSize();
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->EndUpdate();
}

void CQNDDrawManager::OnCancelUpdate()
{
    // The rollback puts records back without telling which.
    MarkHitIndexStale();
    // The pending rectangles stay for the next end step.
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->CancelUpdate();
}

// ---- invalidation --------------------------------------------------------------------------

bool CQNDDrawManager::IsPrintingNow() const
{
    ITMGraphics* graphics = m_view->GetGraphics();
    return graphics && graphics->IsPrinting();
}

void CQNDDrawManager::InvalidateRect(const CQNRect* docRect, bool repaintNow)
{
    if (m_invalidationSuspended || IsPrintingNow())
        return;
    CQNRect rect;
    if (docRect) {
        rect = *docRect;
    } else {
        rect = m_view->GetClientRect();
        m_view->ClientToViewRect(rect);
    }
    if (GetUpdateCount() > 0 || IsInEnd()) {
        AddPendingInvalidation(rect);
        return;
    }
    InvalidateViewNow(rect, repaintNow);
}

void CQNDDrawManager::EndQuietMoves()
{
    if (m_quietMoves <= 0 || --m_quietMoves > 0)
        return;
    InvalidateRect(nullptr);
}

void CQNDDrawManager::InvalidateViewNow(const CQNRect& viewRect, bool repaintNow)
{
    // Document space is view space: the view turns it into client pixels, once.
    if (!repaintNow) {
        m_view->InvalidateViewRect(viewRect);
        return;
    }
    CQNRect client = viewRect;
    m_view->ViewToClientRect(client);
    m_view->RedrawRect(client);
}

void CQNDDrawManager::AddPendingInvalidation(const CQNRect& rect)
{
    if (m_pendingInvalidations.empty()) {
        m_pendingBounds = rect;
    } else {
        m_pendingBounds.left = std::min(m_pendingBounds.left, rect.left);
        m_pendingBounds.top = std::min(m_pendingBounds.top, rect.top);
        m_pendingBounds.right = std::max(m_pendingBounds.right, rect.right);
        m_pendingBounds.bottom = std::max(m_pendingBounds.bottom, rect.bottom);
    }
    // One more than the limit marks the overflow; the rest only widen the bounds.
    if (m_pendingInvalidations.size() <= kMaxSeparateInvalidations)
        m_pendingInvalidations.push_back(rect);
}

void CQNDDrawManager::FlushInvalidations()
{
    if (m_pendingInvalidations.empty())
        return;
    std::vector<CQNRect> pending;
    pending.swap(m_pendingInvalidations);
    if (m_invalidationSuspended)
        return;
    if (pending.size() <= kMaxSeparateInvalidations) {
        for (const CQNRect& rect : pending)
            m_view->InvalidateViewRect(rect);
        return;
    }
    m_view->InvalidateViewRect(m_pendingBounds);
}

// ---- document size -------------------------------------------------------------------------

void CQNDDrawManager::GetDrawingsExtent(CQNRect& extent, bool selectedOnly) const
{
    extent = CQNRect();
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r)
        return;
    if (selectedOnly)
        extent = CQNDDrawingsExtent::Scan(*r, true);
    else
        extent = m_extent.Get(*r, m_undo ? m_undo->GetRollbackCount() : 0);
}

void CQNDDrawManager::UpdateDocumentSizeNowOrAtEnd()
{
    if (GetUpdateCount() > 0 || IsInEnd())
        m_extentDirty = true;
    else
        UpdateDocumentSize();
}

void CQNDDrawManager::UpdateDocumentSize()
{
    FollowRestoreAhead();
    CQNRect extent;
    GetDrawingsExtent(extent, false);
    m_view->ScaleRect(extent, false);
    CQNDrawKernelNotificationMessage message(0, &extent);
    BroadcastNotification(&message);
    extent.Normalize();
    m_view->SetContentRect(extent);
}

// ---- coordinates ---------------------------------------------------------------------------

void CQNDDrawManager::ViewToDocRectIn(const CQNRect&, CQNRect&) const {}
void CQNDDrawManager::ViewToDocPointIn(const CQNRect&, CQNPoint&) const {}
void CQNDDrawManager::ViewToDocRect(CQNRect&) const {}

void CQNDDrawManager::DocToViewRectIn(const CQNRect&, CQNRect& rect) const
{
    if (IsPrintingNow())
        return;
    const CQNPoint scroll = m_view->GetScrollPosition();
    rect = CQNRect(rect.left - scroll.x, rect.top - scroll.y, rect.right - scroll.x, rect.bottom - scroll.y);
}

void CQNDDrawManager::DocToViewPointIn(const CQNRect&, CQNPoint&) const {}

void CQNDDrawManager::DocToViewRect(CQNRect& rect) const { DocToViewRectIn(m_view->GetClientRect(), rect); }

void CQNDDrawManager::DocToViewPoint(CQNPoint&) const {}

// ---- painting ------------------------------------------------------------------------------

void CQNDDrawManager::OnDraw(ITMGraphics& graphics, const CQNRect& viewRect)
{
    Paint(graphics, &viewRect);
    if (m_stateManager && !graphics.IsPrinting())
        m_stateManager->GetState()->DrawOverlay(graphics);
}

void CQNDDrawManager::Paint(ITMGraphics& graphics, const CQNRect* viewRect)
{
    CQNRect view;
    if (viewRect) {
        view = *viewRect;
    } else {
        view = m_view->GetClientRect();
        m_view->ClientToViewRect(view);
    }
    CQNRect doc = view;
    ViewToDocRect(doc);
    const bool printing = graphics.IsPrinting();
    bool clipped = false;
    if (m_background) {
        CQNRect client = m_view->GetClientRect();
        m_view->ClientToViewRect(client);
        // The back buffer may be larger than the window: what the background would leave
        // beyond the window changes from paint to paint, and its kept edges would never match.
        if (!printing) {
            graphics.PushClipRect(client.left, client.top, client.Width(), client.Height());
            clipped = true;
        }
        m_background->DrawBackground(graphics, doc, client);
    } else if (!printing) {
        IQNViewService* service = m_view->GetViewService();
        const TM_COLOR window = service ? service->GetSystemColor(0) : TM_COLOR::FromArgb(2, 255, 255, 255, 255);
        graphics.BeginPath();
        graphics.AddRectangle(doc.left, doc.top, doc.Width(), doc.Height());
        graphics.StartFigure(true);
        graphics.FillPath(CTMBrush(TM_BRUSH_SOLID, window));
    }
    graphics.SetAntiAlias(true);
    // A page is larger than the window whose client rectangle gave the area: printed
    // without a part, every drawing paints and the page's clip does the rest. A printed part
    // holds only what meets it, or every page would carry the whole diagram.
    PaintDrawings(graphics, printing && !viewRect ? nullptr : &doc);
    // The live copies of a drag lie above every layer, under the rubber band.
    if (m_liveManager && m_liveMoving && !printing)
        m_liveManager->Paint(graphics, &doc);
    if (!printing && m_marquee.Width() != 0.0 && m_marquee.Height() != 0.0)
        if (IQNViewService* service = m_view->GetViewService())
            service->DrawMarkerRect(graphics, m_marquee, nullptr, nullptr);
    if (clipped)
        graphics.PopClip();
}

void CQNDDrawManager::PaintDrawings(ITMGraphics& graphics, const CQNRect* area)
{
    std::vector<CQNDDrawing*> others;
    for (std::size_t i = 0; i < GetLayerCount(); ++i) {
        CQNDLayer* layer = GetLayer(i);
        if (!layer || !layer->IsVisible())
            continue;
        const CQNDDrawingStorageFields* r = layer->ReadStorage();
        if (!r)
            continue;
        // Links lie under the boxes and bars of their layer.
        const auto items = r->items;
        others.clear();
        for (const auto& ref : items) {
            CQNDDrawing* drawing = AsDrawing(ref.Get());
            if (!drawing)
                continue;
            if (IsConnector(drawing))
                drawing->Paint(graphics, area);
            else
                others.push_back(drawing);
        }
        for (CQNDDrawing* drawing : others)
            drawing->Paint(graphics, area);
    }
}

void CQNDDrawManager::SetMarqueeRect(const CQNRect& rect)
{
    const double mx = std::max(2.0 / GetZoomX(), 2.0);
    const double my = std::max(2.0 / GetZoomY(), 2.0);
    if (m_marquee.Width() != 0.0 && m_marquee.Height() != 0.0)
        m_view->InvalidateViewRect(CQNRect(m_marquee).Inflate(mx, my, mx, my));
    m_marquee = rect;
    if (m_marquee.Width() != 0.0 && m_marquee.Height() != 0.0)
        m_view->InvalidateViewRect(CQNRect(m_marquee).Inflate(mx, my, mx, my));
}

// ---- printing ------------------------------------------------------------------------------

namespace {

CQNPrintingProperties* PrintingPropertiesOf(CQNView& view)
{
    IQNDocument* document = view.GetDocument();
    return document ? document->GetPrintingProperties() : nullptr;
}

double FontLineHeight(ITMGraphics* graphics, const CTMFont& font)
{
    if (!graphics)
        return 0.0;
    TMFontMetrics metrics;
    graphics->GetFontMetrics(font, &metrics);
    return static_cast<double>(metrics.ascent) + metrics.descent;
}

} // namespace

void CQNDDrawManager::GetPageCount(std::int32_t& count)
{
    const CQNPrintingProperties* settings = PrintingPropertiesOf(*m_view);
    count = settings ? std::max(settings->pagesAcross, 1) * std::max(settings->pagesDown, 1) : 1;
}

void CQNDDrawManager::OnBeginPrinting()
{
    const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
    const CQNPrintingProperties* settings = PrintingPropertiesOf(*m_view);
    // Margins are tenths of a millimetre; the page is in printer dots.
    const double dotsX = printer.printerDpiX > 0.0 ? printer.printerDpiX / 254.0 : 1.0;
    const double dotsY = printer.printerDpiY > 0.0 ? printer.printerDpiY / 254.0 : 1.0;
    const double left = settings ? settings->leftMargin * dotsX : 0.0;
    const double top = settings ? settings->topMargin * dotsY : 0.0;
    const double right = settings ? settings->rightMargin * dotsX : 0.0;
    const double bottom = settings ? settings->bottomMargin * dotsY : 0.0;
    m_printable = CQNRect(left, top, printer.widthDots - right, printer.heightDots - bottom);
    m_header = CQNRect();
    m_footer = CQNRect();
    if (!settings)
        return;
    ITMGraphics* graphics = m_view->GetGraphics();
    double headerHeight = 0.0, footerHeight = 0.0;
    if (!settings->headerText.empty()) {
        headerHeight = FontLineHeight(graphics, settings->headerFont);
        m_header = CQNRect(m_printable.left, m_printable.top, m_printable.right, m_printable.top + headerHeight);
    }
    if (!settings->footerText.empty()) {
        footerHeight = FontLineHeight(graphics, settings->footerFont);
        m_footer =
            CQNRect(m_printable.left, m_printable.bottom - footerHeight, m_printable.right, m_printable.bottom);
    }
    m_printable.top += headerHeight;
    m_printable.bottom -= footerHeight;
    m_printable.Normalize();
}

void CQNDDrawManager::SetPageRect(const CQNRect& rect, const std::array<bool, 4>& edges)
{
    m_page = rect;
    m_pageEdges = edges;
}

void CQNDDrawManager::PrintFrameAndTexts(ITMGraphics& graphics)
{
    const CQNPrintingProperties* settings = PrintingPropertiesOf(*m_view);
    if (!settings)
        return;
    if (settings->pageFrame) {
        CTMPen pen(TM_COLOR(), 1.0, TM_DASH_CUSTOM);
        pen.SetDashes({20.0, 50.0});
        const CQNRect& p = m_page;
        graphics.BeginPath();
        if (m_pageEdges[0]) {
            graphics.AddLine(p.left, p.top, p.right, p.top);
            graphics.StartFigure(false);
        }
        if (m_pageEdges[1]) {
            graphics.AddLine(p.left, p.top, p.left, p.bottom);
            graphics.StartFigure(false);
        }
        if (m_pageEdges[2]) {
            graphics.AddLine(p.right, p.top, p.right, p.bottom);
            graphics.StartFigure(false);
        }
        if (m_pageEdges[3]) {
            graphics.AddLine(p.left, p.bottom, p.right, p.bottom);
            graphics.StartFigure(false);
        }
        graphics.StrokePath(pen);
    }
    const CTMBrush brush;
    if (!settings->headerText.empty())
        graphics.DrawStringAt(m_header.left, m_header.top, settings->headerText.c_str(),
                              static_cast<int>(settings->headerText.size()), settings->headerFont, &brush, nullptr);
    if (!settings->footerText.empty())
        graphics.DrawStringAt(m_footer.left, m_footer.top, settings->footerText.c_str(),
                              static_cast<int>(settings->footerText.size()), settings->footerFont, &brush, nullptr);
}

void CQNDDrawManager::PrintPage(std::int32_t, ITMGraphics& graphics)
{
    PrintFrameAndTexts(graphics);
    const CQNRect& p = m_printable;
    graphics.PushClipRect(p.left - 1, p.top - 1, p.Width() - 2, p.Height() - 2);
    graphics.PushTransform();
    graphics.Translate(p.left, p.top);
    Paint(graphics, nullptr);
    graphics.PopTransform();
    graphics.PopClip();
}

// ---- input ---------------------------------------------------------------------------------

std::int32_t CQNDDrawManager::OnViewMouse(std::int32_t kind, const CQNPoint& point, std::int32_t modifiers)
{
    if (kind == 2) {
        m_lastModifiers = static_cast<std::uint32_t>(modifiers);
        CQNDStateManager& machine = GetStateManagerObject();
        if (CQNDState* state = machine.GetState()) {
            state->MouseMove(modifiers, point);
            // The move may have switched states: the cursor is the current one's.
            m_view->SetCursorType(machine.GetState()->GetCursor());
        } else {
            machine.SetState(kQNDStateNothing);
        }
        return 0;
    }
    if (kind != 1 && kind != 3 && kind != 4 && kind != 6 && kind != 7 && kind != 9)
        return 0;
    // A press commits the open in-place edit before the state sees it.
    if (kind == 4 || kind == 7)
        EndEdit();
    CQNDState* state = GetCurrentState();
    if (!state)
        return 0;
    CQNRect client = m_view->GetClientRect();
    m_view->ClientToViewRect(client);
    if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom)
        return 0;
    CQNPoint doc = point;
    ViewToDocPointIn(client, doc);
    switch (kind) {
    case 1: state->MouseLeave(modifiers, doc); break;
    case 3: state->LButtonDblClk(modifiers, doc); break;
    case 4: state->LButtonDown(modifiers, doc); break;
    case 6: state->LButtonUp(modifiers, doc); break;
    case 7: state->RButtonDown(modifiers, doc); break;
    case 9: state->RButtonUp(modifiers, doc); break;
    default: break;
    }
    return 0;
}

std::int32_t CQNDDrawManager::OnViewKey(std::int32_t kind, std::int32_t key, std::int32_t)
{
    if (kind == 1 && key == 27) {
        if (m_stateManager) {
            const std::int32_t number = m_stateManager->GetStateNumber();
            if (number >= kQNDStateLineTo && number <= kQNDStateSplineTo)
                if (auto* tool = dynamic_cast<CQNDStateDrawingTool*>(m_stateManager->GetState())) {
                    const CQNRect area = tool->GetToolRect();
                    tool->ClearStroke();
                    m_stateManager->SetState(kQNDStateNothing);
                    InvalidateRect(&area);
                    return 0;
                }
        }
        if (m_pendingToolMode >= 1 && m_pendingToolMode <= 4) {
            m_pendingToolMode = 0;
            InvalidateSelection();
        }
        return 0;
    }
    if (kind == 2) {
        // Letters, digits, the space and anything beyond Latin-1 start typing; punctuation,
        // control characters and accented Latin-1 letters do not.
        const bool ascii = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
        if (!(key > 255 || ascii || key == 32))
            return 0;
        CQNDSelectionManager* selection = GetSelectionManager();
        auto* first = selection ? AsDrawing(selection->At(0)) : nullptr;
        if (!first)
            return 0;
        if (CQNDActiveZone* zone = first->FindZoneOfClass(&QN_CLASS_RECORD(CQNDEditTextActiveZone)))
            BeginTextEdit(zone, key);
    }
    return 0;
}

// ---- interaction state machine -------------------------------------------------------------

CQNDStateManager& CQNDDrawManager::GetStateManagerObject()
{
    if (!m_stateManager) {
        m_stateManager = std::make_unique<CQNDStateManager>(*this);
        // The states drag live only with a bound live manager.
        GetWYSIWYGManager();
    }
    return *m_stateManager;
}

CQNDState* CQNDDrawManager::GetCurrentState() { return GetStateManagerObject().GetState(); }

void CQNDDrawManager::SetHandScroll(bool on)
{
    GetStateManagerObject().SetState(on ? kQNDStateHandScroll : kQNDStateNothing);
}

// ---- live move -----------------------------------------------------------------------------

CQNDWYSIWYGManager* CQNDDrawManager::GetWYSIWYGManager()
{
    if (m_liveManager)
        return m_liveManager;
    CQNObjectManager_RTTIObject* table = GetTable();
    m_liveManager = table ? dynamic_cast<CQNDWYSIWYGManager*>(
                                table->GetManagerObject(&QN_CLASS_RECORD(CQNDWYSIWYGManager)))
                          : nullptr;
    if (m_liveManager)
        m_liveManager->SetOwner(this);
    return m_liveManager;
}

CQNDWYSIWYGManager* CQNDDrawManager::DetachWYSIWYGManager()
{
    CQNDWYSIWYGManager* manager = m_liveManager;
    m_liveManager = nullptr;
    return manager;
}

CQNDActiveZone* CQNDDrawManager::BeginLiveMove(CQNDActiveZone* zone)
{
    if (AsDrawing(zone))
        zone = nullptr;
    CQNDWYSIWYGManager* live = m_liveManager;
    if (!live)
        return nullptr;
    BeginUpdate();
    m_liveMoving = true;
    live->Clear();
    CQNDSelectionManager* selection = GetSelectionManager();
    if (!selection || selection->IsEmpty())
        return nullptr;
    if (!zone) {
        for (std::size_t i = 0; i < selection->Count(); ++i)
            live->AddCopy(selection->At(i));
        return nullptr;
    }
    // Only the dragged handle's drawing is copied; the state drags the copy's handle.
    CQNDActiveZone* owner = zone->GetOwnerDrawing();
    if (!owner || !AsDrawing(owner)->IsSelected())
        return nullptr;
    CQNDDrawing* copy = live->AddCopy(owner);
    return copy ? copy->FindZoneOfClass(zone->GetClassID()) : nullptr;
}

void CQNDDrawManager::EndLiveMove()
{
    // Only the bracket BeginLiveMove opened is closed (the manager may have been bound or
    // unbound in between).
    if (!m_liveMoving)
        return;
    m_liveMoving = false;
    if (m_liveManager)
        m_liveManager->Clear();
    EndUpdate();
}

// ---- hot drawing face ----------------------------------------------------------------------

void CQNDDrawManager::SetHotDrawing(CQNDActiveZone* drawing) { SetHot(AsDrawing(drawing)); }

bool CQNDDrawManager::IsHotDrawing(const CQNDActiveZone* drawing) const
{
    return drawing && drawing == static_cast<const CQNDActiveZone*>(m_hot);
}

// ---- in-place text editing -----------------------------------------------------------------

CQNCustomInplaceEdit* CQNDDrawManager::BeginTextEdit(CQNDActiveZone* zone, std::int32_t character)
{
    CQNDDrawing* drawing = zone ? AsDrawing(zone->GetOwnerDrawing()) : nullptr;
    CQNCustomInplaceEdit* editor = drawing ? drawing->GetTextEditor(zone) : nullptr;
    if (!editor)
        return nullptr;
    CQNRect rect = zone->GetBoundingRect();
    DocToViewRect(rect);
    BeginEdit(editor, drawing->GetTextEditObject(), rect, character);
    m_editedZone = zone;
    return editor;
}

CQNCustomInplaceEdit* CQNDDrawManager::BeginTextEditAt(CQNDActiveZone* zone, const CQNPoint& point)
{
    CQNDDrawing* drawing = zone ? AsDrawing(zone->GetOwnerDrawing()) : nullptr;
    CQNCustomInplaceEdit* editor = drawing ? drawing->GetTextEditor(zone) : nullptr;
    if (!editor)
        return nullptr;
    const CQNRect natural = zone->GetBoundingRect();
    CQNRect rect = natural;
    m_view->ScaleRect(rect, false);
    // An editor never shrinks below the text's natural size.
    if (GetZoomX() < 1.0)
        rect.right = rect.left + natural.Width();
    if (GetZoomY() < 1.0)
        rect.bottom = rect.top + natural.Height();
    DocToViewRect(rect);
    BeginEditAt(editor, drawing->GetTextEditObject(), rect, point);
    m_editedZone = zone;
    return editor;
}

void CQNDDrawManager::SetEdit(CQNCustomInplaceEdit* editor)
{
    CQNSubstrateInplaceEdit::SetEdit(editor);
    if (!editor)
        m_editedZone = nullptr;
}

void CQNDDrawManager::RestoreFocus() { m_view->SetFocus(); }

CQNView* CQNDDrawManager::GetEditView() { return m_view.get(); }

// ---- undo and notifications ----------------------------------------------------------------

void CQNDDrawManager::OnUndone() { m_view->Invalidate(); }
void CQNDDrawManager::OnRedone() { m_view->Invalidate(); }

void CQNDDrawManager::OnBeforeStateRestored()
{
    CQNDLayerManager::OnBeforeStateRestored();
    // Several steps may restore the record before one notification: the first one's list is
    // what the slots describe. Without an undo manager to hear from, nothing would take it.
    if (m_restoring || !m_undo)
        return;
    if (const CQNDDrawingStorageFields* r = ReadStorage()) {
        m_listBeforeRestore = r->items;
        m_restoring = true;
    }
}

bool CQNDDrawManager::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    if (broadcaster && broadcaster == m_undo) {
        CQNCowList<CQNObjectRefT<CQNDActiveZone>> before;
        bool restoring = false;
        bool followed = false;
        if (notification && dynamic_cast<CQNStateUndoNotification*>(notification)) {
            before = std::exchange(m_listBeforeRestore, {});
            restoring = std::exchange(m_restoring, false);
            followed = std::exchange(m_restoreFollowed, false);
        }
        if (IsDeleted())
            return false;
        // The undo listener's call comes without a notification object, while the manager
        // is still undoing or redoing.
        if (!notification) {
            if (m_undo->IsUndoing())
                OnUndone();
            else if (m_undo->IsRedoing())
                OnRedone();
            return false;
        }
        if (auto* restore = dynamic_cast<CQNStateUndoNotification*>(notification)) {
            for (const auto& [id, object] : restore->GetRestoreList()) {
                if (object == static_cast<CQNStateUndoObject*>(this)) {
                    // The slots describe the list before only when nothing else is pending.
                    if (restoring ? !FollowRestoredList(before, AreSlotsKnown()) : !followed)
                        m_hitResync = true;
                    restoring = false;
                }
                else if (object && object->GetFamily() == EFamily::kDraw)
                    if (const CQNDActiveZone* zone = static_cast<CQNDObject*>(object)->AsActiveZone())
                        NoteHitBoundsChanged(zone);
            }
            // Restored drawings may have taken the place of the hot one.
            m_hot = nullptr;
            UpdateDocumentSizeNowOrAtEnd();
            m_view->Invalidate();
        }
        return false;
    }
    // What the drawing Delete is marking tells on its way out needs no note: Delete made it.
    if (m_deleting && broadcaster == static_cast<const CQNBroadcaster*>(m_deleting)) {
        m_extentDirty = true;
        return false;
    }
    if (const auto* zone = dynamic_cast<CQNDActiveZone*>(broadcaster)) {
        m_extentDirty = true;
        NoteHitBoundsChanged(zone);
        return false;
    }
    return CQNDLayerManager::OnNotify(broadcaster, notification);
}

// ---- drawings ------------------------------------------------------------------------------

CQNDDrawing* CQNDDrawManager::CreateDrawing(const ClassID* drawingClass)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDObject* object = CreateKernelObject(drawingClass);
    auto* drawing = dynamic_cast<CQNDDrawing*>(object);
    if (!drawing) {
        if (object)
            object->MarkDeleted();
        return nullptr;
    }
    AddDrawing(drawing, true);
    return drawing;
}

void CQNDDrawManager::ReserveDrawings(std::size_t count)
{
    const std::size_t most = std::max<std::size_t>(m_topSlots.size(), count + count / 8);
    m_topSlots.Reserve(most);
    m_extent.Reserve(most);
}

std::vector<CQNDDrawing*> CQNDDrawManager::CreateDrawings(const ClassID* drawingClass, std::size_t count)
{
    std::vector<CQNDDrawing*> made;
    if (count == 0)
        return made;
    CQNUpdateBracket<CQNDObject> update(*this);
    FlushBatchRemoval();
    made.reserve(count);
    CQNObjectManager_RTTIObject* table = GetTable();
    const std::int32_t firstId = table ? table->PeekNextID() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The first drawing shows how many ids one takes: the table takes the rest's at once.
        if (i == 1 && table)
            table->ReserveIDs(static_cast<std::size_t>(table->PeekNextID() - firstId) * (count - 1));
        CQNDObject* object = CreateKernelObject(drawingClass);
        auto* drawing = dynamic_cast<CQNDDrawing*>(object);
        if (!drawing) {
            // A class that is no drawing makes none: what was made goes again.
            if (object)
                object->MarkDeleted();
            for (CQNDDrawing* unlisted : made)
                unlisted->MarkDeleted();
            return {};
        }
        made.push_back(drawing);
    }
    const std::vector<CQNDActiveZone*> zones(made.begin(), made.end());
    const CQNDDrawingStorageFields* before = ReadStorage();
    const bool described = before && m_extent.ReleaseBeforeChange(*before);
    CQNDDrawingStorage::AppendNew(zones);
    std::vector<std::uint32_t> madeSlots;
    madeSlots.reserve(made.size());
    for (CQNDDrawing* drawing : made) {
        const std::uint32_t slot = m_topSlots.Of(*drawing);
        m_topSlots[slot].listed = true;
        madeSlots.push_back(slot);
    }
    if (const CQNDDrawingStorageFields* after = ReadStorage(); described && after)
        m_extent.NoteAppended(*after, madeSlots);
    else
        m_extent.Invalidate();
    CQNDLayer* layer = LayerForNewDrawings();
    if (layer)
        layer->AppendNew(zones);
    for (CQNDDrawing* drawing : made) {
        // Owned first: a drawing whose owner hears it straight takes the manager with no
        // listener set (CQNDActiveZone::LetOwnerHearDirectly).
        drawing->SetOwner(this);
        drawing->AddListener(this);
        if (layer)
            drawing->SetLayerRecord(layer);
    }
    m_extentDirty = true;
    for (const std::uint32_t slot : madeSlots)
        NoteSlot(slot);
    return made;
}

void CQNDDrawManager::Add(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = AsDrawing(zone);
    if (!drawing) {
        // A zone that is no drawing has no layer or owner link: it is only listed.
        CQNDDrawingStorage::Add(zone);
        if (zone && Contains(zone)) {
            const std::uint32_t slot = m_topSlots.Of(*zone);
            m_topSlots[slot].listed = true;
            NoteSlot(slot);
        }
        return;
    }
    AddDrawing(drawing, false);
}

void CQNDDrawManager::AddDrawing(CQNDDrawing* drawing, bool made)
{
    if (drawing->GetOwner() == this || drawing->IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // A drawing removed in the open batch may come back: the lists must not name it twice.
    FlushBatchRemoval();
    if (CQNDDrawingStorage* holder = drawing->GetOwnerStorage())
        holder->Remove(drawing);
    const CQNDDrawingStorageFields* before = ReadStorage();
    const bool described = before && m_extent.ReleaseBeforeChange(*before);
    if (made)
        AppendNew({drawing});
    else
        CQNDDrawingStorage::Add(drawing);
    const std::uint32_t slot = m_topSlots.Of(*drawing);
    m_topSlots[slot].listed = true;
    if (const CQNDDrawingStorageFields* after = ReadStorage(); described && after)
        m_extent.NoteAppended(*after, slot);
    else
        m_extent.Invalidate();
    drawing->AddListener(this);
    drawing->SetOwner(this);
    if (CQNDLayer* layer = LayerForNewDrawings())
        drawing->SetLayer(layer);
    m_extentDirty = true;
    NoteSlot(slot);
}

bool CQNDDrawManager::Remove(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = AsDrawing(zone);
    if (!drawing) {
        const bool removed = CQNDDrawingStorage::Remove(zone);
        if (zone)
            DropTopSlot(m_topSlots.Find(*zone));
        return removed;
    }
    if (drawing->GetOwner() != this)
        return false;
    CQNUpdateBracket<CQNDObject> update(*this);
    // A drawing being deleted repainted its area before its parts went.
    if (drawing != m_deleting)
        drawing->Invalidate();
    const std::uint32_t slot = m_topSlots.Find(*drawing);
    if (m_batchRemoval > 0 && m_batchEager > 0) {
        --m_batchEager;
    } else if (m_batchRemoval > 0) {
        // Listed until the batch ends; the rest of the parting happens now.
        m_batchRemoved.emplace_back(drawing, drawing->GetID());
        m_extent.Invalidate();
        DropTopSlot(slot);
        Part(*drawing, true);
        return true;
    }
    const CQNDDrawingStorageFields* before = ReadStorage();
    const bool described = before && m_extent.ReleaseBeforeChange(*before);
    const bool removed = CQNDDrawingStorage::Remove(drawing);
    if (const CQNDDrawingStorageFields* after = ReadStorage(); described && removed && after && slot != CQNDTopSlots::kNone)
        m_extent.NoteRemoved(*after, slot);
    else
        m_extent.Invalidate();
    DropTopSlot(slot);
    Part(*drawing, false);
    return true;
}

CQNDLayer* CQNDDrawManager::LayerForNewDrawings()
{
    // Every draw manager keeps a current layer; a drawing made before one exists (while the
    // kernel is being set up) gets it from the first layer.
    CQNDLayer* layer = GetCurrentLayer();
    if (!layer && HasNoLayers())
        SetCurrentLayer(layer = NewLayer());
    return layer;
}

void CQNDDrawManager::Part(CQNDDrawing& drawing, bool layerListLater)
{
    if (CQNDLayer* layer = drawing.CQNDDrawing::GetLayer()) {
        if (!layerListLater)
            layer->Remove(&drawing);
        else if (std::none_of(m_batchLayers.begin(), m_batchLayers.end(),
                              [layer](const CQNObjectRefT<CQNDLayer>& ref) { return ref.Get() == layer; }))
            m_batchLayers.push_back(MakeObjectRef(layer));
        drawing.ClearLayerRecord();
    }
    drawing.RemoveListener(this);
    drawing.SetOwner(nullptr);
    drawing.SetFollowsOwner(0);
    m_extentDirty = true;
}

bool CQNDDrawManager::Delete(CQNDActiveZone* drawing)
{
    if (!drawing || drawing->GetOwner() != this)
        return false;
    CQNUpdateBracket<CQNDObject> update(*this);
    NoteTopLevel(drawing);
    const CQNDActiveZone* outer = std::exchange(m_deleting, drawing);
    drawing->MarkDeleted();
    m_deleting = outer;
    m_extentDirty = true;
    return true;
}

void CQNDDrawManager::BeginBatchRemoval()
{
    BeginUpdate();
    // A batch of a few keeps the plain removal, which keeps the extent without a walk.
    if (m_batchRemoval++ == 0)
        m_batchEager = Count() / 16;
}

void CQNDDrawManager::EndBatchRemoval()
{
    if (m_batchRemoval <= 0)
        return;
    if (--m_batchRemoval == 0)
        FlushBatchRemoval();
    EndUpdate();
}

void CQNDDrawManager::FlushBatchRemoval()
{
    std::vector<std::pair<CQNDActiveZone*, std::int32_t>> removed;
    removed.swap(m_batchRemoved);
    std::vector<CQNObjectRefT<CQNDLayer>> layers;
    layers.swap(m_batchLayers);
    std::vector<std::uint32_t> heldSlots;
    heldSlots.swap(m_batchSlots);
    EraseAndReleaseSlots(heldSlots);
    if (removed.empty())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    RemoveListed(removed);
    for (const auto& layer : layers)
        if (CQNDLayer* listing = layer.Get(); listing && !listing->IsDeleted())
            listing->RemoveListed(removed);
}

void CQNDDrawManager::Clear()
{
    CQNUpdateBracket<CQNDObject> update(*this);
    // Its loop needs every removal to leave the list at once.
    const std::int32_t batch = std::exchange(m_batchRemoval, 0);
    FlushBatchRemoval();
    while (CQNDActiveZone* first = At(0)) {
        if (Remove(first))
            continue;
        if (!CQNDDrawingStorage::Remove(first))
            break;
        DropTopSlot(m_topSlots.Find(*first));
    }
    m_batchRemoval = batch;
}

std::vector<CQNDActiveZone*>& CQNDDrawManager::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                  const CQNRect& rect)
{
    for (std::size_t i = GetLayerCount(); i-- > 0;) {
        CQNDLayer* layer = GetLayer(i);
        if (layer && layer->IsVisible() && layer->IsEnabled())
            layer->CollectZonesInRect(list, rect);
    }
    return list;
}

void CQNDDrawManager::NoteHitBoundsChanged(const CQNDActiveZone* zone)
{
    // A child drawing or an attached zone changes the hit bounds of its top-level drawing.
    while (zone && zone->GetOwner() != this) {
        // An undo names every handle it put back: the owner is asked, not cast.
        CQNDObject* ownerObject = zone->GetOwner();
        const CQNDActiveZone* owner = ownerObject ? ownerObject->AsActiveZone() : nullptr;
        if (!owner)
            break;
        zone = owner;
    }
    if (zone)
        NoteTopLevel(zone);
}

void CQNDDrawManager::NoteTopLevel(const CQNDActiveZone* zone)
{
    if (!m_hitRefile)
        NoteSlot(m_topSlots.Of(*zone));
}

void CQNDDrawManager::NoteSlot(std::uint32_t slot)
{
    if (m_hitRefile || m_topSlots[slot].noted)
        return;
    m_topSlots[slot].noted = true;
    m_hitNoted.push_back(slot);
}

void CQNDDrawManager::NoteDrawingChanged(const CQNDActiveZone* drawing)
{
    // A listed drawing has its slot; one without is not listed, or the extent walks anyway.
    if (const std::uint32_t slot = drawing ? m_topSlots.Find(*drawing) : CQNDTopSlots::kNone; slot != CQNDTopSlots::kNone)
        m_extent.NoteChanged(slot);
}

void CQNDDrawManager::NoteDrawingMeasured(const CQNDActiveZone* drawing)
{
    // A connector never counts in the extent.
    if (const std::uint32_t slot = drawing ? m_topSlots.Find(*drawing) : CQNDTopSlots::kNone;
        slot != CQNDTopSlots::kNone && !m_topSlots[slot].connector)
        m_extent.NoteMoved(slot);
}

void CQNDDrawManager::DropTopSlot(std::uint32_t slot)
{
    if (slot == CQNDTopSlots::kNone)
        return;
    m_extent.Forget(slot);
    if (m_batchRemoval > 0) {
        // Taken out of the index in one sweep when the batch ends; held until then, so that
        // no drawing takes the slot while the index still files it.
        m_topSlots[slot].listed = false;
        m_batchSlots.push_back(slot);
        return;
    }
    m_hitIndex.Erase(slot);
    m_topSlots.Release(slot);
}

void CQNDDrawManager::EraseAndReleaseSlots(const std::vector<std::uint32_t>& gone)
{
    m_hitIndex.EraseAll(gone);
    for (const std::uint32_t slot : gone)
        m_topSlots.Release(slot);
}

namespace {

CQNRect HitBoundsOf(const CQNDTopSlots::Slot& slot)
{
    const CQNDDrawing* drawing = slot.zone->ToDrawing();
    return drawing ? drawing->GetHitBounds() : slot.zone->GetBoundingRect();
}

CQNRect HitBoundsOf(const CQNDActiveZone& zone)
{
    const auto* drawing = dynamic_cast<const CQNDDrawing*>(&zone);
    return drawing ? drawing->GetHitBounds() : zone.GetBoundingRect();
}

} // namespace

void CQNDDrawManager::DropHitNote(const CQNDActiveZone& zone, double top, double bottom)
{
    // Left in m_hitNoted: the refresh passes over a slot no longer noted.
    const std::uint32_t slot = m_hitRefile ? CQNDTopSlots::kNone : m_topSlots.Find(zone);
    if (slot == CQNDTopSlots::kNone)
        return;
    CQNDTopSlots::Slot& s = m_topSlots[slot];
    if (s.noted && s.listed && m_hitIndex.IsFiledWithin(slot, top, bottom))
        s.noted = false;
}

void CQNDDrawManager::SweepTopSlots()
{
    m_topSlots.BeginSweep();
    if (const CQNDDrawingStorageFields* r = ReadStorage()) {
        // An eighth more than the list: the first drawing an edit adds after a load does not
        // copy the whole table.
        m_topSlots.Reserve(r->items.size() + r->items.size() / 8);
        for (const auto& ref : r->items)
            if (const CQNDActiveZone* zone = ref.Get()) {
                bool wasListed = false;
                const std::uint32_t slot = m_topSlots.Keep(*zone, wasListed);
                if (!wasListed)
                    NoteSlot(slot);
            }
    }
    m_topSlots.EndSweep([this](std::uint32_t slot) { DropTopSlot(slot); });
}

bool CQNDDrawManager::AreSlotsKnown() const
{
    return m_undo && m_undo->GetRollbackCount() == m_hitRollbacks && !m_hitRefile && !m_hitResync;
}

void CQNDDrawManager::FollowRestoreAhead()
{
    if (!m_restoring)
        return;
    // A later step of the same restore that puts this record back again hears before anew
    // (OnBeforeStateRestored) and is followed from this list.
    m_restoring = false;
    if (!FollowRestoredList(std::exchange(m_listBeforeRestore, {}), AreSlotsKnown()))
        m_hitResync = true;
    m_restoreFollowed = true;
}

bool CQNDDrawManager::FollowRestoredList(const CQNCowList<CQNObjectRefT<CQNDActiveZone>>& before, bool slotsKnown)
{
    const CQNDDrawingStorageFields* now = ReadStorage();
    if (!now) {
        m_extent.Invalidate();
        return false;
    }
    struct IdOf {
        std::int32_t operator()(const CQNObjectRefT<CQNDActiveZone>& ref) const { return ref.GetID(); }
    };
    std::vector<CQNObjectRefT<CQNDActiveZone>> gone, came;
    CQNCowList<CQNObjectRefT<CQNDActiveZone>>::Difference(before, now->items, IdOf(), gone, came);
    // Every drawing that left was listed, so it is alive and, when the slots are known, holds
    // a listed slot; every one that joined holds none yet. Anything else means the slots
    // describe another list.
    std::vector<std::uint32_t> wentSlots, cameSlots;
    wentSlots.reserve(gone.size());
    for (const auto& ref : gone) {
        const CQNDActiveZone* zone = ref.Get();
        const std::uint32_t slot = zone ? m_topSlots.Find(*zone) : CQNDTopSlots::kNone;
        if (slot == CQNDTopSlots::kNone) {
            m_extent.Invalidate();
            return false;
        }
        slotsKnown = slotsKnown && m_topSlots[slot].listed;
        wentSlots.push_back(slot);
    }
    cameSlots.reserve(came.size());
    for (const auto& ref : came) {
        const CQNDActiveZone* zone = ref.Get();
        if (!zone) {
            m_extent.Invalidate();
            return false;
        }
        const std::uint32_t slot = m_topSlots.Of(*zone);
        slotsKnown = slotsKnown && !m_topSlots[slot].listed;
        cameSlots.push_back(slot);
    }
    CQNDDrawingStorageFields beforeFields;
    beforeFields.items = before;
    m_extent.NoteRestored(beforeFields, *now, wentSlots, cameSlots);
    if (!slotsKnown)
        return false;
    if (m_batchRemoval > 0) {
        for (const std::uint32_t slot : wentSlots)
            DropTopSlot(slot);
    } else {
        // As DropTopSlot does, but the index lets them go in one sweep: the undo of a block
        // command takes thousands out, many filed in one cell (links never laid).
        for (const std::uint32_t slot : wentSlots)
            m_extent.Forget(slot);
        EraseAndReleaseSlots(wentSlots);
    }
    for (const std::uint32_t slot : cameSlots) {
        m_topSlots[slot].listed = true;
        NoteSlot(slot);
    }
    return true;
}

void CQNDDrawManager::RefreshHitIndex()
{
    if (const std::uint64_t rollbacks = m_undo ? m_undo->GetRollbackCount() : 0; rollbacks != m_hitRollbacks) {
        m_hitRollbacks = rollbacks;
        m_hitRefile = true;
    }
    if (m_hitRefile) {
        m_hitRefile = false;
        m_hitResync = false;
        for (const std::uint32_t slot : m_hitNoted)
            if (slot < m_topSlots.size())
                m_topSlots[slot].noted = false;
        m_hitNoted.clear();
        m_hitIndex.Clear();
        // Every slot forgets whether it was listed, so the sweep notes every listed drawing.
        for (std::uint32_t slot = 0; slot < m_topSlots.size(); ++slot)
            m_topSlots[slot].listed = false;
        SweepTopSlots();
    } else if (m_hitResync) {
        // The list was put back by undo: the drawings that joined it are filed, those that
        // left it are taken out; the others changed only if they were restored themselves.
        m_hitResync = false;
        SweepTopSlots();
    }
    if (m_hitNoted.empty())
        return;
    // After a block command thousands are filed, each waiting on memory for the drawing and
    // its record: they are asked for ahead. Only a listed drawing is sure to be alive to read.
    constexpr std::size_t kSelfAhead = 12;
    constexpr std::size_t kPartsAhead = 6;
    std::vector<CQNDHitIndex::Placement> placements;
    placements.reserve(m_hitNoted.size());
    for (std::size_t i = 0; i < m_hitNoted.size(); ++i) {
        if (i + kSelfAhead < m_hitNoted.size())
            if (const CQNDTopSlots::Slot& ahead = m_topSlots[m_hitNoted[i + kSelfAhead]]; ahead.listed && ahead.zone)
                ahead.zone->PrefetchSelf();
        if (i + kPartsAhead < m_hitNoted.size())
            if (const CQNDTopSlots::Slot& ahead = m_topSlots[m_hitNoted[i + kPartsAhead]]; ahead.listed && ahead.zone)
                ahead.zone->PrefetchParts();
        const std::uint32_t slot = m_hitNoted[i];
        CQNDTopSlots::Slot& s = m_topSlots[slot];
        if (!s.noted)
            continue; // let go and taken again since
        s.noted = false;
        // A drawing that went meanwhile is not listed: it is taken out unread.
        if (s.listed || IndexOfListed(s.zone, s.id) >= 0) {
            s.listed = true;
            placements.push_back({slot, HitBoundsOf(s)});
        } else {
            DropTopSlot(slot);
        }
    }
    m_hitIndex.PlaceAll(placements);
    // A block command's notes are not kept allocated for the next one-drawing edit.
    if (m_hitNoted.capacity() > 4096)
        m_hitNoted = {};
    else
        m_hitNoted.clear();
#ifdef QN_DEBUG_CHECKS
    for (std::uint32_t slot = 0; slot < m_topSlots.size(); ++slot)
        if (m_topSlots[slot].listed)
            QN_ASSERT(IndexOfListed(m_topSlots[slot].zone, m_topSlots[slot].id) >= 0);
    // And the other way round: every listed drawing is filed (a batch removal lets go of
    // its drawings before they leave the list).
    if (const CQNDDrawingStorageFields* r = ReadStorage(); r && m_batchRemoved.empty())
        for (const auto& ref : r->items)
            if (const CQNDActiveZone* zone = ref.Get()) {
                const std::uint32_t slot = m_topSlots.Find(*zone);
                QN_ASSERT(slot != CQNDTopSlots::kNone && m_topSlots[slot].listed);
            }
#endif
}

void CQNDDrawManager::NoteDrawingsShifted(const std::vector<SShifted>& drawings)
{
    bool moved = false;
    for (const SShifted& shifted : drawings)
        moved |= NoteDrawingShifted(shifted.drawing, shifted.dy);
    if (moved)
        UpdateDocumentSizeNowOrAtEnd();
}

bool CQNDDrawManager::NoteDrawingShifted(CQNDActiveZone* zone, double dy) { return NoteMoved(zone, 0.0, dy, true); }

bool CQNDDrawManager::NoteDrawingShiftedLeavingHit(CQNDActiveZone* zone, double dy)
{
    return NoteMoved(zone, 0.0, dy, false);
}

void CQNDDrawManager::FileShiftedNow(const CQNDActiveZone& zone)
{
    const std::uint32_t slot = m_hitRefile ? CQNDTopSlots::kNone : m_topSlots.Find(zone);
    if (slot == CQNDTopSlots::kNone)
        return;
    // Measured afresh: the filing left behind may have been moved or placed since.
    if (const CQNDTopSlots::Slot& s = m_topSlots[slot]; s.listed && !s.noted)
        m_hitIndex.Place(slot, HitBoundsOf(s));
}

bool CQNDDrawManager::NoteDrawingMoved(CQNDActiveZone* zone, double dx, double dy)
{
    return NoteMoved(zone, dx, dy, true);
}

bool CQNDDrawManager::NoteMoved(CQNDActiveZone* zone, double dx, double dy, bool fileHit)
{
    if (!zone || (dx == 0.0 && dy == 0.0))
        return false;
    const std::uint32_t slot = m_topSlots.Find(*zone);
    if (slot == CQNDTopSlots::kNone) {
        // Not known as listed: filed and measured the plain way.
        NoteTopLevel(zone);
        NoteDrawingChanged(zone);
        return true;
    }
    CQNDTopSlots::Slot& s = m_topSlots[slot];
    // A noted drawing is filed at the next query anyway, and nothing is filed while the
    // whole index waits to be filed anew.
    if (fileHit && !m_hitRefile && s.listed && !s.noted && !m_hitIndex.Move(slot, dx, dy))
        m_hitIndex.Place(slot, HitBoundsOf(s));
    // A connector never counts in the extent: its entry stays as it is.
    if (!s.connector)
        m_extent.NoteMoved(slot);
    return true;
}

void CQNDDrawManager::WalkHitCandidates(const CQNDHitIndex::Query& query, std::vector<CQNDActiveZone*>& out) const
{
    out.clear();
    if (const CQNDDrawingStorageFields* r = ReadStorage())
        for (const auto& ref : r->items)
            if (CQNDActiveZone* zone = ref.Get();
                zone && CQNDHitIndex::Meets(query, HitBoundsOf(*zone)) && !WaitsOutside(*zone, query))
                out.push_back(zone);
}

void CQNDDrawManager::HitCandidates(const CQNDHitIndex::Query& query, std::vector<CQNDHitIndex::Entry>& out)
{
    BringUpToDate(&query);
    RefreshHitIndex();
    m_hitIndex.Candidates(query, m_hitScratch);
    out.clear();
    out.reserve(m_hitScratch.size());
    for (const std::uint32_t slot : m_hitScratch) {
        // The refresh took every drawing that left the list out of the table.
        const CQNDTopSlots::Slot& filed = m_topSlots[slot];
        if (!filed.listed || WaitsOutside(*filed.zone, query))
            continue;
        CQNDHitIndex::Entry entry{filed.zone, -1, -1, -1};
        // The first layer that holds it.
        for (std::size_t i = 0; i < GetLayerCount() && entry.layer < 0; ++i)
            if (const CQNDLayer* layer = GetLayer(i))
                if (const std::int32_t at = layer->IndexOfListed(filed.zone, filed.id); at >= 0) {
                    entry.layer = static_cast<std::int32_t>(i);
                    entry.layerPos = at;
                }
        out.push_back(entry);
    }
#ifdef QN_DEBUG_CHECKS
    std::vector<CQNDActiveZone*> walked, indexed;
    WalkHitCandidates(query, walked);
    for (const CQNDHitIndex::Entry& entry : out)
        indexed.push_back(entry.drawing);
    std::sort(walked.begin(), walked.end(), std::less<>());
    std::sort(indexed.begin(), indexed.end(), std::less<>());
    QN_ASSERT(walked == indexed);
#endif
}

namespace {

// Each candidate's place in the top-level list, for the callers that order by it.
void PlaceInList(const CQNDDrawingStorage& list, std::vector<CQNDHitIndex::Entry>& candidates)
{
    for (CQNDHitIndex::Entry& c : candidates)
        c.listPos = list.IndexOf(c.drawing);
}

} // namespace

CQNDActiveZone* CQNDDrawManager::HitTest(const CQNPoint& point)
{
    if (m_liveMoving && m_liveManager)
        return m_liveManager->HitTest(point);
    std::vector<CQNDHitIndex::Entry> candidates;
    HitCandidates(CQNDHitIndex::PointQuery(point), candidates);
    // The top layer first, the top-most drawing of each layer first.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.layerPos > b.layerPos;
    });
    for (const auto& c : candidates) {
        if (c.layer < 0)
            break;
        CQNDLayer* layer = GetLayer(static_cast<std::size_t>(c.layer));
        if (!layer || !layer->IsVisible() || !layer->IsEnabled())
            continue;
        if (CQNDActiveZone* hit = c.drawing->HitTest(point))
            return hit;
    }
    return nullptr;
}

CQNDDrawing* CQNDDrawManager::FindDrawingAt(double x, double y, bool excludeSelected, const ClassID* cls)
{
    std::vector<CQNDHitIndex::Entry> candidates;
    HitCandidates(CQNDHitIndex::PointQuery(CQNPoint(x, y)), candidates);
    PlaceInList(*this, candidates);
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.listPos > b.listPos; });
    for (const auto& c : candidates) {
        CQNDDrawing* drawing = AsDrawing(c.drawing);
        if (!drawing || !drawing->CQNDActiveZone::Contains(CQNPoint(x, y)))
            continue;
        if (excludeSelected && drawing->IsSelected())
            continue;
        if (cls && drawing->GetClassID() != cls)
            continue;
        return drawing;
    }
    return nullptr;
}

CQNDDrawing* CQNDDrawManager::FindDrawingInRect(const CQNRect& rect)
{
    std::vector<CQNDHitIndex::Entry> candidates;
    HitCandidates(CQNDHitIndex::RectQuery(rect), candidates);
    PlaceInList(*this, candidates);
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.listPos > b.listPos; });
    for (const auto& c : candidates)
        if (CQNDDrawing* drawing = AsDrawing(c.drawing); drawing && drawing->Intersects(rect) && !drawing->IsSelected())
            return drawing;
    return nullptr;
}

CQNDDrawing* CQNDDrawManager::MakeCloneObject(CQNDDrawing*, const ClassID*) { return nullptr; }

void CQNDDrawManager::ScrollIntoView(const CQNRect& docRect)
{
    CQNRect rect = docRect;
    m_view->ScaleRect(rect, false);
    const CQNRect client = m_view->GetClientRect();
    if (rect.left < client.left || rect.top < client.top || rect.right > client.right || rect.bottom > client.bottom)
        m_view->ScrollTo(rect.left - (client.Width() - rect.Width()) / 2,
                         rect.top - (client.Height() - rect.Height()) / 2);
}

// ---- hot drawing ---------------------------------------------------------------------------

void CQNDDrawManager::SetHot(CQNDDrawing* drawing)
{
    if (drawing == m_hot)
        return;
    if (m_hot)
        m_hot->InvalidateOwnArea();
    m_hot = drawing;
    if (m_hot)
        m_hot->InvalidateOwnArea();
}

void CQNDDrawManager::DropFromInteraction(CQNDActiveZone* drawing)
{
    if (drawing && drawing == m_hot)
        m_hot = nullptr;
    // An edit over the going drawing's text has nothing left to store into.
    if (drawing && m_editedZone && m_editedZone->GetOwnerDrawing() == drawing)
        CancelEdit();
    Deselect(drawing);
}

// ---- selection -----------------------------------------------------------------------------

CQNDSelectionManager* CQNDDrawManager::GetSelectionManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDSelectionManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDSelectionManager)))
                 : nullptr;
}

void CQNDDrawManager::Select(CQNDActiveZone* drawing)
{
    if (CQNDSelectionManager* selection = GetSelectionManager())
        selection->Add(drawing);
}

void CQNDDrawManager::Deselect(CQNDActiveZone* drawing)
{
    // A drawing not selected has no selection to leave (the manager is a lookup).
    if (const CQNDDrawing* asDrawing = AsDrawing(drawing); asDrawing && !asDrawing->IsSelected())
        return;
    if (CQNDSelectionManager* selection = GetSelectionManager())
        selection->Remove(drawing);
}

void CQNDDrawManager::ClearSelection()
{
    CQNDSelectionManager* selection = GetSelectionManager();
    if (!selection)
        return;
    // Each deselected drawing repaints; DeselectAll alone would leave their handles drawn.
    // (One pass: removing the first item again and again would cost the square.)
    if (const CQNDDrawingStorageFields* r = selection->ReadStorage())
        for (const auto& ref : r->items)
            if (CQNDDrawing* drawing = AsDrawing(ref.Get()))
                drawing->Invalidate();
    selection->DeselectAll();
}

void CQNDDrawManager::DeselectMany(const std::unordered_set<CQNDDrawing*>& drawings)
{
    if (CQNDSelectionManager* selection = GetSelectionManager())
        selection->RemoveMany(drawings);
}

void CQNDDrawManager::SelectAll()
{
    ClearSelection();
    CQNDSelectionManager* selection = GetSelectionManager();
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!selection || !r)
        return;
    for (const auto& ref : r->items)
        selection->Add(ref.Get());
}

void CQNDDrawManager::InvalidateSelection()
{
    CQNDSelectionManager* selection = GetSelectionManager();
    const CQNDDrawingStorageFields* r = selection ? selection->ReadStorage() : nullptr;
    if (!r)
        return;
    for (const auto& ref : r->items)
        if (CQNDDrawing* drawing = AsDrawing(ref.Get()))
            drawing->InvalidateOwnArea();
}

// ---- classes and set-up --------------------------------------------------------------------

void CQNDDrawManager::RegisterClasses(FactoryMap& classes)
{
    classes[&QN_CLASS_RECORD(CQNDActiveZone)] = &MakeObject<CQNDActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDHLActiveZone)] = &MakeObject<CQNDHLActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDHRActiveZone)] = &MakeObject<CQNDHRActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDVTActiveZone)] = &MakeObject<CQNDVTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDVBActiveZone)] = &MakeObject<CQNDVBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDRTActiveZone)] = &MakeObject<CQNDRTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDRBActiveZone)] = &MakeObject<CQNDRBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDLBActiveZone)] = &MakeObject<CQNDLBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDLTActiveZone)] = &MakeObject<CQNDLTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDTriggerActiveZone)] = &MakeObject<CQNDTriggerActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDClicableActiveZone)] = &MakeObject<CQNDClicableActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDEditTextActiveZone)] = &MakeObject<CQNDEditTextActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDTextDrawing)] = &MakeObject<CQNDTextDrawing>;
    classes[&QN_CLASS_RECORD(CQNDLayer)] = &MakeObject<CQNDLayer>;
    classes[&QN_CLASS_RECORD(CQNDVectorDrawing)] = &MakeObject<CQNDVectorDrawing>;
    classes[&QN_CLASS_RECORD(CQNDShapeLine)] = &MakeObject<CQNDShapeLine>;
    classes[&QN_CLASS_RECORD(CQNDShapeRectangle)] = &MakeObject<CQNDShapeRectangle>;
    classes[&QN_CLASS_RECORD(CQNDShapeEllipse)] = &MakeObject<CQNDShapeEllipse>;
    classes[&QN_CLASS_RECORD(CQNDShapeArc)] = &MakeObject<CQNDShapeArc>;
    classes[&QN_CLASS_RECORD(CQNDShapeBezier)] = &MakeObject<CQNDShapeBezier>;
    classes[&QN_CLASS_RECORD(CQNDShapeFigure)] = &MakeObject<CQNDShapeFigure>;
    classes[&QN_CLASS_RECORD(CQNDShapeDrawing)] = &MakeObject<CQNDShapeDrawing>;
}

void CQNDDrawManager::ResetInteraction()
{
    GetDContext().SetDrawManager(this);
    m_hot = nullptr;
    m_liveManager = nullptr;
    m_liveMoving = false;
    m_marquee = CQNRect();
    m_pendingToolMode = 0;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDLayer* layer = NewLayer();
    SetCurrentLayer(layer);
}

void CQNDDrawManager::OnBeforeLoad()
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    const CQNDLayerListFields* layers = ReadLayers();
    m_itemsAtLoad = r ? r->items : decltype(m_itemsAtLoad)();
    m_layersAtLoad = layers ? layers->layers : decltype(m_layersAtLoad)();
    m_currentAtLoad = m_currentLayer;
    m_pasted = false;
    m_pastedIds.clear();
}

void CQNDDrawManager::AfterPaste(const std::vector<std::int32_t>& pastedIds)
{
    m_pasted = true;
    m_pastedIds = pastedIds;
}

void CQNDDrawManager::OnLoadEnded()
{
    const bool pasted = std::exchange(m_pasted, false);
    const auto items = std::exchange(m_itemsAtLoad, {});
    const auto layers = std::exchange(m_layersAtLoad, {});
    const std::vector<std::int32_t> pastedIds = std::exchange(m_pastedIds, {});
    const CQNObjectRefT<CQNDLayer> currentAtLoad = std::exchange(m_currentAtLoad, {});
    const CQNDDrawingStorageFields* r = ReadStorage();
    const CQNDLayerListFields* layerList = ReadLayers();
    // The layers as they were (a refused load has been rolled back, a paste adds none): so is
    // the current one. A refused load may have made one of its layers current, which is gone.
    if (layerList && layerList->layers.SharesWith(layers))
        m_currentLayer = currentAtLoad;
    if (pasted && !IsDeleted() && r && layerList && r->items.SharesWith(items) && layerList->layers.SharesWith(layers) &&
        !HasNoLayers() && GetCurrentLayer()) {
        if (CQNObjectManager_RTTIObject* table = GetTable())
            for (const std::int32_t id : pastedIds)
                if (auto* object = dynamic_cast<CQNDObject*>(table->FindObject(id)))
                    if (CQNDActiveZone* zone = object->AsActiveZone(); zone && zone->IsAlive())
                        zone->ReattachListeners(m_stateManager.get());
        return;
    }
    // A stored list of no layers (or none that loaded) would leave new drawings nowhere to
    // go: keep one layer and a current layer, and put top-level drawings that lost their
    // layer into it, so that they are painted and hit again.
    // (An aborted load has closed its bracket already and left the lists as they were.)
    if (!IsDeleted() && IsKernelLoading() && GetUpdateCount() > 0) {
        CQNUpdateBracket<CQNDObject> update(*this);
        if (HasNoLayers())
            NewLayer();
        if (!GetCurrentLayer())
            SetCurrentLayer(GetLayer(0));
        if (const CQNDDrawingStorageFields* r = ReadStorage()) {
            const auto items = r->items;
            for (const auto& ref : items) {
                CQNDDrawing* drawing = AsDrawing(ref.Get());
                if (!drawing)
                    continue;
                CQNDLayer* layer = drawing->CQNDDrawing::GetLayer();
                if (!layer || IndexOfLayer(layer) < 0 || !layer->Contains(drawing))
                    drawing->SetLayer(GetCurrentLayer());
            }
        }
    }
    MarkHitIndexStale();
    AttachStateManager();
}

void CQNDDrawManager::AttachStateManager()
{
    // Every zone the load read (top-level drawings, their children and attached zones) takes
    // its listeners back; zones that kept their listeners hold no stored list.
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return;
    TQNCastByClass<CQNDActiveZone> asZone;
    QNForEachObjectById(*table, [&](std::int32_t, auto* object) {
        if (CQNDActiveZone* zone = asZone(object); zone && zone->IsAlive())
            zone->ReattachListeners(m_stateManager.get());
    });
}

// ---- layers --------------------------------------------------------------------------------

CQNDLayer* CQNDDrawManager::NewLayer()
{
    auto* layer = dynamic_cast<CQNDLayer*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDLayer)));
    AddLayer(layer);
    return layer;
}

bool CQNDDrawManager::DeleteLayer(CQNDLayer* layer)
{
    if (GetLayerCount() <= 1 || IndexOfLayer(layer) < 0)
        return false;
    CQNUpdateBracket<CQNDObject> update(*this);
    // The drawings are marked deleted rather than dropped: an undo of this bracket lists
    // them again with the layer.
    while (CQNDActiveZone* first = layer->At(0)) {
        layer->Remove(first);
        if (first->GetOwner() == this && !first->IsDeleted())
            first->MarkDeleted();
        if (CQNDDrawingStorage::Remove(first))
            DropTopSlot(m_topSlots.Find(*first));
    }
    const bool wasCurrent = GetCurrentLayer() == layer;
    DiscardLayer(layer);
    if (wasCurrent)
        SetCurrentLayer(GetLayer(0));
    m_extentDirty = true;
    InvalidateRect(nullptr);
    return true;
}

bool CQNDDrawManager::SetCurrentLayer(CQNDLayer* layer)
{
    if (IndexOfLayer(layer) < 0)
        return false;
    m_currentLayer = MakeObjectRef(layer);
    return true;
}

CQNDLayer* CQNDDrawManager::GetCurrentLayer() const
{
    // Found in the list by address and id before it is read as a layer: an undo may have
    // taken the layer out of the list and destroyed it since.
    const CQNDLayerListFields* f = ReadLayers();
    if (!f || m_currentLayer.IsNone())
        return nullptr;
    for (const CQNObjectRefT<CQNDLayer>& ref : f->layers)
        if (ref.GetObject() == m_currentLayer.GetObject() && ref.GetID() == m_currentLayer.GetID())
            return ref.Get();
    return nullptr;
}

CQNDStyleManager* CQNDDrawManager::GetStyleManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDStyleManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDStyleManager)))
                 : nullptr;
}

void CQNDDrawManager::RemoveAll()
{
    if (const CQNDDrawingStorageFields* r = ReadStorage()) {
        const auto items = r->items;
        for (const auto& ref : items)
            if (ref.Get() && !ref.Get()->IsDeleted())
                ref.Get()->MarkDeleted();
        if (CQNDDrawingStorageFields* f = WriteStorage())
            f->items.clear();
    }
    while (CQNDLayer* layer = GetLayer(0))
        DiscardLayer(layer);
    MarkHitIndexStale();
}

void CQNDDrawManager::OnDelete()
{
    RemoveAll();
    CQNDLayerManager::OnDelete();
}

// ---- stored form ---------------------------------------------------------------------------

void CQNDDrawManager::Serialize(CQNArch& archive)
{
    SerializeStorage(archive, *this);
    SerializeLayers(archive);
    if (archive.IsStoring())
        WriteRef(archive, m_currentLayer);
    else
        ReadRef(archive, m_loadedCurrentLayer);
}

void CQNDDrawManager::ResolveRefs()
{
    CQNDLayerManager::ResolveRefs();
    ResolveStorage(*this);
    // A current layer that did not load falls back to the bottom layer (OnLoadEnded makes
    // one when none loaded).
    m_currentLayer = m_loadedCurrentLayer;
    m_loadedCurrentLayer.Reset();
    if (!ResolveRef(m_currentLayer) || IndexOfLayer(m_currentLayer.Get()) < 0)
        m_currentLayer = MakeObjectRef(GetLayer(0));
    MarkHitIndexStale();
}

void CQNDDrawManager::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDLayerManager::CollectRefs(refs);
    CollectStorageRefs(refs);
}

CQNDBatchRemoval::CQNDBatchRemoval(CQNDDrawManager* manager) : m_manager(manager)
{
    if (m_manager)
        m_manager->BeginBatchRemoval();
}

CQNDBatchRemoval::~CQNDBatchRemoval()
{
    if (m_manager)
        m_manager->EndBatchRemoval();
}
