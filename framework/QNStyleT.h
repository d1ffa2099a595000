#pragma once
// Styles, style attributes and the style manager as templates over a kernel's object base,
// so that the grid kernel and the draw kernel run the same code. The grid instantiates them
// in controls/grid/QNGridControlStyle.h; the draw kernel instantiates them the same way over
// its own object base (header-only, no link to the controls layer needed).
//
// What TTraits gives (see CQNGridStyleTraits for the grid's):
//   using Object        the kernel's object base (below: the object contract)
//   using Manager       its manager base (an Object with the CQNManager_RTTIObject face)
//   using Notification  the style notification; constructible from IQNStyle*, GetStyle()
//   static const ClassID* StyleClass(), DefaultStyleClass(), CurrentStyleClass(),
//                         VariantAttribClass(), ColorAttribClass()
//   static Object* DefaultStyleOf(Object&)         the default style of the object's kernel
//   static void RegisterStyleClasses(FactoryMap&)  factories of the eight style classes
//   static constexpr bool kDeleteReleasesAttribs   whether deleting a style stops its
//                                                  listening and deletes its attributes
//   static TM_COLOR DefaultColor(id); static CQNVariant DefaultValue(id)
//                         what the makers use when no style of the chain holds an id
//
// The object contract (what Object must offer; CQNGridControlObject does):
//   - bases CQNObject_RTTIObject, CQNStateUndoObject, CQNBroadcaster, CQNListener; a
//     constructor from the kernel context (Object::Context&);
//   - using Prop: its snapshot record, holding `owner` (a CQNObjectRefT<Object>);
//   - BeginUpdate(), EndUpdate(): one level of the kernel's update bracket;
//   - Object* CreateKernelObject(const ClassID*), Object* FindKernelObject(std::int32_t),
//     void AddSingleInstanceClass(const ClassID*), std::int32_t GetStoredFormatVersion();
//   - GetOwner(), SetOwner(Object*), IsSweeping() (an orphan sweep deletes without cascades);
//   - Serialize(CQNArch&) writes the object part (the owner id);
//   - WriteRef / ReadRef (archive, CQNObjectRefT<T>&), which go through the kernel table's
//     WriteObjectRef / ReadObjectRef (CQNObjectRefT<T> is the kernel's CQNObjectPtrT<T> over
//     class records), and ResolveRef (ref): after the table re-linked a load's references,
//     false when the reference stayed empty (no object of the load, or one of another class);
//   - virtual ResolveRefs() (drops what did not re-link) and CollectRefs(std::vector<Object*>&)
//     for the kernel's load.

#include "framework/QNObjectRef.h"
#include "framework/QNStyle.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNCowList.h"
#include "kernel/QNUpdateBracket.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---- attributes ------------------------------------------------------------------------

struct CQNStyleAttribFields {
    std::int32_t attribId = 0;
    bool operator==(const CQNStyleAttribFields&) const = default;
};

inline bool QNStyleValueEqual(const CQNVariant& a, const CQNVariant& b) { return a.IsEqual(b); }
inline bool QNStyleValueEqual(const TM_COLOR& a, const TM_COLOR& b) { return a == b; }
inline bool QNStyleValueEqual(const CQNPoint& a, const CQNPoint& b) { return a == b; }
inline bool QNStyleValueEqual(const CQNSize& a, const CQNSize& b) { return a == b; }
inline bool QNStyleValueEqual(const CQNRect& a, const CQNRect& b) { return a == b; }

inline void QNStyleValueSerialize(CQNArch& archive, CQNVariant& value) { value.Serialize(archive); }
inline void QNStyleValueSerialize(CQNArch& archive, TM_COLOR& value) { SerializeColor(archive, value); }
inline void QNStyleValueSerialize(CQNArch& archive, CQNPoint& value)
{
    if (archive.IsStoring())
        archive.WriteDouble(value.x).WriteDouble(value.y);
    else
        archive.ReadDouble(value.x).ReadDouble(value.y);
}
inline void QNStyleValueSerialize(CQNArch& archive, CQNSize& value)
{
    if (archive.IsStoring())
        archive.WriteDouble(value.cx).WriteDouble(value.cy);
    else
        archive.ReadDouble(value.cx).ReadDouble(value.cy);
}
inline void QNStyleValueSerialize(CQNArch& archive, CQNRect& value)
{
    if (archive.IsStoring()) {
        archive.WriteDouble(value.left).WriteDouble(value.top).WriteDouble(value.right).WriteDouble(value.bottom);
    } else {
        double l = 0, t = 0, r = 0, b = 0;
        archive.ReadDouble(l).ReadDouble(t).ReadDouble(r).ReadDouble(b);
        value = CQNRect(l, t, r, b);
    }
}

template <class T>
struct TQNStyleValueFields {
    T value{};
    bool operator==(const TQNStyleValueFields& other) const { return QNStyleValueEqual(value, other.value); }
};

// Base of every attribute class of a kernel: the attribute id in the record.
template <class TObject>
class TQNStyleAttribBaseT : public TObject, public virtual IQNStyleAttrib {
public:
    using Prop = TQNPropT<typename TObject::Prop, CQNStyleAttribFields>;
    using TObject::TObject;

    std::int32_t GetId() const override
    {
        const auto* p = this->template ReadStateT<Prop>();
        return p ? p->attribId : 0;
    }
    // Written once, by the style that files the attribute (inside its update).
    void SetId(std::int32_t id)
    {
        if (auto* p = this->template GetStateT<Prop>())
            p->attribId = id;
    }
    const ClassID* GetAttribClass() const override { return this->GetClassID(); }

    void Serialize(CQNArch& archive) override
    {
        TObject::Serialize(archive);
        if (archive.IsStoring()) {
            archive.WriteInt(GetId());
        } else if (auto* p = this->template GetStateT<Prop>()) {
            archive.ReadInt(p->attribId);
        }
        SerializeValue(archive);
    }

protected:
    virtual void SerializeValue(CQNArch&) {}
};

// An attribute holding one value of type T (initial value: T's default).
template <class TAttribBase, class T>
class TQNStyleAttribT : public TAttribBase {
public:
    using Prop = TQNPropT<typename TAttribBase::Prop, TQNStyleValueFields<T>>;
    using TAttribBase::TAttribBase;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    const T& ReadValue() const
    {
        static const T empty{};
        const auto* p = this->template ReadStateT<Prop>();
        return p ? p->value : empty;
    }

    void AssignValue(const IQNStyleAttrib& other) override
    {
        const auto* source = dynamic_cast<const TQNStyleAttribT*>(&other);
        const T value = source && !source->IsDeleted() ? source->ReadValue() : T{};
        if (QNStyleValueEqual(ReadValue(), value))
            return;
        WriteValue([&](T& v) { v = value; });
    }

protected:
    // Writes inside one update, then tells the owner style (when the owner is one).
    template <class F>
    void WriteValue(F&& write)
    {
        CQNUpdateBracket<TAttribBase> update(*this);
        auto* p = this->template GetStateT<Prop>();
        if (!p)
            return;
        write(p->value);
        if (auto* style = dynamic_cast<IQNStyle*>(this->GetOwner()))
            style->BroadcastStyleChange();
    }
    void SerializeValue(CQNArch& archive) override
    {
        if (archive.IsStoring()) {
            T value = ReadValue();
            QNStyleValueSerialize(archive, value);
        } else if (auto* p = this->template GetStateT<Prop>()) {
            QNStyleValueSerialize(archive, p->value);
        }
    }
};

// The variant face. Each setter compares with the stored value read as its own type, so a
// value that reads the same keeps its stored kind (SetInt(1) on an unsigned 1 stays kind 5;
// SetUInt(0) on an empty variant stays empty).
template <class TAttribBase>
class TQNStyleAttribVariantT : public TQNStyleAttribT<TAttribBase, CQNVariant>, public IQNStyleAttribVariant {
    using Base = TQNStyleAttribT<TAttribBase, CQNVariant>;

public:
    using Base::Base;

    void SetValue(const CQNVariant& value) override
    {
        if (!Get().IsEqual(value))
            this->WriteValue([&](CQNVariant& v) { v.Assign(value); });
    }
    void SetFloat(float value) override
    {
        if (Get().ToDouble() != static_cast<double>(value))
            this->WriteValue([&](CQNVariant& v) { v.SetFloat(value); });
    }
    void SetInt(std::int32_t value) override
    {
        if (Get().ToInt() != value)
            this->WriteValue([&](CQNVariant& v) { v.SetInt(value); });
    }
    void SetChar(char value) override
    {
        if (Get().GetChar() != value)
            this->WriteValue([&](CQNVariant& v) { v.SetChar(value); });
    }
    void SetBool(bool value) override
    {
        if (Get().GetBool() != value)
            this->WriteValue([&](CQNVariant& v) { v.SetBool(value); });
    }
    void SetUInt(std::uint32_t value) override
    {
        if (Get().GetUInt() != value)
            this->WriteValue([&](CQNVariant& v) { v.SetUInt(value); });
    }
    void SetDouble(double value) override
    {
        if (Get().ToDouble() != value)
            this->WriteValue([&](CQNVariant& v) { v.SetDouble(value); });
    }
    // Equal only when handed the very text the attribute holds: another buffer with the same
    // characters writes again.
    void SetString(const std::u16string& value) override
    {
        const std::u16string_view stored = Get().GetString();
        if (Get().GetKind() == kQNVariantString && stored.data() == value.data())
            return;
        this->WriteValue([&](CQNVariant& v) { v.SetString(value); });
    }
    const CQNVariant& GetValue() const override { return Get(); }

private:
    const CQNVariant& Get() const { return this->ReadValue(); }
};

// The colour, point, size and rectangle faces.
template <class TAttribBase, class T, class TFace>
class TQNStyleAttribValueT : public TQNStyleAttribT<TAttribBase, T>, public TFace {
    using Base = TQNStyleAttribT<TAttribBase, T>;

public:
    using Base::Base;
    void Set(const T& value) override
    {
        if (!QNStyleValueEqual(this->ReadValue(), value))
            this->WriteValue([&](T& v) { v = value; });
    }
    const T& Get() const override { return this->ReadValue(); }
};

// ---- style -------------------------------------------------------------------------------

template <class TTraits>
class TQNStyleT : public TTraits::Object, public IQNStyle {
public:
    using Object = typename TTraits::Object;
    using Notification = typename TTraits::Notification;
    using StyleRef = CQNObjectRefT<TQNStyleT>;
    using AttribRef = CQNObjectRefT<Object>;
    using AttribBase = TQNStyleAttribBaseT<Object>;

    struct Fields {
        std::u16string name;
        std::map<std::int32_t, AttribRef> attribs;
        StyleRef parent;
        bool operator==(const Fields&) const = default;
    };
    using Prop = TQNPropT<typename Object::Prop, Fields>;

    using Object::Object;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    // ---- IQNStyle ----
    void SetName(const std::u16string& name) override
    {
        if (GetName() == name)
            return;
        CQNUpdateBracket<Object> update(*this);
        if (auto* p = Write())
            p->name = name;
    }
    std::u16string GetName() const override
    {
        const Prop* p = Read();
        return p ? p->name : std::u16string();
    }
    IQNStyle* GetParent() const override { return GetParentStyle(); }
    TQNStyleT* GetParentStyle() const
    {
        const Prop* p = Read();
        return p ? p->parent.Get() : nullptr;
    }

    bool SetParent(IQNStyle* parent) override
    {
        auto* style = dynamic_cast<TQNStyleT*>(parent);
        if (parent && !style)
            return false; // a style of another kernel
        if (style == GetParentStyle())
            return true;
        if (style && style->HasAncestorOrSelf(this))
            return false; // lookups up the chain would never end
        CQNUpdateBracket<Object> update(*this);
        Relisten(GetParentStyle(), style);
        if (auto* p = Write())
            p->parent = MakeObjectRef(style);
        BroadcastStyleChange();
        return true;
    }

    IQNStyleAttrib* CreateAttrib(std::int32_t id, const ClassID* attribClass) override
    {
        if (IQNStyleAttrib* own = FindOwn(id))
            return own;
        CQNUpdateBracket<Object> update(*this);
        Object* object = this->CreateKernelObject(attribClass);
        auto* attrib = dynamic_cast<AttribBase*>(object);
        if (!QN_ASSERT(attrib && "an attribute class makes attributes")) {
            if (object)
                object->MarkDeleted();
            return nullptr;
        }
        if (auto* p = Write())
            p->attribs[id] = MakeObjectRef<Object>(attrib);
        attrib->SetId(id);
        attrib->SetOwner(this);
        BroadcastStyleChange();
        return attrib;
    }

    void RemoveAttrib(std::int32_t id) override
    {
        const Prop* r = Read();
        if (!r || !r->attribs.count(id))
            return;
        CQNUpdateBracket<Object> update(*this);
        Prop* p = Write();
        const auto it = p->attribs.find(id);
        if (it->second.Get())
            it->second.Get()->MarkDeleted();
        p->attribs.erase(it);
        BroadcastStyleChange();
    }

    void RemoveAll() override
    {
        const Prop* r = Read();
        if (!r || r->attribs.empty())
            return;
        CQNUpdateBracket<Object> update(*this);
        Prop* p = Write();
        for (auto& [id, ref] : p->attribs)
            if (ref.Get())
                ref.Get()->MarkDeleted();
        p->attribs.clear();
        BroadcastStyleChange();
    }

    IQNStyleAttrib* GetAttrib(std::int32_t id, bool ownOnly = false, bool create = false) override
    {
        if (IQNStyleAttrib* own = FindOwn(id))
            return own;
        TQNStyleT* parent = GetParentStyle();
        if (!parent)
            return nullptr;
        IQNStyleAttrib* inherited = parent->FindInChain(id);
        if (!ownOnly)
            return inherited;
        if (create && inherited)
            return CreateAttrib(id, inherited->GetAttribClass());
        return nullptr;
    }

    // Name, parent and own attributes become the other's. A parent that would close a cycle
    // through this style is not taken; the style keeps its own.
    void CopyFrom(IQNStyle& other) override
    {
        auto* source = dynamic_cast<TQNStyleT*>(&other);
        if (!source || source == this)
            return;
        CQNUpdateBracket<Object> update(*this);
        SetName(source->GetName());
        TQNStyleT* parent = source->GetParentStyle();
        if (parent != GetParentStyle() && !(parent && parent->HasAncestorOrSelf(this))) {
            // Listening follows the parent, or changes of the new parent would never arrive.
            Relisten(GetParentStyle(), parent);
            if (auto* p = Write())
                p->parent = MakeObjectRef(parent);
        }
        RemoveAll();
        for (const auto& [id, ref] : source->OwnAttribs())
            if (auto* from = AttribOf(ref))
                if (IQNStyleAttrib* to = CreateAttrib(id, from->GetAttribClass()))
                    to->AssignValue(*from);
    }
    void Assign(TQNStyleT& other) { CopyFrom(other); }

    void MergeFrom(IQNStyle& other) override
    {
        auto* source = dynamic_cast<TQNStyleT*>(&other);
        if (!source || source == this)
            return;
        CQNUpdateBracket<Object> update(*this);
        for (const auto& [id, ref] : source->OwnAttribs())
            if (auto* from = AttribOf(ref))
                if (IQNStyleAttrib* to = GetAttrib(id, true, true))
                    to->AssignValue(*from);
    }

    CTMPen& MakePen(CTMPen& pen, std::int32_t colorId, std::int32_t lineStyleId, std::int32_t widthId,
                    bool faded) override
    {
        const TM_COLOR color = ArgbOf(colorId, faded);
        return CreateLinePen(pen, ValueOf(lineStyleId).ToInt(), color, ValueOf(widthId).ToDouble());
    }
    CTMBrush& MakeBrush(CTMBrush& brush, std::int32_t colorId, std::int32_t backColorId, std::int32_t kindId,
                        bool faded, const CQNRect* bounds = nullptr) override
    {
        return CreateFillBrush(brush, ValueOf(kindId).ToInt(), ArgbOf(colorId, faded), ArgbOf(backColorId, faded),
                               bounds);
    }
    CTMFont& MakeFont(CTMFont& font, std::int32_t faceId, std::int32_t sizeId, std::int32_t styleId,
                      std::int32_t unitId) override
    {
        font = CTMFont(std::u16string(ValueOf(faceId).GetString()), ValueOf(sizeId).ToDouble(),
                       ValueOf(styleId).ToInt(), ValueOf(unitId).ToInt());
        return font;
    }

    void BroadcastStyleChange() override
    {
        Notification notification(this);
        this->BroadcastNotification(&notification);
    }

    // ---- grid-object faces ----
    // Own attribute ids in id order, then the parent's id and its dependencies, up to (not
    // including) the kernel's default style.
    virtual void CollectDependencies(std::vector<std::int32_t>& ids)
    {
        const Object* defaultStyle = DefaultStyle();
        std::int32_t steps = 0;
        for (TQNStyleT* style = this; style && steps < kMaxChain; ++steps) {
            for (const auto& [id, ref] : style->OwnAttribs())
                if (ref.Get())
                    ids.push_back(ref.Get()->GetID());
            TQNStyleT* parent = style->GetParentStyle();
            if (!parent || parent == defaultStyle)
                break;
            ids.push_back(parent->GetID());
            style = parent;
        }
    }

    // A change of the parent goes on to everything below.
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        this->BroadcastNotification(notification);
        return true;
    }

    void OnDelete() override
    {
        Object::OnDelete();
        if constexpr (TTraits::kDeleteReleasesAttribs) {
            if (this->IsSweeping())
                return;
            Relisten(GetParentStyle(), nullptr);
            if (const Prop* p = Read())
                for (const auto& [id, ref] : p->attribs)
                    if (ref.Get())
                        ref.Get()->MarkDeleted();
        }
    }

    void OnStateRestored(std::int32_t kind) override
    {
        Object::OnStateRestored(kind);
        Relink();
    }

    // Listens to the parent the record names, and to nothing else.
    void Relink()
    {
        std::vector<CQNBroadcaster*> heard = this->GetBroadcasters();
        TQNStyleT* parent = this->IsDeleted() ? nullptr : GetParentStyle();
        for (CQNBroadcaster* b : heard)
            if (b != parent)
                b->RemoveListener(this);
        if (parent)
            parent->AddListener(this);
    }

    // Stored form: object part, name, parent id, then the attribute map (count, then id and
    // object id per entry, in id order).
    void Serialize(CQNArch& archive) override
    {
        Object::Serialize(archive);
        if (archive.IsStoring()) {
            const Prop* p = Read();
            archive.WriteWString(p ? p->name : std::u16string());
            this->WriteRef(archive, p ? p->parent : StyleRef());
            const std::uint32_t count = p ? static_cast<std::uint32_t>(p->attribs.size()) : 0;
            archive.WriteUInt(count);
            if (p)
                for (const auto& [id, ref] : p->attribs) {
                    archive.WriteInt(id);
                    this->WriteRef(archive, ref);
                }
            return;
        }
        if (EmptiesOnLoad())
            RemoveAll(); // the stored attributes replace the ones made at start-up
        Prop* p = Write();
        if (!p)
            return;
        p->name.clear();
        archive.ReadWString(p->name);
        this->ReadRef(archive, p->parent);
        std::uint32_t count = 0;
        if (!archive.ReadCount(count, 8))
            return;
        for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
            std::int32_t id = 0;
            archive.ReadInt(id);
            AttribRef ref;
            this->ReadRef(archive, ref);
            p->attribs[id] = ref;
        }
    }

    // After a load: entries whose attribute did not load are dropped, so a lookup never
    // meets a null attribute; a parent that did not load becomes none.
    void ResolveRefs() override
    {
        Object::ResolveRefs();
        Prop* p = Write();
        if (!p)
            return;
        if (!this->ResolveRef(p->parent))
            p->parent.Reset();
        for (auto it = p->attribs.begin(); it != p->attribs.end();)
            it = this->ResolveRef(it->second) && dynamic_cast<AttribBase*>(it->second.Get()) ? std::next(it)
                                                                                          : p->attribs.erase(it);
    }
    void CollectRefs(std::vector<Object*>& refs) const override
    {
        Object::CollectRefs(refs);
        if (const Prop* p = Read()) {
            if (p->parent.Get())
                refs.push_back(p->parent.Get());
            for (const auto& [id, ref] : p->attribs)
                if (ref.Get())
                    refs.push_back(ref.Get());
        }
    }

    // Used by the load's repair: sets the parent without an update or a notification.
    void SetLoadedParent(TQNStyleT* parent)
    {
        if (auto* p = Write())
            p->parent = MakeObjectRef(parent);
    }
    // True when style is this style or one of its ancestors.
    bool HasAncestorOrSelf(const TQNStyleT* style) const
    {
        std::int32_t steps = 0;
        for (const TQNStyleT* s = this; s && steps < kMaxChain; s = s->GetParentStyle(), ++steps)
            if (s == style)
                return true;
        return false;
    }

    const std::map<std::int32_t, AttribRef>& OwnAttribs() const
    {
        static const std::map<std::int32_t, AttribRef> none;
        const Prop* p = Read();
        return p ? p->attribs : none;
    }

protected:
    // The default and current styles replace their attributes when they are read.
    virtual bool EmptiesOnLoad() const { return false; }

    const Prop* Read() const { return this->template ReadStateT<Prop>(); }
    Prop* Write() { return this->template GetStateT<Prop>(); }

private:
    // Chains are cut when they would close, so this bound only guards against damage that
    // slipped past every check.
    static constexpr std::int32_t kMaxChain = 1 << 20;

    static IQNStyleAttrib* AttribOf(const AttribRef& ref)
    {
        return ref.Get() && !ref.Get()->IsDeleted() ? dynamic_cast<IQNStyleAttrib*>(ref.Get()) : nullptr;
    }
    IQNStyleAttrib* FindOwn(std::int32_t id) const
    {
        const Prop* p = Read();
        if (!p)
            return nullptr;
        const auto it = p->attribs.find(id);
        return it == p->attribs.end() ? nullptr : AttribOf(it->second);
    }
    IQNStyleAttrib* FindInChain(std::int32_t id) const
    {
        std::int32_t steps = 0;
        for (const TQNStyleT* s = this; s && steps < kMaxChain; s = s->GetParentStyle(), ++steps)
            if (IQNStyleAttrib* a = s->FindOwn(id))
                return a;
        return nullptr;
    }
    void Relisten(TQNStyleT* from, TQNStyleT* to)
    {
        if (from)
            from->RemoveListener(this);
        if (to)
            to->AddListener(this);
    }
    const Object* DefaultStyle() { return TTraits::DefaultStyleOf(*this); }

    // The value of an id in the chain; the kernel's default when no style holds it, so a
    // damaged or trimmed default style still paints.
    CQNVariant ValueOf(std::int32_t id) const
    {
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(FindInChain(id)))
            return a->GetValue();
        return TTraits::DefaultValue(id);
    }
    TM_COLOR ArgbOf(std::int32_t id, bool faded) const
    {
        TM_COLOR c = TTraits::DefaultColor(id);
        if (auto* a = dynamic_cast<IQNStyleAttribColor*>(FindInChain(id)))
            c = a->Get();
        const std::uint8_t alpha = faded ? 128 : 255;
        const std::uint32_t packed = std::uint32_t(c.Red()) | std::uint32_t(c.Green()) << 8 | std::uint32_t(c.Blue()) << 16;
        return MakeArgbColor(packed, &alpha);
    }
};

// The default and the current style: single-instance, emptied when read from a file.
template <class TStyle>
class TQNSingleStyleT : public TStyle {
public:
    using TStyle::TStyle;

protected:
    bool EmptiesOnLoad() const override { return true; }
};

// ---- style manager -------------------------------------------------------------------------

template <class TTraits, class TStyle>
class TQNStyleManagerT : public TTraits::Manager {
public:
    using Object = typename TTraits::Object;
    using Manager = typename TTraits::Manager;
    using StyleRef = CQNObjectRefT<TStyle>;
    using FactoryMap = typename Manager::FactoryMap;

    struct Fields {
        CQNCowList<StyleRef> styles;      // in creation order
        CQNCowList<StyleRef> otherStyles; // stored and compared; never filled here
        StyleRef defaultStyle;
        StyleRef currentStyle;
        bool operator==(const Fields&) const = default;
    };
    using Prop = TQNPropT<typename Manager::Prop, Fields>;

    using Manager::Manager;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    void RegisterClasses(FactoryMap& classes) override
    {
        TTraits::RegisterStyleClasses(classes);
        this->AddSingleInstanceClass(TTraits::DefaultStyleClass());
        this->AddSingleInstanceClass(TTraits::CurrentStyleClass());
    }
    void InitManager() override
    {
        auto* def = dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::DefaultStyleClass()));
        auto* cur = dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::CurrentStyleClass()));
        if (auto* p = Write()) {
            p->defaultStyle = MakeObjectRef(def);
            p->currentStyle = MakeObjectRef(cur);
        }
    }
    // Tables older than version 2 may lack a proper current style; make one.
    void OnLoadEnded() override
    {
        if (this->GetStoredFormatVersion() >= 2)
            return;
        TStyle* cur = GetCurrentStyle();
        if (cur && cur->IsKindOf(TTraits::CurrentStyleClass()))
            return;
        if (cur)
            cur->MarkDeleted();
        auto* fresh = dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::CurrentStyleClass()));
        if (auto* p = Write())
            p->currentStyle = MakeObjectRef(fresh);
    }

    TStyle* GetDefaultStyle() const
    {
        const Prop* p = Read();
        return p ? p->defaultStyle.Get() : nullptr;
    }
    TStyle* GetCurrentStyle() const
    {
        const Prop* p = Read();
        return p ? p->currentStyle.Get() : nullptr;
    }
    std::size_t GetStyleCount() const
    {
        const Prop* p = Read();
        return p ? p->styles.size() : 0;
    }
    TStyle* GetStyleAt(std::size_t index) const
    {
        const Prop* p = Read();
        return p && index < p->styles.size() ? p->styles[index].Get() : nullptr;
    }

    // A new style filed with the manager; with a base it inherits from it (inherit) or
    // copies it.
    TStyle* CreateStyle(TStyle* base, bool inherit)
    {
        CQNUpdateBracket<Object> update(*this);
        auto* style = dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::StyleClass()));
        if (!style)
            return nullptr;
        if (auto* p = Write())
            p->styles.push_back(MakeObjectRef(style));
        style->AddListener(this);
        if (base) {
            if (inherit) {
                style->RemoveAll();
                style->SetParent(base);
            } else {
                style->Assign(*base);
            }
        }
        return style;
    }

    // Takes the style out of the manager and marks it deleted; nothing for a style not filed.
    void RemoveStyle(TStyle* style)
    {
        const Prop* r = Read();
        if (!style || !r)
            return;
        const std::size_t at = r->styles.IndexOf(MakeObjectRef(style));
        if (at >= r->styles.size())
            return;
        CQNUpdateBracket<Object> update(*this);
        style->RemoveListener(this);
        style->MarkDeleted();
        if (auto* p = Write())
            p->styles.erase(at);
    }

    void CollectDependencies(std::vector<std::int32_t>& ids) override
    {
        std::vector<std::int32_t> more;
        for (std::int32_t id : ids)
            if (auto* style = dynamic_cast<TStyle*>(this->FindKernelObject(id)))
                style->CollectDependencies(more);
        ids.insert(ids.end(), more.begin(), more.end());
    }
    // A pasted style keeps its parent only when the parent was pasted with it.
    void AfterPaste(const std::vector<std::int32_t>& pastedIds) override
    {
        std::vector<Object*> pasted;
        for (std::int32_t id : pastedIds)
            if (Object* o = this->FindKernelObject(id))
                pasted.push_back(o);
        for (Object* o : pasted) {
            auto* style = dynamic_cast<TStyle*>(o);
            if (!style)
                continue;
            TStyle* parent = dynamic_cast<TStyle*>(style->GetParentStyle());
            bool listed = false;
            for (Object* q : pasted)
                listed = listed || q == parent;
            if (!parent || !listed)
                style->SetParent(GetDefaultStyle());
        }
    }

    // The manager only collects its styles' notifications.
    bool OnNotify(CQNBroadcaster*, CQNNotification*) override { return true; }

    void OnDelete() override
    {
        Manager::OnDelete();
        if (this->IsSweeping())
            return;
        if (TStyle* def = GetDefaultStyle())
            def->MarkDeleted();
        if (auto* p = Write()) {
            for (const StyleRef& ref : p->styles)
                if (ref.Get())
                    ref.Get()->MarkDeleted();
            p->styles.clear();
        }
    }

    void Serialize(CQNArch& archive) override
    {
        Manager::Serialize(archive);
        if (archive.IsStoring()) {
            const Prop* p = Read();
            WriteList(archive, p ? &p->styles : nullptr);
            WriteList(archive, p ? &p->otherStyles : nullptr);
            this->WriteRef(archive, p ? p->defaultStyle : StyleRef());
            this->WriteRef(archive, p ? p->currentStyle : StyleRef());
            return;
        }
        Prop* p = Write();
        if (!p)
            return;
        ReadList(archive, p->styles);
        ReadList(archive, p->otherStyles);
        this->ReadRef(archive, p->defaultStyle);
        this->ReadRef(archive, p->currentStyle);
    }

    // Styles that did not load leave the lists; the default and current styles fall back to
    // the kernel's single instances, so painting always finds a default style.
    void ResolveRefs() override
    {
        Manager::ResolveRefs();
        Prop* p = Write();
        if (!p)
            return;
        ResolveList(p->styles);
        ResolveList(p->otherStyles);
        if (!this->ResolveRef(p->defaultStyle))
            p->defaultStyle = MakeObjectRef(dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::DefaultStyleClass())));
        if (!this->ResolveRef(p->currentStyle))
            p->currentStyle = MakeObjectRef(dynamic_cast<TStyle*>(this->CreateKernelObject(TTraits::CurrentStyleClass())));
    }
    void CollectRefs(std::vector<Object*>& refs) const override
    {
        Manager::CollectRefs(refs);
        if (const Prop* p = Read()) {
            for (const StyleRef& ref : p->styles)
                refs.push_back(ref.Get());
            for (const StyleRef& ref : p->otherStyles)
                refs.push_back(ref.Get());
            refs.push_back(p->defaultStyle.Get());
            refs.push_back(p->currentStyle.Get());
        }
    }

    // After a load: every parent chain ends. A chain that closes on itself is cut at the
    // style whose parent closes it; that style takes the default style as parent (none when
    // the default style is on the loop). Then every style listens to its parent again and
    // the manager to every style it holds. Linear in the number of styles.
    void RepairAfterLoad(const std::vector<TStyle*>& styles)
    {
        TStyle* def = GetDefaultStyle();
        std::map<const TStyle*, int> state; // 1 on the path being walked, 2 done
        for (TStyle* start : styles) {
            std::vector<TStyle*> path;
            TStyle* s = start;
            while (s && !state.count(s)) {
                state[s] = 1;
                path.push_back(s);
                s = dynamic_cast<TStyle*>(s->GetParentStyle());
            }
            if (s && state[s] == 1) {
                bool defaultOnLoop = false;
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    defaultOnLoop = defaultOnLoop || *it == def;
                    if (*it == s)
                        break;
                }
                path.back()->SetLoadedParent(defaultOnLoop ? nullptr : def);
            }
            for (TStyle* done : path)
                state[done] = 2;
        }
        for (TStyle* style : styles)
            style->Relink();
        if (const Prop* p = Read())
            for (const StyleRef& ref : p->styles)
                if (ref.Get())
                    ref.Get()->AddListener(this);
    }

protected:
    const Prop* Read() const { return this->template ReadStateT<Prop>(); }
    Prop* Write() { return this->template GetStateT<Prop>(); }

private:
    void WriteList(CQNArch& archive, const CQNCowList<StyleRef>* list)
    {
        // A style that is not stored (a drag's live copy owns it) is left out, not written
        // as an empty reference.
        std::uint32_t count = 0;
        if (list)
            for (const StyleRef& ref : *list)
                count += !ref.Get() || ref.Get()->IsAlive();
        archive.WriteUInt(count);
        if (list)
            for (const StyleRef& ref : *list)
                if (!ref.Get() || ref.Get()->IsAlive())
                    this->WriteRef(archive, ref);
    }
    void ReadList(CQNArch& archive, CQNCowList<StyleRef>& list)
    {
        list.clear();
        std::uint32_t count = 0;
        if (!archive.ReadCount(count, 4))
            return;
        for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
            StyleRef ref;
            this->ReadRef(archive, ref);
            list.push_back(ref);
        }
    }
    void ResolveList(CQNCowList<StyleRef>& list)
    {
        CQNCowList<StyleRef> kept;
        for (StyleRef ref : list)
            if (this->ResolveRef(ref))
                kept.push_back(ref);
        list = kept;
    }
};
