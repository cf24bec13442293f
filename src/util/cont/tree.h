/// The ordered tree core of the maps and sets: an AVL tree whose nodes are also linked in order in a
/// doubly linked list and carry the size of their subtree.
///
/// The core never compares keys. Its users find the place of a node by their own key (see
/// key_tree.h) and hand it over as the two list neighbours. The list makes stepping and the ends
/// constant-time, the balance keeps the height logarithmic, and the sizes give logarithmic access by
/// position. Nodes are embedded in their objects and never owned by the tree: destroying a node takes it
/// out of its tree first, and destroying a tree forgets its nodes. Misuse (a neighbour or position from
/// another tree) falls back to appending; null nodes are ignored. Not thread-safe.
#pragma once

class v3d_CUtilTree;

class v3d_CUtilTreeNode {
public:
    v3d_CUtilTreeNode() noexcept = default;
    v3d_CUtilTreeNode(const v3d_CUtilTreeNode&) = delete;
    v3d_CUtilTreeNode& operator=(const v3d_CUtilTreeNode&) = delete;
    ~v3d_CUtilTreeNode() { Unlink(); }

    /// Takes the node out of the tree that holds it, if any.
    void Unlink() noexcept;

    v3d_CUtilTree* GetTree() const noexcept { return m_tree; }
    bool IsLinked() const noexcept { return m_tree != nullptr; }
    v3d_CUtilTreeNode* GetPrev() const noexcept { return m_prev; }
    v3d_CUtilTreeNode* GetNext() const noexcept { return m_next; }
    v3d_CUtilTreeNode* GetParent() const noexcept { return m_parent; }
    v3d_CUtilTreeNode* GetLeft() const noexcept { return m_left; }
    v3d_CUtilTreeNode* GetRight() const noexcept { return m_right; }
    /// Height of the right subtree minus that of the left: -1, 0 or +1 in a tree.
    int GetBalance() const noexcept { return m_balance; }
    /// Nodes in the subtree rooted here; 0 outside a tree.
    int GetSize() const noexcept { return m_size; }

private:
    friend class v3d_CUtilTree;

    v3d_CUtilTreeNode* m_prev = nullptr;
    v3d_CUtilTreeNode* m_next = nullptr;
    v3d_CUtilTreeNode* m_parent = nullptr;
    v3d_CUtilTreeNode* m_left = nullptr;
    v3d_CUtilTreeNode* m_right = nullptr;
    v3d_CUtilTree* m_tree = nullptr;
    int m_balance = 0;
    int m_size = 0;
};

class v3d_CUtilTree {
public:
    v3d_CUtilTree() noexcept = default;
    v3d_CUtilTree(const v3d_CUtilTree&) = delete;
    v3d_CUtilTree& operator=(const v3d_CUtilTree&) = delete;
    ~v3d_CUtilTree() { Reset(); }

    /// Links node between the list neighbours prev and next (null for an end) and rebalances; a node
    /// in some tree is taken out first. Nothing for a null node or one equal to a neighbour. When both
    /// neighbours are given, next decides the place; a neighbour from another tree means the end.
    void Insert(v3d_CUtilTreeNode* prev, v3d_CUtilTreeNode* next, v3d_CUtilTreeNode* node) noexcept;
    /// Links node in front of pos, or at the end when pos is null or not in this tree.
    void InsertBefore(v3d_CUtilTreeNode* pos, v3d_CUtilTreeNode* node) noexcept;
    /// Unlinks node from the list and the tree, rebalances, and clears the node. Nothing for null or
    /// for a node of another tree.
    void Remove(v3d_CUtilTreeNode* node) noexcept;
    /// Forgets every node without rebalancing; each keeps no link.
    void Reset() noexcept;
    /// Empties this tree the way `Reset` does, then takes all of other's nodes; other ends empty.
    void TakeOver(v3d_CUtilTree& other) noexcept;

    /// The number of nodes before node in order; -1 for null or a node of another tree.
    int IndexOf(const v3d_CUtilTreeNode* node) const noexcept;
    /// The node at position i in order; null outside 0..count-1.
    v3d_CUtilTreeNode* GetAt(int i) const noexcept;

    int GetCount() const noexcept { return m_root != nullptr ? m_root->m_size : 0; }
    bool IsEmpty() const noexcept { return m_root == nullptr; }
    v3d_CUtilTreeNode* GetFirst() const noexcept { return m_first; }
    v3d_CUtilTreeNode* GetLast() const noexcept { return m_last; }
    v3d_CUtilTreeNode* GetRoot() const noexcept { return m_root; }

private:
    void ReplaceChild(v3d_CUtilTreeNode* parent, v3d_CUtilTreeNode* old, v3d_CUtilTreeNode* by) noexcept;
    void RotateLeft(v3d_CUtilTreeNode* p) noexcept;
    void RotateRight(v3d_CUtilTreeNode* p) noexcept;
    v3d_CUtilTreeNode* Rebalance(v3d_CUtilTreeNode* p) noexcept;

    v3d_CUtilTreeNode* m_first = nullptr;
    v3d_CUtilTreeNode* m_last = nullptr;
    v3d_CUtilTreeNode* m_root = nullptr;
};
