#include "mod/core/module.h"

#include "mod/core/alternative.h"
#include "mod/core/bag.h"
#include "mod/core/bounce.h"
#include "mod/core/capsule.h"
#include "mod/core/create.h"
#include "mod/core/deleg_ctrl.h"
#include "mod/core/dispatch.h"
#include "mod/core/evt_mgr_actor.h"
#include "mod/core/extern.h"
#include "mod/core/factory_actor.h"
#include "mod/core/group.h"
#include "mod/core/on_action.h"
#include "mod/core/on_init.h"
#include "mod/core/param_to_cmd.h"
#include "mod/core/plain_actor.h"
#include "mod/core/pool.h"
#include "mod/core/producer.h"
#include "mod/core/serialize.h"
#include "mod/core/switch.h"

namespace {

// Stored state names its objects by these texts, and configuration its actors: they never change.
// The rows keep the module's documented order, so that each new class goes to its place.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModCoreActor>("actor"),
    v3d_CompEntry<v3d_CModCoreAlternative>("alternative"),
    v3d_CompEntry<v3d_CModCoreGroup>("group"),
    v3d_CompEntry<v3d_CModCoreExtern>("extern"),
    v3d_CompEntry<v3d_CModCoreExternDel>("extern_del"),
    v3d_CompEntry<v3d_CModCoreCapsule>("capsule"),
    v3d_CompEntry<v3d_CModCoreCapsuleInt>("capsule_int"),
    v3d_CompEntry<v3d_CModCoreSerialize>("serialize"),
    v3d_CompEntry<v3d_CModCoreSerializeDel>("serialize_del"),
    v3d_CompEntry<v3d_CModCoreBag>("bag"),
    v3d_CompEntry<v3d_CModCoreBagMgr>("bag_mgr"),
    v3d_CompEntry<v3d_CModCorePool>("pool"),
    v3d_CompEntry<v3d_CModCorePoolMgr>("pool_mgr"),
    v3d_CompEntry<v3d_CModCoreDeleg>("deleg"),
    v3d_CompEntry<v3d_CModCoreDelegDel>("deleg_del"),
    v3d_CompEntry<v3d_CModCoreBounce>("bounce"),
    v3d_CompEntry<v3d_CModCoreFactory>("factory"),
    v3d_CompEntry<v3d_CModCoreCreate>("create"),
    v3d_CompEntry<v3d_CModCoreProducer>("producer"),
    v3d_CompEntry<v3d_CModCoreDispatch>("dispatch"),
    v3d_CompEntry<v3d_CModCoreEvtMgr>("evtmgr"),
    v3d_CompEntry<v3d_CModCoreOnInit>("oninit"),
    v3d_CompEntry<v3d_CModCoreOnAction>("onaction"),
    v3d_CompEntry<v3d_CModCoreSwitch>("switch"),
    v3d_CompEntry<v3d_CModCoreParamToCmd>("paramtocmd"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_ModCoreEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_core", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModCoreComponents() {
    return kComponents;
}
