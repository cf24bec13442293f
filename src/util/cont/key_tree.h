/// Searching the tree core by key, and the container that maps and sets share.
///
/// Keys ascend by `<` (strings by their unsigned byte order, numbers and enums numerically, pointers
/// and counted pointers by address) and are tested for equality with `==` (a string equals another
/// only with the same bytes, although it orders as equal up to a zero byte). Equal keys may stand side
/// by side; `InsertMulti` puts a new one after those already there, so they keep insertion order.
/// The container owns its nodes, allocated one by one through the object group of the memory hooks
/// and never moved, so a node pointer stays valid until its key is erased. A node is taken out of the
/// tree before it is destroyed, so a key's or value's destructor sees a consistent container.
/// Pointer keys iterate in address order, which differs from run to run: nothing written or shown may
/// depend on it.
#pragma once

#include "util/base/ptr.h"
#include "util/cont/tree.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <ranges>
#include <utility>

template <class K>
bool v3d_UtilKeyLess(const K& a, const K& b) {
    return std::less<>{}(a, b);
}

template <class K>
bool v3d_UtilKeyEqual(const K& a, const K& b) {
    if constexpr (std::equality_comparable<K>) {
        return a == b;
    } else {
        return !v3d_UtilKeyLess(a, b) && !v3d_UtilKeyLess(b, a);
    }
}

/// The first node whose key is not less than key, or null; for trees whose nodes are Node objects
/// (derived from the tree node) and whose key keyOf reads.
template <class Node, class K, class KeyOf>
Node* v3d_UtilTreeLowerBound(const v3d_CUtilTree& tree, const K& key, KeyOf keyOf) {
    Node* found = nullptr;
    for (v3d_CUtilTreeNode* n = tree.GetRoot(); n != nullptr;) {
        if (v3d_UtilKeyLess<K>(keyOf(*static_cast<Node*>(n)), key)) {
            n = n->GetRight();
        } else {
            found = static_cast<Node*>(n);
            n = n->GetLeft();
        }
    }
    return found;
}

/// The first node whose key is greater than key, or null.
template <class Node, class K, class KeyOf>
Node* v3d_UtilTreeUpperBound(const v3d_CUtilTree& tree, const K& key, KeyOf keyOf) {
    Node* found = nullptr;
    for (v3d_CUtilTreeNode* n = tree.GetRoot(); n != nullptr;) {
        if (v3d_UtilKeyLess<K>(key, keyOf(*static_cast<Node*>(n)))) {
            found = static_cast<Node*>(n);
            n = n->GetLeft();
        } else {
            n = n->GetRight();
        }
    }
    return found;
}

/// Steps along the list of a tree of Node objects; yields what Node::Deref gives for a node.
template <class Node, class Ref>
class v3d_CUtilTreeIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_cvref_t<Ref>;
    using difference_type = std::ptrdiff_t;
    using reference = Ref;

    v3d_CUtilTreeIterator() noexcept = default;
    v3d_CUtilTreeIterator(const v3d_CUtilTree* tree, Node* node) noexcept : m_tree(tree), m_node(node) {}

    Ref operator*() const noexcept { return Node::Deref(*m_node); }
    auto operator->() const noexcept { return &Node::Deref(*m_node); }
    Node* GetNode() const noexcept { return m_node; }

    v3d_CUtilTreeIterator& operator++() noexcept {
        m_node = m_node->GetNext();
        return *this;
    }
    v3d_CUtilTreeIterator operator++(int) noexcept {
        auto old = *this;
        ++*this;
        return old;
    }
    v3d_CUtilTreeIterator& operator--() noexcept {
        m_node = m_node != nullptr ? m_node->GetPrev() : static_cast<Node*>(m_tree->GetLast());
        return *this;
    }
    v3d_CUtilTreeIterator operator--(int) noexcept {
        auto old = *this;
        --*this;
        return old;
    }
    bool operator==(const v3d_CUtilTreeIterator& other) const noexcept { return m_node == other.m_node; }

private:
    const v3d_CUtilTree* m_tree = nullptr;
    Node* m_node = nullptr;
};

/// A run of nodes, for range-for.
template <class It>
struct v3d_CUtilTreeRange {
    It first;
    It last;

    It begin() const noexcept { return first; }
    It end() const noexcept { return last; }
    bool empty() const noexcept { return first == last; }
};

/// What maps and sets share: a counted object owning one tree of Node objects, each with a `key`.
template <class Node>
class v3d_CUtilKeyTree : public v3d_CUtilPtrBase {
public:
    using Key = typename Node::KeyType;
    using iterator = v3d_CUtilTreeIterator<Node, typename Node::Ref>;
    using const_iterator = v3d_CUtilTreeIterator<Node, typename Node::ConstRef>;

    v3d_CUtilKeyTree() noexcept = default;
    v3d_CUtilKeyTree(const v3d_CUtilKeyTree& other) : v3d_CUtilPtrBase(other) { AppendCopies(other); }
    v3d_CUtilKeyTree(v3d_CUtilKeyTree&& other) noexcept { m_tree.TakeOver(other.m_tree); }
    v3d_CUtilKeyTree& operator=(const v3d_CUtilKeyTree& other) {
        if (this != &other) {
            RemoveAll();
            AppendCopies(other);
        }
        return *this;
    }
    v3d_CUtilKeyTree& operator=(v3d_CUtilKeyTree&& other) {
        if (this != &other) {
            RemoveAll();
            m_tree.TakeOver(other.m_tree);
        }
        return *this;
    }
    ~v3d_CUtilKeyTree() override { RemoveAll(); }

    int GetCount() const noexcept { return m_tree.GetCount(); }
    bool IsEmpty() const noexcept { return m_tree.IsEmpty(); }

    Node* GetFirst() const noexcept { return static_cast<Node*>(m_tree.GetFirst()); }
    Node* GetLast() const noexcept { return static_cast<Node*>(m_tree.GetLast()); }
    /// Logarithmic access by position in order; null outside 0..count-1.
    Node* GetAt(int i) const noexcept { return static_cast<Node*>(m_tree.GetAt(i)); }
    /// The position of a node of this container; -1 for any other.
    int IndexOf(const Node* node) const noexcept { return m_tree.IndexOf(node); }

    Node* LowerBound(const Key& key) const { return v3d_UtilTreeLowerBound<Node>(m_tree, key, KeyOf); }
    Node* UpperBound(const Key& key) const { return v3d_UtilTreeUpperBound<Node>(m_tree, key, KeyOf); }
    /// The first node with this key, or null.
    Node* Find(const Key& key) const { return FindFrom(LowerBound(key), key); }
    bool Contains(const Key& key) const { return Find(key) != nullptr; }
    /// The last node whose key is less than key, or null.
    Node* Before(const Key& key) const {
        Node* bound = LowerBound(key);
        return static_cast<Node*>(bound != nullptr ? bound->GetPrev() : m_tree.GetLast());
    }

    /// Erases the first node with this key; answers whether there was one.
    bool Erase(const Key& key) {
        Node* node = Find(key);
        if (node == nullptr) return false;
        EraseNode(node);
        return true;
    }
    /// Erases a node of this container; others are left alone.
    void EraseNode(Node* node) {
        if (node == nullptr || node->GetTree() != &m_tree) return;
        m_tree.Remove(node);
        delete node;
    }
    /// Erases every node, first to last; a destructor that erases or inserts on the way is safe.
    void RemoveAll() {
        while (Node* node = GetFirst()) EraseNode(node);
        m_tree.Reset();
    }

    iterator begin() noexcept { return iterator(&m_tree, GetFirst()); }
    iterator end() noexcept { return iterator(&m_tree, nullptr); }
    const_iterator begin() const noexcept { return const_iterator(&m_tree, GetFirst()); }
    const_iterator end() const noexcept { return const_iterator(&m_tree, nullptr); }
    /// The nodes with this key, in insertion order.
    v3d_CUtilTreeRange<iterator> EqualRange(const Key& key) {
        return {iterator(&m_tree, LowerBound(key)), iterator(&m_tree, UpperBound(key))};
    }
    v3d_CUtilTreeRange<const_iterator> EqualRange(const Key& key) const {
        return {const_iterator(&m_tree, LowerBound(key)), const_iterator(&m_tree, UpperBound(key))};
    }

    /// The core, for code that walks or positions nodes itself.
    const v3d_CUtilTree& GetTree() const noexcept { return m_tree; }

protected:
    static const Key& KeyOf(const Node& node) noexcept { return node.key; }

    /// The first node equal to key among those from bound on that order as equal to it. Keys that
    /// order as equal need not be equal (strings compare only up to a zero byte, but are equal only
    /// with the same bytes), so the whole run is searched; mostly it holds one node.
    static Node* FindFrom(Node* bound, const Key& key) {
        for (Node* n = bound; n != nullptr && !v3d_UtilKeyLess(key, n->key); n = n->GetNext()) {
            if (v3d_UtilKeyEqual(n->key, key)) return n;
        }
        return nullptr;
    }

    /// Places a new node in front of pos (null: at the end).
    Node* Place(Node* pos, Node* node) noexcept {
        m_tree.InsertBefore(pos, node);
        return node;
    }

private:
    void AppendCopies(const v3d_CUtilKeyTree& other) {
        for (const Node* n = other.GetFirst(); n != nullptr; n = n->GetNext()) Place(nullptr, new Node(*n));
    }

    v3d_CUtilTree m_tree;
};
