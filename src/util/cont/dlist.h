/// An intrusive doubly-linked list: the node is a member of the listed object, so linking and
/// unlinking allocate nothing and a node knows the list it is in.
///
/// The list never owns its objects. A node is in at most one list; linking it anywhere first takes it
/// out of the list that holds it. A node carries an owner value (the object that embeds it, or an id)
/// for the code that walks the list. Destroying a node unlinks it; destroying a list unlinks all its
/// nodes, so neither side is left dangling. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

class v3d_CUtilDList;

class v3d_CUtilDListNode {
public:
    v3d_CUtilDListNode() noexcept = default;
    explicit v3d_CUtilDListNode(void* owner) noexcept : m_owner(reinterpret_cast<std::uintptr_t>(owner)) {}
    v3d_CUtilDListNode(const v3d_CUtilDListNode&) = delete;
    v3d_CUtilDListNode& operator=(const v3d_CUtilDListNode&) = delete;
    ~v3d_CUtilDListNode() { Unlink(); }

    /// Leaves the list that holds the node; a node in no list is left alone.
    void Unlink() noexcept;

    v3d_CUtilDList* GetList() const noexcept { return m_list; }
    bool IsLinked() const noexcept { return m_list != nullptr; }
    v3d_CUtilDListNode* GetPrev() const noexcept { return m_prev; }
    v3d_CUtilDListNode* GetNext() const noexcept { return m_next; }

    void SetOwner(void* owner) noexcept { m_owner = reinterpret_cast<std::uintptr_t>(owner); }
    template <class T>
    T* GetOwner() const noexcept {
        return static_cast<T*>(reinterpret_cast<void*>(m_owner));
    }
    void SetOwnerId(std::intptr_t id) noexcept { m_owner = static_cast<std::uintptr_t>(id); }
    std::intptr_t GetOwnerId() const noexcept { return static_cast<std::intptr_t>(m_owner); }

private:
    friend class v3d_CUtilDList;

    v3d_CUtilDList* m_list = nullptr;
    v3d_CUtilDListNode* m_prev = nullptr;
    v3d_CUtilDListNode* m_next = nullptr;
    std::uintptr_t m_owner = 0;
};

class v3d_CUtilDList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = v3d_CUtilDListNode;
        using difference_type = std::ptrdiff_t;
        using pointer = v3d_CUtilDListNode*;
        using reference = v3d_CUtilDListNode&;

        Iterator() noexcept = default;
        explicit Iterator(v3d_CUtilDListNode* node) noexcept : m_node(node) {}
        reference operator*() const noexcept { return *m_node; }
        pointer operator->() const noexcept { return m_node; }
        Iterator& operator++() noexcept {
            m_node = m_node->GetNext();
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator&) const noexcept = default;

    private:
        v3d_CUtilDListNode* m_node = nullptr;
    };

    v3d_CUtilDList() noexcept = default;
    v3d_CUtilDList(const v3d_CUtilDList&) = delete;
    v3d_CUtilDList& operator=(const v3d_CUtilDList&) = delete;
    ~v3d_CUtilDList() { Clear(); }

    /// Links the node in as the first; nothing for null or for the node that is first already.
    void PushFront(v3d_CUtilDListNode* node) noexcept;
    /// Links the node in as the last; nothing for null or for the node that is last already.
    void Append(v3d_CUtilDListNode* node) noexcept;
    /// Leaves every former node in no list.
    void Clear() noexcept;
    /// Empties this list, then moves all of other's nodes here, in their order; other ends empty.
    void TakeOver(v3d_CUtilDList& other) noexcept;

    v3d_CUtilDListNode* GetFirst() const noexcept { return m_first; }
    v3d_CUtilDListNode* GetLast() const noexcept { return m_last; }
    int GetCount() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_first == nullptr; }

    // Walking must not unlink the current node; callers that do so take the nodes over into a
    // list of their own first.
    Iterator begin() const noexcept { return Iterator(m_first); }
    Iterator end() const noexcept { return Iterator(); }

private:
    friend class v3d_CUtilDListNode;

    v3d_CUtilDListNode* m_first = nullptr;
    v3d_CUtilDListNode* m_last = nullptr;
    int m_count = 0;
};
