/// `CameraInput` ("mod_engobj_zantor.camera_input"): turns the current action camera from the pad's
/// camera stick and, while the mouse camera is on, from cursor motion. It owns the mouse-camera flag
/// (`Globals().playerInput.mouseCamera`), which the mouse input components read: while it is set,
/// cursor motion turns the camera instead of moving the character.
///
///     type "mod_engobj_zantor.camera_input"
///     param { name "camerainput" }
///
/// `call` "activate_mouse_camera" and "deactivate_mouse_camera" (refused while "mousemode2" is 1);
/// `callFloat` "rot_cam_x", "rot_cam_y", "rot_cam_reset", "motion_cursor_x" and "motion_cursor_y".
/// A horizontal cursor turn lasts one frame; the vertical one accumulates within [-1, 1] and returns
/// toward 0 while the action camera asks for it. Each step the mouse camera goes off when the
/// converter's action "mouse_camera_on" is released, and on with "mousemode2" 1 while the focus is not
/// searching. Without an action camera nothing is turned. Let it step before the input of the frame
/// arrives, so that a cursor turn reaches the camera's step. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace camera {

class CameraInput final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override {}
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    float GetVerticalAccumulator() const noexcept { return m_vertical; }

private:
    void CursorX(float value);
    void CursorY(float value);

    v3d_CFrmAdminEntry m_entry;
    float m_vertical = 0.0f;
    bool m_movedThisFrame = false;
};

}  // namespace camera
