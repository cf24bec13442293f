/// The script commands of characters that are built so far: the main character ("setmainchar",
/// "checkmainchar"), death ("die"), entering and leaving combat ("startcombat") and line of sight
/// ("checkvisibility", "checkvisibility2"). Their fields and behaviour are those of the script format
/// (docs/scripts.md).
///
/// "die" naming one of the story's main characters in its "character" field opens the death screen.
/// The visibility tests find the engine state of "/client/state_world" when the script loads.
#pragma once

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterCharacterCommands(ScriptCommandRegistry& registry);
