/// The script commands of a character's animation and appearance: a meta state started in step with a
/// running mode ("syncstartanimation"), a meta state chosen by the side of the reach target
/// ("startanimationchoice"), "waitanimation" (goes straight on), a reset of the animation system
/// ("animreset"), a command to the character's dispatch actor ("avataraction"), the motion's
/// retargeting group ("setretargeting") and the clothes ("changeclothes"). Their fields and behaviour
/// are those of the script format (docs/scripts.md).
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterAnimationCommands(ScriptCommandRegistry& registry);

}  // namespace story
