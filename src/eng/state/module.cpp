/*
 * Publishes the engine factory through a component table and carries out its four creation calls.
 * States are built here directly, while links are made by function pointers kept in one
 * process-wide set. That set starts out empty and is filled by `v3d_EngImpSetLinkMakers`, so the
 * call has to come before the first request for a link. Each link operation looks up its maker at
 * the time of the call, and a later replacement takes effect at once.
 */
#include "eng/state/module.h"

#include "comp/core/comp_table.h"
#include "eng/state/state_imp.h"

namespace {

// Configuration names the factory by this text: it never changes.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngImpFactory>("eng_factory"),
};

// Built on first use, so it is ready even when called during static initialisation. It is handed
// out by reference because the setter overwrites it in place.
v3d_CEngImpLinkMakers& LinkMakers() {
    static v3d_CEngImpLinkMakers makers;
    return makers;
}

}  // namespace

v3d_CCompModuleEntry* v3d_EngImpEntry(const char* buildTag) {
    // One module object serves the whole process. It is built on the first call, and later calls
    // only repeat the check of the build tag.
    static v3d_CCompTableModule module("eng_imp", kComponents);
    return module.Admit(buildTag);
}

void v3d_EngImpSetLinkMakers(const v3d_CEngImpLinkMakers& makers) {
    // The whole set is replaced, not merged: passing one with only `servLink` filled in also
    // clears `clientLink` and `joinedPair`.
    LinkMakers() = makers;
}

// The info text and the storage manager are ignored. The new state goes straight into the returned
// counted pointer, so the caller holds it from the start.
v3d_CUtilPtr<v3d_CEngState> v3d_CEngImpFactory::CreateState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& /*info*/,
                                                            v3d_CUtilMemStack* memStack,
                                                            v3d_CUtilStorageMgr* /*storage*/, v3d_CDrvResMgr* resMgr,
                                                            const v3d_CEngDefFactories& factories) {
    return new v3d_CEngImpState(handler, memStack, resMgr, factories);
}

v3d_CUtilPtr<v3d_CEngServLink> v3d_CEngImpFactory::CreateServLink(v3d_CUtilMsgHandler* handler,
                                                                  const v3d_CUtilStr& name, v3d_CUtilMemStack* memStack,
                                                                  v3d_CUtilStorageMgr* storage,
                                                                  const v3d_CUtilStr& protocol,
                                                                  const v3d_CUtilStr& resBase) {
    const auto make = LinkMakers().servLink;
    return make != nullptr ? make(handler, name, memStack, storage, protocol, resBase) : nullptr;
}

v3d_CUtilPtr<v3d_CEngClientLink> v3d_CEngImpFactory::CreateClientLink(v3d_CUtilMsgHandler* handler,
                                                                      const v3d_CUtilStr& name,
                                                                      v3d_CUtilMemStack* memStack,
                                                                      v3d_CUtilStorageMgr* storage,
                                                                      const v3d_CUtilStr& protocol) {
    const auto make = LinkMakers().clientLink;
    return make != nullptr ? make(handler, name, memStack, storage, protocol) : nullptr;
}

void v3d_CEngImpFactory::CreateServAndClient(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                             v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                             const v3d_CUtilStr& protocol, v3d_CUtilPtr<v3d_CEngServLink>& servLink,
                                             v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) {
    // Without a maker the two result pointers are not touched, so they keep whatever the caller
    // passed in.
    const auto make = LinkMakers().joinedPair;
    if (make != nullptr) make(handler, name, memStack, storage, protocol, servLink, clientLink);
}
