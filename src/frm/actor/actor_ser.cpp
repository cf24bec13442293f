/*
 * Moves actor references and maths values between memory and a serialization context, with the
 * context's direction choosing between the write and the read branch. Actor reads pass through one
 * cast, so an object of the wrong class is refused before any reference is set. Composite values
 * are built from the smaller helpers, whose call order is the stored order.
 */
#include "frm/actor/actor_ser.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/env.h"

namespace {

constexpr v3d_UtilMsgDef kActorNotGiven{"frm/actor/frm_serutil.actor_not_given",
                                        "[0:]Referenced actor \"[1]\" of type \"[2]\" is not a given actor."};

v3d_CFrmActor* AsActor(const v3d_CUtilStr& info, v3d_CCompObj* object) {
    return v3d_CompObjCast<v3d_CFrmActor>(nullptr, info, object);
}

}  // namespace

void v3d_CFrmActor::SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    // Reading overwrites m_name while info is still in use, so info has to be a copy; it keeps the
    // name from before the load.
    const v3d_CUtilStr info = m_name;
    v3d_CompSerObjRef(ctx, info, m_env);
    v3d_CompSer(ctx, info, m_name, m_state);
    // Reading sets m_state directly, so the owner is told here, once the name and state are both
    // in place.
    if (!ctx.IsWriting() && m_owner != nullptr) m_owner->ActorStateChanged(this);
}

void v3d_FrmSerWriteActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmActor* actor, bool strong) {
    v3d_CompSerWriteObj(ctx, info, actor, strong);
}

v3d_FrmActorPtr v3d_FrmSerReadActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // The counted pointer keeps the object alive until the returned pointer has taken its own
    // reference.
    const v3d_CUtilPtr<v3d_CCompSerObj> object = v3d_CompSerReadObj(ctx, info);
    return AsActor(info, object.Get());
}

void v3d_FrmSerActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmActorPtr& actor) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteActor(ctx, info, actor.Get(), true);
    } else {
        actor = v3d_FrmSerReadActor(ctx, info);
    }
}

void v3d_FrmSerActorEye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CFrmActor>& eye) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteActor(ctx, info, eye.Get(), false);
    } else {
        // The temporary reference ends with this statement; from then on the eye alone does not
        // keep the actor alive.
        eye = v3d_FrmSerReadActor(ctx, info).Get();
    }
}

void v3d_FrmSerActorEyeRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CFrmActor>& eye) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObjRef(ctx, info, eye.Get());
    } else {
        eye = AsActor(info, v3d_CompSerReadObjRef(ctx, info));
    }
}

void v3d_FrmSerCheckGiven(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_CFrmActor* actor) {
    if (!ctx.IsWriting() || actor == nullptr) return;
    // The context asks by identity only; it changes nothing.
    auto* object = const_cast<v3d_CFrmActor*>(actor);
    if (!ctx.IsWritten(info, object)) {
        v3d_UtilMsgThrow(kActorNotGiven, info, actor->GetName(), v3d_CompGetTypeName(actor));
    }
}

void v3d_FrmSerVec3f(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmVec3f& value) {
    v3d_CompSer(ctx, info, value.x, value.y, value.z);
}

void v3d_FrmSerQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmQuatf& value) {
    v3d_CompSer(ctx, info, value.x, value.y, value.z, value.w);
}

void v3d_FrmSerWriteTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_FrmTranslQuatf& value) {
    // The shared helper takes a mutable reference because it can also read, so a const value goes
    // through a copy; the context must be a writing one.
    v3d_FrmTranslQuatf copy = value;
    v3d_FrmSerTranslQuat(ctx, info, copy);
}

void v3d_FrmSerReadTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmTranslQuatf& value) {
    v3d_FrmSerTranslQuat(ctx, info, value);
}

void v3d_FrmSerTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmTranslQuatf& value) {
    v3d_FrmSerVec3f(ctx, info, value.t);
    v3d_FrmSerQuat(ctx, info, value.q);
}
