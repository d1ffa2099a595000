#pragma once
// CQNDVectorDrawing: a drawing that shows a vector picture. It holds the display list
// (CQNDVectorFormat) and paints it by playing its records on the graphics surface, with the
// pens, brushes, fonts and shadow the list's attribute records set, and where the list sets
// none, those of the drawing's style. Its undo record is the drawing's: the list itself is
// outside the history.
//
// Playing reads the list as sections: the first runs to the first VF_SEND; each later one
// must begin, right after the previous VF_SEND, with VF_SBEGIN, or playing stops there. A
// section is a geometry section when a VF_GBEGIN comes (after its first record) before any
// text, raster or clip record; else a text section when it holds a VF_TEXT; else a raster
// section when it holds a VF_RASTER; else it draws nothing.
//
// Outline items (one per pen width: a filled path, an outline path and extra closed paths)
// describe the picture's geometry; the picture's bounds are the union of their boxes. They
// are rebuilt after a load (on first need, once the style references are linked), a copy
// and a resize; the bounds are recomputed after a load or a copy only.
//
// Hit tests and rectangle collection use the drawing's own box (origin and size), not the
// outline items.

#include "drawing/kernel/QNDDrawing.h"
#include "drawing/shapes/QNDPath.h"
#include "drawing/vector/QNDVectorFormat.h"

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The drawing's record adds nothing.
using CQNDVectorDrawingProp = CQNDDrawingProp;

// The geometry of one pen width.
struct CQNDOutlineItem {
    explicit CQNDOutlineItem(double penWidth)
        : width(penWidth), filled(penWidth, true, false), outline(penWidth, false, true)
    {
    }
    double width;
    CQNDPath filled;  // winding
    CQNDPath outline; // unfilled, alternate
    std::vector<std::unique_ptr<CQNDPath>> extras; // filled, alternate
};

class CQNDVectorDrawing : public CQNDVectorFormat, public CQNDDrawing {
public:
    QN_RTTI_CLASS(CQNDVectorDrawing)
    using Prop = CQNDVectorDrawingProp;

    explicit CQNDVectorDrawing(CQNContext_RTTIObject& context);
    ~CQNDVectorDrawing() override;

    // ---- picture side ----
    // Sets the size; when it changed, scales the list by new / old per axis (an axis whose
    // old or new extent is 0 keeps its scale) and rebuilds the outline items.
    void ResizeTo(const CQNSize& size) override;
    // Style colour 2 when selected, else 1; style 4; width 3.
    virtual CTMPen& GetLinePen(CTMPen& pen);
    // Style 5, 6, 7 over the drawing's box; a live copy is drawn faded.
    virtual CTMBrush& GetFillBrush(CTMBrush& brush);
    // Style 13-16.
    virtual CTMFont& GetTextFont(CTMFont& font);
    // Style 18, 5, 7 over the drawing's box.
    virtual CTMBrush& GetTextBrush(CTMBrush& brush);
    // The image of a raster record that holds none: none here.
    virtual const TMBMContext* GetImage(uint32_t imageId);
    // Style 8, 9, 10; while playing, the shadow's direction and distance become style 12 and 11.
    virtual CTMBrush& GetShadowBrush(CTMBrush& brush);

    // ---- drawing ----
    void Init() override;
    // The drawing's fields, then the list.
    void Serialize(CQNArch& archive) override;
    CQNDActiveZone* HitTest(const CQNPoint& point) override;
    std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect) override;
    // The drawing's fields, then in one update: the list copied, the outline rebuilt and the
    // size set to the picture's bounds.
    virtual void CopyProperties(const CQNDVectorDrawing& other);
    using CQNDDrawing::CopyProperties; // the form for any drawing stays visible beside it
    // A new vector drawing of the kernel (not placed in any layer) copying this one.
    CQNDVectorDrawing* Clone() override;
    void DrawContent(ITMGraphics& graphics) override;
    // A selected drawing's frame reaches 1 left and above and 5 right and below.
    void WidenArea(CQNRect& rect) const override;

    // The picture's bounds, as of the first outline build or the last load or copy.
    CQNRect GetPictureBounds();
    const std::deque<CQNDOutlineItem>& GetOutlineItems();
    // Rebuilds the outline items now; with bounds, also the picture's bounds.
    void RebuildOutline(bool bounds);

    // A section of the list: [first, end) where end is the index of its VF_SEND.
    struct Section {
        size_t first = 0;
        size_t end = 0;
    };
    enum class SectionKind { Ignored, Geometry, Text, Raster };
    std::vector<Section> ReadSections() const;
    SectionKind Classify(const Section& section) const;

private:
    struct PlayState {
        std::optional<CTMPen> pen;
        std::optional<CTMBrush> brush;
        std::optional<CTMBrush> shadowBrush;
        std::optional<CTMBrush> textBrush;
        std::optional<CTMFont> font;
        int32_t textFlags = 0;
        double shadowDirection = 0.0;
        double shadowDistance = 0.0;
        CQNPoint current;
    };

    CQNRect Box() const;
    size_t ApplyAttributes(const Section& section);
    void PlayGeometry(ITMGraphics& graphics, const Section& section);
    void PlayText(ITMGraphics& graphics, const Section& section);
    void PlayRaster(ITMGraphics& graphics, const Section& section);
    void ShadowOffset(ITMGraphics& graphics) const;
    void EnsureOutline();
    CQNDOutlineItem& ItemOfWidth(double width);
    void AddGeometryOutline(const Section& section);
    void AddTextOutline(const Section& section);
    void AddRasterOutline(const Section& section);

    std::deque<CQNDOutlineItem> m_items;
    std::unordered_map<double, CQNDOutlineItem*> m_itemOfWidth; // exact widths; NaN never matches
    bool m_itemsValid = false;
    // A load or a copy (and the first build) asks for new bounds at the next build.
    bool m_boundsPending = true;
    double m_outlineWidth = 0.0;
    std::unique_ptr<CTMFont> m_defaultFont;
    CQNRect m_bounds;
    std::unique_ptr<PlayState> m_play; // only while DrawContent runs
};
