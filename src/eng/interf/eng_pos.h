/// The position handle: a transform node with a local transform, parent positions, modes, switch
/// values, an optional position generator, model and physics state.
///
/// Stored values come from the store; transforms from the simulation, which re-evaluates the position
/// on demand. Transforms are 7 floats (translation, then a quaternion), local ones in the parent's
/// frame, total ones in world space; the all-zero transform is the answer for a position without a
/// valid one. Parents are concatenated into one world transform; a skeleton or a physics state gives
/// several. The handle keeps counted references to its parents, modes, generator and model; the state
/// knows only their ids.
///
/// `GetIncarn` tells positions of one state apart although ids are reused; `GetSerial` tells position
/// handles apart over the whole process, across states and loaded games. A parent that would close a
/// cycle throws "Circular position dependency definition." (key "eng/user_imp/eng_pos.circular") and
/// changes nothing. Negative indices are ignored by setters and give null or 0 from getters.
#pragma once

#include <atomic>
#include <cstdint>

#include "eng/interf/emp_commands.h"
#include "eng/interf/eng_handle.h"
#include "util/cont/array.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngMode;
class v3d_CEngModel;
class v3d_CEngPosGen;

class v3d_CEngPos : public v3d_CEngHandle {
public:
    v3d_CEngPos() noexcept : m_serial(NextSerial()) {}

    /// Unique among all position handles made in this process, from 1 upwards; never reused.
    std::int64_t GetSerial() const noexcept { return m_serial; }

    virtual int GetIncarn() const = 0;
    /// Re-evaluates; true when the position has a world transform.
    virtual bool IsValid() = 0;
    /// Re-evaluates; the first world transform.
    virtual v3d_EngTranslQuatf GetTotalTransf() = 0;
    /// The first world transform of the last evaluation, without re-evaluating.
    virtual v3d_EngTranslQuatf GetLastTotalTransf() = 0;
    /// Those of the alias position when an alias is set, else this position's.
    virtual v3d_EngTranslQuatf GetAliasTotalTransf() = 0;
    virtual v3d_EngTranslQuatf GetAliasLastTotalTransf() = 0;
    /// Tells the simulation directly, never through the pipeline, so the alias is never sent; -1 for
    /// none (the initial value).
    virtual void SetAlias(int aliasId) = 0;
    /// Re-evaluates and appends every world transform; appends nothing when invalid.
    virtual void GetTotalTransfArray(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) = 0;
    virtual void GetTotalTransfList(v3d_CUtilArray<v3d_EngTranslQuatf>& out) = 0;
    virtual void SetEnable(bool on) = 0;
    virtual bool GetEnable() = 0;
    /// Sends always.
    virtual void IncJumpCount() = 0;
    virtual int GetJumpCount() const = 0;
    virtual void SetPosGen(v3d_CEngPosGen* posGen) = 0;
    virtual v3d_CEngPosGen* GetPosGen() const = 0;
    /// Sends when any of the 7 floats differs from the local transform last set.
    virtual void SetTransf(const v3d_EngTranslQuatf& transf) = 0;
    virtual v3d_EngTranslQuatf GetTransf() = 0;
    /// True when other is this position or one of its ancestors; false for null.
    virtual bool DependsOn(v3d_CEngPos* other) = 0;
    virtual void SetParentCount(int count) = 0;
    virtual int GetParentCount() const = 0;
    /// Grows the parent slots to index + 1 when needed.
    virtual void SetParentAt(int index, v3d_CEngPos* parent) = 0;
    virtual v3d_CEngPos* GetParentAt(int index) const = 0;
    virtual void SetModeCount(int count) = 0;
    virtual int GetModeCount() const = 0;
    virtual void SetModeAt(int index, v3d_CEngMode* mode) = 0;
    virtual v3d_CEngMode* GetModeAt(int index) const = 0;
    virtual void SetSwitchCount(int count) = 0;
    virtual int GetSwitchCount() const = 0;
    virtual void SetSwitchAt(int index, int value) = 0;
    virtual int GetSwitchAt(int index) const = 0;
    virtual void SetModel(v3d_CEngModel* model) = 0;
    virtual v3d_CEngModel* GetModel() const = 0;
    /// The physics description's name; sends always.
    virtual void SetPhys(const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilStr GetPhys() const = 0;
    /// Sets the physics state's two transforms directly on the simulation, never through the pipeline.
    virtual void SetPhysStateLocal(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) = 0;
    /// Both all zero, then the physics state's transforms when there is one; true when there is.
    virtual bool GetPhysState(v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) = 0;

private:
    static std::int64_t NextSerial() noexcept {
        static std::atomic<std::int64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    std::int64_t m_serial;
};
