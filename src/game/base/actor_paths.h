/// The paths of the actors that the game finds by name (`Actor_FindByPath`) rather than by a path its
/// data gives: the client tree's fixed places, in one table so that a moved actor is renamed once.
/// Paths that start with "/" are absolute; the others are looked up from the asking actor's scope.
/// A missing actor is each caller's own case (it skips the step that needs it).
#pragma once

namespace GameActorPath {

/// The graphics actor and its engine.
inline constexpr const char* kGfx = "/client/io/gfx";
inline constexpr const char* kGfxEng = "/client/io/gfx/gfxeng";
/// The world's state, in which locations place their instances.
inline constexpr const char* kStateWorld = "/client/state_world";
/// The display's instance set, where the video planes are.
inline constexpr const char* kDisplayInstanceSet = "/client/display/instset_display";
/// Told "activate" once a level's location stands.
inline constexpr const char* kPerformOutput = "/client/perform_output";
/// The state machine of play, whose state the interface renderer reads.
inline constexpr const char* kPlayFsm = "/client/play_fsm";
inline constexpr const char* kSaveGameManager = "/client/savegame_manager";
/// Relative: found beside the save-game manager.
inline constexpr const char* kLevelManager = "levelmanager";
/// Relative: the interface renderer's two viewports.
inline constexpr const char* kWorldViewport = "viewport_world";
inline constexpr const char* kDisplayViewport = "viewport_display";

}  // namespace GameActorPath
