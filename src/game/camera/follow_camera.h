/// `Camera` ("mod_engobj_zantor.camera"): the rail camera. Its eye runs along a spline path through
/// key transformations, toward the place of the path that keeps a chosen distance from its target,
/// while a smoothed focus point stays on the target (or the midpoint of two targets). Without a target
/// it looks along the path, with the path's own roll when "use_roll_info" is set.
///
///     type "mod_engobj_zantor.camera"
///     param { name "hall_cam" state "/client/state_world" movement_mode "set_distance"
///             min_distance 4 max_distance 6 max_velocity 3 path 0 0 3 0 0 0 1  10 0 3 0 0 0 1 }
///
/// "path" holds whole keys of 7 floats (translation, quaternion x, y, z, w); a partial key at its end
/// is dropped, and fewer than two keys give a path without points. Without "path" values the camera
/// is fixed, whatever "movement_mode" says. The camera renders from the position selected on
/// "eye_actor" (by "eye_name"), or from a position of its own in the "state" actor's engine state;
/// without either it stays inactive and unregistered.
///
/// Movement along the path accelerates toward the target place, brakes so as to stop on it and lands
/// exactly on it; while `CameraControl` blends into it, its position follows the blend. Commands:
/// `callActor` "set_camera_target" and "set_second_camera_target". Saved through its camera interface:
/// the camera base's fields, "currfoltime", "scptpwctf", "active", "pathtarpos", "pathtarvel",
/// "curpathpos", "curvel", "prevpathtarpos" and, for a target the position register knows,
/// "realtarpos" (its position handle); the second target is not saved.
#pragma once

#include "game/camera/camera_control.h"
#include "game/camera/camera_path.h"

namespace camera {

class Camera final : public CameraBase {
public:
    enum class MovementMode : int { Farthest = 0, Nearest = 1, KeepDistance = 2, Fixed = 3 };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    void RunPath() override;
    float SetDistance(float position, bool jump) override;
    void UpdateOrientation() override;
    float GetSpeed() const override;
    float GetMaxSpeed() const override;
    float GetMaxAcceleration() const override;
    void Load(world::SaveGame& save) override;
    void Save(world::SaveGame& save) override;
    void Activate() override;
    void Deactivate() override;

    void SetCameraTarget(v3d_CFrmActor* actor);
    void SetSecondCameraTarget(v3d_CFrmActor* actor);

    bool IsCameraActive() const noexcept { return m_active; }
    MovementMode GetMovementMode() const noexcept { return m_movementMode; }
    float GetPathPos() const noexcept { return m_pathPos; }
    float GetPathVel() const noexcept { return m_pathVel; }
    float GetPathTargetPos() const noexcept { return m_pathTargetPos; }
    float GetFollowTime() const noexcept { return m_followTime; }
    const CameraPath& GetPath() const noexcept { return m_path; }

    /// The path place whose point lies at the distance from the focus, the one nearest `current`
    /// where several do.
    float FindPathPosition(float distance, float current) const;

private:
    void UpdateFollowTime();
    void UpdateFocus(float frameTime);
    void PathStep(float frameTime);
    /// The focus goal: the target, or the midpoint of both targets; false without a target.
    bool FocusGoal(Vec3& goal) const;

    v3d_CFrmAdminEntry m_entry;
    bool m_active = false;
    MovementMode m_movementMode = MovementMode::Fixed;
    float m_pathTargetPos = 0.0f;
    float m_pathTargetVel = 0.0f;
    float m_pathPos = 0.0f;
    float m_pathVel = 0.0f;
    float m_prevPathTargetPos = 0.0f;
    float m_maxVelocity = 1.0f;
    float m_maxAcceleration = 1.0f;
    float m_maxDeceleration = 1.0f;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    float m_targetFollowTime = 0.5f;
    float m_followTime = 0.5f;
    float m_targetPositionSlack = 0.0f;
    bool m_jumpedWhileOff = false;
    bool m_useRollInfo = false;
    CameraPath m_path;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    v3d_CUtilEye<v3d_CEngPos> m_target;
    v3d_CUtilEye<v3d_CEngPos> m_secondTarget;
    /// The local transformation that the orientation last wrote, and the one it turned: an orientation
    /// always starts from a transformation the camera did not turn itself.
    bool m_oriented = false;
    v3d_CUtilTranslQuat<float> m_orientedLocal;
    v3d_CUtilTranslQuat<float> m_unturnedLocal;
};

}  // namespace camera
