/// The script commands that direct the game camera: switching ("changecamera"), locking
/// ("lockactivecamera"), storing and restoring ("storecamera", "restorecamera"), the field-of-view ramp
/// ("camera_fov"), a path camera's place ("set_camerapath_position"), look-at targets
/// ("camera_lookat"), the shaker ("camerashaker") and the action camera's place and heights
/// ("modifyactioncamera"). Their fields and behaviour are those of the script format
/// (docs/scripts.md).
///
/// Cameras are named by the `Identity` of their camera interface; an empty "changecamera" camera and a
/// "camera_fov" camera of -1 are the default camera 1343548206. The ramp keeps its remaining time and
/// its starting field of view in the context's local floats "current_remaining" and "start_fov_horiz".
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterCameraCommands(ScriptCommandRegistry& registry);

}  // namespace story
