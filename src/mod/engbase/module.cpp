#include "mod/engbase/module.h"

#include "mod/engbase/camera_ctrl.h"
#include "mod/engbase/client_mode.h"
#include "mod/engbase/client_transf.h"
#include "mod/engbase/sound_port_actor.h"
#include "mod/engbase/view_ctx_actor.h"
#include "mod/engbase/view_port.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
// clang-format off
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModEngBaseSoundPort>("soundport"),
    v3d_CompEntry<v3d_CModEngBaseViewCtx>("viewctx"),
    v3d_CompEntry<v3d_CModEngBaseViewPort>("viewport"),
    v3d_CompEntry<v3d_CModEngBaseCameraCtrl>("cameractrl"),
    v3d_CompEntry<v3d_CModEngBaseExtraTransf>("extratransf"),
    v3d_CompEntry<v3d_CModEngBasePosIdTransf>("posidtransf"),
    v3d_CompEntry<v3d_CModEngBaseClientMode>("clientmode"),
};
// clang-format on

}  // namespace

v3d_CCompModuleEntry* v3d_ModEngBaseEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engbase", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModEngBaseComponents() {
    return kComponents;
}
