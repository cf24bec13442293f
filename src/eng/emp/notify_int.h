/// An observer that calls a member operation of its owner with an object id: how a stage learns which
/// of its objects a change notice concerns (a position's parent moved, a mode's clock advanced).
///
/// The owner holds the observer (usually inside the record of that id) and outlives it; the observer
/// is one-shot like every `v3d_CUtilNotify`, and destroying it detaches it.
#pragma once

#include "util/cont/notify.h"

template <class T>
class v3d_CEngEmpNotifyObjInt final : public v3d_CUtilNotify {
public:
    using Callback = void (T::*)(int id);

    v3d_CEngEmpNotifyObjInt() noexcept = default;
    v3d_CEngEmpNotifyObjInt(T* owner, Callback callback, int id) noexcept
        : m_owner(owner), m_callback(callback), m_id(id) {}

    void Set(T* owner, Callback callback, int id) noexcept {
        m_owner = owner;
        m_callback = callback;
        m_id = id;
    }
    int GetId() const noexcept { return m_id; }

    void OnNotify() override {
        if (m_owner != nullptr && m_callback != nullptr) (m_owner->*m_callback)(m_id);
    }

private:
    T* m_owner = nullptr;
    Callback m_callback = nullptr;
    int m_id = 0;
};
