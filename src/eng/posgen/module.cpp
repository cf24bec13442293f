/*
 * Publishes four object factories as one constant table, which feeds both the module object behind
 * the entry function and the getter for the bare table.
 */
#include "eng/posgen/module.h"

#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/path.h"
#include "eng/posgen/select.h"

namespace {

// Configuration names the components by these texts: they never change.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CEngPosGenStdBoneAnimFactory>("posgenfactory_boneanim"),
    v3d_CompEntry<v3d_CEngPosGenStdBoneSkelFactory>("posgenfactory_boneskel"),
    v3d_CompEntry<v3d_CEngPosGenStdSelectFactory>("posgenfactory_select"),
    v3d_CompEntry<v3d_CEngPosGenStdPathFactory>("posgenfactory_posanim"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_EngPosGenStdEntry(const char* buildTag) {
    // Built on the first call and shared by later ones; the tag is checked on each call.
    static v3d_CCompTableModule module("eng_posgen_std", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_EngPosGenStdComponents() {
    return kComponents;
}
