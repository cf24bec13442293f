/*
 * Reads settings from another actor in two steps, first selecting an entry by name and then asking
 * for its value with the call of the wanted type. The selected entry is state inside the data
 * actor, so the two calls must stay adjacent.
 */
#include "mod/engbase/ext_config.h"

#include "mod/engbase/obj_actor.h"

v3d_CModEngBaseExtConfig::v3d_CModEngBaseExtConfig(v3d_CFrmActor& owner, const v3d_CFrmAdmin* scope,
                                                   const v3d_CUtilStr& info, const v3d_CUtilStr& actorName)
    : m_owner(owner), m_info(info), m_config(v3d_FrmFindActorReq(scope, info, actorName)) {}

// Dereferences `m_config` without a test; the readers below check it before they come here.
void v3d_CModEngBaseExtConfig::Select(const v3d_CUtilStr& entry) const {
    m_config->callStr(m_info, &m_owner, "select_field_req", entry);
}

v3d_CUtilStr v3d_CModEngBaseExtConfig::Str(const v3d_CUtilStr& entry) const {
    if (!m_config) return {};
    // The value call names no entry, so without this selection it would answer for whatever entry
    // was selected before.
    Select(entry);
    return m_config->strCall(m_info, &m_owner, "field_access_str");
}

float v3d_CModEngBaseExtConfig::Float(const v3d_CUtilStr& entry) const {
    if (!m_config) return 0.0F;
    Select(entry);
    return m_config->floatCall(m_info, &m_owner, "field_access_float");
}

int v3d_CModEngBaseExtConfig::Int(const v3d_CUtilStr& entry) const {
    if (!m_config) return 0;
    Select(entry);
    return m_config->intCall(m_info, &m_owner, "field_access_int");
}

v3d_CUtilQlmChunkPtr v3d_CModEngBaseExtConfig::Chunk(const v3d_CUtilStr& entry) const {
    if (!m_config) return nullptr;
    Select(entry);
    return m_config->chunkCall(m_info, &m_owner, "field_access_chunk");
}
