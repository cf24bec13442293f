/// The wind manager ("mod_engobj_zantor.windmanager"): the one wind of the game world, a force vector
/// that rises and falls in gusts and calm spells as its owner steps it.
///
///     type "mod_engobj_zantor.windmanager"
///     param { name "wind" }
///
/// Each step advances the wind time t (back to 0 beyond 10000 s) and recomputes the force: calm (zero)
/// while sin(t/3) < -0.95 or sin(t/7) < -0.9, else `forceMax` times r * (sin t + sin 0.2t + sin t/13)
/// with r a random number from 1 to 2, so the force may point against `forceMax` and reach six times
/// its length. `forceMin` is kept and saved but does not enter the force. Components that use the
/// wind read and write the three vectors directly; the wind script command sets them.
///
/// Saved fields: "forcemax", "forcemin" and "force", three floats each. A load takes each field that
/// holds three finite floats, leaves the others as they are and sets t to 0, so that the saved force
/// holds until the next step. A "save" or "load" whose object is not a `SaveGame` is ignored.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/math/vec.h"

namespace world {

class WindManager final : public v3d_CFrmActor {
public:
    using Vec3f = v3d_CUtilVec3<float>;

    /// The process's wind, made on first use and kept for the rest of the run; the factory hands out
    /// this same object.
    static WindManager* Get();
    /// The wind when one exists, else null.
    static WindManager* Find() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// One wind step of dt seconds.
    void Action(float dt) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    Vec3f forceMax{0, 0, 0};
    Vec3f forceMin{0, 0, 0};
    /// The current force, recomputed every step.
    Vec3f force{0, 0, 0};

    float GetTime() const noexcept { return m_time; }

private:
    v3d_CFrmAdminEntry m_entry;
    float m_time = 0.0f;
};

}  // namespace world
