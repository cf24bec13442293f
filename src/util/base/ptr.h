/// Intrusive reference counting: the base of every shared object and the pointer that holds it.
///
/// The count lives in the object (no control block) and starts at 0, also for objects that a factory
/// makes: the first counted pointer raises it to 1, and the release that brings it back to 0 calls
/// the virtual `Destroy`, whose base body deletes the object through the memory hooks. A raw pointer
/// to a counted object may be wrapped in a counted pointer again anywhere. An object whose count is
/// never raised is never destroyed by counting, so counted classes can also live on the stack or as
/// members. Counts are not atomic: an object and its pointers belong to one thread.
#pragma once

#include "util/mem/hooks.h"

#include <compare>
#include <cstddef>
#include <type_traits>
#include <utility>

class v3d_CUtilPtrBase : public v3d_CUtilMemObj {
public:
    v3d_CUtilPtrBase() noexcept = default;
    // A copy is a new object: it starts uncounted, and assignment keeps the target's own count.
    v3d_CUtilPtrBase(const v3d_CUtilPtrBase&) noexcept {}
    v3d_CUtilPtrBase& operator=(const v3d_CUtilPtrBase&) noexcept { return *this; }
    virtual ~v3d_CUtilPtrBase() = default;

    /// Called by the release that brings the count to 0. Classes that recycle or free their objects
    /// another way override it.
    virtual void Destroy();

    void AddRef() noexcept { ++m_refCount; }
    void Release() {
        if (--m_refCount == 0) Destroy();
    }
    int GetRefCount() const noexcept { return m_refCount; }

private:
    int m_refCount = 0;
};

/// The one out-of-line release shared by every counted pointer type; null is allowed.
void v3d_UtilPtrRelease(v3d_CUtilPtrBase* object);

/// Holds one reference on its object while it is not null.
template <class T>
class v3d_CUtilPtr {
public:
    using element_type = T;

    v3d_CUtilPtr() noexcept = default;
    v3d_CUtilPtr(std::nullptr_t) noexcept {}
    v3d_CUtilPtr(T* p) noexcept : m_ptr(p) { Retain(p); }
    v3d_CUtilPtr(const v3d_CUtilPtr& other) noexcept : m_ptr(other.m_ptr) { Retain(m_ptr); }
    v3d_CUtilPtr(v3d_CUtilPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> v3d_CUtilPtr(const v3d_CUtilPtr<U>& other)
    noexcept : m_ptr(other.Get()) { Retain(m_ptr); }
    ~v3d_CUtilPtr() {
        if (m_ptr != nullptr) v3d_UtilPtrRelease(m_ptr);
    }

    /// Takes the new reference before dropping the old one, so re-assigning the held object keeps it alive.
    void Assign(T* p) {
        Retain(p);
        T* old = std::exchange(m_ptr, p);
        if (old != nullptr) v3d_UtilPtrRelease(old);
    }
    void AssignFrom(const v3d_CUtilPtr& other) { Assign(other.m_ptr); }
    void Reset() { Assign(nullptr); }

    v3d_CUtilPtr& operator=(T* p) {
        Assign(p);
        return *this;
    }
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): retains the new before it releases the old
    v3d_CUtilPtr& operator=(const v3d_CUtilPtr& other) {
        Assign(other.m_ptr);
        return *this;
    }
    v3d_CUtilPtr& operator=(v3d_CUtilPtr&& other) {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old != nullptr) v3d_UtilPtrRelease(old);
        }
        return *this;
    }

    T* Get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

    // Counted pointers compare by address, which is also their order as map keys.
    friend bool operator==(const v3d_CUtilPtr& a, const v3d_CUtilPtr& b) noexcept { return a.m_ptr == b.m_ptr; }
    friend bool operator==(const v3d_CUtilPtr& a, const T* b) noexcept { return a.m_ptr == b; }
    friend bool operator==(const v3d_CUtilPtr& a, std::nullptr_t) noexcept { return a.m_ptr == nullptr; }
    friend std::strong_ordering operator<=>(const v3d_CUtilPtr& a, const v3d_CUtilPtr& b) noexcept {
        return std::compare_three_way{}(a.m_ptr, b.m_ptr);
    }

    // Blocks of counted pointers made with array new come from the array group of the memory hooks.
    static void* operator new[](std::size_t size) { return v3d_UtilMemHookTable.AllocArray(size); }
    static void operator delete[](void* block) noexcept { v3d_UtilMemDeleteArray(block); }

private:
    static void Retain(T* p) noexcept {
        if (p != nullptr) static_cast<v3d_CUtilPtrBase*>(p)->AddRef();
    }

    T* m_ptr = nullptr;
};

/// Deletes a block made by `new v3d_CUtilPtr<T>[n]`: every element releases its object, last first,
/// then the block goes back through the array group. A null block does nothing.
template <class T>
void v3d_UtilDeletePtrArray(v3d_CUtilPtr<T>* block) {
    delete[] block;
}
