/// Reading an actor's parameter chunk in `InitActor`: the field extractor with the environment's
/// message handler, plus the actor's name, which is registered in the scope once the chunk is read.
///
///     void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
///         m_scope = scope;
///         v3d_CFrmConfig cfg(*this, scope, param);
///         cfg.Name().Get("target", m_targetName).Get("on_cmd", m_onCmd).Get("initial", m_on, false).Finish();
///         cfg.Register(m_entry);
///         SetActorState(v3d_FrmActorState::Active);
///     }
///
/// Every report goes where the extractor sends it (util/quilm/extract.h): reading never stops, and
/// defaults stand in for what is missing or wrong. Lives on the stack of `InitActor`.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"

class v3d_CFrmConfig : public v3d_CUtilQlmExtract {
public:
    /// Reports go to the handler of the scope's environment, else to the actor's.
    v3d_CFrmConfig(v3d_CFrmActor& actor, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param);

    /// Reads the "name" field, with its position for the registration reports.
    v3d_CFrmConfig& Name(bool required = true);
    /// Registers the actor in the scope under the name read (the field's position as info), with the
    /// rules of `v3d_CFrmAdmin::Register`; a null scope registers nothing.
    void Register(v3d_CFrmAdminEntry& entry);

    const v3d_CUtilStr& GetConfigName() const noexcept { return m_configName; }
    const v3d_CUtilStr& GetConfigNameInfo() const noexcept { return m_configNameInfo; }

private:
    v3d_CFrmActor& m_actor;
    v3d_CFrmAdmin* m_scope;
    v3d_CUtilStr m_configName;
    v3d_CUtilStr m_configNameInfo;
};
