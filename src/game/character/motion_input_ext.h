/// The motion input extension ("mod_engobj_zantor.motioninputext"): turns the player's movement
/// commands into one motion per "update" for the player's character, and switches the main character
/// between its "normal" and "sneak" action sets each frame.
///
///     type "mod_engobj_zantor.motioninputext"
///     param { name "motioninput" move_scale_x 1 move_scale_y 1 move_scale_z 0 vel_scale_x 1 ...
///             vel_switch_x 1 vel_switch_y 1 vel_switch_z 0 ... motion_target "motionlock"
///             motion_cmd "add_motion" extconfig_actor "inputcfg" extconfig_entry_deadzone "deadzone"
///             extconfig_entry_smooth_move "smooth_move" extconfig_entry_smooth_rot "smooth_rot" }
///
/// Between updates it collects held keys (`callInt` "ctrl_key_right", "_left", "_up", "_down" and
/// "spin_pos_x" to "spin_neg_z"), analog velocities and spins (`callFloat` "vel_pos_x" ... and
/// "spin_pos_x" ..., dead-zoned and scaled) and incremental moves and turns (`callFloat` "move_pos_x"
/// ..., "rot_pos_x" ...). "update" sums them over the time gathered, smooths the movement and the
/// rotation over the configured times (the previous smoothed movement is shared by every extension
/// and with the game's other input parts; it starts at zero whenever an extension is made), scales them
/// by the move factor (3, or 1 while "run" is held: holding "run" gives the smaller factor) and the
/// rotation factor, and sends the result to the motion target with the motion command unless it is
/// the identity. Held keys count only while the converter's matching action is on. "stop" drops
/// everything collected; `callFloat` "set_factor_move" and "set_factor_rot" set the factors.
///
/// The dead zone and the smoothing times come from the external configuration actor ("select_field_req"
/// then "field_access_float"); without it they are 0: no dead zone, no smoothing. Without a motion
/// target or with an empty motion command nothing is sent. Main thread only.
#pragma once

#include <array>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"

class zt_CModFSM;

namespace character {
template <int Axis, int Sign>
struct MotionInputRows;
}  // namespace character

class zt_CModEntityMotionInputExt final : public v3d_CFrmActor {
public:
    using Axes = std::array<float, 3>;
    /// The move factor without and with "run" held.
    static constexpr float kWalkFactor = 3.0f;
    static constexpr float kRunFactor = 1.0f;

    /// Zeroes the previous smoothed movement that all extensions share.
    zt_CModEntityMotionInputExt();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    /// Gathers the frame time and runs the sneak switch.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    /// One update over the time given.
    void Update(float time);
    void Stop();
    /// (v - d) x s above the dead zone d, (v + d) x s below -d, else 0.
    float DeadZone(float value, float scale) const noexcept;

    float GetMoveFactor() const noexcept { return m_moveFactor; }
    float GetRotationFactor() const noexcept { return m_rotFactor; }
    float GetDeadZone() const noexcept { return m_deadZone; }
    float GetSmoothMove() const noexcept { return m_smoothMove; }
    float GetSmoothRot() const noexcept { return m_smoothRot; }
    float GetAccumulatedTime() const noexcept { return m_time; }
    const Axes& GetVelocity() const noexcept { return m_velocity; }
    const Axes& GetSpin() const noexcept { return m_spin; }
    /// The motion the last update made (sent or not).
    const v3d_CUtilTranslQuat<float>& GetLastMotion() const noexcept { return m_lastMotion; }

private:
    enum Key : int { Right, Up, Left, Down, SpinPosX, SpinNegX, SpinPosY, SpinNegY, SpinPosZ, SpinNegZ, kKeyCount };

    template <int Axis, int Sign>
    friend struct character::MotionInputRows;

    void ReadExternalConfig(v3d_CFrmAdmin* scope, const v3d_CUtilStr& actor, const v3d_CUtilStr& info,
                            const v3d_CUtilStr (&fields)[3]);
    void ReleaseKeysOfOffActions();
    /// +1, -1 or 0 for a pair of key flags.
    float KeyPair(Key positive, Key negative) const;
    /// The pairs' vector shared out over the axes held (0.707 each for two, 0.577 for three), times the
    /// switch vector.
    static Axes KeyDirection(Axes pairs, const Axes& switches);
    void SneakSwitch();
    bool IsPlayStateNormal();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    Axes m_moveScale{};
    Axes m_velScale{};
    Axes m_velSwitch{};
    Axes m_rotScale{};
    Axes m_spinScale{};
    Axes m_spinSwitch{};
    v3d_CUtilEye<v3d_CFrmActor> m_motionTarget;
    v3d_CUtilStr m_motionCmd;
    float m_deadZone = 0.0f;
    float m_smoothMove = 0.0f;
    float m_smoothRot = 0.0f;

    float m_time = 0.0f;
    Axes m_moveAcc{};
    Axes m_rotAcc{};
    Axes m_velocity{};
    Axes m_spin{};
    std::array<bool, kKeyCount> m_keys{};
    float m_moveFactor = kWalkFactor;
    float m_rotFactor = 1.0f;
    Axes m_prevRot{};
    v3d_CUtilTranslQuat<float> m_lastMotion = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilEye<zt_CModFSM> m_playFsm;
    bool m_playFsmLookedUp = false;
};
