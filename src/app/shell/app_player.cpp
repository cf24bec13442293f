#include "app/shell/app_player.h"

#include <cstdlib>

#include "app/shell/app_globals.h"
#include "app/shell/app_setup.h"
#include "app/shell/crash_handler.h"
#include "app/shell/revision.h"
#include "frm/actor/actor_path.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "util/base/number_text.h"
#include "util/os/break_signal.h"
#include "util/os/message_box.h"

namespace {

// Looked up in every frame while they are missing: split once, they cost no heap memory each time.
const v3d_CFrmActorPath& DeltaTimeModifierPath() {
    static const v3d_CFrmActorPath path(base::GameActorPath::kDeltaTimeModifier);
    return path;
}
const v3d_CFrmActorPath& PauseSwitchPath() {
    static const v3d_CFrmActorPath path(base::GameActorPath::kPauseSwitch);
    return path;
}

/// Ends a second instance at once, before it touches anything; a lock that cannot be had at all does
/// not keep the program from starting.
void EnsureSingleInstance() {
    if (platform::AcquireInstanceLock("velmora") != platform::InstanceLockResult::HeldElsewhere) return;
    v3d_UtilMessageBox("Velmora error", "Velmora is already running. Aborting new process.", 0);
    std::_Exit(0);
}

/// The actor at the path, looked up from the root scope while the eye is empty.
v3d_CFrmActor* Watch(v3d_CAppPlayer& player, v3d_CUtilEye<v3d_CFrmActor>& eye, const v3d_CFrmActorPath& path) {
    if (!eye && player.m_root) eye = path.Find(player.m_root->GetInner()->GetScope());
    return eye.Get();
}

/// The time since the previous frame, clamped to the configured maximum.
float MeasureFrameTime(v3d_CAppPlayer& player) {
    const std::uint32_t now = platform::TickCount();
    float frameTime = static_cast<float>(static_cast<std::uint32_t>(now - player.m_lastClock)) * 0.001f;
    player.m_lastClock = now;
    const float maximum = player.m_cfg ? player.m_cfg->m_MaxFrameTime : 0.0f;
    if (maximum > 0 && frameTime > maximum) {
        v3d_UtilMsgInfo(player.m_msgHandler, kAppFrameTimeTooLarge, v3d_UtilFloatToStr(frameTime),
                        v3d_UtilFloatToStr(maximum));
        frameTime = maximum;
    }
    return frameTime;
}

float ScaleFrameTime(v3d_CAppPlayer& player, float frameTime) {
    float scaled = frameTime;
    if (const v3d_CFrmActorHold modifier(Watch(player, player.m_deltaTimeModifier, DeltaTimeModifierPath()));
        modifier) {
        scaled = (modifier->floatCall("", nullptr, "get_adjustment") + 1.0f) * frameTime;
    }
    if (const v3d_CFrmActorHold pause(Watch(player, player.m_pauseSwitch, PauseSwitchPath())); pause) {
        if (pause->intCall("", nullptr, "get_value") != 0) scaled = 0;
    }
    return scaled;
}

void CheckQuit(v3d_CAppPlayer& player) {
    if (player.m_root && player.m_root->GetInner()->IsQuitRequested()) {
        v3d_UtilMsgInfo(player.m_msgHandler, kAppQuitByRoot);
        player.m_quit = true;
    } else if (v3d_UtilIsBreakRequested()) {
        v3d_UtilMsgInfo(player.m_msgHandler, kAppQuitBySignal);
        player.m_quit = true;
    }
}

}  // namespace

int PlayerMain(const v3d_AppProgram& program) {
    EnsureSingleInstance();
    int exitCode = 0;
    {
        v3d_CAppPlayer player(program);
        App_Init(player);
        while (!player.m_quit) App_MainLoopFrame(player);
        exitCode = App_Shutdown(player);
    }
    return exitCode;
}

int App_Init(v3d_CAppPlayer& player) {
    player.m_msgHandler = new v3d_CUtilMsgHandler;
    App_ReadRevision(player.m_msgHandler.Get(), "");
    App_InstallCrashHandler();
    AppLogger = new v3d_CUtilStdIo;
    player.m_logger = AppLogger.Get();
    player.m_msgHandler->AddEval(player.m_logger);
    SetupAppConfig(player);
    return 0;
}

void App_MainLoopFrame(v3d_CAppPlayer& player) {
    const v3d_AppHooks& hooks = player.m_program.hooks;
    if (hooks.frameStart != nullptr) hooks.frameStart(player);
    ++AppFrameCount;
    if (player.m_resMgr) player.m_resMgr->Step();
    const float frameTime = MeasureFrameTime(player);
    AppFrameTime = frameTime;
    const float scaled = ScaleFrameTime(player, frameTime);
    if (player.m_root) player.m_root->Action(scaled);
    if (hooks.afterAction != nullptr) hooks.afterAction(player, scaled);
    CheckQuit(player);
}

int App_Shutdown(v3d_CAppPlayer& player) {
    v3d_UtilMsgInfo(player.m_msgHandler, kAppStartShutdown);
    if (player.m_program.hooks.beforeShutdown != nullptr) player.m_program.hooks.beforeShutdown(player);
    // Whatever program runs, the game's singletons go with it: one that outlived the tree would be
    // handed to the next start's tree still holding this tree's id, and refused there.
    base::ReleaseGameSingletons();
    if (player.m_root) {
        player.m_root->GetInner()->ReleaseChild();
        player.m_root = nullptr;
    }
    if (player.m_resMgr) {
        player.m_resMgr->Done();
        player.m_resMgr = nullptr;
    }
    AppEnv = nullptr;
    // The game's plain values (the first level activation, pauses, fades, settings) start again as at
    // the start of the process, for the next start in it, and so does what the sound and video kept
    // beside the drivers that the tree's sound engine has closed (the user's sound levels among it).
    base::ResetGlobals();
    base::ReleaseGameDriverSingletons();
    v3d_UtilMsgInfo(player.m_msgHandler, kAppShutdownDone);
    int exitCode = 0;
    if (player.m_logger != nullptr) {
        player.m_logger->FlushAll();
        exitCode = player.m_logger->GetErrorCount() > 0 ? 1 : 0;
    }
    player.m_logger = nullptr;
    AppLogger = nullptr;
    return exitCode;
}
