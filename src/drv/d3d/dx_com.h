/// The holder of one reference to a graphics-device object (platform/gpu/d3d9.h), so that every device
/// object the driver keeps is released exactly once, whichever way it leaves.
///
/// Assigning a pointer takes a reference to it before the old one is released, so assigning the held
/// object to itself is safe; `Adopt` takes over the reference a creating call handed out. Null is
/// allowed everywhere. Main thread only, as the device.
#pragma once

#include <utility>

template <class T>
class v3d_CDrvDxCom {
public:
    v3d_CDrvDxCom() noexcept = default;
    /// Adds a reference.
    explicit v3d_CDrvDxCom(T* object) noexcept : m_object(object) {
        if (m_object != nullptr) m_object->AddRef();
    }
    v3d_CDrvDxCom(const v3d_CDrvDxCom& other) noexcept : v3d_CDrvDxCom(other.m_object) {}
    v3d_CDrvDxCom(v3d_CDrvDxCom&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~v3d_CDrvDxCom() { Reset(); }

    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): retains the new before it releases the old
    v3d_CDrvDxCom& operator=(const v3d_CDrvDxCom& other) noexcept {
        Assign(other.m_object);
        return *this;
    }
    v3d_CDrvDxCom& operator=(v3d_CDrvDxCom&& other) noexcept {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    /// Adds a reference to the new object, then releases the old one.
    void Assign(T* object) noexcept {
        if (object != nullptr) object->AddRef();
        T* old = std::exchange(m_object, object);
        if (old != nullptr) old->Release();
    }
    /// Takes over a reference the caller owns (the out-argument of a creating call).
    void Adopt(T* object) noexcept {
        T* old = std::exchange(m_object, object);
        if (old != nullptr) old->Release();
    }
    void Reset() noexcept { Adopt(nullptr); }

    /// The slot a creating call writes its new object into; whatever was held is released first.
    T** Out() noexcept {
        Reset();
        return &m_object;
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
