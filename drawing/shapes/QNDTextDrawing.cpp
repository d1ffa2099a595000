/*
 * Keeps a text in the drawing's state record: readers treat an absent record as empty text, and
 * edits go through WriteT inside an update bracket. SetText also marks the placement from the
 * style's text flags, which IsPaintNeeded consults again when the drawing has no extent. CopyFrom
 * hands the text to SetText, so the copy's own flags are applied as well.
 */
#include "drawing/shapes/QNDTextDrawing.h"

#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawView.h"

void CQNDTextDrawing::Init()
{
    CQNDDrawing::Init();
    if (Prop* p = WriteT())
        p->placement = 0;
}

std::int32_t CQNDTextDrawing::TextFlags() const
{
    CQNDStyle* style = GetStyle(false);
    auto* a = style ? dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_TEXT_FLAGS)) : nullptr;
    return a ? a->GetValue().ToInt() : 0;
}

std::size_t CQNDTextDrawing::GetTextLength() const
{
    const Prop* r = ReadT();
    return r ? r->text.size() : 0;
}

std::u16string CQNDTextDrawing::GetText() const
{
    const Prop* r = ReadT();
    return r ? r->text : std::u16string();
}

bool CQNDTextDrawing::IsPlacedAtOrigin() const
{
    const Prop* r = ReadT();
    return r && r->placement != 0;
}

void CQNDTextDrawing::SetText(const char16_t* text)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteT()) {
        p->text = text ? std::u16string(text) : std::u16string();
        if ((TextFlags() & kPlacementMask) != 0)
            p->placement = 1;
    }
    Invalidate();
}

bool CQNDTextDrawing::IsPaintNeeded(const CQNRect* area)
{
    const CQNRect bounds = GetBoundingRect();
    if (bounds.Width() != 0.0 && bounds.Height() != 0.0)
        return CQNDDrawing::IsPaintNeeded(area);
    // Any one placement bit is enough: flags 0x20005 masked with 0xF0000 leave 0x20000, which is
    // not zero.
    if ((TextFlags() & kPlacementMask) == 0 || GetTextLength() == 0)
        return false;
    const CQNPoint origin = GetViewOrigin();
    // A null area sets no limit, so only the view's update region decides; without a draw manager
    // the text counts as needing paint.
    if (area && !area->PtInRect(origin.x, origin.y))
        return false;
    CQNDDrawManager* manager = GetDrawManager();
    return !manager || manager->GetView().PtInUpdateRegion(origin);
}

CQNDTextDrawing* CQNDTextDrawing::Clone()
{
    CQNDDrawManager* manager = GetDrawManager();
    auto* copy = manager ? dynamic_cast<CQNDTextDrawing*>(manager->MakeCloneObject(this, GetClassID())) : nullptr;
    if (copy)
        copy->CopyFrom(*this);
    return copy;
}

void CQNDTextDrawing::CopyFrom(const CQNDTextDrawing& other)
{
    if (&other == this || IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    Assign(other);
    const std::u16string text = other.GetText();
    SetText(text.c_str());
    InvalidateOwnArea();
}
