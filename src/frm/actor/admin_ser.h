/// Storing name scopes inside component state, as sub-objects of the actors that hold them.
///
/// A scope is written once with its content where it is held strongly and referred to by its id
/// elsewhere; reading constructs a new scope for an id seen for the first time. A known id that
/// belongs to another class throws the wrong-type message.
#pragma once

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

void v3d_CompSerWriteSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmAdmin* admin, bool strong);
v3d_CUtilPtr<v3d_CFrmAdmin> v3d_CompSerReadSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
/// Both ways; reading replaces the reference.
void v3d_CompSerSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmAdmin>& admin,
                         bool strong);

// The same for `v3d_CompSer`: a scope held counted is owned and written strong; a registration record
// writes itself.
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmAdmin>& admin) {
    v3d_CompSerSubAdmin(ctx, info, admin, true);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmAdminEntry& entry) {
    entry.Serialize(ctx, info);
}
