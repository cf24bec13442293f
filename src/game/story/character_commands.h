/// The script commands of characters: the main character ("setmainchar", "checkmainchar"), death
/// ("die"), combat ("startcombat", "setalignment", "sethealth", "checkhealthbelow", "setcurrentweapon",
/// "setcombattarget", "checkattackresult", "waitfornocombat"), line of sight ("checkvisibility",
/// "checkvisibility2") and the focus ("checknearfocus"). Their fields and behaviour are those of the
/// script format (docs/scripts.md).
///
/// "die" naming one of the story's main characters in its "character" field opens the death screen.
/// The visibility tests find the engine state of "/client/state_world" when the script loads. The
/// combat commands reach a character's `CombatControl` through its "combat_actor" link; a character
/// without one is left alone (a test takes its false branch).
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterCharacterCommands(ScriptCommandRegistry& registry);

}  // namespace story
