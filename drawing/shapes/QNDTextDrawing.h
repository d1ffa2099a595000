#pragma once
// The text of a drawing. Every drawing keeps its text in a child of this class (GetText and
// SetText on any drawing find it, and SetText makes it through the draw manager when there is
// none). The text drawing paints nothing itself: whoever shows the owner's text reads it. The
// text lives in the snapshot record, so it is undone with the owner's other edits; it is not
// part of the stored form (owners set their texts again after a load).

#include "drawing/kernel/QNDDrawing.h"

#include <cstdint>
#include <string>

struct CQNDTextDrawingFields {
    std::u16string text;
    // 1 once SetText ran while the text-flags attribute (17) had any of bits 16-19 set: the
    // text is placed at the drawing's origin rather than in its rectangle.
    std::int32_t placement = 0;
    bool operator==(const CQNDTextDrawingFields&) const = default;
};
using CQNDTextDrawingProp = TQNPropT<CQNDDrawingProp, CQNDTextDrawingFields>;

class CQNDTextDrawing : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CQNDTextDrawing)
    using Prop = CQNDTextDrawingProp;
    using CQNDDrawing::CQNDDrawing;
    // The placement bits of QND_ATTR_TEXT_FLAGS.
    static constexpr std::int32_t kPlacementMask = 0xF0000;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Init() override;

    std::size_t GetTextLength() const override;
    std::u16string GetText() const override;
    // Null erases the text. Repaints the drawing.
    void SetText(const char16_t* text) override;
    bool IsPlacedAtOrigin() const;

    // A text without width or height is anchored at its origin: it needs painting only when
    // it is placed there, not empty, and its origin lies in the area and the window's repaint
    // region.
    bool IsPaintNeeded(const CQNRect* area) override;
    void DrawContent(ITMGraphics&) override {}

    // Asks the draw manager for a drawing to copy into; none is made here.
    CQNDTextDrawing* Clone() override;
    // The other's drawing fields and text, in one bracket.
    virtual void CopyFrom(const CQNDTextDrawing& other);

private:
    std::int32_t TextFlags() const;
    const Prop* ReadT() const { return ReadStateT<Prop>(); }
    Prop* WriteT() { return GetStateT<Prop>(); }
};
