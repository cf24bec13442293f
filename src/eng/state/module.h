/// The engine module "eng_imp": its entry function, which the application shell registers under the
/// module's name, and its one component, "eng_factory", the engine factory.
///
/// The factory builds engine states itself. The links live in a library above this one, which hands
/// the factory its link makers once at start-up (`v3d_EngImpSetLinkMakers`); until it has, the three
/// link operations answer null and leave the results empty. The factory follows the convention of
/// every module (comp/core/comp_table.h): a wrong build key or another name is reported and gives
/// null. Main thread only.
#pragma once

#include "comp/core/module.h"
#include "eng/interf/eng_factory.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngImpEntry(const char* buildTag);

/// How the factory makes links; each member may be null.
struct v3d_CEngImpLinkMakers {
    v3d_CUtilPtr<v3d_CEngServLink> (*servLink)(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                               v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                               const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase) = nullptr;
    v3d_CUtilPtr<v3d_CEngClientLink> (*clientLink)(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                   v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                   const v3d_CUtilStr& protocol) = nullptr;
    void (*joinedPair)(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name, v3d_CUtilMemStack* memStack,
                       v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol,
                       v3d_CUtilPtr<v3d_CEngServLink>& servLink,
                       v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) = nullptr;
};

/// Replaces the process's link makers; an empty set resets them.
void v3d_EngImpSetLinkMakers(const v3d_CEngImpLinkMakers& makers);

class v3d_CEngImpFactory final : public v3d_CEngFactory {
public:
    v3d_CUtilPtr<v3d_CEngState> CreateState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                            v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                            v3d_CDrvResMgr* resMgr, const v3d_CEngDefFactories& factories) override;
    v3d_CUtilPtr<v3d_CEngServLink> CreateServLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                  v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                  const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase) override;
    v3d_CUtilPtr<v3d_CEngClientLink> CreateClientLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                                      const v3d_CUtilStr& protocol) override;
    void CreateServAndClient(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name, v3d_CUtilMemStack* memStack,
                             v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol,
                             v3d_CUtilPtr<v3d_CEngServLink>& servLink,
                             v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) override;
};
