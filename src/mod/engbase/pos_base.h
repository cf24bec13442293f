/// The position actor base: the transformation vocabulary and a position vocabulary (enable flag,
/// generator, parents, modes, switches) for every actor bound to an engine position, and the helpers
/// through which actors fetch a position or an instance from another actor by name.
///
/// Which position an actor is bound to is its own business: it answers `GetPos`; the base never
/// stores a position. The base keeps one value, the selected slot (0 at first; it survives saving and
/// rebinding), which every command whose name ends in "_at" uses: the position handle decides what an
/// index means, but no setter lets a list grow beyond `kSlotLimit` entries, so that one number in a
/// file cannot claim gigabytes. Commands on a missing position do nothing; queries answer 0, 0.0, "",
/// null or the all-zero transformation. Objects of the wrong class are reported and used as null.
/// Naming and binding that a component does not support are reported as errors through the actor's
/// message handler, and the binding stays. The vocabulary is listed once, in pos_base.cpp.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_pos.h"
#include "mod/engbase/transf_base.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/ptr_array.h"

class v3d_CCompSerCtx;
class v3d_CEngHandle;
class v3d_CEngInst;
class v3d_CEngMode;

class v3d_CModEngUtilPosBase : public v3d_CModEngUtilTransfBase {
public:
    /// Binds to the position of that name. By default an empty name does nothing and any other is
    /// reported as not supported.
    virtual void SelectPos(v3d_CFrmActor* requester, const v3d_CUtilStr& name);
    /// Binds to the given position (or none). By default reported as not supported.
    virtual void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos);
    /// The bound position, counted, or null (the default).
    virtual v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester);

    /// On the bound position: its local and total transformation, `SetTransf`, `IncJumpCount`.
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    void JumpTransf(v3d_CFrmActor* requester) override;

    // Every slot runs its row of the vocabulary, or hands the command on to the base.
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
    /// The actor's default: no lines. Position components call `DumpPosInfo`.
    void DumpInfo(v3d_FrmLines& lines) override;

    int GetSelectedSlot() const noexcept { return m_slot; }
    void SetSelectedSlot(int slot) noexcept { m_slot = slot; }

    /// The longest slot list the setters let a handle grow to: what a state command stream carries.
    static constexpr int kSlotLimit = 1 << 16;
    /// The selected slot for a setter; a slot beyond the limit is reported (info as argument 0) and
    /// answered as -1, which handles ignore.
    int GetSlotToSet(const v3d_CUtilStr& info);
    /// The count for a setter, or -1 after the same report.
    int CheckSlotCount(const v3d_CUtilStr& info, int count);

    /// The first step of every position component's `Serialize`: the actor base state, then the
    /// selected slot. The position itself is the component's to write.
    void SerializePosBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
    /// "Pos=", "Pos.PosGen=", one "Pos.Mode[i]=" per mode, then the transformation lines.
    void DumpPosInfo(v3d_FrmLines& lines);

private:
    int m_slot = 0;
};

/// An engine object as `"name" "source"`, or "null".
v3d_CUtilStr v3d_DescribeObj(v3d_CEngHandle* handle);

/// The answer of the actor to "get_posobj" as a position; null without actor or for another class
/// (reported through the requester's handler).
v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilGetPosObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                  v3d_CFrmActor* actor);
/// "select_pos" with the name on the actor, then `v3d_ModEngUtilGetPosObj`.
v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilSelectPosObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                     v3d_CFrmActor* actor, const v3d_CUtilStr& name);
/// `v3d_ModEngUtilSelectPosObj` for each name in order; every position found is appended.
void v3d_ModEngUtilSelectPosObjArray(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor,
                                     std::span<const v3d_CUtilStr> names,
                                     v3d_CUtilPtrArrayBase<v3d_CEngPos>& positions);
/// The answer of the actor to "get_modeobj" as a mode, checked as `v3d_ModEngUtilGetPosObj` does.
v3d_CUtilPtr<v3d_CEngMode> v3d_ModEngUtilGetModeObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                    v3d_CFrmActor* actor);
/// The same for instances, with "get_instobj" and "select_inst".
v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilGetInstObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                    v3d_CFrmActor* actor);
v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilSelectInstObj(const v3d_CUtilStr& info, v3d_CFrmActor* requester,
                                                       v3d_CFrmActor* actor, const v3d_CUtilStr& name);
void v3d_ModEngUtilSelectInstObjArray(const v3d_CUtilStr& info, v3d_CFrmActor* requester, v3d_CFrmActor* actor,
                                      std::span<const v3d_CUtilStr> names,
                                      v3d_CUtilPtrArrayBase<v3d_CEngInst>& instances);
