/// The counting and the device link shared by the layer's objects. Internal to src/platform/gpu.
///
/// A device keeps a list of the objects that hold OpenGL names of its context. When the device goes
/// while some of them are still held, it frees their OpenGL names and cuts the link; such orphans
/// then refuse every call that would need the device.
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/gpu/d3d9.h"

namespace platform::gpu {

class GlDevice;

/// The count of an object that owns itself; `Release` to 0 deletes it.
template <class Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG m_refs = 1;
};

/// A counted reference: adds one when it takes a pointer, drops one when it lets go.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_p(p) {  // implicit: stands for the pointer
        if (m_p) m_p->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_p) {}
    Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~Ref() {
        if (m_p) m_p->Release();
    }
    /// Takes over a reference the caller already holds.
    static Ref Adopt(T* p) {
        Ref r;
        r.m_p = p;
        return r;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    /// Hands one reference to an out pointer of the device interface.
    template <class U>
    void CopyTo(U** out) const {
        *out = m_p;
        if (m_p) m_p->AddRef();
    }

private:
    T* m_p = nullptr;
};

/// The layer's own object of class T behind an interface pointer; null for any other implementation.
/// The class is final, so its exact type decides: one comparison, where a cast would search the
/// class hierarchy on every setter the device is given an object by.
template <class T, class Interface>
T* OwnObject(Interface* object) {
    static_assert(std::is_final_v<T> && std::is_base_of_v<Interface, T>);
    return object != nullptr && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}

/// Something holding OpenGL names of a device's context.
class DeviceChild {
public:
    explicit DeviceChild(GlDevice* device);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    /// Null once orphaned.
    GlDevice* GetDevice() const { return m_device; }
    /// The device is going: free the OpenGL names (its context is current).
    virtual void FreeGl() = 0;

private:
    friend class GlDevice;
    GlDevice* m_device;
    DeviceChild* m_prev = nullptr;
    DeviceChild* m_next = nullptr;
};

}  // namespace platform::gpu
