/// An input driver: offers the devices it finds (drv/interf/input_dev.h).
///
/// Calling order: created by its module's factory, `Init` once, then `NextDevice` until it answers null,
/// once per frame, since a driver may find devices later; each device is offered once. The driver keeps
/// only eyes to the devices it offered. Failures are reported to the handler given to `Init`, and a
/// driver that cannot start simply offers no device. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "drv/interf/input_dev.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvCtx;
class v3d_CDrvResMgr;
class v3d_CFrmAdmin;
class v3d_CUtilMemStack;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

class v3d_CDrvInputMgr : public v3d_CCompObj {
public:
    ~v3d_CDrvInputMgr() override;

    /// The holding actor's environment, the window context, the name scope and the driver's settings.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                      v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) = 0;
    /// Drops the driver's reference to the window context.
    virtual void ReleaseCtx() = 0;
    /// The next device not yet offered, with one reference for the caller; null when there is none now.
    virtual v3d_CUtilPtr<v3d_CDrvInputDev> NextDevice() = 0;
};
