/*
 * Builds positions at set-up, links them through parent and mode slots, and keeps the resulting
 * one in m_pos, which GetPos then answers with. The skeleton gets its engine state from a state
 * actor; the other actors take it from the position of the actor they name, so that actor must
 * already have its position when they are set up. Bones are addressed by the index that the
 * skeleton's generator gives for their name. Links are made inside guards, so a refused one is
 * reported and set-up continues after the guarded block.
 */
#include "mod/engobj/bone_actors.h"

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/number_text.h"

namespace {

// No translation and the unit quaternion with w last, so a position set to it adds no movement of
// its own.
constexpr v3d_EngTranslQuatf kIdentity{{0, 0, 0}, {0, 0, 0, 1}};

/// The index of the generator's float parameter of that name (the bone names of a skeleton); -1
/// without a position or generator.
int BoneIndex(v3d_CEngPos* skel, const v3d_CUtilStr& bone) {
    // The index serves two purposes: the attachment appends it to a generator name, and the
    // controller uses it as the number of the skeleton's parent slot.
    v3d_CEngPosGen* gen = skel != nullptr ? skel->GetPosGen() : nullptr;
    return gen != nullptr ? gen->FindMode(bone) : -1;
}

}  // namespace

// Null until InitActor has made a position, and it stays null if the state or the position it
// depends on was missing.
v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjBoneBase::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

void v3d_CModEngObjBoneSkel::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, instActor, instInfo, posGen, posGenInfo;
    v3d_CUtilArray<v3d_CUtilStr> names;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.ExtractStr(instActor, instInfo, "inst_actor", true, {});
    cfg.ExtractStrArray(names, "inst_names", true);
    cfg.ExtractStr(posGen, posGenInfo, "posgen", true, {});
    cfg.Finish();
    // Registered before the state is looked up, so the actor can be found by name even when it
    // ends up without a position.
    cfg.Register(m_entry);

    if (const v3d_CUtilPtr<v3d_CEngState> s =
            v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, state))) {
        const v3d_CUtilPtr<v3d_CEngPosGen> gen = s->GetPosGen(posGenInfo, posGen);
        // Without a generator the position is still made, with an empty name and no generator set.
        m_pos = s->NewPos(posGenInfo, gen ? gen->GetName() : v3d_CUtilStr());
        m_pos->SetPosGen(gen.Get());
        m_pos->SetEnable(true);
    }
    v3d_CFrmActor* provider = v3d_FrmFindActorReq(scope, instInfo, instActor);
    for (const v3d_CUtilStr& name : names) {
        const v3d_CUtilPtr<v3d_CEngInst> inst = v3d_ModEngUtilSelectInstObj(instInfo, this, provider, name);
        if (!inst) continue;
        v3d_ModEngGuarded(*this, [&] {
            inst->SetAnimPosAt(0, m_pos.Get());
            // A count of 1 leaves the skeleton as the instance's only animation position, whatever
            // other slots were in use before.
            inst->SetAnimPosCount(1);
        });
    }
}

void v3d_CModEngObjBoneSkel::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

void v3d_CModEngObjBoneAnim::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr prev, prevInfo, posGen, posGenInfo;
    v3d_CUtilQlmChunkArray anims;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(prev, prevInfo, "prev_actor", true, {});
    cfg.ExtractStr(posGen, posGenInfo, "posgen", true, {});
    cfg.ExtractChunkArray(anims, "anims", true);
    cfg.Finish();

    const v3d_CUtilPtr<v3d_CEngPos> q =
        v3d_ModEngUtilGetPosObj(prevInfo, this, v3d_FrmFindActorReq(scope, prevInfo, prev));
    v3d_CUtilPtr<v3d_CEngPosGen> gen;
    if (q && q->GetState() != nullptr) {
        v3d_CEngState* s = q->GetState();
        gen = s->GetPosGen(posGenInfo, posGen);
        m_pos = s->NewPos(posGenInfo, gen ? gen->GetName() : v3d_CUtilStr());
        m_pos->SetPosGen(gen.Get());
        m_pos->SetEnable(true);
        v3d_ModEngGuarded(*this, [&] {
            // Replaces whatever parent was in slot 0, and the count of 1 drops any further ones,
            // so the animation position alone drives the previous actor's position.
            q->SetParentAt(0, m_pos.Get());
            q->SetParentCount(1);
        });
    }
    // One extractor is reused for the entries: Assign points it at the next one, and Finish closes
    // each before the following Assign.
    v3d_CUtilQlmExtract each;
    for (const v3d_CUtilQlmChunkPtr& anim : anims) {
        each.Assign(GetMsgHandler(), anim);
        // -1 stands for "no slot": an index that is missing or negative leaves the matching mode
        // slot untouched.
        int fadeIdx = -1, animIdx = -1, durationIdx = -1;
        v3d_CUtilStr fadeActor, fadeInfo, animActor, animInfo;
        float velScale = 0.0F;
        each.Require("fade_mode_idx", fadeIdx, -1).Require("anim_mode_idx", animIdx, -1);
        each.Get("duration_idx", durationIdx, -1);
        each.ExtractStr(fadeActor, fadeInfo, "fade_mode_actor", true, {});
        each.ExtractStr(animActor, animInfo, "anim_mode_actor", true, {});
        each.Get("anim_vel_scale", velScale, 0.0F);
        each.Finish();
        const v3d_CUtilPtr<v3d_CEngMode> fade =
            v3d_ModEngUtilGetModeObj(fadeInfo, this, v3d_FrmFindActorReq(scope, fadeInfo, fadeActor));
        const v3d_CUtilPtr<v3d_CEngMode> mode =
            v3d_ModEngUtilGetModeObj(animInfo, this, v3d_FrmFindActorReq(scope, animInfo, animActor));
        // Without a generator or a "duration_idx" the duration is 0, which switches off the
        // velocity step below.
        const float duration = gen && durationIdx >= 0 ? gen->GetModeDuration(durationIdx) : 0.0F;
        // A scale of 2.0 with a duration of 4.0 gives a velocity of 0.5. The tests prevent a
        // division by zero and leave the mode's own velocity alone when "anim_vel_scale" is
        // absent.
        if (velScale > 0.0F && duration > 0.0F && mode) mode->SetVel(velScale / duration);
        // Skipped here and not before the loop, so the keys of each entry are still read and
        // checked when there is no position to fill.
        if (!m_pos) continue;
        v3d_ModEngGuarded(*this, [&] {
            if (fadeIdx >= 0) m_pos->SetModeAt(fadeIdx, fade.Get());
            if (animIdx >= 0) m_pos->SetModeAt(animIdx, mode.Get());
        });
    }
}

void v3d_CModEngObjBoneAnim::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

void v3d_CModEngObjBoneAttach::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr parent, parentInfo, parentName, skel, skelInfo, bone, boneInfo, prefix, prefixInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(parent, parentInfo, "parent_actor", true, {});
    cfg.Require("parent_name", parentName);
    cfg.ExtractStr(skel, skelInfo, "skel_actor", true, {});
    cfg.ExtractStr(bone, boneInfo, "bone_name", true, {});
    cfg.ExtractStr(prefix, prefixInfo, "select_posgen_prefix", true, {});
    ReadPlacement(cfg);
    cfg.Finish();
    cfg.Register(m_entry);

    const v3d_CUtilPtr<v3d_CEngPos> r =
        v3d_ModEngUtilSelectPosObj(parentInfo, this, v3d_FrmFindActorReq(scope, parentInfo, parent), parentName);
    const v3d_CUtilPtr<v3d_CEngPos> k =
        v3d_ModEngUtilGetPosObj(skelInfo, this, v3d_FrmFindActorReq(scope, skelInfo, skel));
    v3d_CEngState* s = k ? k->GetState() : nullptr;
    // Without a skeleton position there is no state to create anything in; the actor stays
    // registered but has no position.
    if (s == nullptr) return;
    const int n = BoneIndex(k.Get(), bone);
    if (n < 0) return ReportError(kNotFound, boneInfo, bone);
    // The prefix "sel_" and bone index 7 give "sel_7", which names both the generator to fetch and
    // the follower position made for it.
    const v3d_CUtilStr selectName = prefix + v3d_UtilIntToStr(n);
    const v3d_CUtilPtr<v3d_CEngPosGen> select = s->GetPosGen(prefixInfo, selectName);
    const v3d_CUtilPtr<v3d_CEngPos> follower = s->NewPos(prefixInfo, selectName);
    // m_pos is assigned late in this block. A refusal before that leaves it null; one while the
    // combined position is being linked leaves it set but not yet enabled.
    v3d_ModEngGuarded(*this, [&] {
        follower->SetPosGen(select.Get());
        follower->SetParentAt(0, k.Get());
        follower->SetEnable(true);
        const v3d_CUtilPtr<v3d_CEngPos> placed = PlaceOnBone(*s, *follower, boneInfo, bone);
        if (!r) {
            m_pos = placed;
            return;
        }
        // The combined position has the bone's position as parent 0 and the further parent as
        // parent 1.
        m_pos = s->NewPos(boneInfo, bone);
        m_pos->SetTransf(kIdentity);
        m_pos->SetParentAt(0, placed.Get());
        m_pos->SetParentAt(1, r.Get());
        m_pos->SetEnable(true);
    });
}

void v3d_CModEngObjBoneAttach::ReadPlacement(v3d_CFrmConfig&) {}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjBoneAttach::PlaceOnBone(v3d_CEngState&, v3d_CEngPos& bonePos,
                                                                const v3d_CUtilStr&, const v3d_CUtilStr&) {
    // Hands back the object it was given, so without a further parent m_pos is the follower
    // itself.
    return &bonePos;
}

void v3d_CModEngObjBoneAttach::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

void v3d_CModEngObjBoneCtrl::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr prev, prevInfo, bone, boneInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(prev, prevInfo, "prev_actor", true, {});
    cfg.ExtractStr(bone, boneInfo, "bone", true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    const v3d_CUtilPtr<v3d_CEngPos> k =
        v3d_ModEngUtilGetPosObj(prevInfo, this, v3d_FrmFindActorReq(scope, prevInfo, prev));
    // The controller is made before the bone is looked up, so an unknown bone still leaves a
    // position that can be moved but drives nothing.
    if (k && k->GetState() != nullptr) {
        m_pos = k->GetState()->NewPos(boneInfo, bone);
        m_pos->SetTransf(kIdentity);
        m_pos->SetEnable(true);
    }
    // BoneIndex accepts a null skeleton and answers -1, so a missing previous position is also
    // reported as a bone that was not found.
    const int n = BoneIndex(k.Get(), bone);
    if (n < 0) return ReportError(kNotFound, boneInfo, bone);
    // Bone index 5 means parent slot 5 of the skeleton. k needs no test of its own: m_pos exists
    // only if k did.
    if (m_pos) v3d_ModEngGuarded(*this, [&] { k->SetParentAt(n, m_pos.Get()); });
}

void v3d_CModEngObjBoneCtrl::DumpInfo(v3d_FrmLines& lines) {
    DumpPosInfo(lines);
}

void v3d_CModEngObjBoneCtrl::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}
