/*
 * Holds the base behaviour that derived actors fall back on: empty lifecycle hooks, call slots
 * that reject their command, and the reporting behind them. State changes run from `SetActorState`
 * to the owner, messages from the `Report` methods to the environment's handler.
 * `v3d_CFrmActorHold` keeps a counted actor alive while a caller works with it.
 */
#include "frm/actor/actor.h"

#include "frm/actor/env.h"

namespace {

// Arguments are passed as info, actor name, signature, command; the text shows the signature, [2],
// ahead of the name, [1].
constexpr v3d_UtilMsgDef kUnknownCmd{"frm/actor/frm_actor_.unknown_cmd",
                                     "[0:]Function \"[2]\" of actor \"[1]\" does not understand the command \"[3]\". "};
constexpr v3d_UtilMsgDef kCannotSerialize{"frm/actor/frm_actor_.cannot_serialize",
                                          "[0:]Cannot serialize actor \"[1]\" of type \"[2]\" / \"[3]\"."};

}  // namespace

v3d_CFrmActor::v3d_CFrmActor() noexcept = default;

v3d_CFrmActor::~v3d_CFrmActor() = default;

void v3d_CFrmActor::SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion) {
    m_typeName = typeName;
    m_typeVersion = typeVersion;
}

void v3d_CFrmActor::GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const {
    typeName = m_typeName;
    typeVersion = m_typeVersion;
}

void v3d_CFrmActor::Serialize(v3d_CCompSerCtx&, const v3d_CUtilStr& info) {
    v3d_UtilMsgThrow(kCannotSerialize, info, m_name, m_typeName, v3d_CompGetTypeName(this));
}

void v3d_CFrmActor::InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) {}
void v3d_CFrmActor::DoneActor() {}
void v3d_CFrmActor::OnOwnerSet() {}
void v3d_CFrmActor::DumpInfo(v3d_FrmLines&) {}
void v3d_CFrmActor::GetChildNames(v3d_FrmLines&) {}
v3d_CFrmActor* v3d_CFrmActor::FindChild(const v3d_CUtilStr&) {
    return nullptr;
}
bool v3d_CFrmActor::HasCmd(v3d_CFrmCmd) {
    return false;
}
void v3d_CFrmActor::Action(float) {}
void v3d_CFrmActor::SetActive(bool) {}

// One body serves void and value slots alike, since C++ lets a void function return a void
// expression. When the report throws, the return is not reached.
#define V3D_FRM_BASE_SLOT(name, R, params, args, sig)   \
    R v3d_CFrmActor::name(V3D_FRM_SLOT_PARAMS params) { \
        v3d_FrmUnused(sender V3D_FRM_EXPAND args);      \
        ReportUnknownCmd(sig, info, sender, cmd);       \
        return v3d_FrmCallDefault<R>();                 \
    }
V3D_FRM_CALLS(V3D_FRM_BASE_SLOT)
#undef V3D_FRM_BASE_SLOT

void v3d_CFrmActor::SetEnv(v3d_CFrmEnv* env) {
    m_env = env;
}

v3d_CUtilMsgHandler* v3d_CFrmActor::GetMsgHandler() const noexcept {
    return m_env ? m_env->GetMsgHandler() : nullptr;
}

void v3d_CFrmActor::SetActorState(v3d_FrmActorState state) {
    if (state == m_state) return;
    // Stored before the notice because the owner reads it back: `v3d_CFrmActorMgr` picks the
    // member's new set from `GetActorState`.
    m_state = state;
    if (m_owner != nullptr) m_owner->ActorStateChanged(this);
}

void v3d_CFrmActor::SetOwner(v3d_CFrmActorOwner* owner) {
    m_owner = owner;
    // Needed although the state has not changed. `v3d_CFrmActorMgr::Insert` files each newcomer as
    // deactive, so an actor arriving in state 1 reaches the active set through this call. A
    // previous owner is not told.
    if (owner != nullptr) owner->ActorStateChanged(this);
    OnOwnerSet();
}

void v3d_CFrmActor::ReportInfo(const v3d_CUtilMsg& msg) const {
    v3d_UtilMsgInfo(GetMsgHandler(), msg);
}

void v3d_CFrmActor::ReportError(const v3d_CUtilMsg& msg) const {
    v3d_UtilMsgError(GetMsgHandler(), msg);
}

// The sender is accepted but does not appear in the message.
void v3d_CFrmActor::ReportUnknownCmd(const char* signature, const v3d_CUtilStr& info, v3d_CFrmActor*,
                                     v3d_CFrmCmd cmd) const {
    ReportError(kUnknownCmd, info, m_name, signature, cmd.GetChars());
}

v3d_CUtilStr v3d_FrmGetActorName(const v3d_CFrmActor* actor) {
    return actor != nullptr ? actor->GetName() : v3d_CUtilStr();
}

// The decision is made once and kept in `m_counted`, so the destructor undoes exactly what was
// done here, even if the count changes meanwhile. An actor on the stack has count 0; taking and
// dropping a reference would go 0, 1, 0 and delete it.
v3d_CFrmActorHold::v3d_CFrmActorHold(v3d_CFrmActor* actor) noexcept
    : m_actor(actor), m_counted(actor != nullptr && actor->GetRefCount() > 0) {
    if (m_counted) m_actor->AddRef();
}

v3d_CFrmActorHold::~v3d_CFrmActorHold() {
    // This may be the last reference, in which case the actor is destroyed here, after the call it
    // was held for.
    if (m_counted) m_actor->Release();
}
