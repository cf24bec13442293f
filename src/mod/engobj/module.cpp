/*
 * Ties the component names of "mod_engobj" to the classes that implement them and hands the result
 * out in two ways: as a module entry for a build tag, and as the bare table. Both draw on the same
 * constant array, so a row added there appears in both at once. A new component takes the include
 * of its header, since the row names the class, and one row at its place in the order.
 */
#include "mod/engobj/module.h"

#include "mod/engobj/binders.h"
#include "mod/engobj/bone_actors.h"
#include "mod/engobj/box.h"
#include "mod/engobj/inform_mgr.h"
#include "mod/engobj/inform_switch.h"
#include "mod/engobj/inform_targets.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/mode.h"
#include "mod/engobj/notifiers.h"
#include "mod/engobj/pos_actors.h"
#include "mod/engobj/pos_id_disp.h"
#include "mod/engobj/resp_actors.h"
#include "mod/engobj/sound.h"
#include "mod/engobj/tex_change.h"
#include "mod/engobj/transf_actors.h"
#include "mod/engobj/wake.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModEngObjTransf>("transf"),
    v3d_CompEntry<v3d_CModEngObjProduceTransf>("producetransf"),
    v3d_CompEntry<v3d_CModEngObjProduceActor>("produceactor"),
    v3d_CompEntry<v3d_CModEngObjMode>("mode"),
    v3d_CompEntry<v3d_CModEngObjPos>("pos"),
    v3d_CompEntry<v3d_CModEngObjInst>("inst"),
    v3d_CompEntry<v3d_CModEngObjSelectInst>("selectinst"),
    v3d_CompEntry<v3d_CModEngObjSelectPos>("selectpos"),
    v3d_CompEntry<v3d_CModEngObjCreateInst>("createinst"),
    v3d_CompEntry<v3d_CModEngObjCreatePos>("createpos"),
    v3d_CompEntry<v3d_CModEngObjPosMode>("posmode"),
    v3d_CompEntry<v3d_CModEngObjPosParent>("posparent"),
    v3d_CompEntry<v3d_CModEngObjInstProxy>("instproxy"),
    v3d_CompEntry<v3d_CModEngObjInstAnimMode>("instanimmode"),
    v3d_CompEntry<v3d_CModEngObjInstAnimPos>("instanimpos"),
    v3d_CompEntry<v3d_CModEngObjInstTexMode>("insttexmode"),
    v3d_CompEntry<v3d_CModEngObjTexChange>("texchange"),
    v3d_CompEntry<v3d_CModEngObjResp>("resp"),
    v3d_CompEntry<v3d_CModEngObjRespDel>("resp_del"),
    v3d_CompEntry<v3d_CModEngObjNotifyVol>("notifyvol"),
    v3d_CompEntry<v3d_CModEngObjNotifyInst>("notifyinst"),
    v3d_CompEntry<v3d_CModEngObjWaker>("waker"),
    v3d_CompEntry<v3d_CModEngObjActiveCtrl>("activectrl"),
    v3d_CompEntry<v3d_CModEngObjSound>("sound"),
    v3d_CompEntry<v3d_CModEngObjLoadTree>("loadtree"),
    v3d_CompEntry<v3d_CModEngObjPreload>("preload"),
    v3d_CompEntry<v3d_CModEngObjBox>("box"),
    v3d_CompEntry<v3d_CModEngObjBoneSkel>("boneskel"),
    v3d_CompEntry<v3d_CModEngObjBoneAttach>("boneattach"),
    v3d_CompEntry<v3d_CModEngObjBoneAnim>("boneanim"),
    v3d_CompEntry<v3d_CModEngObjBoneCtrl>("bonectrl"),
    v3d_CompEntry<v3d_CModEngObjPosIdDisp>("posiddisp"),
    v3d_CompEntry<v3d_CModEngObjInformMgr>("informmgr"),
    v3d_CompEntry<v3d_CModEngObjInformMgrDel>("informmgr_del"),
    v3d_CompEntry<v3d_CModEngObjInformAnswer>("informanswer"),
    v3d_CompEntry<v3d_CModEngObjOnInform>("oninform"),
    v3d_CompEntry<v3d_CModEngObjOnInformStr>("oninformstr"),
    v3d_CompEntry<v3d_CModEngObjOnInformInt>("oninformint"),
    v3d_CompEntry<v3d_CModEngObjOnInformState>("oninformstate"),
    v3d_CompEntry<v3d_CModEngObjOnInformPosId>("oninformposid"),
    v3d_CompEntry<v3d_CModEngObjOnInformModeId>("oninformmodeid"),
    v3d_CompEntry<v3d_CModEngObjOnInformSwitch>("oninformswitch"),
    v3d_CompEntry<v3d_CModEngObjOnInformSwitchDel>("oninformswitch_del"),
    v3d_CompEntry<v3d_CModEngObjFetch>("fetch"),
};

}  // namespace

// The module object is a local static: it is built on the first call, later calls get the same
// object, and it lasts until the program ends. An entry returned once therefore stays valid for
// later use. The language makes the first construction happen once even if two threads arrive
// together.
v3d_CCompModuleEntry* v3d_ModEngObjEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj", kComponents);
    // The tag is judged on each call, not just on the one that builds the module, so a refused tag
    // does not spoil a later call with the right one.
    return module.Admit(buildTag);
}

// Works without a call of v3d_ModEngObjEntry before it, since the array is a compile-time constant
// and does not depend on the module object.
v3d_CompTable v3d_ModEngObjComponents() {
    return kComponents;
}
