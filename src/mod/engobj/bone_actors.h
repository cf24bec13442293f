/// The bone actors: the position graph that animates a skinned character, built once at set-up with
/// the standard position generators, each actor then a plain position actor over what it made.
///
/// - "boneskel": a skeleton position (its generator from "posgen"), animation position 0 of each
///   instance selected by "inst_names";
/// - "boneanim": a bone-animation position that becomes the only parent of the "prev_actor"'s
///   position, with each animation's fade and animation modes in its mode slots; "anim_vel_scale" over
///   the animation's duration becomes the animation mode's velocity. Not registered under its name;
/// - "boneattach": a position that follows one bone of the "skel_actor"'s skeleton (a selection
///   generator named by the prefix and the bone index), optionally combined with a further parent;
/// - "bonectrl": a controller position in the skeleton's parent slot of one bone, so that the
///   transformation vocabulary on this actor moves that bone relative to its rest pose.
///
/// Missing actors, states or positions skip the steps that need them; a bone the skeleton lacks is
/// reported ("attach_not_found": nothing made; "bone_not_found": the controller is made but not
/// plugged in). The held position cannot be replaced from outside. Main thread only.
#pragma once

#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

class v3d_CEngState;
class v3d_CFrmConfig;

/// The held position of a bone actor.
class v3d_CModEngObjBoneBase : public v3d_CModEngUtilPosBase {
public:
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

protected:
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};

class v3d_CModEngObjBoneSkel final : public v3d_CModEngObjBoneBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The position base part, the registration and the position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CFrmAdminEntry m_entry;
};

class v3d_CModEngObjBoneAnim final : public v3d_CModEngObjBoneBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The position base part and the position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};

/// A derived attachment places something of its own on the bone: it reads its keys in
/// `ReadPlacement` and hangs its position from the bone position in `PlaceOnBone`; that position
/// then takes the bone position's place, alone or combined with the further parent.
class v3d_CModEngObjBoneAttach : public v3d_CModEngObjBoneBase {
public:
    static constexpr v3d_UtilMsgDef kNotFound{"mod/engobj/mod_engobj_boneskel.attach_not_found",
                                              "[0:]Attachment bone \"[1]\" not found."};

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The position base part, the registration and the position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

protected:
    /// Keys read after "select_posgen_prefix", before the unread ones are reported; none here.
    virtual void ReadPlacement(v3d_CFrmConfig& cfg);
    /// The position that stands for the bone, made in the skeleton's state with the bone's name;
    /// here the bone position itself.
    virtual v3d_CUtilPtr<v3d_CEngPos> PlaceOnBone(v3d_CEngState& state, v3d_CEngPos& bonePos,
                                                  const v3d_CUtilStr& boneInfo, const v3d_CUtilStr& bone);

private:
    v3d_CFrmAdminEntry m_entry;
};

/// Saves its registration too, so that a loaded controller is found by its name again.
class v3d_CModEngObjBoneCtrl final : public v3d_CModEngObjBoneBase {
public:
    static constexpr v3d_UtilMsgDef kNotFound{"mod/engobj/mod_engobj_bonectrl.bone_not_found",
                                              "[0:]Bone \"[1]\" not found."};

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    /// The position base part, the registration and the position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CFrmAdminEntry m_entry;
};
