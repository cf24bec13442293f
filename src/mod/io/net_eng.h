/// The network holder ("mod_io.neteng"): creates the network driver its settings name, initialises it
/// once and hands it out on "get_netengobj".
///
///     own chunk: name "net" extconfig_actor "config" extconfig_entry_param "net"
///     settings:  enable 1 type "some_module.neteng" param { ... }
///
/// "enable" (default 1) and a non-empty "type" make the driver; its `Init` gets the environment, the
/// own chunk's position, the name scope and "param". A type that cannot be made, or whose component
/// is no network driver, is reported by the component system and leaves the holder empty; an empty
/// holder answers null and is not an error. The holder keeps its driver until it is destroyed and
/// never changes its own state.
#pragma once

#include "drv/interf/net_eng.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"

class v3d_CModIoNetEng final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    v3d_CDrvNetEng* GetDriver() const noexcept { return m_driver.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CDrvNetEng> m_driver;
};
