/*
 * Picks the message handler for reading an actor's parameters, then reads its name and registers
 * it; Name has to run before Register, which uses the stored text.
 */
#include "frm/actor/config.h"

#include "frm/actor/env.h"

namespace {

v3d_CUtilMsgHandler* HandlerFor(const v3d_CFrmActor& actor, const v3d_CFrmAdmin* scope) {
    if (scope != nullptr && scope->GetEnv() != nullptr && scope->GetEnv()->GetMsgHandler() != nullptr) {
        return scope->GetEnv()->GetMsgHandler();
    }
    return actor.GetMsgHandler();
}

}  // namespace

// The handler is found from the parameters because the base is built before m_actor and m_scope.
v3d_CFrmConfig::v3d_CFrmConfig(v3d_CFrmActor& actor, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param)
    : v3d_CUtilQlmExtract(HandlerFor(actor, scope), param), m_actor(actor), m_scope(scope) {}

v3d_CFrmConfig& v3d_CFrmConfig::Name(bool required) {
    ExtractStr(m_configName, m_configNameInfo, "name", required, {});
    return *this;
}

void v3d_CFrmConfig::Register(v3d_CFrmAdminEntry& entry) {
    if (m_scope == nullptr) return;
    m_scope->Register(m_configNameInfo, entry, m_configName, &m_actor);
}
