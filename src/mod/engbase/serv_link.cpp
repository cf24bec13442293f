#include "mod/engbase/serv_link.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/client_link.h"
#include "mod/engbase/obj_actor.h"

namespace {

constexpr v3d_UtilMsgDef kTwoBinaries{"mod/eng/mod_engbase_servlink.two_binary_channels",
                                      "Server link got second binary channel."};
constexpr v3d_UtilMsgDef kUnknownState{"mod/eng/mod_engbase_servlink.unknown_state_name",
                                       "[0:]Unknown state name \"[1]\" requested by \"[2]\"."};

}  // namespace

// ---- evaluation object

v3d_CModEngBaseServLinkEval::v3d_CModEngBaseServLinkEval(v3d_CFrmActor& owner,
                                                         const std::vector<v3d_CModEngBaseServLinkUpdate>& entries,
                                                         v3d_CFrmActor* recvTarget)
    : m_owner(owner), m_entries(entries) {
    m_sender = new v3d_CModEngBaseStreamSend(owner.GetEnv(), owner.GetName(),
                                             v3d_ModEngBaseNewStream(owner, owner.GetName()).Get());
    m_recv = new v3d_CModEngBaseStreamRecv(owner.GetMsgHandler(), owner.GetName(), &owner, recvTarget);
}

void v3d_CModEngBaseServLinkEval::OnBinaryCreated(v3d_CEngServBinary& binary) {
    // The link must not see a throw from here: a second channel is reported and left unheard.
    if (m_binary) return m_owner.ReportError(kTwoBinaries);
    m_binary = &binary;
    binary.SetTargetEye(m_recv.Get());
}

void v3d_CModEngBaseServLinkEval::OnImageCreated(v3d_CEngServImage& image) {
    const int index = static_cast<int>(m_images.size());
    m_images.emplace_back(&image);
    // Settings first: an image that takes its state without smart update queues the whole state at
    // once, and switching smart update on afterwards would still send all of it.
    Apply(index);
    image.SetState(index < static_cast<int>(m_states.size()) ? m_states[static_cast<std::size_t>(index)].Get()
                                                             : nullptr);
}

void v3d_CModEngBaseServLinkEval::SetState(int index, v3d_CEngState* state) {
    if (index < 0) return;
    if (static_cast<int>(m_states.size()) < index + 1) m_states.resize(static_cast<std::size_t>(index) + 1);
    m_states[static_cast<std::size_t>(index)] = state;
    Apply(index);
    if (v3d_CEngServImage* image = GetImage(index)) image->SetState(state);
}

v3d_CEngServImage* v3d_CModEngBaseServLinkEval::GetImage(int index) const {
    return index >= 0 && index < GetImageCount() ? m_images[static_cast<std::size_t>(index)].Get() : nullptr;
}

void v3d_CModEngBaseServLinkEval::SendImages() {
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        const v3d_CUtilPtr<v3d_CEngServImage> image = m_images[i];
        image->Send();
    }
}

void v3d_CModEngBaseServLinkEval::Apply(int index) {
    v3d_CEngServImage* image = GetImage(index);
    if (image == nullptr || index >= static_cast<int>(m_entries.size())) return;
    const v3d_CModEngBaseServLinkUpdate& entry = m_entries[static_cast<std::size_t>(index)];
    image->SetSmartUpdate(entry.smartUpdate);
    image->SetCompactUpdate(entry.compactUpdate);
    image->SetRelaxTimeLimit(entry.relaxTimeLimit);
    if (entry.smartUpdate && entry.preload) image->Preload();
}

// ---- actor

v3d_CModEngBaseServLink::~v3d_CModEngBaseServLink() {
    Disconnect();
}

void v3d_CModEngBaseServLink::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr sendName, sendInfo, recvPath, recvInfo, ctrlPath, ctrlInfo, info;
    v3d_CUtilQlmChunkArray updates;
    bool quiet = false;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(sendName, sendInfo, "send_name", true, {});
    cfg.ExtractStr(recvPath, recvInfo, "recv_target", true, {});
    cfg.ExtractStr(ctrlPath, ctrlInfo, "ctrl_target", true, {});
    cfg.ExtractChunkArray(updates, info, "update_array", true);
    cfg.ExtractBool(quiet, info, "ignore_no_target", false, false);
    cfg.Finish();

    for (const v3d_CUtilQlmChunkPtr& chunk : updates) {
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        v3d_CModEngBaseServLinkUpdate entry;
        v3d_CUtilStr at;
        read.ExtractStr(entry.stateName, at, "state_name", true, {});
        read.ExtractBool(entry.smartUpdate, at, "smart_update", true, false);
        read.ExtractBool(entry.compactUpdate, at, "compact_update", true, false);
        read.ExtractFloat(entry.relaxTimeLimit, at, "relax_time_limit", true, 0.0F);
        read.ExtractBool(entry.preload, at, "preload", true, false);
        read.Finish();
        m_entries.push_back(entry);
    }

    cfg.Register(m_entry);
    m_sendDeleg = new v3d_CFrmDeleg;
    m_sendDeleg->SetEnv(GetEnv());
    m_sendDeleg->SetName(GetName());
    m_sendDeleg->SetQuietNoTarget(quiet);
    if (scope != nullptr) scope->Register(sendInfo, m_sendEntry, sendName, m_sendDeleg.Get());

    m_received = false;
    m_selected = -1;
    m_recvTarget = v3d_FrmFindActorReq(scope, recvInfo, recvPath);
    m_ctrlTarget = v3d_FrmFindActorReq(scope, ctrlInfo, ctrlPath);
}

void v3d_CModEngBaseServLink::TakeConnection(v3d_CEngServLink* link) {
    const v3d_CUtilPtr<v3d_CEngServLink> keep(link);
    if (m_link) m_link->SetEval(nullptr);
    m_link = nullptr;
    m_eval = nullptr;
    if (m_sendDeleg) m_sendDeleg->SetTarget(nullptr);
    if (link == nullptr) return;
    m_link = link;
    m_eval = new v3d_CModEngBaseServLinkEval(*this, m_entries, m_recvTarget.Get());
    link->SetEval(m_eval.Get());
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i]) m_eval->SetState(static_cast<int>(i), m_states[i].Get());
    if (m_sendDeleg) m_sendDeleg->SetTarget(m_eval->GetSender());
}

void v3d_CModEngBaseServLink::Disconnect() {
    TakeConnection(nullptr);
    if (m_netEng && m_linkId > 0) m_netEng->CloseLink(m_linkId);
    m_linkId = 0;
}

void v3d_CModEngBaseServLink::Lost(const v3d_CUtilMsg& msg) {
    ReportInfo(msg);
    Disconnect();
    Event("connection_lost");
}

void v3d_CModEngBaseServLink::Event(const char* event) {
    const v3d_CFrmActorHold target(m_ctrlTarget.Get());
    if (target) target->call(GetName(), this, event);
}

void v3d_CModEngBaseServLink::PerformRecv() {
    if (m_link && m_netEng && m_linkId > 0) {
        while (m_link && m_netEng && m_linkId > 0) {
            const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
            const v3d_CUtilPtr<v3d_CUtilStream> packet = net->ReceivePacket(m_linkId);
            if (!net->IsLinkValid(m_linkId)) return Lost(net->GetLinkError(m_linkId));
            if (!packet) break;
            const v3d_CUtilPtr<v3d_CEngServLink> link = m_link;
            link->Receive(packet.Get());
            m_received = true;
        }
    } else {
        m_received = true;
    }
    if (m_link && !m_link->IsConnected()) {
        const v3d_CUtilMsg error = m_link->GetErrorMsg();
        ReportInfo(error);
        Lost(m_netEng && m_linkId > 0 ? m_netEng->GetLinkError(m_linkId) : error);
    }
}

void v3d_CModEngBaseServLink::PerformSend() {
    m_received = false;
    if (!m_eval) return;
    const v3d_CUtilPtr<v3d_CModEngBaseServLinkEval> eval = m_eval;
    eval->SendImages();
    v3d_CModEngBaseStreamSend* sender = eval->GetSender();
    if (sender != nullptr && eval->GetBinary() != nullptr && sender->GetStream() != nullptr &&
        sender->GetStream()->GetSize() > 0) {
        const v3d_CUtilPtr<v3d_CEngServBinary> binary = eval->GetBinary();
        const v3d_CUtilPtr<v3d_CUtilStream> filled = sender->TakeStream(v3d_ModEngBaseNewStream(*this, {}).Get());
        filled->SetPos(0);
        binary->Send(*filled);
    }
    if (m_link && m_netEng && m_linkId > 0) {
        const v3d_CUtilPtr<v3d_CDrvNetEng> net = m_netEng;
        const v3d_CUtilPtr<v3d_CUtilStream> packet = v3d_ModEngBaseNewStream(*this, {});
        if (!packet) return;
        m_link->Flush(packet.Get());
        net->SendPacket(m_linkId, *packet);
        if (!net->IsLinkValid(m_linkId)) Lost(net->GetLinkError(m_linkId));
    }
}

v3d_CUtilStr v3d_CModEngBaseServLink::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_local_addr", [](Self& self, v3d_FrmCaller) { return self.LinkAddr(true); }},
        {"get_peer_addr", [](Self& self, v3d_FrmCaller) { return self.LinkAddr(false); }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEngBaseServLink::LinkAddr(bool local) const {
    if (!m_netEng || m_linkId < 1) return {};
    return local ? m_netEng->GetLocalAddr(m_linkId) : m_netEng->GetPeerAddr(m_linkId);
}

v3d_FrmObjPtr v3d_CModEngBaseServLink::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"state_get_stateobj",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             const auto selected = static_cast<std::size_t>(self.m_selected);
             if (self.m_selected < 0 || selected >= self.m_states.size()) return nullptr;
             return self.m_states[selected].Get();
         }},
        {"state_get_servimageobj",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             return self.m_eval ? self.m_eval->GetImage(self.m_selected) : nullptr;
         }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void v3d_CModEngBaseServLink::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"disconnect", [](Self& self, v3d_FrmCaller) { self.Disconnect(); }},
        {"perform_recv", [](Self& self, v3d_FrmCaller) { self.PerformRecv(); }},
        {"perform_send", [](Self& self, v3d_FrmCaller) { self.PerformSend(); }},
        {"check_send",
         [](Self& self, v3d_FrmCaller) {
             if (!self.m_received || (self.m_netEng && self.m_linkId > 0 && self.m_netEng->IsSendBusy(self.m_linkId)))
                 return;
             self.Event(v3d_DrvNetWantSendCmd.data());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseServLink::callInt(V3D_FRM_SLOT_PARAMS(, int value)) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_linkid", [](Self& self, v3d_FrmCaller, int linkId) { self.m_linkId = linkId; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, value)) v3d_CFrmActor::callInt(info, sender, cmd, value);
}

void v3d_CModEngBaseServLink::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"select_state",
         [](Self& self, v3d_FrmCaller caller, const v3d_CUtilStr& name) { self.SelectState(name, caller.sender); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngBaseServLink::SelectState(const v3d_CUtilStr& name, v3d_CFrmActor* sender) {
    m_selected = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].stateName == name) {
            m_selected = static_cast<int>(i);
            return;
        }
    }
    ReportError(kUnknownState, GetName(), name, v3d_FrmGetActorName(sender));
}

void v3d_CModEngBaseServLink::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) {
    using Self = v3d_CModEngBaseServLink;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_netengobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* eng) { self.m_netEng = dynamic_cast<v3d_CDrvNetEng*>(eng); }},
        {"set_servlinkobj", [](Self& self, v3d_FrmCaller,
                               v3d_CCompObj* link) { self.TakeConnection(dynamic_cast<v3d_CEngServLink*>(link)); }},
        {"set_stateobj", [](Self& self, v3d_FrmCaller, v3d_CCompObj* state) { self.SetSelectedState(state); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, obj)) v3d_CFrmActor::callObj(info, sender, cmd, obj);
}

void v3d_CModEngBaseServLink::SetSelectedState(v3d_CCompObj* obj) {
    if (m_selected < 0) return;
    auto* state = dynamic_cast<v3d_CEngState*>(obj);
    if (m_eval) m_eval->SetState(m_selected, state);
    if (static_cast<int>(m_states.size()) < m_selected + 1) m_states.resize(static_cast<std::size_t>(m_selected) + 1);
    m_states[static_cast<std::size_t>(m_selected)] = state;
}
