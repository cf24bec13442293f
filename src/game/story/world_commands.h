/// The script commands of the world's look and sound: ambient and positional sounds ("start_sound",
/// "stop_sound", "set_sound_volume"), one-shot sounds ("play_sound_once"), muffler volumes
/// ("set_soundmufflervolume_params"), the class levels ("mute_sound"), "set_reverb_type" (no effect), lights
/// ("set_light_color", "set_light_multiplier"), the wind ("wind"), the full-screen filter and the game-time ramps
/// ("modifyfsfilter", "modifydeltatime"), videos ("binkoperate"), speed trails ("start_speedtrail") and an object's
/// opacity ("setalphavalue"). Their fields and behaviour are those of the script format (docs/scripts.md).
///
/// The ramps count down the context's local float "delay" from the frame after the one that reaches
/// them and land exactly on their targets; "binkoperate" waits for its video with local bool 0.
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterWorldCommands(ScriptCommandRegistry& registry);

}  // namespace story
