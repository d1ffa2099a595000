/*
 * Keeps, lays out and paints a box of the network diagram: a title panel over two sections that
 * fold independently, each under its own header bar. The undoable record holds the finished texts
 * and two shown flags; layout and painting both derive their heights from those flags through
 * DatesTop and BoxHeight, so the click zones stay under the painted bars. A click runs from
 * OnClickZone to the flag, then to UpdateLayout, which places the zones and resizes the box, and
 * only then to the listeners. Painting enters at DrawContent, whose checks for record and style
 * cover the helpers it calls. The value column's width is not stored but worked back from the
 * box's width.
 */
#include "views/drawings/NBDNDItemDrawing.h"

#include "appdata/GTTexts.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "graphics/TMBrush.h"
#include "graphics/TMFont.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNUpdateBracket.h"
#include "platform/TMFontCache.h"
#include "reports/GTRTexts.h"
#include "views/drawings/NBGanttDrawManager.h"
#include "views/drawings/NBNDStyle.h"

#include <algorithm>

QN_DEFINE_CLASS_RECORD(CNBDNDItemDrawing, &QN_CLASS_RECORD(CQNDDrawing));

namespace {

constexpr std::int32_t kCursorHand = 5;
constexpr double kTitleHeight = 20.0;
constexpr double kHeaderHeight = 10.0;
// Two rows of kRowHeight, as kDatesHeight is three. DrawTaskInfo and DrawCPMData pass those row
// counts to DrawCells, so a height, its row count and the separator lines must change together.
constexpr double kTaskInfoHeight = 40.0;
constexpr double kDatesHeight = 60.0;
constexpr double kRadius = 5.0;
constexpr double kRowHeight = 20.0;
// A label starts 5 into its half of the section, its value 50 further; the value column
// ends 3 before the half's right edge.
constexpr double kLabelInset = 5.0;
constexpr double kLabelWidth = 50.0;
constexpr double kHalfOverValue = kLabelInset + kLabelWidth + 3.0;
constexpr std::int32_t kPlainCorners = 3; // AddRoundedBoxPath: no corner rounded
constexpr std::uint32_t kCentred = TM_TEXT_HCENTER | TM_TEXT_VCENTER | TM_TEXT_NO_WRAP;
constexpr std::uint32_t kLeftCentred = TM_TEXT_VCENTER | TM_TEXT_NO_WRAP;

// The top of the dates header bar.
double DatesTop(bool taskInfoShown)
{
    // 70 with the task section open, 30 with it closed: the dates bar slides up directly under the
    // task header bar.
    return taskInfoShown ? kTitleHeight + kHeaderHeight + kTaskInfoHeight : kTitleHeight + kHeaderHeight;
}

// Both header bars count even when their sections are closed. The height is 140 with both open, 80
// with only the task section, 100 with only the dates and 40 with neither.
double BoxHeight(bool taskInfoShown, bool datesShown)
{
    return DatesTop(taskInfoShown) + kHeaderHeight + (datesShown ? kDatesHeight : 0.0);
}

void StrokeLine(ITMGraphics& g, const CTMPen& pen, double x1, double y1, double x2, double y2)
{
    g.BeginPath();
    g.AddLine(x1, y1, x2, y2);
    // StartFigure follows the segments it applies to; false leaves the line open.
    g.StartFigure(false);
    g.StrokePath(pen);
}

} // namespace

// Cuts at a word's end where it can, and ends a cut text with three dots. With limit 10, "Paint
// the wall" has a budget of 7: "Paint" fits, adding " the" would make 9, so the answer is
// "Paint...". A text within the limit comes back unchanged.
std::u16string TruncateText(std::u16string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::u16string(text);
    // A listed word is a blank and the characters up to the next blank; what follows the
    // last blank is never listed.
    std::vector<std::u16string> words;
    std::u16string current;
    for (char16_t c : text) {
        // The blank opens the next word instead of closing the last one, so joining words again
        // needs no separator. The check for an empty word keeps a leading blank from listing an
        // empty entry.
        if (c == u' ' && !current.empty()) {
            words.push_back(current);
            current.clear();
        }
        current.push_back(c);
    }
    const std::size_t budget = limit >= 3 ? limit - 3 : 0;
    std::u16string out;
    for (const std::u16string& word : words) {
        // Stops at the first word that does not fit, even if a later, shorter one would; reaching
        // the budget exactly counts as not fitting.
        if (out.size() + word.size() >= budget)
            break;
        out += word;
    }
    // No whole word fitted, or the text has no blank before its end: cut inside the word. With
    // limit 10, a single long word keeps its first 7 characters.
    if (out.empty())
        out = text.substr(0, budget);
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out + u"...";
}

// Corners selects what is rounded: 0 the top two, 1 the bottom two, 2 all four, any other value
// none. Each case runs down the left side, along the bottom, up the right side and back along the
// top, ending where it began, so the segments must keep their order to form one outline.
void AddRoundedBoxPath(double l, double t, double r, double b, ITMGraphics& g, std::int32_t corners)
{
    // The arcs take the full circle's bounding square, hence twice the radius. Angles are in
    // radians and each sweep of -1.58 is about a quarter turn, in the same direction as the lines
    // run.
    const double d = 2.0 * kRadius;
    auto topLeft = [&] { g.AddArc(l, t, d, d, -1.56, -1.58); };
    auto topRight = [&] { g.AddArc(r - d, t, d, d, 0.0, -1.58); };
    auto bottomLeft = [&] { g.AddArc(l, b - d, d, d, -3.13, -1.58); };
    auto bottomRight = [&] { g.AddArc(r - d, b - d, d, d, -4.6, -1.58); };
    switch (corners) {
    case 0:
        topLeft();
        g.AddLine(l, t + kRadius, l, b);
        g.AddLine(l, b, r, b);
        g.AddLine(r, b - kRadius, r, t + kRadius);
        topRight();
        g.AddLine(r - kRadius, t, l + kRadius, t);
        break;
    case 1:
        g.AddLine(l, t, l, b - kRadius);
        bottomLeft();
        g.AddLine(l + kRadius, b, r - kRadius, b);
        bottomRight();
        g.AddLine(r, b - kRadius, r, t);
        g.AddLine(r, t, l, t);
        break;
    case 2:
        topLeft();
        g.AddLine(l, t + kRadius, l, b - kRadius);
        bottomLeft();
        g.AddLine(l + kRadius, b, r - kRadius, b);
        bottomRight();
        g.AddLine(r, b - kRadius, r, t + kRadius);
        topRight();
        g.AddLine(r - kRadius, t, l + kRadius, t);
        break;
    default:
        g.AddLine(l, t, l, b);
        g.AddLine(l, b, r, b);
        g.AddLine(r, b, r, t);
        g.AddLine(r, t, l, t);
        break;
    }
}

// ---- set-up and stored form ----------------------------------------------------------------

void CNBDNDItemDrawing::Init()
{
    CQNDDrawing::Init();
    // Leaving here also keeps a load from adding a second pair of zones beside the ones Serialize
    // reads.
    if (IsKernelLoading())
        return; // the file brings texts, flags and zones
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteT()) {
        p->taskInfoShown = true;
        p->datesShown = true;
    }
    m_taskInfoZone.Set(dynamic_cast<CQNDTriggerActiveZone*>(AddZone(kCursorHand, &QN_CLASS_RECORD(CQNDTriggerActiveZone))));
    m_datesZone.Set(dynamic_cast<CQNDTriggerActiveZone*>(AddZone(kCursorHand, &QN_CLASS_RECORD(CQNDTriggerActiveZone))));
    if (CQNDTriggerActiveZone* zone = m_taskInfoZone.Get()) {
        // Set once: the task header bar lies under the title whatever is folded, so UpdateLayout
        // gives this zone only a size. The dates zone gets its origin there, as its bar moves.
        zone->SetOrigin({0.0, kTitleHeight});
        zone->SetEnabled(true);
    }
    if (CQNDTriggerActiveZone* zone = m_datesZone.Get())
        zone->SetEnabled(true);
    // Needs the flags and zones from above. A new box not yet as wide as kWidth gets that width
    // here.
    UpdateLayout();
    // Only a chart draw manager has a style for these boxes; under any other the style stays as
    // the base class left it.
    if (CNBGanttDrawManager* manager = CNBGanttDrawManager::Of(GetDrawManager()))
        SetStyleId(manager->GetNDStyleId());
}

void CNBDNDItemDrawing::Serialize(CQNArch& archive)
{
    CQNDDrawing::Serialize(archive);
    if (archive.IsStoring()) {
        const Prop* r = ReadT();
        // Without a record, default fields are written, so the archive holds the same sequence of
        // values either way.
        const CNBDNDItemDrawingFields f = r ? static_cast<const CNBDNDItemDrawingFields&>(*r) : CNBDNDItemDrawingFields();
        // The order of these texts is the stored format: the reading list below must match it
        // entry by entry, followed by the two flags and the two zones.
        for (const std::u16string* s : {&f.name, &f.start, &f.finish, &f.duration, &f.cost, &f.earlyStart,
                                        &f.earlyFinish, &f.startSlack, &f.lateStart, &f.lateFinish, &f.finishSlack})
            archive.WriteWString(*s);
        archive.WriteBool(f.taskInfoShown);
        archive.WriteBool(f.datesShown);
        WriteRef(archive, m_taskInfoZone);
        WriteRef(archive, m_datesZone);
        return;
    }
    Prop* p = WriteT();
    if (!p || archive.IsFailed())
        return;
    for (std::u16string* s : {&p->name, &p->start, &p->finish, &p->duration, &p->cost, &p->earlyStart,
                              &p->earlyFinish, &p->startSlack, &p->lateStart, &p->lateFinish, &p->finishSlack}) {
        // Emptied first, so no earlier text can remain if the read brings none.
        s->clear();
        archive.ReadWString(*s);
    }
    archive.ReadBool(p->taskInfoShown);
    archive.ReadBool(p->datesShown);
    ReadRef(archive, m_taskInfoZone);
    ReadRef(archive, m_datesZone);
}

// The zones read by Serialize are only references until this step; the base class resolves its own
// first.
void CNBDNDItemDrawing::ResolveRefs()
{
    CQNDDrawing::ResolveRefs();
    ResolveRef(m_taskInfoZone);
    ResolveRef(m_datesZone);
}

// ---- texts and sections --------------------------------------------------------------------

void CNBDNDItemDrawing::SetField(std::u16string CNBDNDItemDrawingFields::*field, const std::u16string& text)
{
    const Prop* r = ReadT();
    if (!r || r->*field == text)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteT())
        p->*field = text;
    Invalidate();
}

bool CNBDNDItemDrawing::IsTaskInfoShown() const
{
    const Prop* r = ReadT();
    return r && r->taskInfoShown;
}

bool CNBDNDItemDrawing::IsCPMDataShown() const
{
    const Prop* r = ReadT();
    return r && r->datesShown;
}

// The flag must be written before UpdateLayout, which reads it back to find the height and the
// place of the dates bar. Both happen in one update.
void CNBDNDItemDrawing::SetTaskInfoShown(bool shown)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteT())
        p->taskInfoShown = shown;
    UpdateLayout();
}

void CNBDNDItemDrawing::SetCPMDataShown(bool shown)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteT())
        p->datesShown = shown;
    UpdateLayout();
}

// Keeps a box that SetValueWidth has widened as wide as it is when a section folds, and never goes
// below kWidth.
void CNBDNDItemDrawing::UpdateLayout() { UpdateLayout(std::max(GetSize().cx, kWidth)); }

void CNBDNDItemDrawing::UpdateLayout(double width)
{
    const bool taskInfo = IsTaskInfoShown();
    // Only the task flag matters to this origin: the dates section hangs below its own bar, so
    // closing it changes the height but not the bar's place.
    if (CQNDTriggerActiveZone* zone = m_datesZone.Get()) {
        zone->SetOrigin({0.0, DatesTop(taskInfo)});
        zone->SetSize({width, kHeaderHeight});
        zone->UpdateViewOrigin();
    }
    if (CQNDTriggerActiveZone* zone = m_taskInfoZone.Get()) {
        zone->SetSize({width, kHeaderHeight});
        zone->UpdateViewOrigin();
    }
    // Repaints the old area before the size changes and the new one after. With the first call
    // missing, a box shrinking from 140 to 80 would leave its lower part on screen.
    Invalidate();
    SetSize({width, BoxHeight(taskInfo, IsCPMDataShown())});
    Invalidate();
}

// The reverse of SetValueWidth's formula: half the box less the 58 that label, insets and margin
// take. A box 276 wide gives 138 - 58 = 80, if that lies within the limits.
double CNBDNDItemDrawing::GetValueWidth() const
{
    return std::clamp(GetSize().cx * 0.5 - kHalfOverValue, kValueWidth, kMaxValueWidth);
}

void CNBDNDItemDrawing::SetValueWidth(double w)
{
    // Both halves grow alike, so a value width of 80 within the limits asks for a box of 2 * (80 +
    // 58) = 276. The clamp comes first, so the comparison below is with the width that would
    // really be set.
    const double width = 2.0 * (std::clamp(w, kValueWidth, kMaxValueWidth) + kHalfOverValue);
    if (!ReadT() || GetSize().cx == width)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    UpdateLayout(width);
}

// The widest value text in the font DrawCells uses, not clamped; nothing is resized. The name is
// left out because the title spans the whole box and does not use the value columns. Answers 0
// without a record or style.
double CNBDNDItemDrawing::MeasureValues() const
{
    const Prop* r = ReadT();
    CQNDStyle* style = GetStyle(false);
    if (!r || !style)
        return 0.0;
    CTMFont font;
    style->MakeFont(font, QND_ATTR_FONT_FACE, NB_ATTR_ND_TEXT_FONT_SIZE, QND_ATTR_FONT_STYLE, QND_ATTR_FONT_UNIT);
    double widest = 0.0;
    for (const std::u16string* value : {&r->start, &r->finish, &r->duration, &r->cost, &r->earlyStart,
                                        &r->earlyFinish, &r->startSlack, &r->lateStart, &r->lateFinish,
                                        &r->finishSlack})
        widest = std::max(widest, TMScreenTextWidth(font, *value));
    return widest;
}

void CNBDNDItemDrawing::OnClickZone(CQNDActiveZone* zone)
{
    if (!zone)
        return;
    // The section takes over the zone's own state instead of flipping its flag, so the two cannot
    // drift apart. A zone that is neither of the two ends here without a message.
    if (zone == m_taskInfoZone.Get())
        SetTaskInfoShown(zone->IsOn());
    else if (zone == m_datesZone.Get())
        SetCPMDataShown(zone->IsOn());
    else
        return;
    // The box's listeners hear of the click once the section has changed (the diagram
    // clears its history then).
    if (!IsSending()) {
        // The message lives on the stack, so a listener must not keep its address beyond the call.
        CQNDInnerMessageClickZone message(zone);
        BroadcastNotification(&message);
    }
}

void CNBDNDItemDrawing::CopyProperties(const CQNDDrawing& source)
{
    CQNDDrawing::CopyProperties(source);
    // A source of another class gives only what the base class copies.
    const auto* other = dynamic_cast<const CNBDNDItemDrawing*>(&source);
    const Prop* from = other ? other->ReadT() : nullptr;
    if (!from)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Assigns just this class's part of the record, the texts and flags; the zones are members
    // outside it, so each box keeps its own.
    if (Prop* p = WriteT())
        static_cast<CNBDNDItemDrawingFields&>(*p) = static_cast<const CNBDNDItemDrawingFields&>(*from);
}

void CNBDNDItemDrawing::WidenArea(CQNRect& rect) const
{
    const CQNDDrawManager* manager = GetDrawManager();
    // The margin is divided by the zoom to stay equally wide on screen: at zoom 0.5 each side
    // grows by 4, at zoom 2 by 1. A zoom of 0 counts as 1 to avoid dividing by zero.
    double zx = manager ? manager->GetZoomX() : 1.0;
    double zy = manager ? manager->GetZoomY() : 1.0;
    if (zx == 0.0)
        zx = 1.0;
    if (zy == 0.0)
        zy = 1.0;
    rect.left -= 2.0 / zx;
    rect.right += 2.0 / zx;
    rect.top -= 2.0 / zy;
    rect.bottom += 2.0 / zy;
    rect.Normalize();
}

// ---- painting ------------------------------------------------------------------------------

void CNBDNDItemDrawing::DrawContent(ITMGraphics& g)
{
    const Prop* r = ReadT();
    // The helpers below fetch the style again without testing it, so they may only be reached past
    // this check.
    if (!r || !GetStyle(false))
        return;
    DrawBox(g, *r);
    DrawTitle(g, *r);
}

// Fills and outlines one panel and returns its pen, so that a section can draw its separators in
// the same colour. The style must exist. An outline from AddRoundedBoxPath already ends at its
// start; close says whether the figure is also formally closed.
CTMPen CNBDNDItemDrawing::FillPanel(ITMGraphics& g, const CQNRect& r, std::int32_t colorId, std::int32_t corners,
                                     bool close)
{
    // Every panel's second colour is the attribute just below its first.
    CQNDStyle* style = GetStyle(false);
    const bool faded = IsLiveCopy();
    CTMPen pen;
    CTMBrush brush;
    style->MakePen(pen, NB_ATTR_ND_FRAME_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
    style->MakeBrush(brush, colorId, colorId - 1, NB_ATTR_ND_FILL_KIND, faded, &r);
    g.BeginPath();
    AddRoundedBoxPath(r.left, r.top, r.right, r.bottom, g, corners);
    g.StartFigure(close);
    g.FillAndStrokePath(pen, brush);
    return pen;
}

void CNBDNDItemDrawing::MakeTextTools(CTMFont& font, CTMBrush& brush, std::int32_t sizeId, const CQNRect& area) const
{
    CQNDStyle* style = GetStyle(false);
    style->MakeFont(font, QND_ATTR_FONT_FACE, sizeId, QND_ATTR_FONT_STYLE, QND_ATTR_FONT_UNIT);
    // One attribute serves as both colours, so the text looks the same throughout even where the
    // fill kind blends two.
    style->MakeBrush(brush, NB_ATTR_ND_TEXT_COLOR, NB_ATTR_ND_TEXT_COLOR, NB_ATTR_ND_FILL_KIND, IsLiveCopy(), &area);
}

void CNBDNDItemDrawing::DrawBox(ITMGraphics& g, const CNBDNDItemDrawingFields& f)
{
    CQNDStyle* style = GetStyle(false);
    const bool faded = IsLiveCopy();
    const CQNSize size = GetSize();
    // Only the top corners are rounded, since the task header bar always adjoins the title's lower
    // edge.
    FillPanel(g, CQNRect(0.0, 0.0, size.cx, kTitleHeight), NB_ATTR_ND_TITLE_COLOR, 0, false);
    if (f.taskInfoShown)
        DrawTaskInfo(g, f);
    if (f.datesShown)
        DrawCPMData(g, f);
    // The bars come after the sections, so their outlines lie on top along the shared edges. They
    // are drawn for closed sections too, as they carry the expanders.
    DrawSectionHeader(g, f, 1);
    DrawSectionHeader(g, f, 2);
    // Last among the panels, or they would cover the frame. All four corners are rounded, matching
    // the title at the top and whichever panel ends the box at the bottom.
    if (IsSelected()) {
        CTMPen frame;
        style->MakePen(frame, NB_ATTR_ND_SELECTION_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
        g.BeginPath();
        AddRoundedBoxPath(0.0, 0.0, size.cx, BoxHeight(f.taskInfoShown, f.datesShown), g, 2);
        g.StartFigure(true);
        g.StrokePath(frame);
    }
}

void CNBDNDItemDrawing::DrawTitle(ITMGraphics& g, const CNBDNDItemDrawingFields& f)
{
    CTMFont font;
    CTMBrush text;
    const double width = GetSize().cx;
    MakeTextTools(font, text, NB_ATTR_ND_TITLE_FONT_SIZE, CQNRect(0.0, 0.0, width, kTitleHeight));
    // The limit counts characters, not width, so a name of wide letters can still overrun the box;
    // the clip below cuts that off.
    const std::u16string name = TruncateText(f.name, kTitleLimit);
    g.PushClipRect(0.0, 0.0, width, kTitleHeight);
    g.DrawString(0.0, 0.0, width, kTitleHeight, name.c_str(), -1, font, text, kCentred);
    g.PopClip();
}

void CNBDNDItemDrawing::DrawSectionHeader(ITMGraphics& g, const CNBDNDItemDrawingFields& f, int which)
{
    // Here 1 means the task section and 2 the dates section; the bar's top uses the same heights
    // as the zones in UpdateLayout.
    const double top = which == 1 ? kTitleHeight : DatesTop(f.taskInfoShown);
    const double width = GetSize().cx;
    const CQNRect bar(0.0, top, width, top + kHeaderHeight);
    // A closed dates section leaves its bar at the bottom of the box.
    FillPanel(g, bar, NB_ATTR_ND_HEADER_COLOR, which == 2 && !f.datesShown ? 1 : kPlainCorners, true);
    // The expander's box is 6 high, centred in the bar of 10.
    DrawExpander(g, 0.0, top + 2.0, 8.0, top + 8.0, which == 1 ? f.taskInfoShown : f.datesShown);
    CTMFont font;
    CTMBrush text;
    MakeTextTools(font, text, NB_ATTR_ND_HEADER_FONT_SIZE, bar);
    const std::u16string caption =
        which == 1 ? GTText::NetDiagramDrawingTaskInfoData.Text() : GTText::NetDiagramDrawingTaskCPMData.Text();
    g.DrawString(0.0, top, width, kHeaderHeight, caption.c_str(), -1, font, text, kCentred);
}

void CNBDNDItemDrawing::DrawExpander(ITMGraphics& g, double l, double t, double r, double b, bool shown)
{
    CQNDStyle* style = GetStyle(false);
    const bool faded = IsLiveCopy();
    // The triangle starts at the box's right edge, with fractions dropped to keep it on whole
    // coordinates. The header's box from 0 to 8 thus puts it at x 8 to 14.
    const double x = static_cast<double>(static_cast<std::int64_t>(r));
    const double y = static_cast<double>(static_cast<std::int64_t>(t));
    // At most 6 each way; a smaller box shrinks it.
    const double w = r - l < 6.0 ? r - l : 6.0;
    const double h = b - t < 6.0 ? b - t : 6.0;
    const CQNRect area(x, y, x + w, y + h);
    CTMPen pen;
    CTMBrush brush;
    style->MakePen(pen, NB_ATTR_ND_EXPANDER_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, faded);
    style->MakeBrush(brush, NB_ATTR_ND_EXPANDER_COLOR, NB_ATTR_ND_EXPANDER_COLOR2, NB_ATTR_ND_FILL_KIND, faded, &area);
    g.BeginPath();
    if (shown) { // pointing down
        g.AddLine(x, y, x + w, y);
        g.AddLine(x + w, y, x + w / 2.0, y + h);
        g.AddLine(x + w / 2.0, y + h, x, y);
    } else { // pointing right
        g.AddLine(x, y, x, y + h);
        g.AddLine(x, y + h, x + w, y + h / 2.0);
        g.AddLine(x + w, y + h / 2.0, x, y);
    }
    g.StartFigure(true);
    g.FillAndStrokePath(pen, brush);
}

// Rows of two cells, a label and its value, over the section; texts holds per row the left
// label, the left value, the right label and the right value. Labels are not cut; a value is
// cut at its column's edge.
void CNBDNDItemDrawing::DrawCells(ITMGraphics& g, const CQNRect& s, int rows, const std::u16string* const* texts)
{
    CTMFont font;
    CTMBrush brush;
    MakeTextTools(font, brush, NB_ATTR_ND_TEXT_FONT_SIZE, s);
    // In a section 276 wide the halves are 138: the right column's label starts at 143, its value
    // at 193, and a value width of 80 ends at 273, 3 before the edge.
    const double half = s.Width() * 0.5;
    const double valueWidth = GetValueWidth();
    for (int row = 0; row < rows; ++row) {
        const double y = s.top + kRowHeight * row;
        for (int column = 0; column < 2; ++column) {
            const double x = s.left + half * column + kLabelInset;
            // Four pointers per row, so texts must hold 4 * rows of them. Row 1, column 1 reads
            // entries 6 and 7.
            const std::u16string& label = *texts[4 * row + 2 * column];
            const std::u16string& value = *texts[4 * row + 2 * column + 1];
            g.DrawString(x, y, 110.0, kRowHeight, label.c_str(), -1, font, brush, kLeftCentred);
            // The clip sets the visible width. The text itself is laid out in the wider
            // kMaxValueWidth, which works because it is aligned left.
            g.PushClipRect(x + kLabelWidth, y, valueWidth, kRowHeight);
            g.DrawString(x + kLabelWidth, y, kMaxValueWidth, kRowHeight, value.c_str(), -1, font, brush, kLeftCentred);
            g.PopClip();
        }
    }
}

void CNBDNDItemDrawing::DrawTaskInfo(ITMGraphics& g, const CNBDNDItemDrawingFields& f)
{
    const CQNRect s(0.0, kTitleHeight + kHeaderHeight, GetSize().cx, kTitleHeight + kHeaderHeight + kTaskInfoHeight);
    CTMPen pen = FillPanel(g, s, NB_ATTR_ND_SECTION_COLOR, kPlainCorners, true);
    // Separators are always 1 wide, whatever line width the style gives the frame. The pen is this
    // method's own copy, so the panels keep theirs.
    pen.SetWidth(1.0);
    const double half = s.left + s.Width() * 0.5;
    StrokeLine(g, pen, half, s.top + 5.0, half, s.bottom - 5.0);
    StrokeLine(g, pen, s.left + 5.0, s.top + 20.0, s.right - 5.0, s.top + 20.0);
    // Held in named locals because texts stores only addresses, which must stay valid until
    // DrawCells returns.
    const std::u16string start = GTText::GanttGridColumnStart.Text();
    const std::u16string finish = GTText::GanttGridColumnFinish.Text();
    const std::u16string cost = GTText::GanttGridColumnCost.Text();
    const std::u16string duration = GTText::GanttGridColumnDuration.Text();
    // Read row by row: start beside cost, then finish beside duration.
    const std::u16string* const texts[] = {&start, &f.start, &cost, &f.cost, &finish, &f.finish, &duration, &f.duration};
    DrawCells(g, s, 2, texts);
}

void CNBDNDItemDrawing::DrawCPMData(ITMGraphics& g, const CNBDNDItemDrawingFields& f)
{
    // 80 with the task section open, 40 with it closed; adding kDatesHeight gives 140 or 100, the
    // bottom BoxHeight reports for an open dates section.
    const double t = DatesTop(f.taskInfoShown) + kHeaderHeight;
    const CQNRect s(0.0, t, GetSize().cx, t + kDatesHeight);
    // The section is the bottom of the box.
    CTMPen pen = FillPanel(g, s, NB_ATTR_ND_SECTION_COLOR, 1, true);
    pen.SetWidth(1.0);
    const double half = s.left + s.Width() * 0.5;
    // Two lines at 20 and 40 divide the three rows; the upright one stops 5 short of both edges.
    StrokeLine(g, pen, s.left + 5.0, t + 20.0, s.right - 5.0, t + 20.0);
    StrokeLine(g, pen, s.left + 5.0, t + 40.0, s.right - 5.0, t + 40.0);
    StrokeLine(g, pen, half, t + 5.0, half, s.bottom - 5.0);
    const std::u16string es = GTText::NetworkDiagramESString.Text();
    const std::u16string ef = GTText::NetworkDiagramEFString.Text();
    const std::u16string esl = GTText::NetworkDiagramESLString.Text();
    const std::u16string ls = GTText::NetworkDiagramLSString.Text();
    const std::u16string lf = GTText::NetworkDiagramLFString.Text();
    const std::u16string lsl = GTText::NetworkDiagramLSLString.Text();
    // The early fields fill the left column and the late ones the right. The last row sets
    // startSlack beside finishSlack, each straight after its own label; moving a label without its
    // value would mislabel the cell.
    const std::u16string* const texts[] = {&es,  &f.earlyStart,  &ls,  &f.lateStart,   &ef, &f.earlyFinish,
                                           &lf,  &f.lateFinish, &esl, &f.startSlack, &lsl, &f.finishSlack};
    DrawCells(g, s, 3, texts);
}
