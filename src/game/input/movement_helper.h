/// `MovementHelper` ("mod_engobj_zantor.movementhelper"): moves a character by a distance in one of
/// four directions over a time, by sending its motion actor one raw motion step a frame.
///
///     type "mod_engobj_zantor.movementhelper"
///     param { name "hero_movehelp" motion_actor "hero_motion" }
///
/// `StartMove` sets the velocity (the distance over the time along the reference actor's +y, -y, -x
/// or +x) and the remaining time; each frame then sends "add_raw_motion" with the step of that frame,
/// the last one cut to the time left, so the whole distance is covered. A distance or time that is not
/// positive starts nothing; an unknown direction moves nowhere for the time given. Without a motion
/// actor nothing is sent. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/math/vec.h"

namespace input {

class MovementHelper final : public v3d_CFrmActor {
public:
    /// The directions of `StartMove`, in the reference actor's frame.
    enum Direction : int { Forward = 0, Backward = 1, Left = 2, Right = 3 };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Action(float frameTime) override;

    /// The reference actor (null: the motion actor) gives the frame in which the direction is taken.
    void StartMove(v3d_CFrmActor* reference, int direction, float distance, float time);

    const v3d_CUtilVec3<float>& GetVelocity() const noexcept { return m_velocity; }
    float GetRemainingTime() const noexcept { return m_remainingTime; }
    v3d_CFrmActor* GetMotionActor() const noexcept { return m_motionActor.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_motionActor;
    v3d_CUtilVec3<float> m_velocity{0.0f, 0.0f, 0.0f};
    float m_remainingTime = 0.0f;
};

}  // namespace input
