/// The spine of the program: the single-instance guard, the start-up, the frame loop and the regular
/// shutdown, around one application record that lives in the main function for the whole run.
///
/// Everything the game does happens inside one call per frame to the application root (app_root.h);
/// the frame measures the time that call gets, lets the actors "/client/io/gfx/deltatimemodifier"
/// ("get_adjustment") scale it and "/client/pause_switch" ("get_value") freeze it, and stops the loop
/// after the root's "quit" or an interrupt or termination signal. Exit codes: 0 after a regular run
/// that the logger counted no error in, 1 after one with errors; 0 at once for a second instance; 1
/// from the crash report (platform/crash_report.h) for anything thrown during the set-up or a frame,
/// which nothing here catches; 1 from the pack files for a broken installation. When the set-up
/// builds no actor tree, no frame runs and the regular shutdown ends with 1. Main thread only.
#pragma once

#include <cstdint>

#include "app/shell/app_cfg_data.h"
#include "app/shell/app_root.h"
#include "app/shell/program.h"
#include "comp/core/res_mgr.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/std_io.h"

inline constexpr v3d_UtilMsgDef kAppFrameTimeTooLarge{"app/root/app_root.frametime_too_large",
                                                      "Frame time [0] was ignored, using [1] instead"};
inline constexpr v3d_UtilMsgDef kAppQuitByRoot{"app/player/player.quit_received_by_root_actor",
                                               "Quit received by actor root."};
inline constexpr v3d_UtilMsgDef kAppQuitBySignal{"app/player/player.quit_received_by_signal", "Quit signal received."};
inline constexpr v3d_UtilMsgDef kAppStartMainLoop{"app/player/player.start_main_loop", "Starting main loop."};
inline constexpr v3d_UtilMsgDef kAppStartShutdown{"app/player/player.starting_regular_shutdown",
                                                  "Starting regular shutdown."};
inline constexpr v3d_UtilMsgDef kAppShutdownDone{"app/player/player.finishing_regular_shutdown",
                                                 "Regular shutdown completed."};

/// The application record.
class v3d_CAppPlayer {
public:
    explicit v3d_CAppPlayer(const v3d_AppProgram& program) : m_program(program) {}
    v3d_CAppPlayer(const v3d_CAppPlayer&) = delete;
    v3d_CAppPlayer& operator=(const v3d_CAppPlayer&) = delete;

    /// What the player runs.
    const v3d_AppProgram& m_program;
    /// The loop stops after the frame that sets it.
    bool m_quit = false;
    v3d_CUtilEye<v3d_CFrmActor> m_deltaTimeModifier;
    v3d_CUtilEye<v3d_CFrmActor> m_pauseSwitch;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_msgHandler;
    /// The same object as `AppLogger`, which holds it.
    v3d_CUtilStdIo* m_logger = nullptr;
    v3d_CUtilPtr<zt_CAppRoot> m_root;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CAppCfgData> m_cfg;
    /// The millisecond clock (platform/clock.h) at the previous frame; at first, the end of the set-up.
    std::uint32_t m_lastClock = 0;
};

/// The program's main function: the single instance, then `App_Init`, the frames and `App_Shutdown`.
int PlayerMain(const v3d_AppProgram& program);
/// The process-wide services (handler, revision, crash report, logger), then the set-up.
int App_Init(v3d_CAppPlayer& player);
void App_MainLoopFrame(v3d_CAppPlayer& player);
/// Tears down in order and answers the exit code: the program's `beforeShutdown` hook, the game's
/// singletons (game/base/singletons.h, whatever the program's modules), the tree, the resource manager,
/// then the game's plain values back to their start (game/base/globals.h), so that a next start in the
/// process begins as the first did.
int App_Shutdown(v3d_CAppPlayer& player);
