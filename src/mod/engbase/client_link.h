/// The client link actor ("mod_engbase.clientlink"): the client end of a state link. It connects to a
/// server manager in the same process or, through a network driver, to an address; makes one client
/// image per entry of "clientimage_cmds" and hands image i to the control target with object command
/// i; and carries named command streams both ways: commands sent to the delegate it registers under
/// "send_name" go to the server, commands from the server go to "recv_target".
///
///     type "mod_engbase.clientlink"
///     param { name "link" engfactory "eng" neteng "" protocol "game" modelfactory "obj" ...
///             send_name "to_server" recv_target "game" ctrl_target "ctrl"
///             clientimage_cmds ["set_clientimageobj"] infocollect "" extconfig_actor ""
///             extconfig_entry_info "" extconfig_entry_addr "" extconfig_entry_param ""
///             local_servmgr "servmgr" }
///
/// Apart from counting frame time and making the connections requested (in the next step, the local
/// one before the network one), it works only on its control actor's commands: "perform_recv",
/// "perform_action", "perform_send", "check_send", "update_info", "send_images", "disconnect",
/// "set_info_on", "set_info_off"; `callStr` "connect_net" and `callActor` "connect_local" request a
/// connection. It tells the control target "want_send", "new_connection", "cannot_connect" and
/// "connection_lost"; a lost or failed connection also hands every image over as none.
///
/// Every key but "ignore_no_target" is required. Set-up reports do not stop the set-up. Without an
/// engine factory a requested connection is reported ("no_engfactory"), a network link already opened
/// is closed, and the control target is told "cannot_connect". The actor owns its links, images,
/// stream sender and receiver; its targets are watched weakly. The destructor drops the connection.
/// Main thread only.
#pragma once

#include "drv/interf/net_eng.h"
#include "eng/interf/client_image.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_factory.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "frm/actor/info_collect.h"
#include "mod/engbase/cmd_stream.h"
#include "mod/engbase/link_factories.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

#include <vector>

class v3d_CModEngBaseClientLink final : public v3d_CFrmActor {
public:
    ~v3d_CModEngBaseClientLink() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* actor)) override;

    v3d_CEngClientLink* GetLink() const noexcept { return m_link.Get(); }
    int GetLinkId() const noexcept { return m_linkId; }
    /// Image i, null without a connection.
    v3d_CEngClientImage* GetImage(int i) const;
    v3d_CModEngBaseStreamSend* GetSender() const noexcept { return m_sender.Get(); }

private:
    /// The local or the peer address of the link; empty without one.
    v3d_CUtilStr LinkAddr(bool local) const;
    void ConnectLocal(const v3d_CUtilStr& info, v3d_CFrmActor* servMgr);
    void ConnectNet(const v3d_CUtilStr& info, const v3d_CUtilStr& address);
    void TakeConnection(v3d_CEngClientLink* link);
    void SendImages();
    void Fail(const char* event, const v3d_CUtilMsg& msg);
    void Event(const char* event);
    bool HasNetLink() const noexcept { return m_link && m_netEng && m_linkId > 0; }
    void PerformRecv();
    void PerformSend();
    void UpdateInfo();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_sendEntry;
    v3d_CUtilPtr<v3d_CEngFactory> m_engFactory;
    v3d_CUtilPtr<v3d_CFrmDeleg> m_sendDeleg;
    v3d_CUtilEye<v3d_CFrmActor> m_recvTarget;
    v3d_CUtilEye<v3d_CFrmActor> m_ctrlTarget;
    v3d_CUtilStr m_protocol;
    v3d_EngImageFlag m_imageFlags = v3d_EngImageFlag::None;
    v3d_CUtilPtr<v3d_CDrvNetEng> m_netEng;
    int m_linkId = 0;
    v3d_CUtilPtr<v3d_CEngClientLink> m_link;
    v3d_CUtilPtr<v3d_CEngClientBinary> m_binary;
    v3d_CUtilArray<v3d_CUtilStr> m_imageCmds;
    std::vector<v3d_CUtilPtr<v3d_CEngClientImage>> m_images;
    v3d_CUtilPtr<v3d_CModEngBaseStreamSend> m_sender;
    v3d_CUtilPtr<v3d_CModEngBaseStreamRecv> m_recv;
    v3d_CModEngBaseLinkFactories m_factories;
    bool m_infoOn = false;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_infoCollect;
    float m_time = 0.0F;
    v3d_CUtilStr m_pendingInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_pendingServMgr;
    v3d_CUtilStr m_pendingAddr;
};

/// The network driver that the actor at path answers to "get_netengobj"; an answer of another class
/// counts as none, silently. The path's look-up reports at info.
v3d_CUtilPtr<v3d_CDrvNetEng> v3d_ModEngBaseFetchNetEng(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope,
                                                       const v3d_CUtilStr& info, const v3d_CUtilStr& path);
/// The source position of the field selected last at the external configuration actor at extPath
/// (found without a report), empty without one.
v3d_CUtilStr v3d_ModEngBaseFieldInfo(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                     const v3d_CUtilStr& extPath);
/// A new stream of the environment's storage manager, null without one.
v3d_CUtilPtr<v3d_CUtilStream> v3d_ModEngBaseNewStream(const v3d_CFrmActor& self, const v3d_CUtilStr& name);
