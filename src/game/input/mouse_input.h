/// The mouse input components: the mouse steers the player's character.
///
/// `MouseinputWalk` ("mod_engobj_zantor.mouseinput_walk"): pushing the mouse walks the character in
/// the pushed screen direction; the speed builds up with each push along the walk and never decays by
/// itself, and pulling back against the walk brakes it to a stop once the pulled distance exceeds the
/// speed (after standing still for a moment any push starts walking instead). One motion goes to the
/// motion target each frame, also a zero one, unless keys or the pad moved the character last frame.
/// `callFloat` "move_cursor_x" and "move_cursor_y" (only while active, with a camera, and the mouse
/// camera off) collect the moves, scaled by the character sensitivity preference + 0.5; `call`
/// "disable" (and `callFloat` "disable_if_threshold" beyond 0.1) stops walking until the next move.
/// The heading of the walk is shared with the motion manager.
///
///     type "mod_engobj_zantor.mouseinput_walk"
///     param { name "mouse_walk" motion_target "motionlock" motion_cmd "add_motion" avatar_name "hero_pos"
///             camera_name "camera" }
///
/// `MouseinputCombat` ("mod_engobj_zantor.mouseinput_combat"): the same walking while it has a focus
/// target (`callActor` "set_focus"), plus the attack direction of the walk for the combat actor
/// "combat_name" while the walk is faster than 0.1. It starts disabled.
///
/// `MouseinputFocus` ("mod_engobj_zantor.mouseinput_focus"): with keyboard and mouse ("controller" 1)
/// the mouse turns the character towards a wanted direction that the cursor moves steer ("mouse_scale",
/// default 2, and the focus sensitivity preference); "activate" starts from the main character's facing.
///
/// All start inactive (see `InputHelper`). Main thread only.
#pragma once

#include "game/input/input_helper.h"

namespace input {

class MouseInput : public InputHelper {
public:
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void ClearInput() override;

    float GetSpeed() const noexcept { return m_speed; }
    bool IsDisabled() const noexcept { return m_disabled; }
    Vec2 GetHeading() const noexcept { return m_heading; }
    Vec2 GetWalkDirection() const noexcept { return m_walk; }

protected:
    /// One walk update over the frame time; sends the motion.
    void WalkUpdate(float t);

    Vec2 m_push{0, 0};
    Vec2 m_sums{0, 0};
    Vec2 m_heading{0, 0};
    Vec2 m_walk{0, 0};
    float m_speed = 0.0f;
    float m_maxSpeed = 1.0f;
    float m_reversal = 0.0f;
    float m_idleTime = 0.0f;
    bool m_disabled = true;
};

class MouseinputWalk final : public MouseInput {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
};

class MouseinputCombat final : public MouseInput {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    const AttackDirectionState& GetDirections() const noexcept { return m_directions; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_combat;
    v3d_CUtilEye<v3d_CFrmActor> m_focus;
    AttackDirectionState m_directions;
};

class MouseinputFocus final : public InputHelper {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void ClearInput() override;

private:
    float m_scale = 2.0f;
    Vec2 m_wanted{0, 0};
    Vec2 m_push{0, 0};
};

}  // namespace input
