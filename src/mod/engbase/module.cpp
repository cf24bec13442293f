#include "mod/engbase/module.h"

#include "mod/engbase/camera_ctrl.h"
#include "mod/engbase/client_link.h"
#include "mod/engbase/client_mode.h"
#include "mod/engbase/client_transf.h"
#include "mod/engbase/cursor.h"
#include "mod/engbase/eng_factory_actor.h"
#include "mod/engbase/gfx_env_actor.h"
#include "mod/engbase/local_image.h"
#include "mod/engbase/mark_actors.h"
#include "mod/engbase/render_stat_actor.h"
#include "mod/engbase/serv_link.h"
#include "mod/engbase/serv_mgr.h"
#include "mod/engbase/shader_factories.h"
#include "mod/engbase/sound_port_actor.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/tex_factories.h"
#include "mod/engbase/view_ctx_actor.h"
#include "mod/engbase/view_port.h"

namespace {

// Configuration names the actors by these texts: they never change. The rows keep the module's
// documented order, so that each further class goes to its place.
constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModEngBaseShaderMgr>("shadermgr"),
    v3d_CompEntry<v3d_CModEngBaseStdShaderFactory>("stdshaderfactory"),
    v3d_CompEntry<v3d_CModEngBaseStdShaderProgFactory>("stdshaderprogfactory"),
    v3d_CompEntry<v3d_CModEngBaseStdGfxBatchMgr>("stdgfxbatchmgr"),
    v3d_CompEntry<v3d_CModEngBaseStdObjFactory>("stdobjfactory"),
    v3d_CompEntry<v3d_CModEngBaseStdTexFactory>("stdtexfactory"),
    v3d_CompEntry<v3d_CModEngBaseTexPoolFactory>("texpoolfactory"),
    v3d_CompEntry<v3d_CModEngBaseVideoTexFactory>("videotexfactory"),
    v3d_CompEntry<v3d_CModEngBaseStdWaveFactory>("stdwavefactory"),
    v3d_CompEntry<v3d_CModEngBasePhysFactory>("physfactory"),
    v3d_CompEntry<v3d_CModEngBaseClientLink>("clientlink"),
    v3d_CompEntry<v3d_CModEngBaseLocalImage>("localimage"),
    v3d_CompEntry<v3d_CModEngBaseEngFactory>("engfactory"),
    v3d_CompEntry<v3d_CModEngBaseServLink>("servlink"),
    v3d_CompEntry<v3d_CModEngBaseMarkPos>("markpos"),
    v3d_CompEntry<v3d_CModEngBaseMarkPosRegion>("markposregion"),
    v3d_CompEntry<v3d_CModEngBaseServMgr>("servmgr"),
    v3d_CompEntry<v3d_CModEngBaseSoundPort>("soundport"),
    v3d_CompEntry<v3d_CModEngBaseStateFactory>("statefactory"),
    v3d_CompEntry<v3d_CModEngBaseState>("state"),
    v3d_CompEntry<v3d_CModEngBaseStateHol>("state_hol"),
    v3d_CompEntry<v3d_CModEngBaseGfxEnv>("gfxenv"),
    v3d_CompEntry<v3d_CModEngBaseViewCtx>("viewctx"),
    v3d_CompEntry<v3d_CModEngBaseViewPort>("viewport"),
    v3d_CompEntry<v3d_CModEngBaseCameraCtrl>("cameractrl"),
    v3d_CompEntry<v3d_CModEngBaseExtraTransf>("extratransf"),
    v3d_CompEntry<v3d_CModEngBasePosIdTransf>("posidtransf"),
    v3d_CompEntry<v3d_CModEngBaseClientMode>("clientmode"),
    v3d_CompEntry<v3d_CModEngBaseCursor>("cursor"),
    v3d_CompEntry<v3d_CModEngBaseRenderStat>("renderstat"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_ModEngBaseEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engbase", kComponents);
    return module.Admit(buildTag);
}

v3d_CompTable v3d_ModEngBaseComponents() {
    return kComponents;
}
