/// `Activator` ("mod_engobj_zantor.activator"): switches groups of actors on and off by named modes.
///
///     type "mod_engobj_zantor.activator"
///     param { name "cameras"  default_mode "day"
///             entries { mode "day" actors "cam_a" "cam_b" } { mode "night" actors "cam_c" } }
///
/// At most one mode is current: its actors have been sent `call` "activate", and those of the mode it
/// replaced "deactivate". `callStr` "set_mode" requests a mode and "clear_mode" withdraws it; the
/// current mode is always the requested mode listed first in "entries", or the one requested last
/// while no listed mode is requested. A mode named in two entries has the actors of both. Actors are
/// found at set-up (missing names reported and left out) and watched; one that has gone is skipped.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/str.h"

namespace story {

class Activator final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    void SetMode(const std::string& mode);
    void ClearMode(const std::string& mode);
    const std::string& GetCurrentMode() const noexcept { return m_current; }

private:
    void Notify(const std::string& mode, const char* command);
    /// The first listed mode that is requested, or null.
    const std::string* FirstRequested() const;

    v3d_CFrmAdminEntry m_entry;
    std::string m_current;
    std::vector<std::string> m_priority;
    std::set<std::string> m_requested;
    std::map<std::string, std::vector<v3d_CUtilEye<v3d_CFrmActor>>> m_actors;
};

}  // namespace story
