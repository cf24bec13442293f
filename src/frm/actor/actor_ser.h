/// Storing actors inside component state: actor references as object elements, the check that a
/// referenced actor is part of the store, and the maths values that actor state holds.
///
/// Every helper named without Write or Read works both ways and is called in the same place of one
/// `Serialize` body for writing and for reading. With the `v3d_CompSerValue` overloads below and those
/// of admin_ser.h, a storable actor lists its members once:
///
///     void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
///         SerializeBase(ctx, info);
///         v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_target, m_onCmd, m_on);
///     }
///
/// Strong references carry the actor's content; weak ones only its identity, whose content must come
/// from a strong reference elsewhere. Failures are serialization errors or wrong-type messages,
/// always thrown; they end the store or the load.
#pragma once

#include <concepts>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// Writes the actor (null allowed) as an object element.
void v3d_FrmSerWriteActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmActor* actor, bool strong);
/// Reads an object element; a non-null object that is no actor throws the wrong-type message.
v3d_FrmActorPtr v3d_FrmSerReadActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
/// Written strong; reading replaces the reference.
void v3d_FrmSerActor(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmActorPtr& actor);
/// Written weak; reading sets the eye to the actor read, or empties it.
void v3d_FrmSerActorEye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CFrmActor>& eye);
/// The eye's target as a reference to an object the context already knows.
void v3d_FrmSerActorEyeRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CFrmActor>& eye);
/// When writing, throws "frm/actor/frm_serutil.actor_not_given" for a non-null actor that the context
/// has neither written nor been given as known; nothing when reading.
void v3d_FrmSerCheckGiven(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_CFrmActor* actor);

/// x, y, z.
void v3d_FrmSerVec3f(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmVec3f& value);
/// x, y, z, w, as the quaternion stores them.
void v3d_FrmSerQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmQuatf& value);
/// The translation x, y, z, then the quaternion.
void v3d_FrmSerWriteTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_FrmTranslQuatf& value);
void v3d_FrmSerReadTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmTranslQuatf& value);
void v3d_FrmSerTranslQuat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmTranslQuatf& value);

// The same for `v3d_CompSer`, so that a `Serialize` body lists its members in one line: a counted
// actor is owned and written strong, an eye only watches and is written weak.

inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmVec3f& v) {
    v3d_FrmSerVec3f(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmQuatf& v) {
    v3d_FrmSerQuat(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_FrmTranslQuatf& v) {
    v3d_FrmSerTranslQuat(ctx, info, v);
}
/// Reading an actor of another class than T throws the wrong-type message.
template <std::derived_from<v3d_CFrmActor> T>
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<T>& actor) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteActor(ctx, info, actor.Get(), true);
    } else {
        actor = v3d_CompObjCast<T>(nullptr, info, v3d_FrmSerReadActor(ctx, info).Get());
    }
}
template <std::derived_from<v3d_CFrmActor> T>
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<T>& eye) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteActor(ctx, info, eye.Get(), false);
    } else {
        eye = v3d_CompObjCast<T>(nullptr, info, v3d_FrmSerReadActor(ctx, info).Get());
    }
}
