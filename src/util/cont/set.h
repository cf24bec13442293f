/// The ordered set: a counted container of key nodes on the shared tree core.
///
/// Ordering, node stability and the safety of destructors are those of key_tree.h. Each key is held
/// once; inserting and erasing answer whether the key was present. `GetShared` makes a set of strings
/// a pool: it answers the stored copy, so equal texts end up sharing one buffer. Range-for yields the
/// keys in ascending order.
#pragma once

#include "util/cont/key_tree.h"
#include "util/mem/hooks.h"

#include <utility>

template <class K>
class v3d_CUtilSetNode : public v3d_CUtilTreeNode, public v3d_CUtilMemObj {
public:
    using KeyType = K;
    using Ref = const K&;
    using ConstRef = const K&;

    explicit v3d_CUtilSetNode(K k) : key(std::move(k)) {}
    v3d_CUtilSetNode(const v3d_CUtilSetNode& other) : key(other.key) {}
    v3d_CUtilSetNode& operator=(const v3d_CUtilSetNode&) = delete;
    // Out of the tree before the key dies.
    ~v3d_CUtilSetNode() { Unlink(); }

    v3d_CUtilSetNode* GetPrev() const noexcept { return static_cast<v3d_CUtilSetNode*>(v3d_CUtilTreeNode::GetPrev()); }
    v3d_CUtilSetNode* GetNext() const noexcept { return static_cast<v3d_CUtilSetNode*>(v3d_CUtilTreeNode::GetNext()); }

    static const K& Deref(const v3d_CUtilSetNode& node) noexcept { return node.key; }

    const K key;
};

template <class K>
class v3d_CUtilSet : public v3d_CUtilKeyTree<v3d_CUtilSetNode<K>> {
public:
    using Node = v3d_CUtilSetNode<K>;

    /// Adds the key when missing; answers whether it was already there.
    bool InsertUnique(const K& key) {
        bool wasPresent = false;
        FindOrInsert(key, &wasPresent);
        return wasPresent;
    }
    /// The node of the key, added when missing.
    Node* FindOrInsert(const K& key, bool* wasPresent = nullptr) {
        Node* bound = this->LowerBound(key);
        Node* found = this->FindFrom(bound, key);
        if (wasPresent != nullptr) *wasPresent = found != nullptr;
        return found != nullptr ? found : this->Place(bound, new Node(key));
    }
    /// The stored copy of the key, stored first when missing; valid until the key is erased.
    const K& GetShared(const K& key) { return FindOrInsert(key)->key; }
};
