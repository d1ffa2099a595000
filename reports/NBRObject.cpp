/*
 * Keeps the report tree consistent while objects are made, moved, removed and written out. New
 * objects come from the store's factories and go in through Adopt, while existing ones go through
 * InsertChild, which checks them first; both end in PlaceChild, which sets the parent. Children
 * leave through ReleaseChildAt or ClearChildren, and both call OnChildLeaving so that a cell can
 * forget its cached first text. Output walks the tree depth first, with each object's begin and
 * end calls around its children.
 */
#include "reports/NBRObject.h"

#include "kernel/QNAssert.h"
#include "reports/NBROutput.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

namespace qn {

INBRObject* CNBRObject::GetParent() const
{
    return m_parent;
}

int CNBRObject::GetObjectDepth() const
{
    int depth = 0;
    for (const CNBRObject* o = m_parent; o; o = o->m_parent)
        ++depth;
    return depth;
}

CNBRCompositeObject::~CNBRCompositeObject() = default;

INBRObject* CNBRCompositeObject::GetChildAt(int index)
{
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return m_children[size_t(index)].get();
}

int CNBRCompositeObject::IndexOf(const CNBRObject* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return int(i);
    }
    return -1;
}

void CNBRCompositeObject::DeleteChild(int index)
{
    // Destroyed here, after it has left the list.
    std::unique_ptr<CNBRObject> child = ReleaseChildAt(index);
}

// Unlike DeleteChild, this hands the released object to the store, so pointers to it stay valid
// and InsertChild can later fetch it with TakeDetached.
void CNBRCompositeObject::RemoveChildAt(int index)
{
    if (std::unique_ptr<CNBRObject> child = ReleaseChildAt(index))
        GetStore().KeepDetached(std::move(child));
}

std::unique_ptr<CNBRObject> CNBRCompositeObject::ReleaseChildAt(int index)
{
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    CNBRObject* child = m_children[size_t(index)].get();
    // Told while the child is still alive and in the list. The parent is cleared only after the
    // erase, so a released object counts as detached.
    OnChildLeaving(child);
    std::unique_ptr<CNBRObject> released = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    released->m_parent = nullptr;
    return released;
}

void CNBRCompositeObject::ClearChildren()
{
    // All children are announced before the first one is destroyed, so a cached pointer is gone
    // before its object is.
    for (auto& child : m_children)
        OnChildLeaving(child.get());
    // Taken out first: a child's destructor must not see a half-cleared list.
    std::vector<std::unique_ptr<CNBRObject>> children = std::move(m_children);
    m_children.clear();
    children.clear();
}

// Does not ask Accepts; InsertChild does that before it gets here. Valid positions run from 0 to
// the child count, and a position equal to the count appends. Any other value except -1 trips the
// assertion and also appends, so the child is not lost.
void CNBRCompositeObject::PlaceChild(std::unique_ptr<CNBRObject> child, int pos)
{
    const int count = int(m_children.size());
    if (pos == -1)
        pos = count;
    if (!QN_ASSERT(pos >= 0 && pos <= count))
        pos = count;
    child->m_parent = this;
    m_children.insert(m_children.begin() + pos, std::move(child));
}

INBRObject* CNBRCompositeObject::InsertChild(INBRObject* object, int pos)
{
    auto* child = dynamic_cast<CNBRObject*>(object);
    if (!QN_ASSERT(child != nullptr))
        return nullptr;
    // An object that is already a child keeps its place: pos is ignored, so this call cannot
    // reorder siblings.
    if (child->m_parent == this)
        return object;
    if (!QN_ASSERT(child->m_store == m_store) || !QN_ASSERT(Accepts(*object)))
        return nullptr;
    // An object may not end up inside itself.
    for (const CNBRObject* o = this; o; o = o->m_parent) {
        // The walk starts at this composite itself, so inserting an object into itself is refused
        // too. Example: with table T holding row R and R holding cell C, inserting T into C visits
        // C, R and then T, and stops there.
        if (!QN_ASSERT(o != child))
            return nullptr;
    }
    std::unique_ptr<CNBRObject> owned;
    // Ownership moves only after the checks above, so a refused object stays where it was. The old
    // parent is a different composite, so releasing the child there does not shift pos in this
    // list.
    if (CNBRCompositeObject* old = child->m_parent)
        owned = old->ReleaseChildAt(old->IndexOf(child));
    else
        owned = GetStore().TakeDetached(child);
    if (!QN_ASSERT(owned != nullptr)) // the root belongs to the store itself
        return nullptr;
    PlaceChild(std::move(owned), pos);
    return object;
}

void CNBRCompositeObject::OutputChildren(INBROutput& writer)
{
    // By index: a writer may add a first text to a cell while the walk runs.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Output(writer);
}

// --- list objects ------------------------------------------------------------------------

INBRTable* CNBRCompositeObjectCreator::AddTable(int pos)
{
    return Adopt(GetStore().MakeTable(), pos);
}

INBRText* CNBRCompositeObjectCreator::AddText(int pos)
{
    return Adopt(GetStore().MakeText(), pos);
}

bool CNBRCompositeObjectCreator::Accepts(INBRObject& child)
{
    return child.AsText() || child.AsTable();
}

// --- the walk ----------------------------------------------------------------------------

void CNBRText::Output(INBROutput& writer)
{
    writer.BeginText(*this);
    writer.EndText(*this);
}

void CNBRTable::Output(INBROutput& writer)
{
    writer.BeginTable(*this);
    OutputChildren(writer);
    writer.EndTable(*this);
}

void CNBRTableRow::Output(INBROutput& writer)
{
    writer.BeginRow(*this);
    OutputChildren(writer);
    writer.EndRow(*this);
}

void CNBRTableCell::Output(INBROutput& writer)
{
    writer.BeginCell(*this);
    OutputChildren(writer);
    writer.EndCell(*this);
}

void CNBRRoot::Output(INBROutput& writer)
{
    writer.BeginRoot(*this);
    OutputChildren(writer);
    writer.EndRoot(*this);
}

// --- tables, rows, cells -----------------------------------------------------------------

INBRTableRow* CNBRTable::GetRow(int index)
{
    INBRObject* child = GetChildAt(index);
    return child ? child->AsRow() : nullptr;
}

INBRTableRow* CNBRTable::AddRow(int pos)
{
    return Adopt(GetStore().MakeRow(), pos);
}

INBRTableCell* CNBRTableRow::GetCell(int index)
{
    INBRObject* child = GetChildAt(index);
    return child ? child->AsCell() : nullptr;
}

INBRTableCell* CNBRTableRow::AddCell(int pos)
{
    return Adopt(GetStore().MakeCell(), pos);
}

INBRText* CNBRTableCell::GetFirstText()
{
    // With no cached text, a new one goes in at position 0, ahead of whatever the cell already
    // holds, and is cached for the next call.
    if (!m_firstText)
        m_firstText = Adopt(GetStore().MakeText(), 0);
    return m_firstText;
}

// Looks without creating anything: the cached text first, then the first text among the direct
// children. Texts inside nested tables are not searched, and null means the cell has none.
INBRText* CNBRTableCell::FindFirstText()
{
    if (m_firstText)
        return m_firstText;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (INBRText* text = GetChildAt(i)->AsText())
            return text;
    }
    return nullptr;
}

void CNBRTableCell::SetText(std::u16string text)
{
    GetFirstText()->SetText(std::move(text));
}

std::u16string CNBRTableCell::GetText()
{
    // Reading goes through GetFirstText as well, so asking a cell without a cached text for its
    // text adds one to the tree.
    return GetFirstText()->GetText();
}

void CNBRTableCell::OnChildLeaving(CNBRObject* child)
{
    // Without this reset, the next SetText or GetText would use a text that has been deleted or
    // moved to another parent.
    if (m_firstText && static_cast<CNBRObject*>(m_firstText) == child)
        m_firstText = nullptr;
}

} // namespace qn
