/*
 * Plays a picture stored as a flat list of records onto a graphics target and keeps an outline of
 * it for measuring. ReadSections cuts the list into sections, and Classify decides which player
 * and which outline builder handles each one. While DrawContent runs, m_play carries pens,
 * brushes, fonts and shadow values from section to section, and the style fills in what no record
 * has set. The outline is separate from playing: EnsureOutline builds it on first need, and a
 * change to the records must be followed by RebuildOutline or by clearing m_itemsValid, or the
 * paths describe the old picture.
 */
#include "drawing/vector/QNDVectorDrawing.h"

#include "graphics/TMGraphics.h"
#include "drawing/kernel/QNDStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians to degrees for the outline paths' arcs.
constexpr double kArcDegreesPerRadian = 57.29577951308232;
// The shadow falls along this angle turned back by the direction term.
constexpr double kShadowBaseAngle = 0.785398163397448279;
// Height of a text box whose height is not bounded.
constexpr double kUnboundedHeight = 100000.0;

// ApplyAttributes stops at the first record that fails this test, so an attribute type left out
// here would end the run and hide the attributes after it from the players.
bool IsAttributeType(int type)
{
    return type == VF_TYPE_PEN || type == VF_TYPE_BRUSH || type == VF_TYPE_SHADOW || type == VF_TYPE_FONT ||
           type == VF_TYPE_TEXTCOLORS;
}

// AddGeometryOutline counts these records to choose a path, so VF_TYPE_GSTART, which only gives a
// figure its first point, must stay out.
bool IsDrawingType(int type)
{
    return type == VF_TYPE_LINE || type == VF_TYPE_ARC || type == VF_TYPE_SPLINE || type == VF_TYPE_ELLIPSE ||
           type == VF_TYPE_RECT || type == VF_TYPE_POLYLINE;
}

// The trait default applies in three cases: no style, no such attribute, or an attribute that is
// not a variant one. The cast of a null pointer gives null, so the second case needs no test of
// its own.
double StyleDouble(IQNStyle* style, std::int32_t id)
{
    if (style)
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(id)))
            return a->GetValue().ToDouble();
    return CQNDStyleTraits::DefaultValue(id).ToDouble();
}

// Brush kinds of the list: 0 none, 1 solid, 2-49 hatch kind - 2, 50 and above solid.
CTMBrush BrushOfKind(uint32_t kind, const TM_COLOR& c1, const TM_COLOR& c2)
{
    if (kind == 0)
        return CTMBrush(TM_BRUSH_NONE, c1, c2);
    if (kind == 1 || kind >= 50)
        return CTMBrush(TM_BRUSH_SOLID, c1, c2);
    // The hatch index counts from 0: kind 2 gives index 0 and kind 49 gives 47. Kinds 0 and 1 must
    // be handled before this, since the subtraction would turn them negative.
    CTMBrush brush(TM_BRUSH_HATCH, c1, c2);
    brush.SetHatchIndex(int(kind) - 2);
    return brush;
}

// The rectangle a raster record draws into, before rotation; clipped when asked.
CQNRect RasterRect(const VF_RASTER& raster, bool applyClip)
{
    const double x = raster.destination.left, y = raster.destination.top;
    // An unstretched raster takes only its top left corner from the destination; its size is the
    // natural width and height.
    const double w = raster.stretched ? raster.destination.Width() : raster.naturalWidth;
    const double h = raster.stretched ? raster.destination.Height() : raster.naturalHeight;
    CQNRect r(x, y, x + w, y + h);
    if (applyClip && raster.clipped) {
        const CQNRect clip(raster.clip.left, raster.clip.top, raster.clip.right, raster.clip.bottom);
        // A clip that misses the raster leaves a rectangle without extent at the raster's corner:
        // 0, 0 to 10, 10 with a clip of 20, 20 to 30, 30 becomes 0, 0 to 0, 0.
        if (!r.IntersectWith(clip))
            r = CQNRect(x, y, x, y);
    }
    return r;
}

} // namespace

CQNDVectorDrawing::CQNDVectorDrawing(CQNContext_RTTIObject& context) : CQNDDrawing(context) {}

CQNDVectorDrawing::~CQNDVectorDrawing() = default;

// ---- style side ----------------------------------------------------------------------------

CQNRect CQNDVectorDrawing::Box() const
{
    // The area handed to the style's brushes lies in the drawing's own coordinates: a size of 40
    // by 30 gives 0, 0, 40, 30 wherever the drawing stands.
    const CQNSize s = GetSize();
    return CQNRect(0.0, 0.0, s.cx, s.cy);
}

// Without a style the pen comes back as the caller passed it. The selection colour applies only
// here; a pen set by a pen record does not pass through this method and keeps its stored colour.
CTMPen& CQNDVectorDrawing::GetLinePen(CTMPen& pen)
{
    if (CQNDStyle* style = GetStyle(false))
        style->MakePen(pen, IsSelected() ? QND_ATTR_SELECT_COLOR : QND_ATTR_LINE_COLOR, QND_ATTR_LINE_STYLE,
                       QND_ATTR_LINE_WIDTH, false);
    return pen;
}

CTMBrush& CQNDVectorDrawing::GetFillBrush(CTMBrush& brush)
{
    const CQNRect box = Box();
    if (CQNDStyle* style = GetStyle(false))
        style->MakeBrush(brush, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND, IsLiveCopy(),
                         &box);
    return brush;
}

CTMFont& CQNDVectorDrawing::GetTextFont(CTMFont& font)
{
    if (CQNDStyle* style = GetStyle(false))
        style->MakeFont(font, QND_ATTR_FONT_FACE, QND_ATTR_FONT_SIZE, QND_ATTR_FONT_STYLE, QND_ATTR_FONT_UNIT);
    return font;
}

// Pairs the text colour with the fill colour and the fill kind, so a change of the fill attributes
// also reaches text whose section sets no colours.
CTMBrush& CQNDVectorDrawing::GetTextBrush(CTMBrush& brush)
{
    const CQNRect box = Box();
    if (CQNDStyle* style = GetStyle(false))
        style->MakeBrush(brush, QND_ATTR_TEXT_COLOR, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_KIND, false, &box);
    return brush;
}

// There is no image source at this level: a raster record without an image of its own draws at
// most its shadow.
const TMBMContext* CQNDVectorDrawing::GetImage(uint32_t) { return nullptr; }

// Besides making the brush this puts the shadow's direction and distance into the play state, so
// the players must call it before they test the distance. Both values are written even without a
// style, from the trait defaults. Outside DrawContent m_play is null and only the brush is made.
CTMBrush& CQNDVectorDrawing::GetShadowBrush(CTMBrush& brush)
{
    CQNDStyle* style = GetStyle(false);
    if (m_play) {
        m_play->shadowDirection = StyleDouble(style, QND_ATTR_SHADOW_ANGLE);
        m_play->shadowDistance = StyleDouble(style, QND_ATTR_SHADOW_OFFSET);
    }
    const CQNRect box = Box();
    if (style)
        style->MakeBrush(brush, QND_ATTR_SHADOW_COLOR, QND_ATTR_SHADOW_BACK_COLOR, QND_ATTR_SHADOW_FILL_KIND,
                         IsLiveCopy(), &box);
    return brush;
}

// ---- drawing -------------------------------------------------------------------------------

void CQNDVectorDrawing::Init()
{
    CQNDDrawing::Init();
    // A load reads the stored handles with the drawing's attached zones.
    if (!IsKernelLoading())
        ShowHandles(kQNDHandleLeft | kQNDHandleRight | kQNDHandleTop | kQNDHandleBottom | kQNDHandleRightTop |
                    kQNDHandleRightBottom | kQNDHandleLeftBottom | kQNDHandleLeftTop);
}

void CQNDVectorDrawing::Serialize(CQNArch& archive)
{
    CQNDDrawing::Serialize(archive);
    // The records follow the base class data in the archive, so after a failure there the format
    // part must not be attempted.
    if (archive.IsFailed())
        return;
    CQNDVectorFormat::Serialize(archive);
    if (archive.IsLoading() && !archive.IsFailed()) {
        // Built on first need: the style the outline reads is linked after the whole load.
        m_itemsValid = false;
        // The bounds must be measured anew too; EnsureOutline passes this flag on when it
        // rebuilds.
        m_boundsPending = true;
    }
}

// The whole bounding rectangle answers, not the outline, so a click in an empty corner of the
// picture still hits. A hidden drawing is not hit.
CQNDActiveZone* CQNDVectorDrawing::HitTest(const CQNPoint& point)
{
    if (!IsVisible())
        return nullptr;
    return GetBoundingRect().PtInRect(point.x, point.y) ? this : nullptr;
}

std::vector<CQNDActiveZone*>& CQNDVectorDrawing::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                    const CQNRect& rect)
{
    // Overlapping the rectangle is enough; the drawing need not lie inside it. The zone is
    // appended, so entries already in the list stay.
    if (IsVisible() && GetBoundingRect().Intersects(rect))
        list.push_back(this);
    return list;
}

// The records and the style id must be in place before the outline is rebuilt, because a section
// without a pen or font record takes its line width or font from the style. The size comes last,
// as it is read from the bounds that the rebuild has just measured.
void CQNDVectorDrawing::CopyProperties(const CQNDVectorDrawing& other)
{
    if (&other == this)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    Assign(other);
    SetVisible(other.IsVisible());
    SetStyleId(other.GetStyleId());
    CQNDVectorFormat::CopyFrom(other);
    RebuildOutline(true);
    SetSize({m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top});
}

// The new object is created from the class record and then filled by CopyProperties. The result is
// null when no object of this class could be made.
CQNDVectorDrawing* CQNDVectorDrawing::Clone()
{
    CQNUpdateBracket<CQNDObject> update(*this);
    auto* copy = dynamic_cast<CQNDVectorDrawing*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDVectorDrawing)));
    if (copy)
        copy->CopyProperties(*this);
    return copy;
}

void CQNDVectorDrawing::WidenArea(CQNRect& rect) const
{
    // The margin is added only while the drawing is selected, which is also when DrawContent
    // strokes a frame around the picture.
    if (IsSelected())
        rect.Inflate(1.0, 1.0, 5.0, 5.0);
}

void CQNDVectorDrawing::ResizeTo(const CQNSize& size)
{
    EnsureOutline(); // the bounds of a fresh load come from the picture as stored
    const CQNSize old = GetSize();
    CQNDDrawing::ResizeTo(size);
    // The factors use the size the base class really set, which need not be the requested one. If
    // it did not change, the records and the outline stay as they are.
    const CQNSize now = GetSize();
    if (IsEqualDoublePair(old, now))
        return;
    // An axis without extent before or after cannot give a factor: it keeps its scale.
    auto factor = [](double from, double to) {
        // Going from 100 to 250 gives 2.5. Going from 0 to 250 divides by zero, and the tests
        // below turn that into 1 before it can reach the records.
        const double f = to / from;
        return from != 0.0 && to != 0.0 && std::isfinite(f) ? f : 1.0;
    };
    CQNDVectorFormat::Scale(factor(old.cx, now.cx), factor(old.cy, now.cy));
    RebuildOutline(false);
}

// ---- sections ------------------------------------------------------------------------------

std::vector<CQNDVectorDrawing::Section> CQNDVectorDrawing::ReadSections() const
{
    // A section is a pair of indexes: its opening record and its VF_TYPE_SEND record. For the
    // types SBEGIN, TEXT, SEND, PEN, SEND the result is the single pair 0 and 2, because index 3
    // does not begin a section and reading stops there. The first section may open with any
    // record.
    std::vector<Section> sections;
    const auto& records = GetRecords();
    size_t first = 0;
    while (first < records.size()) {
        if (!sections.empty() && records[first]->GetType() != VF_TYPE_SBEGIN)
            break; // a later section must open with its section-begin record
        size_t end = first;
        while (end < records.size() && records[end]->GetType() != VF_TYPE_SEND)
            ++end;
        // Records without a closing VF_TYPE_SEND form no section, so an unfinished tail is neither
        // played nor outlined.
        if (end == records.size())
            break;
        sections.push_back({first, end});
        first = end + 1;
    }
    return sections;
}

CQNDVectorDrawing::SectionKind CQNDVectorDrawing::Classify(const Section& section) const
{
    const auto& records = GetRecords();
    for (size_t i = section.first + 1; i < section.end; ++i) {
        const int type = records[i]->GetType();
        if (type == VF_TYPE_GBEGIN)
            return SectionKind::Geometry;
        // One of these ahead of the first VF_TYPE_GBEGIN rules geometry out: CLIP, GBEGIN, GEND
        // ends up as Ignored, while a text that follows a GBEGIN leaves the section Geometry.
        if (type == VF_TYPE_TEXT || type == VF_TYPE_RASTER || type == VF_TYPE_CLIP)
            break;
    }
    auto holds = [&](int type) {
        for (size_t i = section.first; i < section.end; ++i)
            if (records[i]->GetType() == type)
                return true;
        return false;
    };
    // Text is tested before raster, so a section holding both plays its text and leaves the raster
    // out.
    if (holds(VF_TYPE_TEXT))
        return SectionKind::Text;
    if (holds(VF_TYPE_RASTER))
        return SectionKind::Raster;
    return SectionKind::Ignored;
}

// ---- playing -------------------------------------------------------------------------------

size_t CQNDVectorDrawing::ApplyAttributes(const Section& section)
{
    // Needs m_play, so this may run only while DrawContent holds it. The values stay in the play
    // state for later sections until another record replaces them.
    const auto& records = GetRecords();
    PlayState& s = *m_play;
    size_t i = section.first + 1;
    // Only the unbroken run of attribute records after the opening record counts. The index
    // returned is the first record beyond that run, or section.end, and PlayGeometry goes on from
    // there.
    for (; i < section.end && IsAttributeType(records[i]->GetType()); ++i) {
        const VF_RECORD* r = records[i].get();
        switch (r->GetType()) {
        case VF_TYPE_PEN: {
            const auto* pen = static_cast<const VF_PEN*>(r);
            // Styles beyond the five dash patterns draw dash-dot.
            s.pen = CTMPen(pen->color, pen->width, pen->style <= 4 ? int(pen->style) : TM_DASH_DASHDOT);
            break;
        }
        case VF_TYPE_BRUSH: {
            const auto* brush = static_cast<const VF_BRUSH*>(r);
            s.brush = BrushOfKind(brush->kind, brush->color1, brush->color2);
            break;
        }
        case VF_TYPE_SHADOW: {
            const auto* shadow = static_cast<const VF_SHADOW*>(r);
            CTMBrush brush(TM_BRUSH_HATCH, shadow->color1, shadow->color2);
            // The clamp keeps a kind above 0x7FFFFFFF from turning negative in the conversion to
            // int.
            brush.SetHatchIndex(int(std::min<uint32_t>(shadow->kind, 0x7FFFFFFF)));
            // Filling the brush together with direction and distance keeps the players from
            // calling GetShadowBrush, which would overwrite both values with those of the style.
            s.shadowBrush = brush;
            s.shadowDirection = shadow->direction;
            s.shadowDistance = shadow->distance;
            break;
        }
        case VF_TYPE_FONT: {
            const auto* font = static_cast<const VF_FONT*>(r);
            s.font = CTMFont(font->face, font->size, font->style, TM_UNIT_POINT);
            s.textFlags = font->textFlags;
            break;
        }
        case VF_TYPE_TEXTCOLORS: {
            const auto* colors = static_cast<const VF_TEXTCOLORS*>(r);
            // A text brush left by an earlier section or record is kept and only given the new
            // colours; a solid one is made when there is none.
            if (!s.textBrush)
                s.textBrush = CTMBrush(TM_BRUSH_SOLID, colors->foreground, colors->background);
            else
                s.textBrush->SetColors(colors->foreground, colors->background);
            break;
        }
        default: break;
        }
    }
    return i;
}

// Distance 10 with direction 0 shifts by about 7.07 on both axes; a direction equal to the base
// angle shifts by 10 along x and 0 along y. The current transform is changed, so callers must
// bracket the call with PushTransform and PopTransform.
void CQNDVectorDrawing::ShadowOffset(ITMGraphics& graphics) const
{
    const double d = m_play->shadowDistance, t = m_play->shadowDirection;
    graphics.Translate(d * std::cos(kShadowBaseAngle - t), d * std::sin(kShadowBaseAngle - t));
}

// Builds a path from each VF_TYPE_GSTART on and paints it at VF_TYPE_GEND. The fill and stroke
// flags come from the last begin record that asked for either, and s.current carries the point
// from which the next line starts.
void CQNDVectorDrawing::PlayGeometry(ITMGraphics& graphics, const Section& section)
{
    const auto& records = GetRecords();
    PlayState& s = *m_play;
    bool fill = false, stroke = false;
    for (size_t i = ApplyAttributes(section); i < section.end; ++i) {
        const VF_RECORD* r = records[i].get();
        switch (r->GetType()) {
        case VF_TYPE_GBEGIN: {
            const auto* begin = static_cast<const VF_GBEGIN*>(r);
            // A figure with neither fill nor stroke is skipped together with its start record, so
            // no path is begun for it and its end record paints nothing. The test against
            // section.end keeps the scan inside the section when there is no end record.
            if (!begin->fill && !begin->stroke) {
                while (i < section.end && records[i]->GetType() != VF_TYPE_GEND)
                    ++i;
                break; // the loop steps past the VF_GEND
            }
            fill = begin->fill;
            stroke = begin->stroke;
            break;
        }
        case VF_TYPE_GSTART:
            s.current = static_cast<const VF_GSTART*>(r)->start;
            graphics.BeginPath();
            break;
        case VF_TYPE_LINE: {
            const CQNPoint& p = static_cast<const VF_LINE*>(r)->end;
            graphics.AddLine(s.current.x, s.current.y, p.x, p.y);
            s.current = graphics.GetLastPoint();
            break;
        }
        case VF_TYPE_ARC: {
            const auto* arc = static_cast<const VF_ARC*>(r);
            graphics.AddArc(CQNRect(arc->corner1, arc->corner2), arc->start, arc->sweep);
            // The arc record holds no end point, so the graphics is asked for it; a line that
            // follows starts there.
            s.current = graphics.GetLastPoint();
            break;
        }
        case VF_TYPE_SPLINE: {
            const CQNPoint* p = static_cast<const VF_SPLINE*>(r)->points;
            graphics.AddBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
            s.current = graphics.GetLastPoint();
            break;
        }
        case VF_TYPE_ELLIPSE: {
            const auto* e = static_cast<const VF_ELLIPSE*>(r);
            graphics.AddEllipse(e->corner1.x, e->corner1.y, std::fabs(e->corner2.x - e->corner1.x),
                                std::fabs(e->corner2.y - e->corner1.y));
            break;
        }
        case VF_TYPE_RECT: {
            const auto* rect = static_cast<const VF_RECT*>(r);
            graphics.AddRectangle(rect->corner1, rect->corner2);
            break;
        }
        case VF_TYPE_POLYLINE: {
            const auto& points = static_cast<const VF_POLYLINE*>(r)->points;
            // AddLines takes its count as int, so a longer list is left out, as is an empty one,
            // and the current point stays where it was.
            if (!points.empty() && points.size() <= size_t(INT32_MAX)) {
                graphics.AddLines(points.data(), int(points.size()));
                s.current = graphics.GetLastPoint();
            }
            break;
        }
        case VF_TYPE_GEND: {
            graphics.StartFigure(false);
            // What no record has set is taken from the style once and then kept in the play state,
            // so later sections reuse it.
            if (!s.pen)
                GetLinePen(s.pen.emplace());
            if (!s.brush)
                GetFillBrush(s.brush.emplace());
            // This must come before the distance test below: without a shadow record it is
            // GetShadowBrush that puts the style's distance into the play state.
            if (!s.shadowBrush)
                GetShadowBrush(s.shadowBrush.emplace());
            // The shadow is painted first so that the figure covers it. Both passes use the same
            // path, the first under the shifted transform. A distance of 0 means no shadow.
            if (s.shadowDistance > 0.0) {
                graphics.PushTransform();
                ShadowOffset(graphics);
                if (fill)
                    graphics.FillPath(*s.shadowBrush);
                if (stroke)
                    graphics.StrokePath(*s.pen);
                graphics.PopTransform();
            }
            if (fill)
                graphics.FillPath(*s.brush);
            if (stroke)
                graphics.StrokePath(*s.pen);
            break;
        }
        default: break;
        }
    }
}

void CQNDVectorDrawing::PlayText(ITMGraphics& graphics, const Section& section)
{
    const auto& records = GetRecords();
    // The returned index is not needed: the attributes land in the play state, and the search
    // below starts at the section's first record and takes the first text it finds.
    ApplyAttributes(section);
    const VF_TEXT* text = nullptr;
    for (size_t i = section.first; i < section.end && !text; ++i)
        if (records[i]->GetType() == VF_TYPE_TEXT)
            text = static_cast<const VF_TEXT*>(records[i].get());
    if (!text)
        return;
    PlayState& s = *m_play;
    if (!s.font)
        GetTextFont(s.font.emplace());
    if (!s.textBrush)
        GetTextBrush(s.textBrush.emplace());
    if (!s.shadowBrush)
        GetShadowBrush(s.shadowBrush.emplace());
    const double x = text->corner1.x, y = text->corner1.y;
    const double w = text->corner2.x - x, h = text->corner2.y - y;
    const int length = int(std::min<size_t>(text->text.size(), INT32_MAX));
    auto draw = [&](const CTMBrush& brush) {
        // With boundedHeight off, a box of 100 by 20 is passed on as 100 by 100000. A box that is
        // flat or reversed on either axis serves only as an anchor point, and the text flags are
        // then not used.
        if (w > 0.0 && h > 0.0)
            graphics.DrawString(x, y, w, text->boundedHeight ? h : kUnboundedHeight, text->text.c_str(), length,
                                *s.font, brush, uint32_t(s.textFlags));
        else
            graphics.DrawStringAt(x, y, text->text.c_str(), length, *s.font, &brush, nullptr);
    };
    // The same text is drawn twice, with the shadow brush first, so the text itself lies on top.
    if (s.shadowDistance > 0.0) {
        graphics.PushTransform();
        ShadowOffset(graphics);
        draw(*s.shadowBrush);
        graphics.PopTransform();
    }
    draw(*s.textBrush);
}

void CQNDVectorDrawing::PlayRaster(ITMGraphics& graphics, const Section& section)
{
    const auto& records = GetRecords();
    ApplyAttributes(section);
    const VF_RASTER* raster = nullptr;
    for (size_t i = section.first; i < section.end && !raster; ++i)
        if (records[i]->GetType() == VF_TYPE_RASTER)
            raster = static_cast<const VF_RASTER*>(records[i].get());
    if (!raster)
        return;
    PlayState& s = *m_play;
    // The record's own image has precedence; GetImage is asked by id only when the record holds
    // none.
    const TMBMContext* image = raster->GetImage();
    if (!image)
        image = GetImage(raster->imageId);
    double x = raster->destination.left, y = raster->destination.top;
    const double w = raster->stretched ? raster->destination.Width() : raster->naturalWidth;
    const double h = raster->stretched ? raster->destination.Height() : raster->naturalHeight;
    const bool rotated = raster->rotation != 0.0;
    // Moving the origin to the raster's corner before rotating makes that corner the pivot, and x
    // and y drop to 0 because the translation already contains them. The stored angle is in
    // radians: 1.5708 becomes about 90 degrees.
    if (rotated) {
        graphics.PushTransform();
        graphics.Translate(x, y);
        graphics.Rotate(raster->rotation * GetDegreesPerRadian());
        x = 0.0;
        y = 0.0;
    }
    if (!s.shadowBrush)
        GetShadowBrush(s.shadowBrush.emplace());
    CQNRect clip(raster->clip.left, raster->clip.top, raster->clip.right, raster->clip.bottom);
    // The shadow is a filled rectangle of the raster's size, not the shape of the image, and it is
    // painted even when no image was found.
    if (s.shadowDistance > 0.0) {
        CQNRect drawn(x, y, x + w, y + h);
        if (raster->clipped && !drawn.IntersectWith(clip))
            drawn = CQNRect(x, y, x, y);
        graphics.BeginPath();
        graphics.AddRectangle(drawn);
        graphics.StartFigure(false);
        graphics.PushTransform();
        ShadowOffset(graphics);
        graphics.FillPath(*s.shadowBrush);
        graphics.PopTransform();
    }
    // A missing or invalid image must not end the method here, because the transform pushed for a
    // rotated raster still has to be popped.
    if (image && image->IsValid())
        graphics.DrawImage(x, y, w, h, *image, raster->clipped ? &clip : nullptr);
    if (rotated)
        graphics.PopTransform();
}

void CQNDVectorDrawing::DrawContent(ITMGraphics& graphics)
{
    const auto sections = ReadSections();
    if (sections.empty())
        return; // no VF_SEND: nothing at all, not even the selection frame
    // One play state serves all sections of this call, so a pen set in the first section still
    // holds in the third unless replaced. It must exist before a player runs, since the players
    // dereference it without a test.
    m_play = std::make_unique<PlayState>();
    for (const Section& section : sections) {
        switch (Classify(section)) {
        case SectionKind::Geometry: PlayGeometry(graphics, section); break;
        case SectionKind::Text: PlayText(graphics, section); break;
        case SectionKind::Raster: PlayRaster(graphics, section); break;
        case SectionKind::Ignored: break;
        }
    }
    // The frame follows the measured bounds and is drawn last, over the sections. Its pen combines
    // the selection colour with the style's line style and width; without a style it stays as
    // constructed.
    if (IsSelected()) {
        CQNRect frame = GetPictureBounds();
        graphics.BeginPath();
        graphics.AddRectangle(frame);
        graphics.StartFigure(false);
        CTMPen pen;
        if (CQNDStyle* style = GetStyle(false))
            style->MakePen(pen, QND_ATTR_SELECT_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, false);
        graphics.StrokePath(pen);
    }
    // Dropping the state makes the next call begin from the style again, and GetShadowBrush then
    // leaves direction and distance alone.
    m_play.reset();
}

// ---- outline -------------------------------------------------------------------------------

CQNRect CQNDVectorDrawing::GetPictureBounds()
{
    EnsureOutline();
    return m_bounds;
}

const std::deque<CQNDOutlineItem>& CQNDVectorDrawing::GetOutlineItems()
{
    EnsureOutline();
    return m_items;
}

void CQNDVectorDrawing::EnsureOutline()
{
    // A load only marks the outline as outdated, so readers of the items or bounds must come
    // through here first. The bounds are measured in the same pass only if they are still pending.
    if (!m_itemsValid)
        RebuildOutline(m_boundsPending);
}

// Paths are grouped by exact line width, so 1.0 and 1.0000001 get separate items. The map holds
// pointers into m_items, which works because a deque does not move its elements when one is
// appended; a vector could leave them dangling.
CQNDOutlineItem& CQNDVectorDrawing::ItemOfWidth(double width)
{
    if (const auto it = m_itemOfWidth.find(width); it != m_itemOfWidth.end())
        return *it->second;
    CQNDOutlineItem& item = m_items.emplace_back(width);
    m_itemOfWidth.emplace(width, &item);
    return item;
}

// Adds all figures of the section to the item of one line width. The width stays in
// m_outlineWidth, so a later section without a pen record uses the last one found, much as the pen
// carries over in playing.
void CQNDVectorDrawing::AddGeometryOutline(const Section& section)
{
    const auto& records = GetRecords();
    // The outline width: the section's first pen before its first geometry, else the style's
    // line width when none was found yet.
    bool found = false;
    for (size_t i = section.first; i < section.end; ++i) {
        const int type = records[i]->GetType();
        if (type == VF_TYPE_GBEGIN)
            break;
        if (type == VF_TYPE_PEN) {
            m_outlineWidth = static_cast<const VF_PEN*>(records[i].get())->width;
            found = true;
            break;
        }
    }
    if (!found && m_outlineWidth == 0.0) {
        CTMPen pen;
        m_outlineWidth = GetLinePen(pen).GetWidth();
    }
    CQNDOutlineItem& item = ItemOfWidth(m_outlineWidth);

    for (size_t i = section.first; i < section.end; ++i) {
        if (records[i]->GetType() != VF_TYPE_GBEGIN)
            continue;
        const auto* begin = static_cast<const VF_GBEGIN*>(records[i].get());
        // A first pass finds the end of the figure and counts its drawing records, because the
        // target path must be chosen before anything is added to it.
        size_t end = i + 1;
        int drawingRecords = 0;
        while (end < section.end && records[end]->GetType() != VF_TYPE_GEND) {
            if (IsDrawingType(records[end]->GetType()))
                ++drawingRecords;
            ++end;
        }
        if (!begin->fill && !begin->stroke) {
            i = end; // draws nothing, adds nothing
            continue;
        }
        CQNDPath* path = &item.outline;
        // A filled figure with exactly one drawing record shares the item's filled path. One with
        // several, say an arc and a spline, gets a path of its own in extras. A figure that is
        // only stroked uses the shared outline.
        if (begin->fill) {
            if (drawingRecords == 1) {
                path = &item.filled;
            } else {
                item.extras.push_back(std::make_unique<CQNDPath>(m_outlineWidth, true, true));
                path = item.extras.back().get();
            }
        }
        CQNPoint current;
        for (size_t k = i + 1; k < end; ++k) {
            const VF_RECORD* r = records[k].get();
            switch (r->GetType()) {
            case VF_TYPE_GSTART: current = static_cast<const VF_GSTART*>(r)->start; break;
            case VF_TYPE_LINE: {
                const CQNPoint& p = static_cast<const VF_LINE*>(r)->end;
                item.outline.AddLine(current.x, current.y, p.x, p.y);
                current = p;
                break;
            }
            case VF_TYPE_ARC: {
                const auto* arc = static_cast<const VF_ARC*>(r);
                const CQNRect box(arc->corner1, arc->corner2);
                // This path takes degrees while the record holds radians: a sweep of 1.5708
                // becomes about 90. PlayGeometry passes the stored angles on unconverted.
                path->AddArc(box.left, box.top, box.Width(), box.Height(), arc->start * kArcDegreesPerRadian,
                             arc->sweep * kArcDegreesPerRadian);
                break;
            }
            case VF_TYPE_SPLINE: {
                const CQNPoint* p = static_cast<const VF_SPLINE*>(r)->points;
                path->AddBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
                current = p[3];
                break;
            }
            case VF_TYPE_ELLIPSE:
            case VF_TYPE_RECT: {
                const auto* rect = static_cast<const VF_RECT*>(r);
                const double w = rect->corner2.x - rect->corner1.x, h = rect->corner2.y - rect->corner1.y;
                if (r->GetType() == VF_TYPE_ELLIPSE)
                    path->AddEllipse(rect->corner1.x, rect->corner1.y, w, h);
                else
                    path->AddRectangle(rect->corner1.x, rect->corner1.y, w, h);
                break;
            }
            case VF_TYPE_POLYLINE: {
                const auto& points = static_cast<const VF_POLYLINE*>(r)->points;
                if (points.empty() || points.size() > size_t(INT32_MAX))
                    break;
                // AddLines of this path takes single precision points, so the coordinates are
                // converted into a temporary list first.
                std::vector<TMPointF> single(points.size());
                for (size_t n = 0; n < points.size(); ++n)
                    single[n] = {float(points[n].x), float(points[n].y)};
                path->AddLines(single.data(), int(single.size()));
                current = points.back();
                break;
            }
            default: break;
            }
        }
        // The figure's records are done, so the outer loop resumes after its end record.
        i = end;
    }
}

void CQNDVectorDrawing::AddTextOutline(const Section& section)
{
    const auto& records = GetRecords();
    const VF_TEXT* text = nullptr;
    const VF_FONT* font = nullptr;
    // Unlike ApplyAttributes, this takes the first text and the first font record wherever they
    // stand in the section.
    for (size_t i = section.first; i < section.end; ++i) {
        const int type = records[i]->GetType();
        if (type == VF_TYPE_TEXT && !text)
            text = static_cast<const VF_TEXT*>(records[i].get());
        else if (type == VF_TYPE_FONT && !font)
            font = static_cast<const VF_FONT*>(records[i].get());
    }
    if (!text)
        return;
    // Text has no line width, so it goes to the item of width 1, shared with rasters and with
    // geometry of that width.
    CQNDOutlineItem& item = ItemOfWidth(1.0);
    CTMFont useFont;
    uint32_t flags = 0;
    if (font) {
        useFont = CTMFont(font->face, font->size, font->style, TM_UNIT_POINT);
        flags = uint32_t(font->textFlags);
    } else {
        // The style's font is made at the first text without a font record and reused for later
        // ones; such text is added with flags 0.
        if (!m_defaultFont) {
            m_defaultFont = std::make_unique<CTMFont>();
            GetTextFont(*m_defaultFont);
        }
        useFont = *m_defaultFont;
    }
    const double x = text->corner1.x, y = text->corner1.y;
    item.filled.AddText(text->text, useFont, x, y, text->corner2.x - x, text->corner2.y - y, text->boundedHeight,
                        flags);
}

void CQNDVectorDrawing::AddRasterOutline(const Section& section)
{
    const auto& records = GetRecords();
    for (size_t i = section.first; i < section.end; ++i) {
        if (records[i]->GetType() != VF_TYPE_RASTER)
            continue;
        // The clipped rectangle is used, so parts of the raster that are cut away in drawing do
        // not widen the bounds. Only the first raster record counts, as in PlayRaster.
        const CQNRect r = RasterRect(*static_cast<const VF_RASTER*>(records[i].get()), true);
        ItemOfWidth(1.0).filled.AddRectangle(r.left, r.top, r.Width(), r.Height());
        return;
    }
}

void CQNDVectorDrawing::RebuildOutline(bool bounds)
{
    // Items and map must be cleared together, because the map's pointers refer to the items.
    m_items.clear();
    m_itemOfWidth.clear();
    for (const Section& section : ReadSections()) {
        switch (Classify(section)) {
        case SectionKind::Geometry: AddGeometryOutline(section); break;
        case SectionKind::Text: AddTextOutline(section); break;
        case SectionKind::Raster: AddRasterOutline(section); break;
        case SectionKind::Ignored: break;
        }
    }
    m_itemsValid = true;
    // ResizeTo passes false: the paths are then new, while m_bounds and its pending flag stay
    // untouched.
    if (!bounds)
        return;
    m_boundsPending = false;
    // Every path that holds anything enters the bounds, also one without width or height
    // (a horizontal line still spans its length).
    bool any = false;
    CQNRect result;
    auto add = [&](const CQNDPath& path) {
        if (path.IsEmpty())
            return;
        const CQNRect b = path.GetBounds();
        // The first path replaces the default rectangle instead of being joined with it, so that
        // rectangle does not widen the result. Paths of 10, 10 to 20, 20 and 15, 5 to 30, 12
        // together give 10, 5 to 30, 20.
        if (!any) {
            result = b;
            any = true;
            return;
        }
        result = CQNRect(std::min(result.left, b.left), std::min(result.top, b.top), std::max(result.right, b.right),
                         std::max(result.bottom, b.bottom));
    };
    for (const CQNDOutlineItem& item : m_items) {
        add(item.filled);
        add(item.outline);
        for (const auto& extra : item.extras)
            add(*extra);
    }
    // A picture without any filled-in path gets a default rectangle, so bounds of earlier records
    // do not linger.
    m_bounds = any ? result : CQNRect();
}
