/*
 * Builds what a run needs in the order of dependence: packs, configuration and logger settings,
 * modules, stack allocator, resource manager, environment and finally the root with its actor
 * tree. Each stage takes pointers made by the ones before it, so the order cannot be changed
 * freely. The message handler and `AppLogger` must already exist, which `App_Init` sees to. It
 * ends either ready for the first frame or, without a tree, with the quit flag set.
 */
#include "app/shell/app_setup.h"

#include <string>

#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/app_player.h"
#include "app/shell/default_config.h"
#include "eng/link/link_make.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/env.h"
#include "game/base/actor_paths.h"
#include "platform/clock.h"
#include "util/os/break_signal.h"
#include "util/os/message_box.h"
#include "util/stream/storage.h"

namespace {

// One of the program's modules has to supply this type; when it cannot be created, the set-up
// aborts.
constexpr const char* kResMgrType = "mod_engobj_zantor.packfilemgr";

v3d_CUtilPtr<v3d_CDrvResMgr> CreateResMgr(v3d_CUtilMsgHandler* handler, v3d_CCompFactoryDisp* disp,
                                          v3d_CUtilStorageMgr* storage) {
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr =
        v3d_CompCreateTyped<v3d_CDrvResMgr>(handler, "", disp, kResMgrType, v3d_CompBuildKey);
    if (!resMgr) v3d_UtilMsgAbort();
    resMgr->Init(handler, "", disp, AppMemStack.Get(), storage, nullptr, nullptr);
    return resMgr;
}

// Reads the allocator and the resource manager as they are now, so both have to be set before this
// call.
v3d_CUtilPtr<v3d_CFrmEnv> CreateEnv(v3d_CAppPlayer& player, v3d_CCompFactoryDisp* disp, v3d_CUtilStorageMgr* storage) {
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    env->SetMsgHandler(player.m_msgHandler.Get());
    env->SetFactoryDisp(disp);
    env->SetMemStack(AppMemStack.Get());
    env->SetStorageMgr(storage);
    env->SetResMgr(player.m_resMgr.Get());
    return env;
}

void CreateRoot(v3d_CAppPlayer& player, v3d_CFrmEnv* env) {
    const v3d_CAppCfgData& cfg = *player.m_cfg;
    player.m_root = new zt_CAppRoot(cfg.m_RootActorName, env);
    zt_CAppRootInt& inner = *player.m_root->GetInner();
    inner.SetFixedFrameTime(cfg.m_FixedFrameTime);
    inner.SetContextObj(nullptr);
    // Has to come before `Setup`, which creates the actors: they may already ask for "get_config"
    // while being built.
    player.m_root->SetDefaultConfig(App_BuildDefaultConfig());
    player.m_root->Setup(cfg.m_RootConfigFile);
}

}  // namespace

v3d_CUtilPtr<v3d_CCompFactoryDisp> RegisterStaticModules(const v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                                         v3d_CCompModuleEnv* env,
                                                         std::span<const v3d_AppModule> modules) {
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    // Modules are admitted in list order; an empty list gives a dispatcher with none.
    for (const v3d_AppModule& module : modules) disp->Admit(handler, info, module.name, module.entry, env);
    return disp;
}

// False both when the graphics actor is missing and when it answers no engine object.
bool App_HasGraphicsDevice(v3d_CFrmAdmin* scope) {
    const v3d_CFrmActorHold gfx(Actor_FindByPath(base::GameActorPath::kGfx, scope));
    return gfx && gfx->objCall("", nullptr, "get_gfxengobj");
}

void SetupAppConfig(v3d_CAppPlayer& player) {
    // Done first, so that the packs are open before the root configuration is read.
    if (player.m_program.openPacks != nullptr) player.m_program.openPacks();
    PackFile_SetLoadingHook(player.m_program.hooks.loadingProgress);
    player.m_quit = false;
    v3d_UtilInstallBreakSignals();
    player.m_cfg = App_MakeCfgData();
    AppLogger->Configure(App_LoggerSettings(*player.m_cfg));

    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage = new v3d_CUtilStdStorageMgr;
    // The engine factory makes its links through makers that live in a library above it.
    v3d_EngLinkRegisterMakers();
    v3d_CUtilPtr<v3d_CCompModuleEnv> moduleEnv = new v3d_CCompModuleEnv;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp =
        RegisterStaticModules("", player.m_msgHandler.Get(), moduleEnv.Get(), player.m_program.modules);
    // Created before the resource manager, whose `Init` is given this pointer.
    AppMemStack = new v3d_CUtilMemStackStd;
    player.m_resMgr = CreateResMgr(player.m_msgHandler.Get(), disp.Get(), storage.Get());
    v3d_CUtilPtr<v3d_CFrmEnv> env = CreateEnv(player, disp.Get(), storage.Get());
    // Set before the root is created, so that actors can read it while the tree is being built.
    AppEnv = env.Get();
    CreateRoot(player, env.Get());

    zt_CAppRootInt& inner = *player.m_root->GetInner();
    if (!inner.GetChild()) {
        // The reports say why, but the log may show nothing; the player must still learn that nothing runs.
        const std::string text = "Nothing to run: no actor tree was built from \"" +
                                 std::string(player.m_cfg->m_RootConfigFile.View()) + "\".";
        v3d_UtilMessageBox("Broken installation", text, kUtilMsgBoxIconError);
        // The player's loop tests this flag before its first frame, so none runs and the regular
        // shutdown follows.
        player.m_quit = true;
        return;
    }
    // The game's device resources need a device; a tree without one would hand them none.
    const v3d_AppHooks& hooks = player.m_program.hooks;
    if (hooks.afterSetup != nullptr && App_HasGraphicsDevice(inner.GetScope())) hooks.afterSetup(player);
    // The first frame is timed from the end of the set-up, so that making the device resources does not
    // count as frame time.
    player.m_lastClock = platform::TickCount();
    v3d_UtilMsgInfo(player.m_msgHandler, kAppStartMainLoop);
}
