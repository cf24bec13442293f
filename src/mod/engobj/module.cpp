#include "mod/engobj/module.h"

#include <array>

#include "mod/engobj/binders.h"
#include "mod/engobj/bone_actors.h"
#include "mod/engobj/box.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/mode.h"
#include "mod/engobj/pos_actors.h"
#include "mod/engobj/pos_id_disp.h"
#include "mod/engobj/sound.h"
#include "mod/engobj/tex_change.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr std::array kComponents{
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
    v3d_CompEntry<v3d_CModEngObjSound>("sound"),
    v3d_CompEntry<v3d_CModEngObjLoadTree>("loadtree"),
    v3d_CompEntry<v3d_CModEngObjBox>("box"),
    v3d_CompEntry<v3d_CModEngObjBoneSkel>("boneskel"),
    v3d_CompEntry<v3d_CModEngObjBoneAttach>("boneattach"),
    v3d_CompEntry<v3d_CModEngObjBoneAnim>("boneanim"),
    v3d_CompEntry<v3d_CModEngObjBoneCtrl>("bonectrl"),
    v3d_CompEntry<v3d_CModEngObjPosIdDisp>("posiddisp"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_ModEngObjEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModEngObjComponents() {
    return kComponents;
}
