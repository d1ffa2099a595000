/*
 * Keeps a table of property values in an undoable snapshot record, and compares, changes and
 * archives it. The typed setters share one template, which leaves equal values alone and otherwise
 * posts an event and writes the record inside an update bracket. Loading writes the record
 * directly, with neither bracket nor event, so it depends on an update that the caller has opened.
 */
#include "kernel/QNKernelProperty.h"

#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"

#include <cmath>
#include <string_view>

bool CQNKernelPropertyProp::IsEqual(const CQNStateUndoObjectData& other) const
{
    const auto& them = static_cast<const CQNKernelPropertyProp&>(other).values;
    if (values.size() != them.size())
        return false;
    // The sizes are equal here and both maps run in ascending id order, so walking them in step
    // pairs the entries and b cannot pass its end.
    for (auto a = values.begin(), b = them.begin(); a != values.end(); ++a, ++b)
        if (a->first != b->first || !a->second.IsEqual(b->second))
            return false;
    return true;
}

void CQNKernelPropertyProp::CopyFrom(const CQNStateUndoObjectData& other)
{
    if (&other != this)
        values = static_cast<const CQNKernelPropertyProp&>(other).values;
}

// An id missing from the table counts as a change whatever the value: SetBool(7, false) on an
// empty table adds entry 7 and posts an event.
template <class Same, class Store>
void CQNKernelProperty::Set(std::int32_t id, Same same, Store store)
{
    const auto* current = ReadStateT<CQNKernelPropertyProp>();
    if (!current)
        return; // deleted
    const auto found = current->values.find(id);
    if (found != current->values.end() && same(found->second))
        return;
    CQNUpdateBracket<CQNKernelContext> update(GetKernelContext());
    // The event is only queued here. It is delivered when the outermost update ends, so listeners
    // find the value stored below.
    if (CQNKernel* kernel = GetKernel())
        kernel->GetKernelEventManager()->PostPropertyUpdate(id);
    if (auto* record = GetStateT<CQNKernelPropertyProp>())
        store(record->values[id]);
}

void CQNKernelProperty::SetBool(std::int32_t id, bool value)
{
    Set(id, [&](const CQNVariant& v) { return v.GetBool() == value; },
        [&](CQNVariant& v) { v.SetBool(value); });
}

void CQNKernelProperty::SetString(std::int32_t id, const char16_t* text)
{
    // A string view must not be built from a null pointer, so null is replaced first.
    const std::u16string_view value = text ? std::u16string_view(text) : std::u16string_view();
    Set(id, [&](const CQNVariant& v) { return v.GetString() == value; },
        [&](CQNVariant& v) { v.SetString(value); });
}

void CQNKernelProperty::SetDouble(std::int32_t id, double value)
{
    Set(id, [&](const CQNVariant& v) { return v.ToDouble() == value; },
        [&](CQNVariant& v) { v.SetDouble(value); });
}

void CQNKernelProperty::SetInt(std::int32_t id, std::int32_t value)
{
    // Negative values wrap: -1 is stored and compared as 4294967295.
    const auto stored = static_cast<std::uint32_t>(value);
    Set(id, [&](const CQNVariant& v) { return v.GetUInt() == stored; },
        [&](CQNVariant& v) { v.SetUInt(stored); });
}

const CQNVariant* CQNKernelProperty::GetValue(std::int32_t id) const
{
    const auto* current = ReadStateT<CQNKernelPropertyProp>();
    if (!current)
        return nullptr;
    const auto found = current->values.find(id);
    return found == current->values.end() ? nullptr : &found->second;
}

void CQNKernelProperty::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const auto* current = ReadStateT<CQNKernelPropertyProp>();
        if (!current) {
            // Loading expects a count first, so a deleted object still writes one.
            archive.WriteUInt(0);
            return;
        }
        archive.WriteUInt(static_cast<std::uint32_t>(current->values.size()));
        for (const auto& [id, value] : current->values) {
            archive.WriteInt(id);
            const_cast<CQNVariant&>(value).Serialize(archive); // storing only reads the value
        }
        return;
    }
    // An entry takes at least its id and the variant's kind.
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 8))
        return;
    // Without a record the entries are still read and checked, which moves the archive past the
    // table.
    auto* record = GetStateT<CQNKernelPropertyProp>();
    for (; count > 0; --count) {
        std::int32_t id = 0;
        archive.ReadInt(id);
        CQNVariant value;
        value.Serialize(archive);
        // Tested before the value is used, so a failed entry is not stored. Entries loaded before
        // it stay in the table.
        if (archive.IsFailed())
            return;
        // Properties carry dates and working-time units: none is ever NaN or infinite.
        const EQNVariantKind kind = value.GetKind();
        if ((kind == kQNVariantDouble || kind == kQNVariantFloat) && !std::isfinite(value.ToDouble())) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        if (record)
            record->values[id] = value;
    }
}
