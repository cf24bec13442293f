/// The context holder ("mod_io.ctx"): holds the window context driver, pumps its messages at every step
/// and hands it out on "get_ctxobj".
///
///     own chunk: name "ctx" src_actor "" src_cmd "" extconfig_actor "config" extconfig_entry_param "context"
///     settings:  type "drv_winctx.ctx" param { caption "Velmora" }
///
/// A context answered by another actor (the object call "src_cmd" sent to "src_actor") is taken in
/// place of creating one from "type"; either way the holder calls the context's `Init` with its own
/// "param", and a context that already has its window keeps it. Without any context the holder reports
/// "mod/io/mod_io_ctx.no_ctx_driver"; it becomes active in every case, so that it is stepped. Failed
/// creations and answers of the wrong class are reported by the component system and the call helper.
#pragma once

#include "drv/interf/ctx.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"

inline constexpr v3d_UtilMsgDef kModIoNoCtxDriver{"mod/io/mod_io_ctx.no_ctx_driver",
                                                  "[0:]No context driver specified and no external context "
                                                  "available."};

class v3d_CModIoCtx final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// `PumpMessages` of the context; the frame time and the answer play no part.
    void Action(float frameTime) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    v3d_CDrvCtx* GetDriver() const noexcept { return m_driver.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CDrvCtx> m_driver;
};
