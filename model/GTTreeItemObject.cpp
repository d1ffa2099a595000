/*
 * Forwards linked-copy queries to the tree item that stands for the object, answering null or 0
 * without one, and builds numbered default names from two kernel properties.
 */
#include "model/GTTreeItemObject.h"

#include "kernel/QNKernelProperty.h"
#include "model/GTModelKernel.h"
#include "model/GTTreeItem.h"

#include <string>

CGTTreeItem* CGTTreeItemObject::GetLinkedItem(int i) const
{
    CGTTreeItem* item = GetTreeItemObject();
    return item ? item->GetLinkedItem(i) : nullptr;
}

int CGTTreeItemObject::GetLinkedCount() const
{
    CGTTreeItem* item = GetTreeItemObject();
    return item ? item->GetLinkedCount() : 0;
}

std::u16string CGTTreeItemObject::MakeDefaultName(CQNKernel* kernel, std::int32_t textId, std::int32_t counterId)
{
    CQNKernelProperty* props = GTGetKernelProperty(kernel);
    const CQNVariant* text = props ? props->GetValue(textId) : nullptr;
    // Null props leave text null too, so props needs no further test below.
    if (!text)
        return {};
    std::u16string name(text->GetString());
    const CQNVariant* counter = props->GetValue(counterId);
    const std::int32_t number = counter ? counter->ToInt() : 1;
    // Each call uses up a number, even if the caller drops the name: counter 4 gives text plus "4"
    // and leaves 5.
    props->SetInt(counterId, number + 1);
    for (char c : std::to_string(number))
        name.push_back(static_cast<char16_t>(c));
    return name;
}
