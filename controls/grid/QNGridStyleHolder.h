#pragma once
// What rows and cells do alike with their style. Each has an own style (made on demand by the
// style manager from the style it uses, removed from the manager when the holder is deleted)
// or the shared style its style id names (0 or less: the kernel's default style, or for a
// cell its row's style). A holder listens only to its own or shared style, never to the
// default style: a change of the default style repaints the whole grid once through the grid
// control, instead of reaching every row and cell.
//
// TProp is the holder's record; Style() reads its CQNGridStyleRefs, EditStyle() writes them.
// Only rows offer their style to the format pane (IQNStyleContainer): a cell pays no interface
// of its own, a task grid holding sixteen a row.

#include "controls/grid/QNGridControlObject.h"
#include "controls/styles/QNGridControlStyle.h"
#include "framework/QNStyle.h"

#include <cstdint>
#include <vector>

// The style a row or cell names: its own style, else the shared style of the id (0 or less:
// the default style, or for a cell its row's style). Few rows and cells name any.
struct CQNGridStyleRefs {
    CQNObjectRefT<CQNGridControlStyle> ownStyle;
    std::int32_t styleId = -1;
    bool operator==(const CQNGridStyleRefs&) const = default;
};

template <class TProp>
class TQNGridStyleHolder : public CQNGridControlObject {
public:
    using Prop = TProp;

    explicit TQNGridStyleHolder(CQNContext_RTTIObject& context) : CQNGridControlObject(context) {}

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<TProp>(); }

    bool HasOwnStyle() const;
    virtual void SetStyle(IQNStyle* style);
    virtual std::int32_t GetStyleId() const;
    virtual void SetStyleId(std::int32_t id);
    // The own style, made from the style in use when there is none yet.
    virtual IQNStyle* GetOwnStyle();
    // Listens to its own or shared style (nothing when that is the default style) and to
    // nothing else.
    void Resubscribe();
    // Writes the translated shared-style id while a load ends.
    void SetLoadedStyleId(std::int32_t id);

    void OnStateRestored(std::int32_t kind) override;

protected:
    const TProp* Read() const { return ReadStateT<TProp>(); }
    TProp* Write() { return GetStateT<TProp>(); }

    // The style the holder paints with (the base of an own style made by GetOwnStyle).
    virtual IQNStyle* GetStyleInUse() = 0;
    // Inside the update of SetStyle and SetStyleId, after the holder resubscribed.
    virtual void OnStyleChanged() {}
    // The parts of OnDelete, ResolveRefs and CollectRefs that concern the style.
    void RemoveOwnStyle(const TProp& p);
    void ResolveOwnStyle(TProp& p);
    void CollectStyleRefs(const TProp& p, std::vector<CQNGridControlObject*>& refs) const;
};

// The style a row or cell uses, read without changing anything: null for none.
CQNGridControlStyle* GridStyleById(const CQNGridControlObject& object, std::int32_t id);
// The kernel's default style.
CQNGridControlStyle* GridDefaultStyle(const CQNGridControlObject& object);
