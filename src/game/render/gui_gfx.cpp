#include "game/render/gui_gfx.h"

#include "eng/interf/gfx_env.h"
#include "frm/actor/actor.h"
#include "game/base/singletons.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace {

v3d_CUtilPtr<v3d_CEngGfxEnv>& Held() {
    static v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    return env;
}

v3d_CUtilEye<v3d_CFrmActor>& Viewport() {
    static v3d_CUtilEye<v3d_CFrmActor> viewport;
    return viewport;
}

// The singletons' release runs each entry once: a later set-up adds it again.
bool s_releaseListed = false;

void Release() {
    s_releaseListed = false;
    Held().Reset();
    Viewport() = nullptr;
}

}  // namespace

void GuiGfx_Set(v3d_CEngGfxEnv* env) {
    if (env != nullptr && !s_releaseListed) {
        AddGameSingletonRelease(&Release);
        s_releaseListed = true;
    }
    Held() = env;
}

v3d_CEngGfxEnv* GuiGfx_GetEnv() noexcept {
    return Held().Get();
}

v3d_CDrvGfxEng* GuiGfx_GetDriver() noexcept {
    v3d_CEngGfxEnv* env = Held().Get();
    return env != nullptr ? env->gfxEng.Get() : nullptr;
}

void GuiGfx_SetWorldViewport(v3d_CFrmActor* viewport) {
    Viewport() = viewport;
}

v3d_CFrmActor* GuiGfx_GetWorldViewport() noexcept {
    return Viewport().Get();
}
