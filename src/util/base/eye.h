/// Weak references ("eyes") and the watched base they point at.
///
/// A watched object (`v3d_CUtilEyeBase`) keeps the eyes that point at it in a list, in the order in
/// which they were attached, and clears them all when it dies: each eye is first cleared and unlinked,
/// then told through `OnTargetLost`, so the notified eye may re-target itself or even be destroyed.
/// The watched part is a base, so its destructor runs after the derived ones and eyes still read the
/// object while those run. Watching allocates nothing and needs no counting; uncounted objects can be
/// watched too. A class that is both counted and watched lists `v3d_CUtilPtrBase` first.
/// Copying an eye attaches the copy to the same target; moving an eye hands its place in the target's
/// list to the new eye, so eyes can live in growing vectors and keep their order. Copying a watched
/// object copies none of its eyes. Not thread-safe.
#pragma once

#include <type_traits>

class v3d_CUtilEyeRef;

class v3d_CUtilEyeBase {
public:
    v3d_CUtilEyeBase() noexcept = default;
    v3d_CUtilEyeBase(const v3d_CUtilEyeBase&) noexcept {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): the eyes stay with their object, nothing is copied
    v3d_CUtilEyeBase& operator=(const v3d_CUtilEyeBase&) noexcept { return *this; }
    virtual ~v3d_CUtilEyeBase();

    bool HasEyes() const noexcept { return m_firstEye != nullptr; }

private:
    friend class v3d_CUtilEyeRef;

    v3d_CUtilEyeRef* m_firstEye = nullptr;
    v3d_CUtilEyeRef* m_lastEye = nullptr;
};

class v3d_CUtilEyeRef {
public:
    v3d_CUtilEyeRef() noexcept = default;
    explicit v3d_CUtilEyeRef(v3d_CUtilEyeBase* target) noexcept { Set(target); }
    v3d_CUtilEyeRef(const v3d_CUtilEyeRef& other) noexcept { Set(other.m_target); }
    v3d_CUtilEyeRef(v3d_CUtilEyeRef&& other) noexcept { TakePlaceOf(other); }
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): the same target is left as it is
    v3d_CUtilEyeRef& operator=(const v3d_CUtilEyeRef& other) noexcept {
        if (m_target != other.m_target) Set(other.m_target);
        return *this;
    }
    v3d_CUtilEyeRef& operator=(v3d_CUtilEyeRef&& other) noexcept {
        if (this != &other) {
            Reset();
            TakePlaceOf(other);
        }
        return *this;
    }
    virtual ~v3d_CUtilEyeRef() { Unlink(); }

    /// Leaves the current target and attaches at the end of the new target's list (none for null).
    /// Setting the current target again moves the eye to the end of its list.
    void Set(v3d_CUtilEyeBase* target) noexcept;
    void Reset() noexcept { Unlink(); }
    v3d_CUtilEyeBase* GetTarget() const noexcept { return m_target; }

protected:
    /// Called after the target died and this eye was cleared; this eye may be destroyed inside.
    virtual void OnTargetLost() {}

private:
    friend class v3d_CUtilEyeBase;

    void Unlink() noexcept;
    void TakePlaceOf(v3d_CUtilEyeRef& other) noexcept;

    v3d_CUtilEyeBase* m_target = nullptr;
    v3d_CUtilEyeRef* m_prev = nullptr;
    v3d_CUtilEyeRef* m_next = nullptr;
};

/// An eye on a T; reads as null once the T is gone.
template <class T>
class v3d_CUtilEye : public v3d_CUtilEyeRef {
public:
    v3d_CUtilEye() noexcept = default;
    v3d_CUtilEye(T* target) noexcept : v3d_CUtilEyeRef(Watched(target)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> v3d_CUtilEye(const v3d_CUtilEye<U>& other)
    noexcept : v3d_CUtilEyeRef(Watched(other.Get())) {}

    v3d_CUtilEye& operator=(T* target) noexcept {
        if (Get() != target) Set(target);
        return *this;
    }

    void Set(T* target) noexcept { v3d_CUtilEyeRef::Set(Watched(target)); }
    T* Get() const noexcept { return static_cast<T*>(GetTarget()); }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return GetTarget() != nullptr; }

private:
    static v3d_CUtilEyeBase* Watched(T* target) noexcept { return target; }
};

/// An eye that calls a member function of its owner when its target dies; the owner may destroy
/// itself, and so this eye, inside that call. It is bound to its owner, so it is neither copied nor moved.
template <class T, class U>
class v3d_CUtilEyeNotify : public v3d_CUtilEye<T> {
public:
    using Callback = void (U::*)();

    v3d_CUtilEyeNotify(U* owner, Callback onLost) noexcept : m_owner(owner), m_onLost(onLost) {}
    v3d_CUtilEyeNotify(const v3d_CUtilEyeNotify&) = delete;
    v3d_CUtilEyeNotify& operator=(const v3d_CUtilEyeNotify&) = delete;

    using v3d_CUtilEye<T>::operator=;

protected:
    void OnTargetLost() override {
        if (m_owner != nullptr && m_onLost != nullptr) (m_owner->*m_onLost)();
    }

private:
    U* m_owner;
    Callback m_onLost;
};
