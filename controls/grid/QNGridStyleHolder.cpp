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
    return p && p->ownStyle.Get();
}

template <class TProp>
void TQNGridStyleHolder<TProp>::SetStyle(IQNStyle* style)
{
    auto* gridStyle = dynamic_cast<CQNGridControlStyle*>(style);
    const TProp* r = Read();
    if (!r || (style && !gridStyle) || r->ownStyle.Get() == gridStyle)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (TProp* p = Write())
        p->ownStyle = MakeObjectRef(gridStyle);
    Resubscribe();
    OnStyleChanged();
}

template <class TProp>
std::int32_t TQNGridStyleHolder<TProp>::GetStyleId() const
{
    const TProp* p = Read();
    return p ? p->styleId : -1;
}

template <class TProp>
void TQNGridStyleHolder<TProp>::SetStyleId(std::int32_t id)
{
    const TProp* r = Read();
    if (!r || r->styleId == id)
        return;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    if (TProp* p = Write())
        p->styleId = id;
    Resubscribe();
    OnStyleChanged();
}

template <class TProp>
void TQNGridStyleHolder<TProp>::SetLoadedStyleId(std::int32_t id)
{
    if (TProp* p = Write())
        p->styleId = id;
}

template <class TProp>
IQNStyle* TQNGridStyleHolder<TProp>::GetOwnStyle()
{
    const TProp* r = Read();
    if (!r)
        return nullptr;
    if (r->ownStyle.Get())
        return r->ownStyle.Get();
    CQNGridControlCustom* grid = GetGridContext().GetGrid();
    CQNGridControlStyleManager* manager = grid ? grid->GetStyleManager() : nullptr;
    if (!manager)
        return nullptr;
    CQNUpdateBracket<CQNGridControlObject> update(*this);
    auto* base = dynamic_cast<CQNGridControlStyle*>(GetContainerStyle());
    CQNGridControlStyle* own = manager->CreateStyle(base, true);
    if (TProp* p = Write())
        p->ownStyle = MakeObjectRef(own);
    Resubscribe();
    return own;
}

template <class TProp>
void TQNGridStyleHolder<TProp>::Resubscribe()
{
    CQNGridControlStyle* style = nullptr;
    if (const TProp* p = IsDeleted() ? nullptr : Read()) {
        if (p->ownStyle.Get())
            style = p->ownStyle.Get();
        else if (p->styleId > 0)
            style = GridStyleById(*this, p->styleId);
        // else the default style, heard below as none
    }
    if (style && style == GridDefaultStyle(*this))
        style = nullptr; // the grid control hears the default style for everyone
    if (!style && GetBroadcasters().empty())
        return; // most cells after a load
    const std::vector<CQNBroadcaster*> heard(GetBroadcasters().begin(), GetBroadcasters().end());
    for (CQNBroadcaster* b : heard)
        if (b != style)
            b->RemoveListener(this);
    if (style)
        style->AddListener(this);
}

template <class TProp>
void TQNGridStyleHolder<TProp>::OnStateRestored(std::int32_t kind)
{
    CQNGridControlObject::OnStateRestored(kind);
    Resubscribe();
}

template <class TProp>
void TQNGridStyleHolder<TProp>::RemoveOwnStyle(const TProp& p)
{
    if (p.ownStyle.Get())
        if (CQNGridControlCustom* grid = GetGridContext().GetGrid())
            if (CQNGridControlStyleManager* manager = grid->GetStyleManager())
                manager->RemoveStyle(p.ownStyle.Get());
}

template <class TProp>
void TQNGridStyleHolder<TProp>::ResolveOwnStyle(TProp& p)
{
    if (!ResolveRef(p.ownStyle))
        p.ownStyle.Reset();
}

template <class TProp>
void TQNGridStyleHolder<TProp>::CollectStyleRefs(const TProp& p, std::vector<CQNGridControlObject*>& refs) const
{
    refs.push_back(p.ownStyle.Get());
    if (p.styleId > 0)
        refs.push_back(GridStyleById(*this, p.styleId));
}

CQNGridControlStyle* GridDefaultStyle(const CQNGridControlObject& object)
{
    return static_cast<CQNGridControlStyle*>(
        CQNGridStyleTraits::DefaultStyleOf(const_cast<CQNGridControlObject&>(object)));
}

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

template class TQNGridStyleHolder<CQNGridControlCellProp>;
template class TQNGridStyleHolder<CQNGridControlRowProp>;
