/*
 * Keeps the known elements of an XML format and finds them by name. Registration creates one item
 * per name and links it to parent items already in the table, so parents have to be registered
 * before their children. During a read, the item's value cell is replaced for an occurrence, on
 * top of the template given at registration if there is one. Lookups by wide or narrow name all
 * end in Find, which remembers the last hit; whatever removes items has to clear that pointer
 * first.
 */
#include "exchange/TagTable.h"

#include "kernel/QNText.h"

#include <algorithm>

CTagItem::CTagItem(std::string_view name, std::unique_ptr<CTagDelegateVoid> delegate)
    : CHashItem(name), m_delegate(std::move(delegate))
{
}

CTagItem::~CTagItem() = default;

// Parents are compared by address, which works because a name has a single item. An element with
// at least one parent is therefore refused at the outermost level.
bool CTagItem::AllowsParent(const CTagItem* parent) const
{
    if (!parent)
        return m_parents.empty();
    return std::find(m_parents.begin(), m_parents.end(), parent) != m_parents.end();
}

// A null parent or one already listed changes nothing, so repeating a registration is harmless.
void CTagItem::AddParent(CTagItem* parent)
{
    if (parent && std::find(m_parents.begin(), m_parents.end(), parent) == m_parents.end())
        m_parents.push_back(parent);
}

// The new cell is complete before it replaces the old one, so the old cell survives if building
// throws. Pointers obtained earlier from GetValueCell are invalid afterwards.
void CTagItem::NewValueCell(const CNewParamCell& occurrence)
{
    if (m_templateCell) {
        auto cell = std::make_unique<CNewParamCell>(*m_templateCell);
        cell->Merge(occurrence);
        m_valueCell = std::move(cell);
    } else {
        m_valueCell = std::make_unique<CNewParamCell>(occurrence);
    }
}

void CTagItem::NewValueCell(CNewParamCell&& occurrence)
{
    // With a template the occurrence is merged into a copy of it, so there is nothing to move; the
    // cast selects the copying overload.
    if (m_templateCell)
        NewValueCell(static_cast<const CNewParamCell&>(occurrence));
    else
        m_valueCell = std::make_unique<CNewParamCell>(std::move(occurrence));
}

CTagTable::CTagTable(CNewXmlArch* archive, CXmlSerializer* serializer)
    : CHashTable(kBucketCount), m_archive(archive), m_serializer(serializer)
{
}

CTagTable::~CTagTable() { m_lastFound = nullptr; }

bool CTagTable::RegisterTag(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                            int kinds, const char16_t* text, const char16_t* const* attributes, int count)
{
    CAttributes list;
    // A pair with a null name is skipped, while a null value is stored as empty text.
    for (int i = 0; attributes && i < count; ++i)
        if (attributes[2 * i])
            list.Set(attributes[2 * i], attributes[2 * i + 1] ? attributes[2 * i + 1] : u"");
    const CNewParamCell cell(text, &list, kinds);
    return RegisterTagCell(name, parent, std::move(delegate), &cell);
}

bool CTagTable::RegisterTagList(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                                int kinds, const char16_t* text, const char16_t* const* attributes)
{
    int count = 0;
    // Unlike in RegisterTag, a null value also ends the list: "a", "1", "b", null counts one pair.
    while (attributes && attributes[2 * count] && attributes[2 * count + 1])
        ++count;
    return RegisterTag(name, parent, std::move(delegate), kinds, text, attributes, count);
}

bool CTagTable::RegisterTagCell(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                                const CNewParamCell* cell)
{
    if (!name)
        return false;
    // Looked up now and not again later: if the parent is registered only afterwards, this element
    // stays without it until it is registered once more under that parent.
    CTagItem* parentItem = parent ? FindTagNarrow(parent) : nullptr;
    if (CTagItem* existing = FindTagNarrow(name)) {
        existing->AddParent(parentItem);
        return true;
    }
    auto item = std::make_unique<CTagItem>(name, std::move(delegate));
    if (cell && cell->HasContent())
        item->SetTemplateCell(*cell);
    item->AddParent(parentItem);
    return InsertItem(std::move(item));
}

CHashItem* CTagTable::Find(const char* name)
{
    if (!name)
        return nullptr;
    // A miss leaves the remembered item in place. The qualified call below reaches the base
    // lookup; an unqualified one would recurse.
    if (m_lastFound && Matches(m_lastFound, name))
        return m_lastFound;
    CHashItem* found = CHashTable::Find(name);
    if (found)
        m_lastFound = static_cast<CTagItem*>(found);
    return found;
}

bool CTagTable::Insert(const char* name)
{
    if (!name)
        return false;
    return CHashTable::InsertItem(std::make_unique<CTagItem>(name, nullptr));
}

bool CTagTable::InsertItem(std::unique_ptr<CHashItem> item)
{
    // Find casts items to CTagItem unchecked, so other types must not get in. A null item fails
    // the cast too, and a refused item is destroyed with the argument.
    if (!dynamic_cast<CTagItem*>(item.get()))
        return false;
    return CHashTable::InsertItem(std::move(item));
}

bool CTagTable::Remove(const char* name)
{
    // Cleared before the item is freed, or the next Find would compare against a dead item.
    if (m_lastFound && Matches(m_lastFound, name))
        m_lastFound = nullptr;
    return CHashTable::Remove(name);
}

void CTagTable::DeleteAll()
{
    m_lastFound = nullptr;
    CHashTable::DeleteAll();
}

CTagItem* CTagTable::FindTag(const char16_t* name)
{
    if (!name)
        return nullptr;
    // Called for every value an import reads, and tag names are ASCII: such a name is
    // narrowed on the stack as far as a lookup reads it, with no string made per call.
    char narrow[CHashItem::kMaxNameLength + 1];
    size_t n = 0;
    for (; n < CHashItem::kMaxNameLength && name[n] != 0 && name[n] < 0x80; ++n)
        narrow[n] = static_cast<char>(name[n]);
    // The loop ended at the length limit or at the terminator, so the prefix is pure ASCII. "UID"
    // stops at n = 3 and is looked up directly; a name whose third character is U+00F6 stops at n
    // = 2 and takes the conversion below.
    if (n == CHashItem::kMaxNameLength || name[n] == 0) {
        narrow[n] = '\0';
        return FindTagNarrow(narrow);
    }
    // The converted string is a temporary that lives until the lookup has returned.
    return FindTagNarrow(qn::Utf16ToUtf8(name).c_str());
}

CTagItem* CTagTable::FindTagNarrow(const char* name) { return static_cast<CTagItem*>(Find(name)); }

// Null means either an unknown name or a tag without a current cell. The table keeps ownership,
// and the pointer holds only until that tag's cell is replaced or deleted.
CNewParamCell* CTagTable::GetValueCell(const char16_t* name)
{
    CTagItem* tag = FindTag(name);
    return tag ? tag->GetValueCell() : nullptr;
}

CNewParamCell* CTagTable::GetValueCellNarrow(const char* name)
{
    CTagItem* tag = FindTagNarrow(name);
    return tag ? tag->GetValueCell() : nullptr;
}
