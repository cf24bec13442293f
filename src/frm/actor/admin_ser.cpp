#include "frm/actor/admin_ser.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/env.h"

void v3d_CompSerWriteSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmAdmin* admin, bool strong) {
    v3d_CompSerWriteSubObj(ctx, info, admin, strong);
}

v3d_CUtilPtr<v3d_CFrmAdmin> v3d_CompSerReadSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return v3d_CompSerReadSubObj<v3d_CFrmAdmin>(ctx, info);
}

void v3d_CompSerSubAdmin(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmAdmin>& admin,
                         bool strong) {
    v3d_CompSerSubObj(ctx, info, admin, strong);
}

void v3d_CFrmAdmin::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerObjRef(ctx, info, m_env);
    v3d_CompSer(ctx, info, m_name);
    if (ctx.IsWriting()) {
        v3d_CompSerWriteSubAdmin(ctx, info, GetParent(), false);
    } else {
        m_parent = v3d_CompSerReadSubAdmin(ctx, info).Get();
    }
}

void v3d_CFrmAdminEntry::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    if (ctx.IsWriting()) {
        v3d_CompSer(ctx, info, m_name);
        v3d_FrmSerActorEye(ctx, info, m_actor);
        v3d_CompSerWriteSubAdmin(ctx, info, m_admin, false);
        return;
    }
    // The name is the key of the record in its scope, so the record leaves before it changes.
    Unregister();
    v3d_CompSer(ctx, info, m_name);
    v3d_FrmSerActorEye(ctx, info, m_actor);
    // The scope read is held by the context for the whole load, and by its owner afterwards.
    if (const v3d_CUtilPtr<v3d_CFrmAdmin> admin = v3d_CompSerReadSubAdmin(ctx, info)) {
        const v3d_CUtilStr name = m_name;
        admin->Register(info, *this, name, m_actor.Get());
    }
}
