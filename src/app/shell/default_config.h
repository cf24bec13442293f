/// The default configuration tree: the program's built-in settings, built in code once by the set-up
/// and answered by the application root, shared and unchanged, to every "get_config".
///
/// The root chunk holds, in this order, "context", "image", "gfx", "proj_display", "proj_world",
/// "viewport", "view", "log", "info", "input" and "mapping"; each entry field holds one sub-chunk, and
/// every setting field exactly one value. "mapping" holds the 287 default input bindings, one field
/// per binding named by its kind ("button", "trigger", "motion" or "position", so names repeat) with
/// three strings: the device name pattern, the event and the command. Which actors read which entry is
/// the configuration's business. Every position text is empty. Building fails only on exhaustion.
#pragma once

#include <span>

#include "util/quilm/tree.h"

/// One default input binding.
struct v3d_AppBinding {
    const char* kind;
    const char* device;
    const char* event;
    const char* command;
};

/// The 287 bindings in their order: keyboard, mouse, then the game controllers by device pattern.
std::span<const v3d_AppBinding> App_DefaultBindings();

v3d_CUtilQlmChunkPtr App_BuildDefaultConfig();
