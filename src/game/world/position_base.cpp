/*
 * Ties a data object to a position actor and keeps its placement and alpha in saved games. The
 * engine position is fetched from the actor on each use through GetEngPos. InitDataObject enters
 * the starting position in PositionRegister under the object's id; Save writes a position only
 * when it differs from that one, and Load goes back to it when none was written, so the entry must
 * exist before either runs. A second map leads from engine instance ids back to the owning
 * objects.
 */
#include "game/world/position_base.h"

#include "frm/actor/create.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/world/object_manager.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"
#include "mod/engobj/inst_base.h"
#include "util/cont/map.h"
#include "util/quilm/extract.h"

namespace world {

namespace {

// Zero translation and a quaternion that turns nothing; GetTotalTransf gives this when there is no
// position.
const v3d_EngTranslQuatf kIdentity{{0, 0, 0}, {0, 0, 0, 1}};

// Wraps the map in a type of its own, by which GameValue is asked for it.
struct InstanceOwners {
    v3d_CUtilMap<int, v3d_CUtilEye<PositionBase>> map;
};

v3d_CUtilMap<int, v3d_CUtilEye<PositionBase>>& InstanceMap() {
    return base::GameValue<InstanceOwners>().map;
}

}  // namespace

PositionBase::~PositionBase() = default;

void PositionBase::InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) {
    // The base goes first because it sets up the id under which the initial position is registered
    // below.
    DataObjectBase::InitDataObject(scope, fields);
    v3d_CUtilStr actorName, actorInfo;
    fields.ExtractStr(actorName, actorInfo, "selectpos_actor", false, {});
    // The actor is optional. Without one GetEngPos gives null, so nothing is registered here and
    // SetTransf does nothing.
    if (!actorName.IsEmpty()) m_posActor = v3d_FrmFindActorReq(scope, actorInfo, actorName);
    if (const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos())
        PositionRegister::Get()->RegisterInitial(pos.Get(), GetIdentity());
    // Only an actor that owns an engine instance passes this cast; for others, or for no actor,
    // the instance map gets no entry.
    if (auto* instActor = dynamic_cast<v3d_CModEngUtilInstBase*>(m_posActor.Get())) {
        const v3d_CFrmActorHold hold(instActor);
        if (const v3d_CUtilPtr<v3d_CEngInst> inst = instActor->GetInst(this))
            RegisterInstanceOwner(inst->GetId(), this);
    }
}

void PositionBase::DoneActor() {
    // An object whose id was refused must not take the initial state of the one registered under it.
    ObjectManager* manager = ObjectManager::Find();
    // With no live manager to ask, the object counts as the registered one. Both look-ups here use
    // Find, so that shutting down does not make a new manager or register.
    const bool registered = manager == nullptr || manager->GetObject(GetIdentity()) == this;
    if (PositionRegister* reg = PositionRegister::Find(); reg != nullptr && registered)
        reg->RemoveInitial(GetIdentity());
    DataObjectBase::DoneActor();
}

void PositionBase::DumpInfo(v3d_FrmLines& lines) {
    if (v3d_CFrmActor* actor = m_posActor.Get()) {
        const v3d_CFrmActorHold hold(actor);
        actor->DumpInfo(lines);
    }
}

void PositionBase::Save(SaveGame& save) {
    PositionRegister& reg = *PositionRegister::Get();
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();
    // The handle is saved only for a position that the register knows, since Load resolves it
    // there, and only when the object has left its initial position.
    if (pos && reg.IsRegistered(pos.Get()) && pos.Get() != reg.GetInitial(GetIdentity()))
        save.SetInt("posid", PositionRegister::HandleOf(pos.Get()));
    if (m_alpha != kOpaque) save.SetFloat("alp", m_alpha);
}

void PositionBase::Load(SaveGame& save) {
    PositionRegister& reg = *PositionRegister::Get();
    v3d_CEngPos* target = nullptr;
    // A missing field and an unreadable one differ: the first means the initial position, the
    // second leaves target null, so the object stays where it is.
    if (save.FindField("posid") != nullptr) {
        int handle = 0;
        if (save.ReadInt("posid", handle)) target = reg.GetPosition(handle);
    } else {
        // Without "posid" the object stood on its own initial position when it was saved.
        target = reg.GetInitial(GetIdentity());
    }
    const v3d_CUtilPtr<v3d_CEngPos> now = GetEngPos();
    // The command is sent only for a real change; an object already on the target position is not
    // disturbed.
    if (v3d_CFrmActor* actor = m_posActor.Get(); actor != nullptr && target != nullptr && target != now.Get()) {
        const v3d_CFrmActorHold hold(actor);
        actor->callObj(GetName(), this, "set_posobj", target);
    }
    // Save leaves out an opaque alpha, so the default has to be restored before the read.
    // Otherwise an object faded to 0.3 would keep that value after loading a record without "alp".
    m_alpha = kOpaque;
    save.ReadFloat("alp", m_alpha);
}

v3d_CFrmActor* PositionBase::GetPosActor() const {
    return m_posActor.Get();
}

void PositionBase::GetTotalTransf(v3d_EngTranslQuatf& out) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();
    out = pos ? pos->GetTotalTransf() : kIdentity;
}

v3d_CUtilPtr<v3d_CEngPos> PositionBase::GetEngPos() {
    auto* actor = dynamic_cast<v3d_CModEngUtilPosBase*>(m_posActor.Get());
    if (actor == nullptr) return nullptr;
    const v3d_CFrmActorHold hold(actor);
    return actor->GetPos(this);
}

void PositionBase::SetTransf(const v3d_EngTranslQuatf& transf) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();
    if (!pos) return;
    pos->SetTransf(transf);
    pos->IncJumpCount();
}

float PositionBase::GetAlpha() const {
    return m_alpha;
}

void PositionBase::SetAlpha(float alpha) {
    m_alpha = alpha;
}

PositionBase* PositionBase::FromIdentity(Identity id, Identity requester) {
    // A null id stands for the main character. In both branches an object of another class gives
    // null through the cast; only a failed look-up by id is reported.
    if (id.IsNull()) return dynamic_cast<PositionBase*>(base::MainCharacter().GetMainCharacter());
    return dynamic_cast<PositionBase*>(ObjectManager::Get()->GetObjectReportError(id, requester));
}

PositionBase* PositionBase::FromInstanceId(int instanceId) {
    // An id never entered and an owner that has since died both give null.
    const v3d_CUtilEye<PositionBase>* owner = InstanceMap().FindValue(instanceId);
    return owner != nullptr ? owner->Get() : nullptr;
}

void PositionBase::RegisterInstanceOwner(int instanceId, PositionBase* owner) {
    // Entries of owners that have gone are dropped first: instance ids are never reused, so a level's
    // characters would otherwise leave theirs behind at every change of level.
    auto& map = InstanceMap();
    for (auto* node = map.GetFirst(); node != nullptr;) {
        // Taken before the erase, after which the node can no longer be asked for its successor.
        auto* next = node->GetNext();
        if (!node->value) map.EraseNode(node);
        node = next;
    }
    map.Insert(instanceId, owner);
}

void PositionBase::ResetInstanceMap() {
    InstanceMap().RemoveAll();
}

// Creates the position actor from a parameter chunk built here, then places it by sending
// commands. A null scope or a failed creation gives null, and no commands are sent.
v3d_FrmActorPtr PositionBase::CreatePos(v3d_CFrmAdmin* scope, const v3d_CUtilStr& name, const v3d_CUtilStr& state,
                                        float x, float y, float z, float rx, float ry, float rz,
                                        v3d_CFrmActor* requester, const v3d_CUtilStr& stateInfo) {
    if (scope == nullptr) return nullptr;
    const v3d_CUtilQlmChunkPtr param = QlmChunk_New();
    v3d_UtilQlmAddStrField(param.Get(), "name", name);
    v3d_UtilQlmAddStrField(param.Get(), "state", state, stateInfo);
    const v3d_CUtilStr info = v3d_FrmGetActorName(requester);
    v3d_FrmActorPtr actor;
    {
        // The position actor's keys are its own, filled in here, not the requester's configuration.
        const v3d_CUtilQlmExtractListenerMute own;
        actor = v3d_FrmCreateActor(scope->GetEnv(), info, "mod_engobj.createpos", scope, param.Get());
    }
    if (!actor) return nullptr;
    // The rows are sent from first to last. Turns about different axes do not commute, so changing
    // the order z, y, x would change the resulting orientation.
    const struct {
        const char* cmd;
        float value;
    } steps[] = {
        {"add_motion_rot_z", rz},      {"add_motion_rot_y", ry},      {"add_motion_rot_x", rx},
        {"update_transf_transl_x", x}, {"update_transf_transl_y", y}, {"update_transf_transl_z", z},
    };
    for (const auto& step : steps) actor->callFloat(info, requester, step.cmd, step.value);
    return actor;
}

}  // namespace world
