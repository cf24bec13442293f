/// `ActionCamera` ("mod_engobj_zantor.action_camera"): the free third-person camera of normal play.
/// It stays behind and above the player's character at a distance inside a band, turns about it on
/// the player's camera input, swings behind the character on its own when the player lets it (the
/// automatic-camera preferences, or the path-mode assist), keeps its eye out of walls, floors and
/// ceilings by collision casts in its engine state, and moves the eye smoothly by a damped spring.
///
///     type "mod_engobj_zantor.action_camera"
///     param { name "actioncamera" state "/client/state_world" }
///
/// The tuning is shared by every action camera (game/camera/camera_state.h) and saved with each. The
/// camera last set up or loaded is the current action camera, whose turn inputs the camera input
/// writes. It steps every frame, active or not: in its `Action` or on `call` "update"; `call`
/// "reset" drops the turn inputs. A jump of the character farther than "mindist" puts the camera
/// behind it at once. Without a main character, or one standing nowhere, the camera keeps its place;
/// a result that is not finite is not applied. The camera takes part in no blend: it places its own
/// position every frame.
#pragma once

#include "eng/interf/eng_state.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_state.h"
#include "game/nav/world_collision.h"

namespace camera {

class ActionCamera final : public CameraBase {
public:
    using Transf = v3d_CUtilTranslQuat<float>;

    /// The band's heights start at the shared tuning's.
    ActionCamera();

    /// The current action camera, or null.
    static ActionCamera* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;
    void Activate() override;
    void Deactivate() override {}

    /// Puts the camera's eye at the position and lets it settle behind the character from there.
    void Place(const Transf& position);
    /// One update with the time step.
    void Update(float frameTime);

    /// The turn inputs of the camera input: horizontal and vertical.
    void SetTurnInput(float value) noexcept { m_turnInput = value; }
    void SetPitchInput(float value) noexcept { m_pitchInput = value; }
    float GetTurnInput() const noexcept { return m_turnInput; }
    float GetPitchInput() const noexcept { return m_pitchInput; }

    const Transf& GetCameraTransf() const noexcept { return m_cameraTransf; }
    const Transf& GetOptimalTransf() const noexcept { return m_optimalTransf; }
    float GetOccludedTime() const noexcept { return m_occludedTime; }
    bool IsCameraPositionLocked() const noexcept { return m_lockCameraPosition; }

private:
    struct Frame;

    /// The main character's total transformation; false without one or without a rotation.
    static bool CharacterTransf(Transf& out);
    void Snap(const Transf& character);
    /// In combat: the main character's combat control is in a combat state and its opponent stands on
    /// a position actor, whose place becomes the opponent's.
    bool ReadOpponent();
    void UpdateStateFlags(const Frame& f);
    void UpdateRotationAssist(const Frame& f);
    Vec3 Placement(const Frame& f);
    void TurnAboutFocus(const Frame& f, Vec3& eye) const;
    void KeepInBand(const Frame& f, Vec3& eye) const;
    /// Pulls the eye in along the cast from the start toward it at the first wall.
    void PullInFromWall(const Vec3& from, Vec3& eye) const;
    void KeepClearance(Vec3& eye) const;
    Vec3 Smooth(const Frame& f, const Vec3& desired);
    /// Looks from the eye at the focus; a look that gives no rotation keeps the present one.
    v3d_CUtilQuat<float> LookAt(const Vec3& eye, const Vec3& focus) const;
    /// The temporary allocator of the collision casts, or null without an engine state.
    v3d_CUtilMemStack* CastStack() const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    Transf m_cameraTransf = Transf::Identity();
    Transf m_targetTransf = Transf::Identity();
    Transf m_optimalTransf = Transf::Identity();
    float m_focusHeight = 0.0f;
    float m_cameraHeight = 0.0f;
    float m_turnInput = 0.0f;
    float m_pitchInput = 0.0f;
    float m_occludedTime = 0.0f;
    float m_frameTime = 0.0f;
    float m_assistTurn = 0.0f;
    float m_assistSide = 0.0f;
    bool m_isInCombat = false;
    bool m_cameraIsTeleported = false;
    bool m_targetIsMoving = false;
    bool m_cameraIsBeingRotated = false;
    bool m_lockCameraPosition = false;
    float m_timeSinceRotate = 0.0f;
    /// The opponent's place while in combat.
    Vec3 m_opponent{0.0f, 0.0f, 0.0f};
};

}  // namespace camera
