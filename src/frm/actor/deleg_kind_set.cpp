/*
 * Looks command names up in a text set and stores that set.
 */
#include "frm/actor/deleg_kind_set.h"

#include "comp/state/ser_helpers.h"

v3d_CFrmDelegKindSet::v3d_CFrmDelegKindSet() = default;

v3d_CFrmDelegKindSet::~v3d_CFrmDelegKindSet() = default;

bool v3d_CFrmDelegKindSet::HasCmd(v3d_CFrmCmd cmd) {
    return m_kinds.Contains(v3d_CUtilStr(cmd.View()));
}

void v3d_CFrmDelegKindSet::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // The delegate part must come first, as reading follows the written order.
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_kinds);
}
