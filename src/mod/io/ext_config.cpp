/*
 * Turns each read of a setting into messages to the data actor. The value calls carry no entry
 * name, so they depend on the selection sent just before, which is not kept in this object. The
 * fetches therefore test for the actor, select and read, in that order.
 */
#include "mod/io/ext_config.h"

v3d_CModIoExtConfig::v3d_CModIoExtConfig(v3d_CFrmActor& owner, v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& actorName)
    : m_owner(owner) {
    m_config = v3d_FrmFindActorReq(scope, info, actorName);
}

void v3d_CModIoExtConfig::Select(const v3d_CUtilStr& entry) const {
    // Does not test m_config itself; each fetch does so before calling it.
    m_config->callStr(m_owner.GetName(), &m_owner, "select_field_req", entry);
}

v3d_CUtilQlmChunkPtr v3d_CModIoExtConfig::Chunk(const v3d_CUtilStr& entry) const {
    if (!m_config) return nullptr;
    Select(entry);
    return m_config->chunkCall(m_owner.GetName(), &m_owner, "field_access_chunk");
}

int v3d_CModIoExtConfig::Int(const v3d_CUtilStr& entry) const {
    if (!m_config) return 0;
    Select(entry);
    return m_config->intCall(m_owner.GetName(), &m_owner, "field_access_int");
}

v3d_CUtilStr v3d_CModIoExtConfig::Str(const v3d_CUtilStr& entry, v3d_CUtilStr& info) const {
    // Cleared first, so the early return cannot leave an old position with the caller.
    info = {};
    if (!m_config) return {};
    Select(entry);
    v3d_CUtilStr value = m_config->strCall(m_owner.GetName(), &m_owner, "field_access_str");
    info = m_config->strCall(m_owner.GetName(), &m_owner, "field_get_info");
    return value;
}

std::vector<v3d_CUtilQlmChunkPtr> v3d_CModIoExtConfig::ChunkList(const v3d_CUtilStr& entry) const {
    std::vector<v3d_CUtilQlmChunkPtr> chunks;
    if (!m_config) return chunks;
    Select(entry);
    const int count = m_config->intCall(m_owner.GetName(), &m_owner, "field_access_chunk_count");
    for (int i = 0; i < count; ++i) {
        // The index is a second selection inside the entry: a count of 2 sends index 0, fetches,
        // sends index 1, fetches.
        m_config->callInt(m_owner.GetName(), &m_owner, "select_idx", i);
        chunks.push_back(m_config->chunkCall(m_owner.GetName(), &m_owner, "field_get_chunk_at"));
    }
    return chunks;
}
