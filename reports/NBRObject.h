#pragma once
// The report object tree: a root holding texts and tables, tables holding rows, rows
// holding cells, cells holding texts and nested tables. Reports fill the tree through the
// interfaces; the report store then walks it once through a writer (INBROutput).
//
// Ownership: every object is made by its store (CNBReportStoreManager). An object in the
// tree is owned by its parent composite; an object made but not inserted, or removed with
// RemoveChildAt, is owned by the store until it is inserted again or the store goes away.
// Interface pointers handed out observe; they stay valid until the object is deleted
// (DeleteChild, Clear, or the store's end).

#include <memory>
#include <vector>

namespace qn {

class INBROutput;
class INBRText;
class INBRTable;
class INBRTableRow;
class INBRTableCell;
class INBRRoot;
class CNBReportStoreManager;
class CNBRCompositeObject;

class INBRObject {
public:
    virtual ~INBRObject() = default;

    // Same as GetChildAt.
    virtual INBRObject* GetChild(int index) = 0;
    // pos -1 appends; then InsertChild.
    virtual void AddChild(INBRObject* object, int pos) = 0;
    // Removes child index and deletes it; nothing for an index out of range.
    virtual void DeleteChild(int index) = 0;
    virtual int GetChildCount() const = 0;
    virtual INBRObject* GetParent() const = 0;
    // Inserts an object of the same store before pos (-1 appends) and answers it. An object
    // that already is a child stays where it is. An object held by another composite moves
    // here. Null (nothing changed) for a leaf, an object of another store, a kind this
    // composite does not hold (see each class), or an object that would contain itself.
    virtual INBRObject* InsertChild(INBRObject* object, int pos) = 0;
    // Null outside 0..count-1.
    virtual INBRObject* GetChildAt(int index) = 0;
    // Takes the child out of the tree without deleting it (the store keeps it).
    virtual void RemoveChildAt(int index) = 0;
    // The walk that drives a writer: begin, the children in order, end.
    virtual void Output(INBROutput& writer) = 0;

    // Run-time kind tests; null when the object is of another kind.
    virtual INBRText* AsText() { return nullptr; }
    virtual INBRTable* AsTable() { return nullptr; }
    virtual INBRTableRow* AsRow() { return nullptr; }
    virtual INBRTableCell* AsCell() { return nullptr; }
    virtual INBRRoot* AsRoot() { return nullptr; }
};

// Common part of every report object: its parent and its store.
class CNBRObject : public virtual INBRObject {
public:
    explicit CNBRObject(CNBReportStoreManager& store) : m_store(&store) {}
    CNBRObject(const CNBRObject&) = delete;
    CNBRObject& operator=(const CNBRObject&) = delete;

    INBRObject* GetParent() const override;
    CNBRCompositeObject* GetComposite() const { return m_parent; }
    CNBReportStoreManager& GetStore() const { return *m_store; }

    // Number of ancestors: the root 0, a text in the root 1, a row 2, a cell 3, a text in
    // a cell 4.
    int GetObjectDepth() const;

protected:
    friend class CNBRCompositeObject;
    CNBRCompositeObject* m_parent = nullptr;
    CNBReportStoreManager* m_store;
};

// An object without children.
class CNBRLeafObject : public CNBRObject {
public:
    using CNBRObject::CNBRObject;

    INBRObject* GetChild(int) override { return nullptr; }
    void AddChild(INBRObject*, int) override {}
    void DeleteChild(int) override {}
    int GetChildCount() const override { return 0; }
    INBRObject* InsertChild(INBRObject*, int) override { return nullptr; }
    INBRObject* GetChildAt(int) override { return nullptr; }
    void RemoveChildAt(int) override {}
};

// An object with an ordered list of children, which it owns.
class CNBRCompositeObject : public CNBRObject {
public:
    using CNBRObject::CNBRObject;
    ~CNBRCompositeObject() override;

    INBRObject* GetChild(int index) override { return GetChildAt(index); }
    void AddChild(INBRObject* object, int pos) override { InsertChild(object, pos); }
    void DeleteChild(int index) override;
    int GetChildCount() const override { return int(m_children.size()); }
    INBRObject* InsertChild(INBRObject* object, int pos) override;
    INBRObject* GetChildAt(int index) override;
    void RemoveChildAt(int index) override;

    // Appends a new object that no one else holds (the store's factories use this).
    template <typename T>
    T* Adopt(std::unique_ptr<T> child, int pos)
    {
        T* raw = child.get();
        PlaceChild(std::move(child), pos);
        return raw;
    }

    // Deletes every child.
    void ClearChildren();
    // Takes child index out of the list and hands it over.
    std::unique_ptr<CNBRObject> ReleaseChildAt(int index);
    int IndexOf(const CNBRObject* child) const;

protected:
    // Whether this composite holds objects of that kind.
    virtual bool Accepts(INBRObject& child) = 0;
    // Told before a child leaves the list (removed or deleted).
    virtual void OnChildLeaving(CNBRObject*) {}
    void OutputChildren(INBROutput& writer);

private:
    void PlaceChild(std::unique_ptr<CNBRObject> child, int pos);

    std::vector<std::unique_ptr<CNBRObject>> m_children;
};

} // namespace qn
