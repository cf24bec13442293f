/// The script commands that test and change states: the play state machine "/client/play_fsm"
/// ("setstateandbranch", "ifstate", "setstateandwait", "pushstateandwait", "popstateandwait",
/// "waitforstate"), the player's movement input ("ifinput"), the play state and the letterbox in one
/// step ("singleaction"), a character's meta states ("checkmetastate", "setmetastate") and animation
/// modes ("checkmode", "modifymode"). Their fields and behaviour are those of the script format
/// (docs/scripts.md).
///
/// Waiting marks in the context's locals: bool 5 for "setmetastate", bool 0 for "modifymode", the float
/// "last_phase" for the "has_passed" test of "checkmode".
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterStateCommands(ScriptCommandRegistry& registry);

}  // namespace story
