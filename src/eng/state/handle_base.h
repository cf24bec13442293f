/// What every handle implementation shares: its state, id, source and name, and the rules for
/// setters that take another handle.
///
/// The handle holds a counted reference to its state, released last of all its members. The
/// same-state check throws the state's mismatch message, with the handle's source as argument 0,
/// for a handle of another state; nothing has changed when it throws. Main thread only.
#pragma once

#include "eng/interf/eng_handle.h"
#include "eng/state/state_imp.h"
#include "util/base/ptr.h"
#include "util/cont/ptr_array.h"

template <class Interface>
class v3d_CEngImpHandle : public Interface {
public:
    v3d_CEngState* GetState() override { return m_state.Get(); }
    int GetId() const override { return m_id; }
    v3d_CUtilStr GetSource() const override { return m_source; }
    v3d_CUtilStr GetName() const override { return m_name; }

protected:
    v3d_CEngImpHandle(v3d_CEngImpState& state, int id, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
        : m_state(&state), m_id(id), m_source(source), m_name(name) {}

    v3d_CEngImpState& State() const noexcept { return *m_state; }
    v3d_CEngEmpBase& Head() const noexcept { return m_state->GetHead(); }
    const v3d_CEngEmpStore& Store() const noexcept { return m_state->GetStore(); }
    v3d_CEngEmpSim& Sim() const noexcept { return m_state->GetSim(); }

    /// Throws for a handle of another state; null passes.
    void CheckSame(v3d_CEngHandle* other) const {
        if (other != nullptr) m_state->CheckSameState(nullptr, m_source, other->GetState());
    }

    /// A reference setter: the check, then nothing for the remembered handle, else send the new id
    /// (0 for null) and remember the handle.
    template <class T, class Send>
    void SetRef(v3d_CUtilPtr<T>& held, T* handle, Send send) {
        CheckSame(handle);
        if (held.Get() == handle) return;
        send(handle != nullptr ? handle->GetId() : 0);
        held = handle;
    }

    /// A slot setter: the check, a negative index ignored, nothing when the slot already holds the
    /// handle, else send and set the slot, growing the list to index + 1.
    template <class T, class Send>
    void SetSlot(v3d_CUtilPtrArrayBase<T>& slots, int index, T* handle, Send send) {
        CheckSame(handle);
        if (index < 0) return;
        if (slots.IsValidIdx(index) && slots.GetAt(index) == handle) return;
        send(handle != nullptr ? handle->GetId() : 0);
        slots.SetAtGrow(index, handle);
    }

    /// A count setter of a handle's own slot list: a negative count or the current one is ignored.
    template <class T, class Send>
    void SetSlotCount(v3d_CUtilPtrArrayBase<T>& slots, int count, Send send) {
        if (count < 0 || count == slots.GetCount()) return;
        send();
        slots.SetCount(count);
    }

    template <class T>
    static T* SlotAt(const v3d_CUtilPtrArrayBase<T>& slots, int index) {
        return slots.IsValidIdx(index) ? slots.GetAt(index) : nullptr;
    }

private:
    v3d_CUtilPtr<v3d_CEngImpState> m_state;
    int m_id;
    v3d_CUtilStr m_source;
    v3d_CUtilStr m_name;
};
