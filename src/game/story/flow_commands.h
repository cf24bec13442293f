/// The script commands that steer a script's flow and read or write the story's variables: markers
/// and continuations, forks, starting and stopping scripts, timers, random branches, the result flag,
/// dispatched commands, the game state's bools, ints and chapter, checkpoints, the game pad test, and the
/// tests of a sensor volume's record of a character, of the distance between two positioned objects and
/// of a character's criteria, and the wait for the player's skip.
/// Their fields and behaviour are those of the script format (docs/scripts.md).
///
/// Every state a command keeps between frames lives in the running context's local variables
/// (script_command.h `ScriptLocals`): "delay" for the timers and the skip prompt, local bool 0 for
/// "startscript" with "wait" and for "checkpoint".
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterFlowCommands(ScriptCommandRegistry& registry);

}  // namespace story
