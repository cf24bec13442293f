/// The server manager ("mod_engbase.servmgr"): the server side's door. Local connections arrive from
/// client link actors as "add_local_servlinkobj"; network ones are accepted, one per step, on the
/// address it listens on. For each it asks "player_producer" (actor call "produce") for a server link
/// actor and sends that actor "set_netengobj", "set_linkid" and "set_servlinkobj", in that order.
///
///     type "mod_engbase.servmgr"
///     param { name "servmgr" player_producer "players" engfactory "eng" neteng "" protocol "game"
///             extconfig_actor "" extconfig_entry_addr "" }
///
/// `callStr` "create_listen" starts listening at an address (an empty one only stops the listening
/// before), `call` "destroy_listen" stops. Every close sets the listen id back to 0, so a closed
/// listening is never polled again. Listening without a driver is reported ("no_neteng"); listening
/// failures are logged as information and close the listening. A network connection that cannot get
/// a server link because no engine factory is known is reported ("no_engfactory") and closed. The
/// manager keeps no reference to the actors produced. It keeps its construction state. Main thread
/// only.
#pragma once

#include "drv/interf/net_eng.h"
#include "eng/interf/eng_factory.h"
#include "eng/interf/serv_link.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngBaseServMgr final : public v3d_CFrmActor {
public:
    ~v3d_CModEngBaseServMgr() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) override;

    int GetListenId() const noexcept { return m_listenId; }

private:
    void Listen(const v3d_CUtilStr& info, const v3d_CUtilStr& address);
    void CloseListen();
    void Produce(v3d_CEngServLink* link, v3d_CDrvNetEng* net, int linkId);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngFactory> m_engFactory;
    v3d_CUtilEye<v3d_CFrmActor> m_producer;
    v3d_CUtilStr m_protocol;
    v3d_CUtilStr m_resPrefix;
    v3d_CUtilPtr<v3d_CDrvNetEng> m_netEng;
    int m_listenId = 0;
};
