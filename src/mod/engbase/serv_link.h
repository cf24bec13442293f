/// The server link actor ("mod_engbase.servlink"): the server end of one state link, one actor per
/// connected client, produced by the server manager, which hands it the network driver, the link id
/// (0 for a local connection) and the engine server link, in that order.
///
///     type "mod_engbase.servlink"
///     param { name "player" send_name "to_client" recv_target "game" ctrl_target "ctrl"
///             update_array [ { state_name "world" smart_update 1 compact_update 0
///                              relax_time_limit 0.0 preload 0 } ] }
///
/// Server image i (made for the client's image i) gets the state given for entry i ("select_state",
/// then "set_stateobj") and entry i's update settings; states may come before or after the link.
/// Commands sent to the delegate under "send_name" go to the client; commands from it go to
/// "recv_target", with this actor as sender. Like the client link it works only on its control
/// actor's commands ("perform_recv", "perform_send", "check_send", "disconnect") and tells it
/// "want_send" and "connection_lost". "state_get_stateobj" and "state_get_servimageobj" answer for
/// the selected entry (the mark actors ask them).
///
/// Entries missing a field are reported and keep the field's default; an unknown state name is
/// reported and selects nothing. A second binary channel on one connection is reported
/// ("two_binary_channels") and ignored. The actor keeps its construction state; its destructor
/// disconnects. Main thread only.
#pragma once

#include <vector>

#include "drv/interf/net_eng.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/serv_binary.h"
#include "eng/interf/serv_image.h"
#include "eng/interf/serv_link.h"
#include "eng/interf/serv_link_eval.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "mod/engbase/cmd_stream.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The update settings of one server image.
struct v3d_CModEngBaseServLinkUpdate {
    v3d_CUtilStr stateName;
    bool smartUpdate = false;
    bool compactUpdate = false;
    float relaxTimeLimit = 0.0F;
    bool preload = false;
};

/// Collects what the engine server link makes: the binary channel, on which it replays the client's
/// commands, and the server images, each attached to its state and configured by its entry.
class v3d_CModEngBaseServLinkEval final : public v3d_CEngServLinkEval {
public:
    v3d_CModEngBaseServLinkEval(v3d_CFrmActor& owner, const std::vector<v3d_CModEngBaseServLinkUpdate>& entries,
                                v3d_CFrmActor* recvTarget);

    void OnBinaryCreated(v3d_CEngServBinary& binary) override;
    void OnImageCreated(v3d_CEngServImage& image) override;

    void SetState(int index, v3d_CEngState* state);
    v3d_CEngServImage* GetImage(int index) const;
    int GetImageCount() const noexcept { return static_cast<int>(m_images.size()); }
    /// One update of every server image, in index order.
    void SendImages();
    v3d_CModEngBaseStreamSend* GetSender() const noexcept { return m_sender.Get(); }
    v3d_CEngServBinary* GetBinary() const noexcept { return m_binary.Get(); }

private:
    void Apply(int index);

    v3d_CFrmActor& m_owner;
    const std::vector<v3d_CModEngBaseServLinkUpdate>& m_entries;
    v3d_CUtilPtr<v3d_CEngServBinary> m_binary;
    std::vector<v3d_CUtilPtr<v3d_CEngServImage>> m_images;
    std::vector<v3d_CUtilEye<v3d_CEngState>> m_states;
    v3d_CUtilPtr<v3d_CModEngBaseStreamSend> m_sender;
    v3d_CUtilPtr<v3d_CModEngBaseStreamRecv> m_recv;
};

class v3d_CModEngBaseServLink final : public v3d_CFrmActor {
public:
    ~v3d_CModEngBaseServLink() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int value)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* obj)) override;

    v3d_CEngServLink* GetLink() const noexcept { return m_link.Get(); }
    v3d_CModEngBaseServLinkEval* GetEval() const noexcept { return m_eval.Get(); }
    int GetLinkId() const noexcept { return m_linkId; }
    int GetSelected() const noexcept { return m_selected; }

private:
    /// The local or the peer address of the link; empty without one.
    v3d_CUtilStr LinkAddr(bool local) const;
    /// Selects the state of that name for the state calls, or reports it unknown to the sender.
    void SelectState(const v3d_CUtilStr& name, v3d_CFrmActor* sender);
    /// Gives the selected state its engine state (an `v3d_CEngState`, else none).
    void SetSelectedState(v3d_CCompObj* obj);
    void TakeConnection(v3d_CEngServLink* link);
    void Lost(const v3d_CUtilMsg& msg);
    void Disconnect();
    void Event(const char* event);
    void PerformRecv();
    void PerformSend();

    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_sendEntry;
    v3d_CUtilPtr<v3d_CFrmDeleg> m_sendDeleg;
    v3d_CUtilEye<v3d_CFrmActor> m_recvTarget;
    v3d_CUtilEye<v3d_CFrmActor> m_ctrlTarget;
    bool m_received = false;
    std::vector<v3d_CModEngBaseServLinkUpdate> m_entries;
    int m_selected = -1;
    std::vector<v3d_CUtilEye<v3d_CEngState>> m_states;
    v3d_CUtilPtr<v3d_CDrvNetEng> m_netEng;
    int m_linkId = 0;
    v3d_CUtilPtr<v3d_CEngServLink> m_link;
    v3d_CUtilPtr<v3d_CModEngBaseServLinkEval> m_eval;
};
