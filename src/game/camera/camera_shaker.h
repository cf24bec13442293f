/// `CameraShaker` ("mod_engobj_zantor.camerashaker"): makes the active camera tremble by tilting its
/// view. The view runs through the eye from a point 10 units behind it, and that point wanders
/// sideways along a chain of random cubic Hermite segments; the speed along the chain wanders with
/// random accelerations (platform/random.h) and never falls below 0.2 segments a second. The shaken
/// rotation goes to `CameraControl`, which puts it in place of the camera's own when it passes the
/// camera's transformation to the view.
///
///     type "mod_engobj_zantor.camerashaker"
///     param { name "camerashaker" }
///
/// The shake is process-wide (game/camera/camera_state.h): `Start` sets it going, `StopShake` lets it
/// ease back to rest along one last segment, after which the view is given the camera's own position
/// again. `call` "reset" ends it at once. Saved: "maxvel", "maxrndacc", "maxrndtime", "radius" and
/// "active"; a load continues along a flat curve from where it was. The shaker makes its engine
/// position in the interface renderer's world state and releases it when it goes; without it, or
/// without an active camera, nothing shakes. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace world {
class SaveGame;
}  // namespace world

namespace camera {

class CameraShaker final : public v3d_CFrmActor {
public:
    ~CameraShaker() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// A new shake with its highest speed, largest random acceleration, longest time between new
    /// accelerations and radius.
    static void Start(float maxVel, float maxRndAcc, float maxRndTime, float radius);
    /// Eases from the present offset back to rest over one segment.
    static void StopShake();

private:
    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);
    void Advance(float frameTime);

    v3d_CFrmAdminEntry m_entry;
    float m_countdown = 0.0f;
    bool m_countdownRunning = true;
    bool m_newAccelerationDue = false;
    float m_acceleration = 0.0f;
    float m_speed = 0.0f;
};

}  // namespace camera
