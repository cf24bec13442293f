/*
 * Pools texts in a counted set that is created along with the environment.
 */
#include "frm/actor/env.h"

v3d_CFrmEnv::v3d_CFrmEnv() : m_strPool(new v3d_CUtilSet<v3d_CUtilStr>) {}

v3d_CFrmEnv::~v3d_CFrmEnv() = default;

v3d_CUtilStr v3d_CFrmEnv::GetShared(const v3d_CUtilStr& text) {
    // Empty texts never enter the pool.
    if (text.IsEmpty()) return {};
    return m_strPool->GetShared(text);
}

void v3d_CFrmEnv::ClearStrPool() {
    m_strPool->RemoveAll();
}
