/// The engine factory: makes engine states and the links that carry a state to its clients, one
/// link at a time for a network connection or as a pair joined in one process.
///
/// Every result carries one reference for the caller. Arguments are borrowed for the call; what is
/// made keeps counted references to the message handler, temporary allocator, storage manager,
/// resource manager and factories it is given. info (or the link's name) is argument 0 of the
/// messages of what is made. Links made alone start their first packet with their handshake; a
/// joined pair exchanges none and is connected at once. Nothing here fails on its own: a missing
/// factory only leaves the state without that kind of definition. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/serv_link.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvResMgr;
class v3d_CUtilMemStack;
class v3d_CUtilMsgHandler;
class v3d_CUtilStorageMgr;

class v3d_CEngFactory : public v3d_CCompObj {
public:
    ~v3d_CEngFactory() override = default;

    /// A new, empty scene state; info and storage are not used.
    virtual v3d_CUtilPtr<v3d_CEngState> CreateState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                    v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                    v3d_CDrvResMgr* resMgr, const v3d_CEngDefFactories& factories) = 0;
    /// protocol is the game's protocol text, which both ends' handshakes must agree on; resBase is the
    /// resource base name sent to the client with the state.
    virtual v3d_CUtilPtr<v3d_CEngServLink> CreateServLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                          v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                          const v3d_CUtilStr& protocol,
                                                          const v3d_CUtilStr& resBase) = 0;
    virtual v3d_CUtilPtr<v3d_CEngClientLink> CreateClientLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                              const v3d_CUtilStr& protocol) = 0;
    /// A joined pair with an empty resource base name; servLink and clientLink release what they
    /// held before.
    virtual void CreateServAndClient(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                     v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                     const v3d_CUtilStr& protocol, v3d_CUtilPtr<v3d_CEngServLink>& servLink,
                                     v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) = 0;
};
