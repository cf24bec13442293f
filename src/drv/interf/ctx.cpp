/*
 * Anchors the destructors of the context interfaces and supplies the one default method body.
 */
#include "drv/interf/ctx.h"

v3d_CDrvCtx::~v3d_CDrvCtx() = default;

v3d_CDrvWin32CtxInterfMsgListener::~v3d_CDrvWin32CtxInterfMsgListener() = default;

v3d_CDrvWin32CtxInterf::~v3d_CDrvWin32CtxInterf() = default;

// Does nothing, so a context without mode switching need not override it.
void v3d_CDrvWin32CtxInterf::SetDisplayMode(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool, v3d_DrvMonitor, int, int,
                                            int, int) {}
