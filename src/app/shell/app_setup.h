/// The ordered set-up between the process-wide services and the first frame: the pack files, the
/// break signals, the configuration record and the logger, the engine factory's link makers, the
/// environment of every actor with its factory dispatcher and resource manager, the default configuration, the
/// application root with the whole configured tree, and the game's device resources.
///
/// Module registration problems are reported and counted, and the set-up goes on without that module.
/// Without the resource manager "mod_engobj_zantor.packfilemgr" the set-up throws "Aborted due to
/// previous errors."; it catches nothing, so that and every exception of the tree's set-up end in the
/// crash report. A set-up that builds no tree reports it, says so in a "Broken installation" box and
/// sets the quit flag, so no frame runs.
#pragma once

#include <span>

#include "app/shell/program.h"
#include "comp/core/module.h"
#include "comp/util/factory_disp.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CAppPlayer;
class v3d_CFrmAdmin;

/// Fills the rest of the application record and logs "Starting main loop." when a tree was built.
void SetupAppConfig(v3d_CAppPlayer& player);

/// A new dispatcher holding the factory of each module, admitted in order under its name.
v3d_CUtilPtr<v3d_CCompFactoryDisp> RegisterStaticModules(const v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                                         v3d_CCompModuleEnv* env,
                                                         std::span<const v3d_AppModule> modules);

/// True when the tree seen from the scope holds a graphics device: "/client/io/gfx" answers one to
/// "get_gfxengobj".
bool App_HasGraphicsDevice(v3d_CFrmAdmin* scope);
