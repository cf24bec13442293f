/// What the shell runs: the modules built into the program, in the order they are registered, the
/// hooks through which the game joins the frame, and the opening of the pack files.
///
/// The shell calls each hook that is set, at one fixed point: `afterSetup` once, after the actor tree
/// is built and only when it built a graphics device ("/client/io/gfx" answers "get_gfxengobj"), to
/// make the game's device resources; `frameStart` first in every frame; `afterAction` after the root's
/// step, with the scaled frame time; `beforeShutdown` first in the regular shutdown, while the tree
/// and the game's singletons still exist; `loadingProgress` while a pack read keeps the main thread
/// waiting. An empty hook is skipped. `App_GameProgram` is the program itself; tests run the shell
/// with programs of their own.
#pragma once

#include <span>

#include "comp/core/module.h"

class v3d_CAppPlayer;

/// One module: its name and its entry function, null for a module this build does not hold (its
/// components are then refused as those of an unknown module).
struct v3d_AppModule {
    const char* name;
    v3d_CompModuleEntryFn entry;
};

struct v3d_AppHooks {
    void (*afterSetup)(v3d_CAppPlayer& player) = nullptr;
    void (*frameStart)(v3d_CAppPlayer& player) = nullptr;
    void (*afterAction)(v3d_CAppPlayer& player, float scaledFrameTime) = nullptr;
    void (*beforeShutdown)(v3d_CAppPlayer& player) = nullptr;
    void (*loadingProgress)() = nullptr;
};

struct v3d_AppProgram {
    std::span<const v3d_AppModule> modules;
    v3d_AppHooks hooks;
    /// Finds and opens the pack files before anything else; when the installation is broken it tells
    /// the user and ends the process with exit code 1. Null opens nothing.
    void (*openPacks)() = nullptr;
};

/// The program's 28 modules in their registration order: the engine's 23, the bitmap reader, then the
/// game's four.
std::span<const v3d_AppModule> App_StaticModules();
/// The modules, the game's hooks and the pack files of the program.
const v3d_AppProgram& App_GameProgram();
