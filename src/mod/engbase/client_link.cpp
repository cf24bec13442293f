/*
 * Connects to a game server through an engine client link, either one of a local pair or one on a
 * network link, and rebuilds the sender, the receiver and the images for each connection. Requests
 * from set-up, "connect_net" and "connect_local" are only noted; the next Action carries them out.
 * TakeConnection replaces or drops the connection for success, failure, "disconnect" and the
 * destructor alike. m_linkId is set above 0 only for a network link. Data moves on the commands
 * "perform_recv" and "perform_send", not in Action.
 */
#include "mod/engbase/client_link.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/ext_config.h"
#include "mod/engbase/obj_actor.h"
#include "util/stream/storage.h"

namespace {

constexpr v3d_UtilMsgDef kNoServer{
    "mod/eng/mod_engbase_clientlink.no_server",
    "[0:]Application has no target network game server or local game server to connect to."};
constexpr v3d_UtilMsgDef kNoLocalServMgr{"mod/eng/mod_engbase_clientlink.no_localservmgr",
                                         "[0:]No local server specified to create a local connection to."};
constexpr v3d_UtilMsgDef kNoNetEng{"mod/eng/mod_engbase_clientlink.no_neteng",
                                   "[0:]No network driver specified to create a network connection."};
constexpr v3d_UtilMsgDef kNoAddr{"mod/eng/mod_engbase_clientlink.no_addr",
                                 "[0:]No target address specified to create a network connection."};
constexpr v3d_UtilMsgDef kNewConnection{"mod/eng/mod_engbase_clientlink.new_connection",
                                        "[0:]New connection established."};
constexpr v3d_UtilMsgDef kNoEngFactory{"mod/eng/mod_engbase_clientlink.no_engfactory",
                                       "[0:]No engine factory to make a link with."};

}  // namespace

// Null when the actor is not found or answers with an object of another type. The result is built
// while obj still holds the object, so the object cannot vanish between the answer and the return.
v3d_CUtilPtr<v3d_CDrvNetEng> v3d_ModEngBaseFetchNetEng(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope,
                                                       const v3d_CUtilStr& info, const v3d_CUtilStr& path) {
    v3d_CFrmActor* holder = v3d_FrmFindActorReq(scope, info, path);
    if (holder == nullptr) return nullptr;
    const v3d_FrmObjPtr obj = holder->objCall(info, &self, v3d_DrvNetEngObjCall.data());
    return dynamic_cast<v3d_CDrvNetEng*>(obj.Get());
}

// The question names no field, so a caller asks it right after reading the field it means and
// before reading another.
v3d_CUtilStr v3d_ModEngBaseFieldInfo(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                     const v3d_CUtilStr& extPath) {
    v3d_CFrmActor* ext = scope != nullptr && !extPath.IsEmpty() ? scope->FindActor(extPath) : nullptr;
    return ext != nullptr ? ext->strCall(info, &self, "field_get_info") : v3d_CUtilStr();
}

// Null without an environment or a storage manager.
v3d_CUtilPtr<v3d_CUtilStream> v3d_ModEngBaseNewStream(const v3d_CFrmActor& self, const v3d_CUtilStr& name) {
    const v3d_CFrmEnv* env = self.GetEnv();
    if (env == nullptr || env->GetStorageMgr() == nullptr) return nullptr;
    return env->GetStorageMgr()->CreateStream(env->GetMsgHandler(), name, name);
}

// Takes the same way as "disconnect": an open network link is closed and the control target is
// sent null images.
v3d_CModEngBaseClientLink::~v3d_CModEngBaseClientLink() {
    TakeConnection(nullptr);
}

void v3d_CModEngBaseClientLink::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr engPath, engInfo, netPath, netInfo, info, sendName, recvPath, recvInfo, ctrlPath, ctrlInfo;
    v3d_CUtilStr collectPath, collectInfo, extPath, extInfo, entryInfo, entryAddr, entryParam, servMgrPath, servMgrInfo;
    bool quiet = false;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(engPath, engInfo, "engfactory", true, {});
    cfg.ExtractStr(netPath, netInfo, "neteng", true, {});
    cfg.ExtractStr(m_protocol, info, "protocol", true, {});
    m_factories.Read(cfg);
    cfg.ExtractStr(sendName, info, "send_name", true, {});
    cfg.ExtractStr(recvPath, recvInfo, "recv_target", true, {});
    cfg.ExtractStr(ctrlPath, ctrlInfo, "ctrl_target", true, {});
    cfg.ExtractStrArray(m_imageCmds, info, "clientimage_cmds", true);
    cfg.ExtractStr(collectPath, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(extPath, extInfo, "extconfig_actor", true, {});
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extPath);
    cfg.ExtractStr(entryInfo, info, "extconfig_entry_info", true, {});
    cfg.ExtractStr(entryAddr, info, "extconfig_entry_addr", true, {});
    cfg.ExtractStr(entryParam, info, "extconfig_entry_param", true, {});
    cfg.ExtractStr(servMgrPath, servMgrInfo, "local_servmgr", true, {});
    cfg.ExtractBool(quiet, info, "ignore_no_target", false, false);
    cfg.Finish();

    // The delegate stays registered under the send name while connections come and go;
    // TakeConnection only changes its target. Until the first connection it has none.
    m_sendDeleg = new v3d_CFrmDeleg;
    m_sendDeleg->SetEnv(GetEnv());
    m_sendDeleg->SetName(GetName());
    m_sendDeleg->SetQuietNoTarget(quiet);
    if (scope != nullptr) scope->Register(info, m_sendEntry, sendName, m_sendDeleg.Get());

    // Either object may stay null here. That stops only the later attempt to connect, which then
    // reports it.
    m_netEng = v3d_ModEngBaseFetchNetEng(*this, scope, netInfo, netPath);
    m_engFactory = v3d_ModEngBaseFetchObj<v3d_CEngFactory>(*this, scope, engInfo, engPath, "get_engfactoryobj");

    // Looked up without a report, because a missing server manager matters only when there is no
    // address either; the test at the end of the set-up reports that case.
    v3d_CFrmActor* servMgr = scope != nullptr ? scope->FindActor(servMgrPath) : nullptr;
    m_infoOn = false;
    v3d_CUtilStr addr, addrInfo;
    v3d_CUtilQlmChunkPtr params;
    if (ext.Exists()) {
        m_infoOn = ext.Int(entryInfo) != 0;
        addr = ext.Str(entryAddr);
        addrInfo = v3d_ModEngBaseFieldInfo(*this, scope, extInfo, extPath);
        params = ext.Chunk(entryParam);
    }
    // Each option adds its own flag, so "simtime" and "noreduce" together give both flags, and no
    // parameter chunk gives none.
    int flags = 0;
    if (params) {
        v3d_CUtilQlmExtract read(GetMsgHandler(), params);
        if (read.ExtractBool("simtime", true, false)) flags |= int(v3d_EngImageFlag::SimTimeOnly);
        if (read.ExtractBool("nointerp", true, false)) flags |= int(v3d_EngImageFlag::NoInterp);
        if (read.ExtractBool("noreduce", true, false)) flags |= int(v3d_EngImageFlag::NoReduce);
    }
    m_imageFlags = v3d_EngImageFlag(flags);

    m_recvTarget = v3d_FrmFindActorReq(scope, recvInfo, recvPath);
    m_ctrlTarget = v3d_FrmFindActorReq(scope, ctrlInfo, ctrlPath);
    m_factories.Fetch(*this, scope);
    cfg.Register(m_entry);
    m_infoCollect =
        v3d_ModEngBaseFetchObj<v3d_CFrmInfoCollect>(*this, scope, collectInfo, collectPath, "get_infocollectobj");
    m_time = 0.0F;
    // One image slot for each configured command. SendImages uses the same index for both, so the
    // two counts must stay equal.
    m_images.assign(static_cast<std::size_t>(m_imageCmds.GetCount()), nullptr);

    // With neither an address entry nor a server manager configured, the actor starts unconnected,
    // reports nothing and waits for a connect command. If both lead to a server, the address wins.
    // An entry that yields no address falls back to the server manager, and without one the error
    // is reported.
    if (!entryAddr.IsEmpty() || !servMgrPath.IsEmpty()) {
        if (!addr.IsEmpty()) {
            m_pendingInfo = addrInfo;
            m_pendingAddr = addr;
        } else if (servMgr != nullptr) {
            m_pendingInfo = servMgrInfo;
            m_pendingServMgr = servMgr;
        } else {
            ReportError(kNoServer, GetName());
        }
    }
    SetActorState(v3d_FrmActorState::Active);
}

v3d_CEngClientImage* v3d_CModEngBaseClientLink::GetImage(int i) const {
    return i >= 0 && i < static_cast<int>(m_images.size()) ? m_images[static_cast<std::size_t>(i)].Get() : nullptr;
}

// Carries out pending requests. The local one runs first, and the address is tested after it, so a
// "connect_net" that arrives during the local connect is still served in the same step.
void v3d_CModEngBaseClientLink::Action(float frameTime) {
    m_time += frameTime;
    if (v3d_CFrmActor* servMgr = m_pendingServMgr.Get()) {
        const v3d_CFrmActorHold hold(servMgr);
        // The request is copied and cleared before connecting, because connecting sends events to
        // the control actor, which may answer with a new request; clearing afterwards would lose
        // it. The same holds for the address below.
        const v3d_CUtilStr info = m_pendingInfo;
        m_pendingInfo = {};
        m_pendingServMgr = nullptr;
        ConnectLocal(info, servMgr);
    }
    if (!m_pendingAddr.IsEmpty()) {
        const v3d_CUtilStr info = m_pendingInfo;
        const v3d_CUtilStr addr = m_pendingAddr;
        m_pendingInfo = {};
        m_pendingAddr = {};
        ConnectNet(info, addr);
    }
}

void v3d_CModEngBaseClientLink::ConnectLocal(const v3d_CUtilStr& info, v3d_CFrmActor* servMgr) {
    if (servMgr == nullptr) return ReportError(kNoLocalServMgr, info);
    const v3d_CFrmEnv* env = GetEnv();
    v3d_CUtilPtr<v3d_CEngServLink> servLink;
    v3d_CUtilPtr<v3d_CEngClientLink> clientLink;
    if (m_engFactory && env != nullptr)
        m_engFactory->CreateServAndClient(env->GetMsgHandler(), info, env->GetMemStack(), env->GetStorageMgr(),
                                          m_protocol, servLink, clientLink);
    // A failure here drops the present connection too, since Fail ends in TakeConnection with
    // null.
    if (!servLink || !clientLink) {
        // Nothing to connect with: the control actor learns it as a failed connection.
        Fail("cannot_connect", v3d_CUtilMsg(kNoEngFactory, GetName()));
        return;
    }
    // The server's end is handed over before the client's end is taken, so the server manager has
    // been told of the link by the time "new_connection" goes out.
    servMgr->callObj(info, this, "add_local_servlinkobj", servLink.Get());
    TakeConnection(clientLink.Get());
}

// A missing network driver or address is only reported: the present connection stays and the
// control actor gets no event. A failed attempt goes through Fail, which drops the present
// connection and sends "cannot_connect".
void v3d_CModEngBaseClientLink::ConnectNet(const v3d_CUtilStr& info, const v3d_CUtilStr& address) {
    if (!m_netEng) return ReportError(kNoNetEng, info);
    if (address.IsEmpty()) return ReportError(kNoAddr, info);
    const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
    const int id = net->Connect(info, address);
    if (!net->IsLinkValid(id)) return Fail("cannot_connect", net->GetLinkError(id));
    if (id < 1) return;
    const v3d_CFrmEnv* env = GetEnv();
    v3d_CUtilPtr<v3d_CEngClientLink> link;
    if (m_engFactory && env != nullptr)
        link = m_engFactory->CreateClientLink(env->GetMsgHandler(), GetName(), env->GetMemStack(), env->GetStorageMgr(),
                                              m_protocol);
    if (!link) {
        // The new id is not yet in m_linkId, so the TakeConnection inside Fail would not close it;
        // it has to be closed here.
        net->CloseLink(id);
        Fail("cannot_connect", v3d_CUtilMsg(kNoEngFactory, GetName()));
        return;
    }
    TakeConnection(link.Get());
    // Set only after TakeConnection, which closes the link under the old id and then resets the
    // field to 0.
    m_linkId = id;
}

// Replaces the present connection by link, or only drops it for null. The old network link is
// closed first, then the parts are rebuilt and joined, then the images go to the control target,
// and the event comes last, so its receiver already has the new images.
void v3d_CModEngBaseClientLink::TakeConnection(v3d_CEngClientLink* link) {
    // Keeps the new link alive through the release of the old one, even if both are the same
    // object.
    const v3d_CUtilPtr<v3d_CEngClientLink> keep(link);
    if (m_link && m_netEng && m_linkId > 0) m_netEng->CloseLink(m_linkId);
    m_link = nullptr;
    m_linkId = 0;

    m_link = link;
    m_binary = nullptr;
    m_sender = nullptr;
    m_recv = nullptr;
    if (link != nullptr) {
        m_binary = link->CreateBinary();
        m_sender = new v3d_CModEngBaseStreamSend(GetEnv(), GetName(), v3d_ModEngBaseNewStream(*this, GetName()).Get());
        m_recv = new v3d_CModEngBaseStreamRecv(GetMsgHandler(), GetName(), this, m_recvTarget.Get());
    }
    // With no connection the sender is null, which takes the target away from the delegate, so
    // nothing is written for a link that is gone.
    if (m_sendDeleg) m_sendDeleg->SetTarget(m_sender.Get());
    if (m_binary) m_binary->SetTargetEye(m_recv.Get());

    const v3d_CFrmEnv* env = GetEnv();
    // Each old image is let go before its successor is made. Without a link the slots stay null,
    // and SendImages passes these nulls on, so the control target learns that the images are gone.
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        m_images[i] = nullptr;
        if (link == nullptr) continue;
        m_images[i] =
            link->CreateImage(GetName(), env != nullptr ? env->GetResMgr() : nullptr, m_imageFlags, m_factories.Get());
        if (m_images[i]) m_images[i]->Snap();
    }
    SendImages();
    if (link != nullptr) {
        ReportInfo(kNewConnection, GetName());
        Event("new_connection");
    }
}

void v3d_CModEngBaseClientLink::SendImages() {
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        // Looked up and held anew for each image, because handling one command may end the target;
        // the rest is then left out.
        const v3d_CFrmActorHold target(m_ctrlTarget.Get());
        if (!target) return;
        target->callObj(GetName(), this, m_imageCmds[static_cast<int>(i)], m_images[i].Get());
    }
}

// The report comes first because msg is a reference and may belong to the link that TakeConnection
// releases. The event comes last, so the control actor finds the old connection already dropped
// and may ask for a new one, which the next Action makes.
void v3d_CModEngBaseClientLink::Fail(const char* event, const v3d_CUtilMsg& msg) {
    ReportInfo(msg);
    TakeConnection(nullptr);
    Event(event);
}

void v3d_CModEngBaseClientLink::Event(const char* event) {
    const v3d_CFrmActorHold target(m_ctrlTarget.Get());
    if (target) target->call(GetName(), this, event);
}

// Takes packets until none is waiting. The loop condition is tested again for each packet, since
// handling one may drop the connection.
void v3d_CModEngBaseClientLink::PerformRecv() {
    while (HasNetLink()) {
        const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
        const v3d_CUtilPtr<v3d_CUtilStream> packet = net->ReceivePacket(m_linkId);
        // Tested before the packet is used, so a packet that arrives together with a broken link
        // is dropped.
        if (!net->IsLinkValid(m_linkId)) return Fail("connection_lost", net->GetLinkError(m_linkId));
        if (!packet) break;
        // Held for the call: a "disconnect" sent while the packet is handled clears m_link, and
        // the link must outlive its own Receive.
        const v3d_CUtilPtr<v3d_CEngClientLink> link = m_link;
        link->Receive(packet.Get());
    }
    // Also covers local links, which have no packets but can lose their other end.
    if (m_link && !m_link->IsConnected()) Fail("connection_lost", m_link->GetErrorMsg());
}

// Works in two stages: what the sender has gathered goes to the binary channel first, then the
// link is flushed into one packet. In the other order the gathered data would miss this packet. An
// empty sender stream is not sent.
void v3d_CModEngBaseClientLink::PerformSend() {
    if (m_sender && m_binary && m_sender->GetStream() != nullptr && m_sender->GetStream()->GetSize() > 0) {
        // The binary channel is held and the filled stream exchanged for a new one before sending,
        // so calls that reach the sender meanwhile gather in the new stream and not in the one
        // being read.
        const v3d_CUtilPtr<v3d_CEngClientBinary> binary = m_binary;
        const v3d_CUtilPtr<v3d_CUtilStream> filled =
            m_sender->TakeStream(v3d_ModEngBaseNewStream(*this, GetName()).Get());
        // The stream is to be read from its start, while writing has left the position behind the
        // data.
        filled->SetPos(0);
        binary->Send(*filled);
    }
    if (HasNetLink()) {
        const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
        const v3d_CUtilPtr<v3d_CUtilStream> packet = v3d_ModEngBaseNewStream(*this, GetName());
        if (!packet) return;
        m_link->Flush(packet.Get());
        net->SendPacket(m_linkId, *packet);
        if (!net->IsLinkValid(m_linkId)) Fail("connection_lost", net->GetLinkError(m_linkId));
    }
}

// Appends one block of text to the collector's buffer when the display is on. Without a network
// link the figures come from default statistics.
void v3d_CModEngBaseClientLink::UpdateInfo() {
    if (!m_infoCollect || !m_infoOn) return;
    v3d_CDrvNetLinkStats stats;
    if (m_netEng && m_linkId > 0) stats = m_netEng->GetLinkStats(m_linkId);
    const auto word = [&stats](int i) { return stats.words[i]; };
    // Some words carry the bits of a float, so they are reinterpreted and not converted.
    // std::bit_cast compiles only if a word has the size of a float.
    const auto asFloat = [&word](int i) { return std::bit_cast<float>(word(i)); };
    v3d_CUtilStrBuf& text = m_infoCollect->m_Text;
    char buf[64];
    // Width 5 with one decimal: a value of 0.0425 in word 20 gives "ping= 42.5".
    std::snprintf(buf, sizeof buf, "ping=%*.*lf\n", 5, 1, double(asFloat(20)) * 1000.0);
    text.Append(buf);
    const struct {
        const char* label;
        int low;
        int width;
    } counters[] = {{" sp=", 0, 0},  {" si=", 2, 0},  {" sb=", 6, 0},  {" rp=", 8, 0},
                    {" ri=", 10, 0}, {" rb=", 14, 0}, {" li=", 16, 0}, {" wi=", 18, 2}};
    // The entries name the words to print by index; only the last is padded, so 7 becomes " 7"
    // there.
    for (const auto& c : counters) {
        std::snprintf(buf, sizeof buf, "%s%*u", c.label, c.width, static_cast<unsigned>(word(c.low)));
        text.Append(buf);
    }
    for (const auto& [label, i] : {std::pair{" r=", 21}, std::pair{" a=", 22}}) {
        std::snprintf(buf, sizeof buf, "%*lg", 5, double(asFloat(i)));
        text.Append(label);
        text.Append(buf);
        // The g format drops the point of a whole number. For 3 it gives "    3", which becomes "
        // 3." here, while 2.5 already has its point and stays as it is.
        if (std::strchr(buf, '.') == nullptr) text.Append(".");
    }
    text.Append("\n");
}

v3d_CUtilStr v3d_CModEngBaseClientLink::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseClientLink;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_local_addr", [](Self& self, v3d_FrmCaller) { return self.LinkAddr(true); }},
        {"get_peer_addr", [](Self& self, v3d_FrmCaller) { return self.LinkAddr(false); }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEngBaseClientLink::LinkAddr(bool local) const {
    // A local connection has no network address, so it gives an empty answer just like no
    // connection.
    if (!m_link || !m_netEng || m_linkId < 1) return {};
    return local ? m_netEng->GetLocalAddr(m_linkId) : m_netEng->GetPeerAddr(m_linkId);
}

void v3d_CModEngBaseClientLink::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseClientLink;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"set_info_off", [](Self& self, v3d_FrmCaller) { self.m_infoOn = false; }},
        {"set_info_on", [](Self& self, v3d_FrmCaller) { self.m_infoOn = true; }},
        {"perform_action",
         [](Self& self, v3d_FrmCaller) {
             // The images advance by all the time that Action has summed since the last
             // "perform_action": three steps of 0.02 give 0.06. The sum is cleared even when every
             // slot is null, so that time is not passed to images made later.
             for (const auto& image : self.m_images)
                 if (image) image->AdvanceLocalTime(self.m_time);
             self.m_time = 0.0F;
         }},
        {"perform_recv", [](Self& self, v3d_FrmCaller) { self.PerformRecv(); }},
        {"perform_send", [](Self& self, v3d_FrmCaller) { self.PerformSend(); }},
        {"check_send",
         [](Self& self, v3d_FrmCaller) {
             // Only a busy network link holds the event back. Without one, as on a local
             // connection, the control target is told at once.
             if (self.m_netEng && self.m_linkId > 0 && self.m_netEng->IsSendBusy(self.m_linkId)) return;
             self.Event(v3d_DrvNetWantSendCmd.data());
         }},
        {"update_info", [](Self& self, v3d_FrmCaller) { self.UpdateInfo(); }},
        {"disconnect", [](Self& self, v3d_FrmCaller) { self.TakeConnection(nullptr); }},
        {"send_images", [](Self& self, v3d_FrmCaller) { self.SendImages(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseClientLink::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngBaseClientLink;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"connect_net",
         [](Self& self, v3d_FrmCaller caller, const v3d_CUtilStr& addr) {
             // Only noted here, so the connection is never replaced inside the caller's own call.
             // A newer address replaces a pending one, and an empty address cancels it, because
             // Action takes empty to mean no request.
             self.m_pendingInfo = v3d_FrmGetActorName(caller.sender);
             self.m_pendingAddr = addr;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngBaseClientLink::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* actor)) {
    using Self = v3d_CModEngBaseClientLink;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"connect_local",
         [](Self& self, v3d_FrmCaller caller, v3d_CFrmActor* servMgr) {
             // A null actor leaves no local request pending, so Action then does nothing for it.
             self.m_pendingInfo = v3d_FrmGetActorName(caller.sender);
             self.m_pendingServMgr = servMgr;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, actor)) v3d_CFrmActor::callActor(info, sender, cmd, actor);
}
