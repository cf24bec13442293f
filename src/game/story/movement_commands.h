/// The script commands that move characters and objects: walking ("walkto", "stopwalk"), patrols
/// ("patrol"), rigid and interactive paths ("rigidpath", "rigidinteractivepath"), turning and looking
/// ("turntowards", "lookat", "lookatneartoggle"), reaching ("reachto", "stopreach"), placement
/// ("moveto"), pushes ("applymovement"), re-parenting ("linkpos"), fading in and out ("enablepos", which
/// makes an inventory item available or takes it away instead), the player's motion lock
/// ("motioninputlock"), a character's event sounds ("override_event") and "set_floor_material", which
/// changes nothing. Their fields and behaviour are those of the script format (docs/scripts.md).
///
/// The walks, patrols and paths mark a started wait with the context's local bool 0 and go on once the
/// character is free again; "turntowards" uses local bool 5; "enablepos" counts down the local float
/// "delay".
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterMovementCommands(ScriptCommandRegistry& registry);

}  // namespace story
