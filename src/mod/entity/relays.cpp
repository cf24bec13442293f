/*
 * Both relays are templates over a kind that supplies the value type, the command names, the
 * initial value and the comparison, and the slot overrides take only the commands of their own
 * kind and pass the rest to v3d_CFrmActor. An incoming value goes through SetValue or StoreValue
 * into m_value. The inform relay sends that value from callActor, at the moment a target is
 * assigned. The store relay sends it from Track, which the commands in call start, and keeps
 * m_modified to tell whether anything has changed since the last Track.
 */
#include "mod/entity/relays.h"
#include "frm/actor/cmd_table.h"

#include <type_traits>

namespace {

// Picks the slot a kind listens on: callQuatf for quaternion values, callVec3f for the others. The
// tests on it must stay `if constexpr`, since the branch for the other value type would not
// compile.
template <class Kind>
constexpr bool kIsLook = std::is_same_v<typename Kind::Value, v3d_FrmQuatf>;

}  // namespace

template <class Kind>
void v3d_CModEntityOnInform<Kind>::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Require("cmd", m_cmd).Finish();
    m_value = Kind::Initial();
    Register(cfg);
}

template <class Kind>
v3d_FrmQuatf v3d_CModEntityOnInform<Kind>::quatfCall(V3D_FRM_SLOT_PARAMS()) {
    // For a kind with this flag off the getter branch is dropped, so its get command goes on to
    // the base class like an unknown one.
    if constexpr (Kind::kInformAnswers) {
        if (cmd == Kind::kGet) return m_value;
    }
    return v3d_CFrmActor::quatfCall(info, sender, cmd);
}

template <class Kind>
bool v3d_CModEntityOnInform<Kind>::SetValue(v3d_CFrmCmd cmd, const Value& value) {
    // False tells the calling slot that the command was not the setter, and the slot then hands it
    // to the base class.
    if (!(cmd == Kind::kSet)) return false;
    m_value = value;
    return true;
}

template <class Kind>
void v3d_CModEntityOnInform<Kind>::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    if constexpr (kIsLook<Kind>) {
        if (SetValue(cmd, param)) return;
    }
    v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}

template <class Kind>
void v3d_CModEntityOnInform<Kind>::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    if constexpr (!kIsLook<Kind>) {
        if (SetValue(cmd, param)) return;
    }
    v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}

template <class Kind>
void v3d_CModEntityOnInform<Kind>::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEntityOnInform;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) {
             // The target is stored before the send and stays assigned afterwards, but later set
             // commands only change m_value. The target sees a newer value only after another
             // "assign_inform".
             self.m_target = target;
             self.Send(self.m_target.Get(), self.m_cmd, self.m_value);
         }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.m_target = target; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

template <class Kind>
void v3d_CModEntityOnInform<Kind>::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_target, m_cmd, m_value);
}

template <class Kind>
void v3d_CModEntityStore<Kind>::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    m_target = v3d_ModEntityReadActorName(cfg, "track_target", true).Find(scope);
    cfg.Require("track_cmd", m_cmd).Finish();
    m_value = Kind::Initial();
    // Starting out modified makes the first "track_modified" send the initial value even if
    // nothing was stored before.
    m_modified = true;
    Register(cfg);
}

template <class Kind>
v3d_FrmQuatf v3d_CModEntityStore<Kind>::quatfCall(V3D_FRM_SLOT_PARAMS()) {
    if constexpr (kIsLook<Kind>) {
        if (cmd == Kind::kGet) return m_value;
    }
    return v3d_CFrmActor::quatfCall(info, sender, cmd);
}

template <class Kind>
v3d_FrmVec3f v3d_CModEntityStore<Kind>::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    if constexpr (!kIsLook<Kind>) {
        if (cmd == Kind::kGet) return m_value;
    }
    return v3d_CFrmActor::vec3fCall(info, sender, cmd);
}

template <class Kind>
void v3d_CModEntityStore<Kind>::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityStore;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset",
         [](Self& self, v3d_FrmCaller) {
             // Store leaves the mark alone when the value already equals the initial one, so the
             // mark is set separately on the next line.
             self.Store(Kind::Initial());
             self.m_modified = true;
         }},
        {"track_always", [](Self& self, v3d_FrmCaller) { self.Track(); }},
        {"track_modified",
         [](Self& self, v3d_FrmCaller) {
             if (self.m_modified) self.Track();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

template <class Kind>
bool v3d_CModEntityStore<Kind>::StoreValue(v3d_CFrmCmd cmd, const Value& value) {
    if (!(cmd == Kind::kSet)) return false;
    Store(value);
    return true;
}

template <class Kind>
void v3d_CModEntityStore<Kind>::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    if constexpr (kIsLook<Kind>) {
        if (StoreValue(cmd, param)) return;
    }
    v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}

template <class Kind>
void v3d_CModEntityStore<Kind>::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    if constexpr (!kIsLook<Kind>) {
        if (StoreValue(cmd, param)) return;
    }
    v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}

template <class Kind>
void v3d_CModEntityStore<Kind>::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    v3d_CompSer(ctx, GetName(), m_target, m_cmd, m_value, m_modified);
}

template <class Kind>
void v3d_CModEntityStore<Kind>::Store(const Value& value) {
    // The comparison is exact, without tolerance: going from 1.0 to 1.0001 counts as a change, and
    // so does a quaternion replaced by its negative, though both describe the same rotation. The
    // mark records changes, not a difference from the last value sent: after (1,0,0) was sent,
    // storing (2,0,0) and then (1,0,0) still leaves it set.
    if (Kind::Same(value, m_value)) return;
    m_value = value;
    m_modified = true;
}

template <class Kind>
void v3d_CModEntityStore<Kind>::Track() {
    // Cleared before the send, so that a value the receiver stores back during the send marks the
    // relay again instead of losing its mark.
    m_modified = false;
    if (!m_cmd.IsEmpty()) Send(m_target.Get(), m_cmd, m_value);
}

// The member templates are defined only in this source file, and the header declares these
// instantiations extern. A new kind needs its lines in both places, or its users fail to link.
template class v3d_CModEntityOnInform<v3d_ModEntityLookKind>;
template class v3d_CModEntityOnInform<v3d_ModEntityVelKind>;
template class v3d_CModEntityStore<v3d_ModEntityLookKind>;
template class v3d_CModEntityStore<v3d_ModEntityVelKind>;
