/// The motion input ("motioninput"): turns input values into one relative motion per "update" and
/// sends it to a motion target (a motion client or server) with `callTranslquatf` under "motion_cmd".
///
///     type "mod_entity.motioninput"
///     param { name "input" move_scale_x 1.0 ... spin_switch_z 0.0 motion_target "client"
///             motion_cmd "add_motion" extconfig_actor "cfg" extconfig_entry_deadzone "input.deadzone"
///             extconfig_entry_smooth_move "input.smooth_move" extconfig_entry_smooth_rot "input.smooth_rot" }
///
/// Four kinds of input meet: move and rot increments (`callFloat` "move_pos_x", "rot_neg_z", ...)
/// summed until the update; analog velocities and angular velocities (`callFloat` "vel_pos_x",
/// "spin_neg_y", ...) through the dead zone, and the same names as buttons (`callInt`, pressed when not
/// 0), both integrated over the frame time summed by `Action`. Diagonal buttons are scaled by 0.707
/// (two axes) or 0.577 (three). The result is smoothed over the configured times, scaled by
/// "set_factor_move" and "set_factor_rot", and sent with the rotation vector a as the quaternion
/// (a, 1) normalised; an identity motion, a missing target or an empty command sends nothing. "stop"
/// clears the inputs but keeps the smoothed values and factors. The dead zone and smoothing times come
/// from the external configuration actor at set-up (0 without one). Active from set-up; it cannot be
/// stored (the actor base reports that).
#pragma once

#include <array>

#include "mod/entity/entity_actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEntityMotionInput final : public v3d_CModEntityActor<> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    /// The motion that the next "update" computes from the inputs so far, before it is sent.
    v3d_FrmTranslQuatf PeekMotion() const;
    float GetDeadZone() const noexcept { return m_deadZone; }

private:
    /// The six buttons of a group: +x, +y, +z, -x, -y, -z.
    using Buttons = std::array<bool, 6>;

    struct Result {
        v3d_FrmVec3f translation;
        v3d_FrmVec3f rotation;
    };

    void ReadExtConfig(v3d_CFrmActor* config, const v3d_CUtilStr& info, const v3d_CUtilStr& deadZoneField,
                       const v3d_CUtilStr& smoothMoveField, const v3d_CUtilStr& smoothRotField);
    float DeadZone(float scale, float v) const;
    Result Smoothed() const;
    static v3d_FrmTranslQuatf Output(const Result& smoothed, float moveFactor, float rotFactor);
    void Update();
    void Stop();

    v3d_FrmActorPtr m_target;
    v3d_CUtilStr m_cmd;
    float m_deadZone = 0;
    float m_smoothMove = 0;
    float m_smoothRot = 0;
    float m_moveFactor = 1;
    float m_rotFactor = 1;
    v3d_FrmVec3f m_velSwitch{};
    v3d_FrmVec3f m_spinSwitch{};
    v3d_FrmVec3f m_velScale{};
    v3d_FrmVec3f m_spinScale{};
    v3d_FrmVec3f m_moveScale{};
    v3d_FrmVec3f m_rotScale{};
    float m_time = 0;
    v3d_FrmVec3f m_moveSum{};
    v3d_FrmVec3f m_rotSum{};
    v3d_FrmVec3f m_velAxis{};
    v3d_FrmVec3f m_spinAxis{};
    Buttons m_velButtons{};
    Buttons m_spinButtons{};
    Result m_smoothed{};
};
