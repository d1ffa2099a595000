#pragma once
// The elements an XML reader knows: a hash table of tag items keyed by element name.
//
// A tag item lists the elements under which its element may stand, holds the value cell of
// the element's latest occurrence, and owns a delegate that runs a start and an end handler.
// An element name has one item whatever its parents: its handlers are those of its first
// registration, its value cell is shared by all its parents, and a later registration only
// adds a parent. A parent name that is not a tag leaves the parents empty: such an element
// stands only at the outermost level.
//
// Lifetime: a table lives for one import. It borrows the archive (set by
// CNewXmlArch::SetHandler) and the serializer; it owns its items with their delegates and
// cells.

#include "exchange/HashTable.h"
#include "exchange/NewParamCell.h"

#include <memory>
#include <vector>

class CNewXmlArch;
class CXmlSerializer;

class CTagDelegateVoid {
public:
    virtual void OnStart(const char16_t* name) = 0;
    virtual void OnEnd(const char16_t* name) = 0;
    virtual ~CTagDelegateVoid() = default;
};

// Calls a start and an end member of T (either may be null: that event does nothing).
template <typename T>
class CTagDelegate : public CTagDelegateVoid {
public:
    using Member = void (T::*)(const char16_t*);
    CTagDelegate(T& object, Member start, Member end) : m_object(object), m_start(start), m_end(end) {}
    void OnStart(const char16_t* name) override
    {
        if (m_start)
            (m_object.*m_start)(name);
    }
    void OnEnd(const char16_t* name) override
    {
        if (m_end)
            (m_object.*m_end)(name);
    }

private:
    T& m_object;
    Member m_start;
    Member m_end;
};

class CTagItem : public CHashItem {
public:
    CTagItem(std::string_view name, std::unique_ptr<CTagDelegateVoid> delegate);
    ~CTagItem() override;

    // No parent: true when the parents list is empty. Else: true when it lists the parent.
    bool AllowsParent(const CTagItem* parent) const;
    void AddParent(CTagItem* parent);
    const std::vector<CTagItem*>& GetParents() const { return m_parents; }

    CTagDelegateVoid* GetDelegate() const { return m_delegate.get(); }
    void SetTemplateCell(const CNewParamCell& cell) { m_templateCell = std::make_unique<CNewParamCell>(cell); }
    const CNewParamCell* GetTemplateCell() const { return m_templateCell.get(); }

    // The cell of the latest occurrence; null until the element first starts (or after
    // DeleteValueCell).
    CNewParamCell* GetValueCell() const { return m_valueCell.get(); }
    // Replaces the value cell: a copy of the template merged with the occurrence, or without
    // template a copy of the occurrence.
    void NewValueCell(const CNewParamCell& occurrence);
    void NewValueCell(CNewParamCell&& occurrence);
    void DeleteValueCell() { m_valueCell.reset(); }

private:
    std::vector<CTagItem*> m_parents; // borrowed: items of the same table
    std::unique_ptr<CTagDelegateVoid> m_delegate;
    std::unique_ptr<CNewParamCell> m_templateCell;
    std::unique_ptr<CNewParamCell> m_valueCell;
};

class CTagTable : public CHashTable {
public:
    static constexpr uint16_t kBucketCount = 512;

    CTagTable(CNewXmlArch* archive, CXmlSerializer* serializer);
    ~CTagTable() override;

    // Registers every element; true only when every registration succeeded.
    virtual bool RegisterTags() = 0;
    virtual bool IsReady() const = 0;

    void SetArchive(CNewXmlArch* archive) { m_archive = archive; }
    CNewXmlArch* GetArchive() const { return m_archive; }
    void SetSerializer(CXmlSerializer* serializer) { m_serializer = serializer; }
    CXmlSerializer* GetSerializer() const { return m_serializer; }

    // A registration: the cell made from text, attributes (count pairs of name and value) and
    // kinds, then RegisterTagCell.
    bool RegisterTag(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                     int kinds, const char16_t* text, const char16_t* const* attributes, int count);
    // As RegisterTag with a null-terminated list of attribute names and values.
    bool RegisterTagList(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                         int kinds, const char16_t* text, const char16_t* const* attributes);
    // A name already known only gains the parent (the delegate and cell are dropped); a new
    // name gets an item with the delegate, the cell as its template when it has content, and
    // the parent as its first parent when the parent is a tag.
    bool RegisterTagCell(const char* name, const char* parent, std::unique_ptr<CTagDelegateVoid> delegate,
                         const CNewParamCell* cell);

    CTagItem* GetLastFound() const { return m_lastFound; }
    // Wide names are matched by their UTF-8 bytes; a null name finds nothing.
    CTagItem* FindTag(const char16_t* name);
    CTagItem* FindTagNarrow(const char* name);
    CNewParamCell* GetValueCell(const char16_t* name);
    CNewParamCell* GetValueCellNarrow(const char* name);

    // The last found item is tried first.
    CHashItem* Find(const char* name) override;
    // Every item of a tag table is a CTagItem: Insert makes one without delegate, InsertItem
    // refuses any other item.
    bool Insert(const char* name) override;
    bool InsertItem(std::unique_ptr<CHashItem> item) override;
    bool Remove(const char* name) override;
    void DeleteAll() override;

private:
    CTagItem* m_lastFound = nullptr; // a cache into the table
    CNewXmlArch* m_archive = nullptr;
    CXmlSerializer* m_serializer = nullptr;
};

// The base of the tag tables of the file formats.
class CCommonTags : public CTagTable {
public:
    using CTagTable::CTagTable;
};
