/*
 * Ties the configuration names of the module's components to their classes in one constant table.
 * The table is handed out in two ways: wrapped in a module object through the entry function, and
 * directly as a list. Both use the same rows, so a new component needs just its include and one
 * row.
 */
#include "mod/entity/module.h"

#include "mod/entity/detect_motion.h"
#include "mod/entity/follow_transf.h"
#include "mod/entity/mark.h"
#include "mod/entity/motion_client.h"
#include "mod/entity/motion_input.h"
#include "mod/entity/motion_server.h"
#include "mod/entity/relays.h"
#include "mod/entity/search.h"
#include "mod/entity/transf_store.h"
#include "mod/entity/walk_goto.h"
#include "mod/entity/walk_phys.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModEntityFollowTransf>("followtransf"),
    v3d_CompEntry<v3d_CModEntitySearch>("search"),
    v3d_CompEntry<v3d_CModEntityTransfStore>("transfstore"),
    v3d_CompEntry<v3d_CModEntityMark>("mark"),
    v3d_CompEntry<v3d_CModEntityDetectMotion>("detectmotion"),
    v3d_CompEntry<v3d_CModEntityStoreVel>("storevel"),
    v3d_CompEntry<v3d_CModEntityStoreLook>("storelook"),
    v3d_CompEntry<v3d_CModEntityOnInformVel>("oninformvel"),
    v3d_CompEntry<v3d_CModEntityOnInformLook>("oninformlook"),
    v3d_CompEntry<v3d_CModEntityMotionInput>("motioninput"),
    v3d_CompEntry<v3d_CModEntityMotionClient>("motionclient"),
    v3d_CompEntry<v3d_CModEntityMotionServer>("motionserver"),
    v3d_CompEntry<v3d_CModEntityWalkGoto>("walkgoto"),
    v3d_CompEntry<v3d_CModEntityWalkPhys>("walkphys"),
};

}  // namespace

// The module object is built on the first call and shared by later ones, whatever tag they bring;
// Admit decides what each caller gets.
v3d_CCompModuleEntry* v3d_ModEntityEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_entity", kComponents);
    return module.Admit(buildTag);
}

// Works without a prior call of v3d_ModEntityEntry, as the rows are compile-time constants.
v3d_CompTable v3d_ModEntityComponents() {
    return kComponents;
}
