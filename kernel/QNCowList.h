#pragma once
// CQNCowList<T>: a persistent (copy-on-write) list for list fields of snapshot records.
//
// Why: a snapshot record is copied on every recorded change (the committed record stays in
// the undo history, the current one is a fresh copy). A std::vector field of 100,000 entries
// would make every edit and every undo step cost the whole list. A CQNCowList copy is O(1):
// copies share their structure, and a change copies only the path to the changed entry
// (a few hundred bytes), leaving every other copy as it was.
//
// Structure: a B-tree rope. Leaves hold up to 64 entries, inner nodes up to 32 children, each
// node knows its entry count; nodes are shared between copies and written in place only while
// a single list owns them. All operations by index are O(log n); iteration is O(1) amortised.
// Equality skips shared subtrees, so comparing a record with its edited copy costs the changed
// paths, not the list.
//
// Use it for list fields of records (task lists, children lists, link lists):
//     struct CProjectFields { CQNCowList<std::int32_t> tasks; bool operator==(const CProjectFields&) const = default; };
//     p->tasks.push_back(id);  p->tasks.insert(3, id);  p->tasks.erase(0);  p->tasks.set(2, id);
//     for (std::int32_t id : r->tasks) ...;  r->tasks[5];  r->tasks.IndexOf(id);
// T must be copyable and comparable with ==. Not thread-safe (the model is single-threaded).

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class CQNCowList {
    struct Node;
    using NodePtr = std::shared_ptr<Node>;
    static constexpr std::size_t kLeafMax = 64;
    static constexpr std::size_t kInnerMax = 32;

    struct Node {
        bool leaf = true;
        std::size_t size = 0; // entries in this subtree
        std::vector<T> items;           // leaf only
        std::vector<NodePtr> children;  // inner only
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const
        {
            if (!m_leaf || m_index < m_leafStart || m_index >= m_leafStart + m_leaf->items.size())
                m_leaf = m_list->FindLeaf(m_index, m_leafStart);
            return m_leaf->items[m_index - m_leafStart];
        }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        std::size_t index() const { return m_index; }

    private:
        friend class CQNCowList;
        const_iterator(const CQNCowList* list, std::size_t index) : m_list(list), m_index(index) {}
        const CQNCowList* m_list = nullptr;
        std::size_t m_index = 0;
        mutable const Node* m_leaf = nullptr;
        mutable std::size_t m_leafStart = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;

    CQNCowList() = default;
    CQNCowList(std::initializer_list<T> items)
    {
        for (const T& item : items)
            push_back(item);
    }
    template <class It>
    CQNCowList(It first, It last)
    {
        if constexpr (std::forward_iterator<It>) {
            Assemble(static_cast<std::size_t>(std::distance(first, last)), [&first](std::vector<T>& items, std::size_t) {
                items.push_back(*first);
                ++first;
            });
        } else {
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    // count entries, each default-made in its place and then written by fill(entry, index):
    // the list is built whole in O(count), and no entry moves after fill wrote it (a reference
    // queued for re-linking there stays where it was queued).
    template <class Fill>
    static CQNCowList Build(std::size_t count, Fill fill)
    {
        CQNCowList list;
        list.Assemble(count, [&fill](std::vector<T>& items, std::size_t index) { fill(items.emplace_back(), index); });
        return list;
    }

    std::size_t size() const { return m_root ? m_root->size : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t index) const
    {
        std::size_t start = 0;
        const Node* leaf = FindLeaf(index, start);
        return leaf->items[index - start];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void push_back(T value) { insert(size(), std::move(value)); }
    void pop_back()
    {
        if (!empty())
            erase(size() - 1);
    }
    void clear() { m_root.reset(); }

    // Inserts before index (index == size() appends). Out-of-range indexes append.
    void insert(std::size_t index, T value)
    {
        if (index > size())
            index = size();
        if (!m_root) {
            m_root = std::make_shared<Node>();
            m_root->items.reserve(4);
        }
        Own(m_root);
        if (NodePtr split = InsertAt(*m_root, index, std::move(value))) {
            auto root = std::make_shared<Node>();
            root->leaf = false;
            root->size = m_root->size + split->size;
            root->children = {std::move(m_root), std::move(split)};
            m_root = std::move(root);
        }
    }

    // Removes the entry at index; out-of-range indexes do nothing.
    void erase(std::size_t index)
    {
        if (index >= size())
            return;
        Own(m_root);
        EraseAt(*m_root, index);
        while (m_root && !m_root->leaf && m_root->children.size() == 1)
            m_root = m_root->children.front();
        if (m_root && m_root->size == 0)
            m_root.reset();
    }

    // Replaces the entry at index; out-of-range indexes do nothing.
    void set(std::size_t index, T value)
    {
        if (index >= size())
            return;
        Own(m_root);
        Node* node = m_root.get();
        while (!node->leaf) {
            for (NodePtr& child : node->children) {
                if (index < child->size) {
                    Own(child);
                    node = child.get();
                    break;
                }
                index -= child->size;
            }
        }
        node->items[index] = std::move(value);
    }

    // Index of the first entry equal to value, or size() when there is none. O(n).
    std::size_t IndexOf(const T& value) const
    {
        std::size_t index = 0;
        for (const T& item : *this) {
            if (item == value)
                return index;
            ++index;
        }
        return index;
    }
    bool Contains(const T& value) const { return IndexOf(value) < size(); }

    std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

    // True when the two lists share their whole structure (a copy not changed since).
    bool SharesWith(const CQNCowList& other) const { return m_root == other.m_root; }

    // For two versions of a list whose entries are unique by keyOf(entry): the entries of
    // from that to lacks (gone) and those of to that from lacks (came), each in no particular
    // order. Subtrees the versions share are skipped without being walked, so an edit of a few
    // entries costs the paths it copied and their leaves, not the list.
    template <class KeyOf>
    static void Difference(const CQNCowList& from, const CQNCowList& to, KeyOf keyOf, std::vector<T>& gone,
                           std::vector<T>& came)
    {
        gone.clear();
        came.clear();
        if (from.SharesWith(to))
            return;
        CollectUnshared(from.m_root.get(), to.m_root.get(), gone, came);
        // A leaf copied for an edit holds the entries it kept besides the changed ones. The
        // keys are sorted, not hashed: an undo of a block command puts back tens of thousands
        // of entries, and a set would allocate for each.
        using Key = std::decay_t<decltype(keyOf(std::declval<const T&>()))>;
        const auto sortedKeys = [&keyOf](const std::vector<T>& items) {
            std::vector<Key> keys;
            keys.reserve(items.size());
            for (const T& item : items)
                keys.push_back(keyOf(item));
            std::sort(keys.begin(), keys.end());
            return keys;
        };
        const std::vector<Key> goneKeys = sortedKeys(gone);
        const std::vector<Key> cameKeys = sortedKeys(came);
        std::erase_if(gone, [&](const T& item) { return std::binary_search(cameKeys.begin(), cameKeys.end(), keyOf(item)); });
        std::erase_if(came, [&](const T& item) { return std::binary_search(goneKeys.begin(), goneKeys.end(), keyOf(item)); });
    }

    friend bool operator==(const CQNCowList& a, const CQNCowList& b)
    {
        if (a.size() != b.size())
            return false;
        return Equal(a.m_root.get(), b.m_root.get());
    }

private:
    // Leaves filled in order by put(items, index) (one entry each call), each leaf's entries
    // allocated once; then the inner levels over them. Entries spread evenly, so every node
    // holds as many as it may or nearly: the first insert into a leaf splits it as usual.
    template <class Put>
    void Assemble(std::size_t count, Put put)
    {
        m_root.reset();
        if (count == 0)
            return;
        std::vector<NodePtr> level((count + kLeafMax - 1) / kLeafMax);
        std::size_t at = 0;
        for (std::size_t l = 0; l < level.size(); ++l) {
            const std::size_t n = (count - at) / (level.size() - l);
            auto leaf = std::make_shared<Node>();
            leaf->items.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                put(leaf->items, at + i);
            leaf->size = n;
            at += n;
            level[l] = std::move(leaf);
        }
        while (level.size() > 1) {
            std::vector<NodePtr> up((level.size() + kInnerMax - 1) / kInnerMax);
            std::size_t k = 0;
            for (std::size_t g = 0; g < up.size(); ++g) {
                const std::size_t n = (level.size() - k) / (up.size() - g);
                auto inner = std::make_shared<Node>();
                inner->leaf = false;
                inner->children.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    inner->size += level[k + i]->size;
                    inner->children.push_back(std::move(level[k + i]));
                }
                k += n;
                up[g] = std::move(inner);
            }
            level = std::move(up);
        }
        m_root = std::move(level.front());
    }

    static void Own(NodePtr& node)
    {
        if (node.use_count() != 1)
            node = std::make_shared<Node>(*node); // path copy: this node only, children shared
    }

    const Node* FindLeaf(std::size_t index, std::size_t& start) const
    {
        const Node* node = m_root.get();
        start = 0;
        while (!node->leaf) {
            const Node* next = node->children.back().get();
            for (const NodePtr& child : node->children) {
                if (index < start + child->size) {
                    next = child.get();
                    break;
                }
                start += child->size;
            }
            node = next;
        }
        return node;
    }

    // Inserts into an owned node; answers the new right sibling when the node overflowed.
    static NodePtr InsertAt(Node& node, std::size_t index, T value)
    {
        ++node.size;
        if (node.leaf) {
            node.items.insert(node.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
            if (node.items.size() <= kLeafMax)
                return nullptr;
            auto right = std::make_shared<Node>();
            const auto mid = node.items.begin() + static_cast<std::ptrdiff_t>(node.items.size() / 2);
            right->items.assign(std::make_move_iterator(mid), std::make_move_iterator(node.items.end()));
            node.items.erase(mid, node.items.end());
            // The entry that overflowed the leaf doubled its room: the half that stays gives
            // it back (a list built by appends never writes its left halves again).
            node.items.shrink_to_fit();
            right->size = right->items.size();
            node.size = node.items.size();
            return right;
        }
        std::size_t k = 0;
        for (; k + 1 < node.children.size(); ++k) {
            if (index <= node.children[k]->size)
                break;
            index -= node.children[k]->size;
        }
        Own(node.children[k]);
        if (NodePtr split = InsertAt(*node.children[k], index, std::move(value)))
            node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(split));
        if (node.children.size() <= kInnerMax)
            return nullptr;
        auto right = std::make_shared<Node>();
        right->leaf = false;
        const auto mid = node.children.begin() + static_cast<std::ptrdiff_t>(node.children.size() / 2);
        right->children.assign(std::make_move_iterator(mid), std::make_move_iterator(node.children.end()));
        node.children.erase(mid, node.children.end());
        node.children.shrink_to_fit();
        right->size = 0;
        for (const NodePtr& c : right->children)
            right->size += c->size;
        node.size -= right->size;
        return right;
    }

    static void EraseAt(Node& node, std::size_t index)
    {
        --node.size;
        if (node.leaf) {
            node.items.erase(node.items.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        std::size_t k = 0;
        for (; k + 1 < node.children.size(); ++k) {
            if (index < node.children[k]->size)
                break;
            index -= node.children[k]->size;
        }
        Own(node.children[k]);
        EraseAt(*node.children[k], index);
        if (node.children[k]->size == 0) {
            node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
        // Keep nodes from thinning out after many erasures: merge a small child into a
        // neighbour when both fit in one node.
        const std::size_t k2 = k + 1 < node.children.size() ? k + 1 : k;
        const std::size_t k1 = k2 == k ? (k > 0 ? k - 1 : k) : k;
        if (k1 == k2)
            return;
        Node& left = *node.children[k1];
        Node& right = *node.children[k2];
        const std::size_t width = left.leaf ? left.items.size() + right.items.size()
                                            : left.children.size() + right.children.size();
        if (width > (left.leaf ? kLeafMax : kInnerMax) / 2)
            return;
        Own(node.children[k1]);
        Node& owned = *node.children[k1];
        if (owned.leaf)
            owned.items.insert(owned.items.end(), right.items.begin(), right.items.end());
        else
            owned.children.insert(owned.children.end(), right.children.begin(), right.children.end());
        owned.size += right.size;
        node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(k2));
    }

    static void CollectLeaves(const Node* node, std::vector<const Node*>& leaves)
    {
        if (!node)
            return;
        if (node->leaf) {
            leaves.push_back(node);
            return;
        }
        for (const NodePtr& child : node->children)
            CollectLeaves(child.get(), leaves);
    }

    // Levels above the leaves: a node's own, so a subtree shared by two versions has the same
    // height in both, wherever it sits.
    static std::size_t Height(const Node* node)
    {
        std::size_t height = 0;
        for (; !node->leaf; node = node->children.front().get())
            ++height;
        return height;
    }

    // The entries under the nodes of each version that the other version lacks. Both versions
    // are taken down together from their roots, the highest nodes first: a node of one that
    // the other holds at that height is shared (it cannot lie deeper in the other, nor under
    // a node already taken apart), so both drop it; only what is left is opened.
    static void CollectUnshared(const Node* fromRoot, const Node* toRoot, std::vector<T>& gone, std::vector<T>& came)
    {
        struct Frontier {
            const Node* node;
            std::size_t height;
        };
        std::vector<Frontier> from, to;
        if (fromRoot && fromRoot->size > 0)
            from.push_back({fromRoot, Height(fromRoot)});
        if (toRoot && toRoot->size > 0)
            to.push_back({toRoot, Height(toRoot)});
        std::vector<const Node*> fromTop, toTop;
        while (!from.empty() || !to.empty()) {
            std::size_t height = 0;
            for (const Frontier& f : from)
                height = std::max(height, f.height);
            for (const Frontier& f : to)
                height = std::max(height, f.height);
            const auto takeTop = [height](std::vector<Frontier>& frontier, std::vector<const Node*>& top) {
                top.clear();
                std::erase_if(frontier, [&](const Frontier& f) {
                    if (f.height != height)
                        return false;
                    top.push_back(f.node);
                    return true;
                });
                std::sort(top.begin(), top.end(), std::less<>());
            };
            takeTop(from, fromTop);
            takeTop(to, toTop);
            const auto open = [&](const std::vector<const Node*>& top, const std::vector<const Node*>& other,
                                  std::vector<Frontier>& frontier, std::vector<T>& out) {
                for (const Node* node : top) {
                    if (std::binary_search(other.begin(), other.end(), node, std::less<>()))
                        continue;
                    if (node->leaf) {
                        out.insert(out.end(), node->items.begin(), node->items.end());
                        continue;
                    }
                    for (const NodePtr& child : node->children)
                        if (child->size > 0)
                            frontier.push_back({child.get(), Height(child.get())});
                }
            };
            open(fromTop, toTop, from, gone);
            open(toTop, fromTop, to, came);
        }
    }

    static bool Equal(const Node* a, const Node* b)
    {
        if (a == b)
            return true;
        if (!a || !b)
            return (a ? a->size : 0) == (b ? b->size : 0);
        if (a->size != b->size)
            return false;
        if (a->leaf && b->leaf)
            return a->items == b->items;
        if (!a->leaf && !b->leaf && a->children.size() == b->children.size()) {
            bool sameShape = true;
            for (std::size_t i = 0; i < a->children.size() && sameShape; ++i)
                sameShape = a->children[i]->size == b->children[i]->size;
            if (sameShape) {
                for (std::size_t i = 0; i < a->children.size(); ++i)
                    if (!Equal(a->children[i].get(), b->children[i].get()))
                        return false;
                return true;
            }
        }
        // Different shapes: compare entry by entry.
        std::vector<const Node*> la, lb;
        CollectLeaves(a, la);
        CollectLeaves(b, lb);
        std::size_t ia = 0, ja = 0, ib = 0, jb = 0;
        while (ia < la.size() && ib < lb.size()) {
            if (ja == la[ia]->items.size()) {
                ++ia, ja = 0;
                continue;
            }
            if (jb == lb[ib]->items.size()) {
                ++ib, jb = 0;
                continue;
            }
            if (!(la[ia]->items[ja] == lb[ib]->items[jb]))
                return false;
            ++ja, ++jb;
        }
        return true;
    }

    NodePtr m_root;
};
