/// The "producer" actor: on every "produce" asks a factory actor for a new actor, puts it into a
/// container actor and sends it an appear command.
///
/// Configuration: "name" (required), its name in the scope; "factory" and "container" (required),
/// the names of an actor that answers `actorCallAdmin` "create" and of one that takes
/// `callActor` "insert_actor"; "appear_cmd" (optional), the command sent to each new actor. Both
/// are watched, not held: once one dies, later productions make nothing (no factory) or keep their
/// actor out of any container. The new actor is owned by the container, or by whoever asked
/// `actorCall` "produce"; a plain `call` "produce" keeps no reference.
///
/// Commands: `actorCall` and `call` "produce"; `callActor` "set_factory" and "set_container".
/// Failure: names that find no actor are reported by the scope at set-up; every other command goes
/// to the actor base, which reports it.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

class v3d_CModCoreProducer final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DumpInfo(v3d_FrmLines& lines) override;

    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmActor* param) override;

    /// One new actor from the factory, already in the container and told to appear; null when the
    /// factory is gone or made nothing.
    v3d_FrmActorPtr Produce();

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_factoryInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_factory;
    v3d_CUtilEye<v3d_CFrmActor> m_container;
    v3d_CUtilStr m_appearCmd;
};
