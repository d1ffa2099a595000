/*
 * Gives grid cells and rows their style, from two fields of the property record: a reference to an
 * own style, which wins, and a style id, which counts when above 0. With neither, the default
 * style applies. The setters compare through Read first, so an unchanged value opens no update,
 * then write inside a bracket, resubscribe and report the change. Resubscribe keeps the holder
 * listening to the style its record names.
 */
#include "controls/grid/QNGridStyleHolder.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNUpdateBracket.h"

template <class TProp>
bool TQNGridStyleHolder<TProp>::HasOwnStyle() const
{
    const TProp* p = Read();
    return p && p->Style().ownStyle.Get();
}

// Null drops the own style; an object of another style class is ignored.
template <class TProp>
void TQNGridStyleHolder<TProp>::SetStyle(IQNStyle* style)
{
    auto* gridStyle = dynamic_cast<CQNGridControlStyle*>(style);
    const TProp* r = Read();
    if (!r || (style && !gridStyle) || r->Style().ownStyle.Get() == gridStyle)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (TProp* p = Write())
        p->EditStyle().ownStyle = MakeObjectRef(gridStyle);
    Resubscribe();
    OnStyleChanged();
}

template <class TProp>
std::int32_t TQNGridStyleHolder<TProp>::GetStyleId() const
{
    const TProp* p = Read();
    return p ? p->Style().styleId : -1;
}

// The id is stored unchecked. While an own style is set, the new id does not change which style is
// heard.
template <class TProp>
void TQNGridStyleHolder<TProp>::SetStyleId(std::int32_t id)
{
    const TProp* r = Read();
    if (!r || r->Style().styleId == id)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (TProp* p = Write())
        p->EditStyle().styleId = id;
    Resubscribe();
    OnStyleChanged();
}

// Writes the record only: no bracket, no resubscription, no change report. The subscription stays
// as it was until Resubscribe runs.
template <class TProp>
void TQNGridStyleHolder<TProp>::SetLoadedStyleId(std::int32_t id)
{
    const TProp* r = Read();
    if (r && r->Style().styleId != id)
        if (TProp* p = Write())
            p->EditStyle().styleId = id;
}

// Not a plain getter: without an own style it creates one from the style in use and stores it,
// inside an update.
template <class TProp>
IQNStyle* TQNGridStyleHolder<TProp>::GetOwnStyle()
{
    const TProp* r = Read();
    if (!r)
        return nullptr;
    if (r->Style().ownStyle.Get())
        return r->Style().ownStyle.Get();
    CQNGridControlCustom* grid = GetGridContext().GetGrid();
    CQNGridControlStyleManager* manager = grid ? grid->GetStyleManager() : nullptr;
    if (!manager)
        return nullptr;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    auto* base = dynamic_cast<CQNGridControlStyle*>(GetStyleInUse());
    CQNGridControlStyle* own = manager->CreateStyle(base, true);
    if (TProp* p = Write())
        p->EditStyle().ownStyle = MakeObjectRef(own);
    Resubscribe();
    return own;
}

// A deleted holder ends up hearing nothing.
template <class TProp>
void TQNGridStyleHolder<TProp>::Resubscribe()
{
    CQNGridControlStyle* style = nullptr;
    if (const TProp* p = IsDeleted() ? nullptr : Read()) {
        const CQNGridStyleRefs& refs = p->Style();
        if (refs.ownStyle.Get())
            style = refs.ownStyle.Get();
        else if (refs.styleId > 0)
            style = GridStyleById(*this, refs.styleId);
        // else the default style, heard below as none
    }
    if (style && style == GridDefaultStyle(*this))
        style = nullptr; // the grid control hears the default style for everyone
    if (!style && GetBroadcasterCount() == 0)
        return; // most cells after a load
    // A copy, because RemoveListener may change the holder's list during the loop.
    const std::vector<CQNBroadcaster*> heard = GetBroadcasters();
    for (CQNBroadcaster* b : heard)
        if (b != style)
            b->RemoveListener(this);
    if (style)
        style->AddListener(this);
}

// The restored record may name another style than the one heard, so the base restores first and
// the subscription follows the record.
template <class TProp>
void TQNGridStyleHolder<TProp>::OnStateRestored(std::int32_t kind)
{
    CQNGridControlObject::OnStateRestored(kind);
    Resubscribe();
}

template <class TProp>
void TQNGridStyleHolder<TProp>::RemoveOwnStyle(const TProp& p)
{
    if (CQNGridControlStyle* own = p.Style().ownStyle.Get())
        if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
            if (CQNGridControlStyleManager* manager = grid->GetStyleManager())
                manager->RemoveStyle(own);
}

// The id is tested first, so a record without an own style never reaches EditStyle.
template <class TProp>
void TQNGridStyleHolder<TProp>::ResolveOwnStyle(TProp& p)
{
    // A reference that was stored and did not re-link is dropped; none stays none.
    if (p.Style().ownStyle.GetID() != -1 && !ResolveRef(p.EditStyle().ownStyle))
        p.EditStyle().ownStyle.Reset();
}

// May add null, which the orphan sweep skips. The id's style is listed even when an own style
// hides it.
template <class TProp>
void TQNGridStyleHolder<TProp>::CollectStyleRefs(const TProp& p, std::vector<CQNGridControlObject*>& refs) const
{
    const CQNGridStyleRefs& style = p.Style();
    refs.push_back(style.ownStyle.Get());
    if (style.styleId > 0)
        refs.push_back(GridStyleById(*this, style.styleId));
}

CQNGridControlStyle* GridDefaultStyle(const CQNGridControlObject& object)
{
    return static_cast<CQNGridControlStyle*>(
        CQNGridStyleTraits::DefaultStyleOf(const_cast<CQNGridControlObject&>(object)));
}

// Ids 0 and -1 give the default style, but a positive id without a live style gives null, not the
// default.
CQNGridControlStyle* GridStyleById(const CQNGridControlObject& object, std::int32_t id)
{
    if (id <= 0)
        return GridDefaultStyle(object);
    // Current ids, not stored ones: the table of re-assigned ids is not consulted.
    CQNObjectManager_RTTIObject* table = object.GetTable();
    if (!table)
        return nullptr;
    auto* style = dynamic_cast<CQNGridControlStyle*>(table->FindObject(id));
    return style && style->IsAlive() ? style : nullptr;
}

// The template bodies live in this source file, so another property type needs its own line here
// to link.
template class TQNGridStyleHolder<CQNGridControlCellProp>;
template class TQNGridStyleHolder<CQNGridControlRowProp>;
