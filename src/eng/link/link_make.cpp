/*
 * Builds link ends that are ready for use, since a link fresh from its constructor has no packet
 * yet. A link made alone is opened, which puts its handshake in the first packet. A joined pair is
 * wired together instead and skips the handshake. The last function passes the three makers to the
 * engine factory as function pointers.
 */
#include "eng/link/link_make.h"

#include "eng/link/client_link_imp.h"
#include "eng/link/serv_link_imp.h"
#include "eng/state/module.h"

v3d_CUtilPtr<v3d_CEngServLink> v3d_EngLinkMakeServ(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                   v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                   const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase) {
    const v3d_CUtilPtr<v3d_CEngImpServLink> link(
        new v3d_CEngImpServLink(handler, name, memStack, storage, protocol, resBase));
    link->Open();
    return link;
}

v3d_CUtilPtr<v3d_CEngClientLink> v3d_EngLinkMakeClient(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                       v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                       const v3d_CUtilStr& protocol) {
    const v3d_CUtilPtr<v3d_CEngImpClientLink> link(
        new v3d_CEngImpClientLink(handler, name, memStack, storage, protocol));
    link->Open();
    return link;
}

void v3d_EngLinkMakeJoined(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name, v3d_CUtilMemStack* memStack,
                           v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol,
                           v3d_CUtilPtr<v3d_CEngServLink>& servLink, v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) {
    const v3d_CUtilPtr<v3d_CEngImpClientLink> client(
        new v3d_CEngImpClientLink(handler, name, memStack, storage, protocol));
    const v3d_CUtilPtr<v3d_CEngImpServLink> server(
        new v3d_CEngImpServLink(handler, name, memStack, storage, protocol, v3d_CUtilStr()));
    // Both links are built before either is joined, because each join takes the other link. The
    // client holds the server while the server watches the client weakly, so the pair forms no
    // reference cycle.
    client->JoinServer(server.Get());
    server->JoinClient(client.Get());
    // The caller's pointers change only from here on, so a throw further up leaves them as they
    // were.
    servLink = server;
    clientLink = client;
}

void v3d_EngLinkRegisterMakers() {
    v3d_CEngImpLinkMakers makers;
    makers.servLink = &v3d_EngLinkMakeServ;
    makers.clientLink = &v3d_EngLinkMakeClient;
    makers.joinedPair = &v3d_EngLinkMakeJoined;
    v3d_EngImpSetLinkMakers(makers);
}
