/// The paths of the actors that the game finds or tells by name (`Actor_FindByPath`, `SendTo`) rather
/// than by a path its data gives: the client tree's fixed places, in one table so that a moved actor is
/// renamed once. Paths that start with "/" are absolute; the others are looked up from the asking
/// actor's scope, each leading "^" one scope further up. A missing actor is each caller's own case (it
/// skips the step that needs it).
#pragma once

namespace base {

namespace GameActorPath {

/// The graphics actor and its engine.
inline constexpr const char* kGfx = "/client/io/gfx";
inline constexpr const char* kGfxEng = "/client/io/gfx/gfxeng";
/// Scales the frame time (slow motion); the frame loop reads it.
inline constexpr const char* kDeltaTimeModifier = "/client/io/gfx/deltatimemodifier";
/// The frame loop's pause flag.
inline constexpr const char* kPauseSwitch = "/client/pause_switch";
/// The world's state, in which locations place their instances.
inline constexpr const char* kStateWorld = "/client/state_world";
/// The display's instance set, where the video planes are.
inline constexpr const char* kDisplayInstanceSet = "/client/display/instset_display";
/// Told "activate" once a level's location stands.
inline constexpr const char* kPerformOutput = "/client/perform_output";
/// The state machine of play, whose state the interface renderer reads.
inline constexpr const char* kPlayFsm = "/client/play_fsm";
/// The state machine of the front end's menus.
inline constexpr const char* kFrontEndFsm = "/client/frontend_fsm";
/// The state machine of the world's interaction menu.
inline constexpr const char* kMouseInteractionMenuFsm = "/client/mouseinteractionmenu_fsm";
/// The state machine that waits for the player to skip a sequence.
inline constexpr const char* kSkipFsm = "/client/wait_for_skip_fsm";
inline constexpr const char* kLetterbox = "/client/letterbox";
inline constexpr const char* kSaveGameManager = "/client/savegame_manager";
/// Relative: found beside the save-game manager.
inline constexpr const char* kLevelManager = "levelmanager";
/// Relative: the level dispatcher, found from the front end's scope.
inline constexpr const char* kLevelDispatch = "levelmgr";
/// The story's dispatcher of script commands; a conversation finds it one scope up.
inline constexpr const char* kDispatch = "/client/dispatch";
inline constexpr const char* kDispatchFromConversation = "^dispatch";
/// Takes the player's commands: "quit" and the input states.
inline constexpr const char* kDispatchInput = "/client/dispatch_input";
inline constexpr const char* kMenuManager = "/client/menumanager";
inline constexpr const char* kJournal = "/client/journal";
inline constexpr const char* kConversationLog = "/client/conversationlog";
/// Relative: the interface renderer's two viewports.
inline constexpr const char* kWorldViewport = "viewport_world";
inline constexpr const char* kDisplayViewport = "viewport_display";
/// The world's viewport from the top, for a user whose scope is not the interface renderer's.
inline constexpr const char* kWorldViewportFromTop = "/root/client/io/gfx/viewport_world";

}  // namespace GameActorPath

}  // namespace base
