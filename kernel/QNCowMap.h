#pragma once
// CQNCowMap<K, V>: a persistent (copy-on-write) ordered map for map fields of snapshot records.
//
// Why: a snapshot record is copied on every recorded change, so a std::map field of 10,000
// entries would make each added row cost the whole map in time and memory. A CQNCowMap copy
// is O(1); a change copies only the path to the changed entry and leaves every other copy as
// it was.
//
// Structure: a treap whose priorities are a hash of the key, so a set of keys has exactly one
// tree shape whatever the order of insertions and erasures. Nodes are immutable and shared
// between copies; find, insert and erase are O(log n) expected. Equality walks both trees
// together and skips every subtree the two share, so comparing a record with its edited copy
// costs the changed paths, not the map.
//
//     struct CRowsFields { CQNCowMap<std::int32_t, CRow*> rows; bool operator==(const CRowsFields&) const = default; };
//     p->rows.insert_or_assign(id, row);  p->rows.erase(id);  if (CRow* const* r = p->rows.find(id)) ...
//     for (const auto& [id, row] : r->rows) ...   // ascending key order
// K must be hashable with std::hash and ordered by Less; V comparable with ==.
// Not thread-safe (the model is single-threaded).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class K, class V, class Less = std::less<K>>
class CQNCowMap {
    struct Node;

    // A counted reference to a shared node: one word per link, the count in the node. Maps of
    // a large plan hold tens of thousands of nodes, where a shared_ptr's two words per link
    // and control block per node doubled their size.
    class NodePtr {
    public:
        NodePtr() = default;
        // Takes a node made by New (count 0).
        explicit NodePtr(Node* node) : m_node(node) { Retain(); }
        NodePtr(const NodePtr& other) : m_node(other.m_node) { Retain(); }
        NodePtr(NodePtr&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
        NodePtr& operator=(NodePtr other) noexcept
        {
            std::swap(m_node, other.m_node);
            return *this;
        }
        ~NodePtr()
        {
            if (m_node && --m_node->refs == 0)
                delete m_node;
        }
        const Node* get() const { return m_node; }
        const Node* operator->() const { return m_node; }
        const Node& operator*() const { return *m_node; }
        explicit operator bool() const { return m_node != nullptr; }
        bool operator==(const NodePtr& other) const { return m_node == other.m_node; }

    private:
        void Retain() const
        {
            if (m_node)
                ++m_node->refs;
        }
        Node* m_node = nullptr;
    };

    // Immutable once shared. The heap priority is not kept: it is a hash of the key
    // (PriorityOf), worked out again where a walk compares it.
    struct Node {
        Node(std::pair<K, V> e, NodePtr l, NodePtr r)
            : entry(std::move(e)), left(std::move(l)), right(std::move(r)),
              size(1 + (left ? left->size : 0) + (right ? right->size : 0))
        {
        }
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        std::pair<K, V> entry;
        NodePtr left, right;
        std::uint32_t size; // entries in this subtree
        mutable std::uint32_t refs = 0;
    };
    static NodePtr New(std::pair<K, V> entry, NodePtr left, NodePtr right)
    {
        return NodePtr(new Node(std::move(entry), std::move(left), std::move(right)));
    }

public:
    using value_type = std::pair<K, V>;
    using size_type = std::size_t;

    // In-order walk over an explicit stack of the nodes still to visit.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<K, V>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return m_path.back()->entry; }
        pointer operator->() const { return &m_path.back()->entry; }
        const_iterator& operator++()
        {
            const Node* node = m_path.back();
            m_path.pop_back();
            PushLeft(node->right.get());
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_path.empty() ? other.m_path.empty() : !other.m_path.empty() && m_path.back() == other.m_path.back();
        }

    private:
        friend class CQNCowMap;
        void PushLeft(const Node* node)
        {
            for (; node; node = node->left.get())
                m_path.push_back(node);
        }
        std::vector<const Node*> m_path;
    };
    using iterator = const_iterator;

    CQNCowMap() = default;

    std::size_t size() const { return m_root ? m_root->size : 0; }
    bool empty() const { return !m_root; }
    void clear() { m_root = NodePtr(); }

    const_iterator begin() const
    {
        const_iterator it;
        it.PushLeft(m_root.get());
        return it;
    }
    const_iterator end() const { return const_iterator(); }

    // The value of key, or null. The pointer is good until this map changes.
    const V* find(const K& key) const
    {
        const Node* node = m_root.get();
        while (node) {
            if (Less()(key, node->entry.first))
                node = node->left.get();
            else if (Less()(node->entry.first, key))
                node = node->right.get();
            else
                return &node->entry.second;
        }
        return nullptr;
    }
    bool contains(const K& key) const { return find(key) != nullptr; }

    // Enters key with value, replacing the value of an existing entry.
    void insert_or_assign(const K& key, V value)
    {
        m_root = Insert(m_root, key, std::move(value), PriorityOf(key));
    }

    // Answers whether there was an entry to erase.
    bool erase(const K& key)
    {
        bool erased = false;
        m_root = Erase(m_root, key, erased);
        return erased;
    }

    // The map of entries given in any order; of a repeated key the last entry counts, as when
    // inserted one by one. Each node is made once, where inserting copies a path per entry:
    // a load fills maps of a hundred thousand entries.
    static CQNCowMap FromEntries(std::vector<value_type> entries)
    {
        const auto below = [](const value_type& a, const value_type& b) { return Less()(a.first, b.first); };
        const auto notBelow = [&](const value_type& a, const value_type& b) { return !below(a, b); };
        if (std::adjacent_find(entries.begin(), entries.end(), notBelow) != entries.end()) {
            std::stable_sort(entries.begin(), entries.end(), below);
            // The last of each run of equal keys is kept.
            auto out = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (std::next(it) != entries.end() && !below(*it, *std::next(it)))
                    continue;
                if (out != it)
                    *out = std::move(*it);
                ++out;
            }
            entries.erase(out, entries.end());
        }
        CQNCowMap map;
        map.m_root = BuildAscending(entries);
        return map;
    }

    // Enters every entry, of a repeated key the last, as inserting them one by one does. A
    // batch large against the map makes the map anew in one pass, each node once, where
    // inserting copies a path per entry (Link Tasks on every row enters thousands); a small
    // one is inserted entry by entry.
    void insert_many(std::vector<value_type> entries)
    {
        if (entries.size() * kPathPerInsert < size()) {
            for (value_type& entry : entries)
                insert_or_assign(entry.first, std::move(entry.second));
            return;
        }
        std::vector<value_type> all;
        all.reserve(size() + entries.size());
        all.insert(all.end(), begin(), end());
        all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        *this = FromEntries(std::move(all));
    }

    // Erases every key of an ascending list; answers how many there were. One walk takes
    // them all out, copying each path once, where erasing one at a time copies a path per
    // key (a block delete erases thousands of keys, often all of them).
    std::size_t erase_sorted(const std::vector<K>& keys)
    {
        const std::size_t before = size();
        m_root = EraseSorted(m_root, keys.data(), keys.data() + keys.size());
        return before - size();
    }

    // True when the two maps share their whole structure (a copy not changed since).
    bool SharesWith(const CQNCowMap& other) const { return m_root == other.m_root; }

    // The shape is a function of the key set, so equal maps have equal shapes and a
    // node-by-node walk that skips shared subtrees decides equality.
    friend bool operator==(const CQNCowMap& a, const CQNCowMap& b) { return Equal(a.m_root.get(), b.m_root.get()); }

private:
    // About the nodes one insert copies in a map of some thousand entries (the depth of its
    // path): past size / this many entries, one pass over the whole map costs less.
    static constexpr std::size_t kPathPerInsert = 16;
    static std::uint64_t PriorityOf(const K& key)
    {
        // splitmix64 finaliser: std::hash of an integer is the integer itself, and sorted
        // ids as priorities would make the treap a list.
        std::uint64_t x = static_cast<std::uint64_t>(std::hash<K>()(key)) + 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
    // Ties of the hash are broken by the key, so the heap order is total and the shape unique.
    static bool Above(std::uint64_t p, const K& k, const Node& node)
    {
        const std::uint64_t q = PriorityOf(node.entry.first);
        if (p != q)
            return p > q;
        return Less()(k, node.entry.first);
    }
    static bool Above(const Node& a, const Node& b) { return Above(PriorityOf(a.entry.first), a.entry.first, b); }

    static NodePtr Make(const Node& from, NodePtr left, NodePtr right)
    {
        return New(from.entry, std::move(left), std::move(right));
    }

    // Splits by key into the entries below key and those above it (key itself is absent).
    static std::pair<NodePtr, NodePtr> Split(const NodePtr& node, const K& key)
    {
        if (!node)
            return {};
        if (Less()(node->entry.first, key)) {
            auto [below, above] = Split(node->right, key);
            return {Make(*node, node->left, std::move(below)), std::move(above)};
        }
        auto [below, above] = Split(node->left, key);
        return {std::move(below), Make(*node, std::move(above), node->right)};
    }

    static NodePtr Merge(const NodePtr& a, const NodePtr& b)
    {
        if (!a)
            return b;
        if (!b)
            return a;
        if (Above(*a, *b))
            return Make(*a, a->left, Merge(a->right, b));
        return Make(*b, Merge(a, b->left), b->right);
    }

    static NodePtr Insert(const NodePtr& node, const K& key, V&& value, std::uint64_t priority)
    {
        if (node && !Less()(key, node->entry.first) && !Less()(node->entry.first, key)) {
            if (node->entry.second == value)
                return node; // unchanged: keep sharing
            return New({node->entry.first, std::move(value)}, node->left, node->right);
        }
        if (!node || Above(priority, key, *node)) {
            // A key above this node in heap order cannot be below it: a split finds no entry.
            auto [below, above] = Split(node, key);
            return New({key, std::move(value)}, std::move(below), std::move(above));
        }
        if (Less()(key, node->entry.first)) {
            NodePtr left = Insert(node->left, key, std::move(value), priority);
            return left == node->left ? node : Make(*node, std::move(left), node->right);
        }
        NodePtr right = Insert(node->right, key, std::move(value), priority);
        return right == node->right ? node : Make(*node, node->left, std::move(right));
    }

    static NodePtr Erase(const NodePtr& node, const K& key, bool& erased)
    {
        if (!node)
            return node;
        if (Less()(key, node->entry.first)) {
            NodePtr left = Erase(node->left, key, erased);
            return erased ? Make(*node, std::move(left), node->right) : node;
        }
        if (Less()(node->entry.first, key)) {
            NodePtr right = Erase(node->right, key, erased);
            return erased ? Make(*node, node->left, std::move(right)) : node;
        }
        erased = true;
        return Merge(node->left, node->right);
    }

    // The treap of entries ascending by key, each key once: the tree of their priorities
    // (Cartesian tree, built along its right spine), then its nodes children first.
    static NodePtr BuildAscending(std::vector<value_type>& entries)
    {
        constexpr std::size_t kNone = SIZE_MAX;
        const std::size_t count = entries.size();
        std::vector<std::uint64_t> priority(count);
        for (std::size_t i = 0; i < count; ++i)
            priority[i] = PriorityOf(entries[i].first);
        const auto above = [&](std::size_t a, std::size_t b) {
            return priority[a] != priority[b] ? priority[a] > priority[b] : Less()(entries[a].first, entries[b].first);
        };
        std::vector<std::size_t> left(count, kNone), right(count, kNone), spine;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t under = kNone;
            while (!spine.empty() && above(i, spine.back())) {
                under = spine.back();
                spine.pop_back();
            }
            left[i] = under;
            if (!spine.empty())
                right[spine.back()] = i;
            spine.push_back(i);
        }
        if (spine.empty())
            return NodePtr();
        std::vector<NodePtr> made(count);
        const auto take = [&](std::size_t i) { return i == kNone ? NodePtr() : std::move(made[i]); };
        std::vector<std::pair<std::size_t, bool>> todo{{spine.front(), false}};
        while (!todo.empty()) {
            const auto [i, childrenMade] = todo.back();
            todo.pop_back();
            if (!childrenMade) {
                todo.push_back({i, true});
                for (const std::size_t child : {left[i], right[i]})
                    if (child != kNone)
                        todo.push_back({child, false});
                continue;
            }
            made[i] = New(std::move(entries[i]), take(left[i]), take(right[i]));
        }
        return std::move(made[spine.front()]);
    }

    static NodePtr EraseSorted(const NodePtr& node, const K* first, const K* last)
    {
        if (!node || first == last)
            return node;
        const K* mid = std::lower_bound(first, last, node->entry.first, Less());
        const bool here = mid != last && !Less()(node->entry.first, *mid);
        NodePtr left = EraseSorted(node->left, first, mid);
        NodePtr right = EraseSorted(node->right, here ? mid + 1 : mid, last);
        // What is left keeps its heap order, so the shape is the one the key set has.
        if (here)
            return Merge(left, right);
        if (left == node->left && right == node->right)
            return node;
        return Make(*node, std::move(left), std::move(right));
    }

    static bool Equal(const Node* a, const Node* b)
    {
        if (a == b)
            return true;
        if (!a || !b || a->size != b->size)
            return false;
        if (Less()(a->entry.first, b->entry.first) || Less()(b->entry.first, a->entry.first) ||
            !(a->entry.second == b->entry.second))
            return false;
        return Equal(a->left.get(), b->left.get()) && Equal(a->right.get(), b->right.get());
    }

    NodePtr m_root;
};
