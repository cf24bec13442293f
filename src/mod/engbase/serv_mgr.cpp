/*
 * Turns incoming connections into server link actors. Two paths meet in `Produce`: `Action` polls
 * the driver for network links, and "add_local_servlinkobj" hands over a ready link without a
 * driver. The listen id ties the rest together: above 0 there is a listening to poll and close, at
 * 0 there is none. `Listen` sets it and `CloseListen` clears it, so both the commands and the
 * failure branches end in the same state.
 */
#include "mod/engbase/serv_mgr.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/client_link.h"
#include "mod/engbase/ext_config.h"
#include "mod/engbase/obj_actor.h"

namespace {

constexpr v3d_UtilMsgDef kNoNetEng{"mod/eng/mod_engbase_servmgr.no_neteng",
                                   "[0:]No network driver specified to listen for connections."};
// [1] is the link's local address and [2] the peer's, following the argument order of the report
// in `Action`.
constexpr v3d_UtilMsgDef kNetConnection{"mod/eng/mod_engbase_servmgr.create_network_connection",
                                        "[0:]Creating network connection from [1] to [2]."};
constexpr v3d_UtilMsgDef kLocalConnection{"mod/eng/mod_engbase_servmgr.create_local_connection",
                                          "[0:]Creating local connection."};
constexpr v3d_UtilMsgDef kNoEngFactory{"mod/eng/mod_engbase_servmgr.no_engfactory",
                                       "[0:]No engine factory to make a server link with."};

}  // namespace

// The driver is counted and may outlive the manager, so the listening has to be ended here.
v3d_CModEngBaseServMgr::~v3d_CModEngBaseServMgr() {
    CloseListen();
}

void v3d_CModEngBaseServMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr producerPath, producerInfo, engPath, engInfo, netPath, netInfo, extPath, extInfo, entryAddr,
        entryPrefix, info;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(producerPath, producerInfo, "player_producer", true, {});
    cfg.ExtractStr(engPath, engInfo, "engfactory", true, {});
    m_engFactory = v3d_ModEngBaseFetchObj<v3d_CEngFactory>(*this, scope, engInfo, engPath, "get_engfactoryobj");
    cfg.ExtractStr(netPath, netInfo, "neteng", true, {});
    cfg.ExtractStr(m_protocol, info, "protocol", true, {});
    cfg.ExtractStr(extPath, extInfo, "extconfig_actor", true, {});
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extPath);
    cfg.ExtractStr(entryAddr, info, "extconfig_entry_addr", true, {});
    cfg.ExtractStr(entryPrefix, info, "extconfig_entry_resprefix", false, {});
    cfg.Finish();

    v3d_CUtilStr address, addressInfo;
    // Without an external configuration the address stays empty, so set-up opens no listening and
    // only "create_listen" can.
    if (ext.Exists()) {
        address = ext.Str(entryAddr);
        addressInfo = v3d_ModEngBaseFieldInfo(*this, scope, extInfo, extPath);
        m_resPrefix = ext.Str(entryPrefix);
    }
    cfg.Register(m_entry);
    m_producer = v3d_FrmFindActorReq(scope, producerInfo, producerPath);
    m_netEng = v3d_ModEngBaseFetchNetEng(*this, scope, netInfo, netPath);
    m_listenId = 0;
    // Comes after the driver is fetched, because `Listen` gives up with a report when there is
    // none.
    if (!address.IsEmpty()) Listen(addressInfo, address);
    SetActorState(v3d_FrmActorState::Active);
}

// May be called at any time: a second call finds 0 and does not reach the driver.
void v3d_CModEngBaseServMgr::CloseListen() {
    if (m_netEng && m_listenId > 0) m_netEng->CloseListen(m_listenId);
    m_listenId = 0;
}

// Keeps at most one listening. The old one is closed before the new address is looked at, so an
// empty address or a missing driver also leaves none.
void v3d_CModEngBaseServMgr::Listen(const v3d_CUtilStr& info, const v3d_CUtilStr& address) {
    CloseListen();
    if (address.IsEmpty()) return;
    if (!m_netEng) return ReportError(kNoNetEng, info);
    const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
    m_listenId = net->Listen(info, address);
    if (!net->IsListenValid(m_listenId)) {
        // The error is fetched by listen id, so it must be read before `CloseListen` gives the id
        // up.
        ReportInfo(net->GetListenError(m_listenId));
        CloseListen();
    }
}

// Accepts at most one link per call, so three waiting connections take three steps. A link id of 0
// means there is nothing to serve.
void v3d_CModEngBaseServMgr::Action(float) {
    if (!m_netEng || m_listenId <= 0) return;
    const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
    const int linkId = net->Accept(m_listenId, GetName());
    if (linkId != 0) {
        ReportInfo(kNetConnection, GetName(), net->GetLocalAddr(linkId), net->GetPeerAddr(linkId));
        const v3d_CFrmEnv* env = GetEnv();
        v3d_CUtilPtr<v3d_CEngServLink> link;
        // The link stays null without a factory or an environment, which leads to the branch that
        // closes the connection.
        if (m_engFactory && env != nullptr)
            link = m_engFactory->CreateServLink(env->GetMsgHandler(), GetName(), env->GetMemStack(),
                                                env->GetStorageMgr(), m_protocol, m_resPrefix);
        if (link) {
            Produce(link.Get(), net.Get(), linkId);
        } else {
            // Nobody could serve the connection; the client learns it from the closed link.
            ReportError(kNoEngFactory, GetName());
            net->CloseLink(linkId);
        }
    }
    // The id is tested again because `Produce` runs other actors' commands, and one of them may
    // have sent "destroy_listen" meanwhile.
    if (m_listenId > 0 && !net->IsListenValid(m_listenId)) {
        ReportInfo(net->GetListenError(m_listenId));
        CloseListen();
    }
}

// Gives up silently when the link, the producer or the produced actor is missing; the caller gets
// no result.
void v3d_CModEngBaseServMgr::Produce(v3d_CEngServLink* link, v3d_CDrvNetEng* net, int linkId) {
    const v3d_CFrmActorHold producer(m_producer.Get());
    if (link == nullptr || !producer) return;
    const v3d_FrmActorPtr player = producer->actorCall(GetName(), this, "produce");
    if (!player) return;
    player->callObj(GetName(), this, "set_netengobj", net);
    player->callInt(GetName(), this, "set_linkid", linkId);
    // The link goes last, so the actor already has the driver and the id when it arrives. A local
    // link comes with a null driver and id 0.
    player->callObj(GetName(), this, "set_servlinkobj", link);
}

void v3d_CModEngBaseServMgr::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseServMgr;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"destroy_listen", [](Self& self, v3d_FrmCaller) { self.CloseListen(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseServMgr::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngBaseServMgr;
    // The sender's name becomes the info under which listening failures are reported.
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"create_listen", [](Self& self, v3d_FrmCaller caller,
                             const v3d_CUtilStr& addr) { self.Listen(v3d_FrmGetActorName(caller.sender), addr); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngBaseServMgr::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) {
    using Self = v3d_CModEngBaseServMgr;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"add_local_servlinkobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* link) {
             self.ReportInfo(kLocalConnection, self.GetName());
             // An object of another class casts to null, and `Produce` then does nothing.
             self.Produce(dynamic_cast<v3d_CEngServLink*>(link), nullptr, 0);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, obj)) v3d_CFrmActor::callObj(info, sender, cmd, obj);
}
