/// Making links: a server or client link alone, whose packets the caller carries, or a server link
/// and a client link joined in one process. These are the link makers of the engine factory
/// (eng/state/module.h), which the application hands it at start-up with `v3d_EngLinkRegisterMakers`.
///
/// Every result carries one reference for the caller. A link made alone has its handshake in its
/// first packet and awaits the peer's; a joined pair is connected at once, shares handler, info,
/// allocator, storage and protocol, and has an empty resource base. Nothing here fails.
#pragma once

#include "eng/interf/client_link.h"
#include "eng/interf/serv_link.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

v3d_CUtilPtr<v3d_CEngServLink> v3d_EngLinkMakeServ(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                   v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                   const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase);
v3d_CUtilPtr<v3d_CEngClientLink> v3d_EngLinkMakeClient(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                       v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                       const v3d_CUtilStr& protocol);
/// servLink and clientLink release what they held before.
void v3d_EngLinkMakeJoined(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name, v3d_CUtilMemStack* memStack,
                           v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol,
                           v3d_CUtilPtr<v3d_CEngServLink>& servLink, v3d_CUtilPtr<v3d_CEngClientLink>& clientLink);

/// Hands the three makers to the engine factory.
void v3d_EngLinkRegisterMakers();
