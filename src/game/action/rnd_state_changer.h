/// The random state changer ("rndstatechanger"): switches a character between two meta states at
/// random intervals; the eyes blink on it.
///
///     type "mod_action_zantor.rndstatechanger"
///     param { name "blink" metastateactor "metastates" off_state "eyes_open" on_state "eyes_closed"
///             on_mintime 0.1 on_maxtime 0.2 off_mintime 2 off_maxtime 6 }
///
/// Each step adds the frame time; once the current state has lasted its duration the other state is
/// set on the meta-state engine and a new duration is drawn between that state's minimum and maximum
/// (a maximum below the minimum draws between them the other way). At most one switch a step; time
/// beyond the duration is dropped. The off state comes first, so the on state is first set after the
/// off minimum time. `call` "trigger" makes the next switch set the off state; `actorCall`
/// "get_eyeblinker" answers the changer.
///
/// Without a meta-state engine (a name the scope does not know, reported there, or an actor of another
/// kind, silently) the changer stays inactive and its steps change nothing. A state name the engine
/// does not know is never set, but the timing goes on; so it does once the engine has died.
/// Ownership: the changer holds its scope (counted) and only watches the engine (an eye), which the
/// actor tree owns.
///
/// The fractions come from one integer hash over a counter (a game singleton) that starts at the
/// calendar time in seconds, so that two runs blink differently; `SeedRandom` fixes it for tests, and
/// the release of the singletons lets the next use start from the calendar again.
#pragma once

#include <cstdint>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class zt_CModMetaStateEngine;

namespace action {

class RNDStateChanger final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    /// The base state and the name registration.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    bool IsOn() const noexcept { return m_on; }
    float GetDuration() const noexcept { return m_duration; }

    /// The next fraction of the process-wide generator, in [0, 1).
    static float NextFraction() noexcept;
    /// Sets the generator's counter.
    static void SeedRandom(std::uint32_t seed) noexcept;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<zt_CModMetaStateEngine> m_engine;
    int m_offState = -1;
    int m_onState = -1;
    float m_onMin = 0;
    float m_onMax = 0;
    float m_offMin = 0;
    float m_offMax = 0;
    bool m_on = false;
    float m_elapsed = 0;
    float m_duration = 0;
};

}  // namespace action
