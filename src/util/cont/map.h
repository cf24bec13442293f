/// The ordered map: a counted container of (key, value) nodes on the shared tree core.
///
/// Ordering, equal keys, node stability and the safety of destructors are those of key_tree.h. Plain
/// inserts keep one node per key; `InsertMulti` keeps every entry, after the equal keys already there.
/// Nodes are walked in ascending key order with range-for (`node.key`, `node.value`).
#pragma once

#include "util/cont/key_tree.h"
#include "util/mem/hooks.h"

#include <utility>

template <class K, class V>
class v3d_CUtilMapNode : public v3d_CUtilTreeNode, public v3d_CUtilMemObj {
public:
    using KeyType = K;
    using Ref = v3d_CUtilMapNode&;
    using ConstRef = const v3d_CUtilMapNode&;

    v3d_CUtilMapNode(K k, V v) : key(std::move(k)), value(std::move(v)) {}
    v3d_CUtilMapNode(const v3d_CUtilMapNode& other) : key(other.key), value(other.value) {}
    v3d_CUtilMapNode& operator=(const v3d_CUtilMapNode&) = delete;
    // Out of the tree before the key and value die.
    ~v3d_CUtilMapNode() { Unlink(); }

    v3d_CUtilMapNode* GetPrev() const noexcept { return static_cast<v3d_CUtilMapNode*>(v3d_CUtilTreeNode::GetPrev()); }
    v3d_CUtilMapNode* GetNext() const noexcept { return static_cast<v3d_CUtilMapNode*>(v3d_CUtilTreeNode::GetNext()); }

    static v3d_CUtilMapNode& Deref(v3d_CUtilMapNode& node) noexcept { return node; }

    const K key;
    V value;
};

template <class K, class V>
class v3d_CUtilMap : public v3d_CUtilKeyTree<v3d_CUtilMapNode<K, V>> {
    using Base = v3d_CUtilKeyTree<v3d_CUtilMapNode<K, V>>;

public:
    using Node = v3d_CUtilMapNode<K, V>;

    /// Sets the value of the key, adding the key when missing; answers whether it was present.
    bool Insert(const K& key, V value) {
        Node* bound = this->LowerBound(key);
        if (Node* found = this->FindFrom(bound, key)) {
            found->value = std::move(value);
            return true;
        }
        this->Place(bound, new Node(key, std::move(value)));
        return false;
    }
    /// Adds the key with the value only when missing, keeping an existing value; answers whether it was present.
    bool InsertUnique(const K& key, V value) {
        Node* bound = this->LowerBound(key);
        if (this->FindFrom(bound, key) != nullptr) return true;
        this->Place(bound, new Node(key, std::move(value)));
        return false;
    }
    /// Adds a node after all nodes with an equal key.
    Node* InsertMulti(const K& key, V value) {
        return this->Place(this->UpperBound(key), new Node(key, std::move(value)));
    }
    /// The node of the key, made with a default value when missing.
    Node* FindOrInsert(const K& key, bool* wasPresent = nullptr) {
        Node* bound = this->LowerBound(key);
        Node* found = this->FindFrom(bound, key);
        if (wasPresent != nullptr) *wasPresent = found != nullptr;
        return found != nullptr ? found : this->Place(bound, new Node(key, V{}));
    }
    V& operator[](const K& key) { return FindOrInsert(key)->value; }

    /// Find for string keys: equal when both share a block or hold the same bytes.
    Node* FindStrKey(const K& key) const { return this->Find(key); }
    /// The value of the first node with this key, or null.
    V* FindValue(const K& key) const {
        Node* node = this->Find(key);
        return node != nullptr ? &node->value : nullptr;
    }
    /// A copy of the found value (for counted values, holding its own reference), else of fallback.
    V GetOrDefault(const K& key, const V& fallback) const {
        const V* found = FindValue(key);
        return found != nullptr ? *found : fallback;
    }
};
