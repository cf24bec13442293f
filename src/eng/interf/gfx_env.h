/// The graphics environment: the graphics driver together with the graphics settings that view
/// contexts, view ports, shaders, textures, the cursor and overlays draw by. It is built once at set-up
/// by the graphics environment actor and handed out counted; everyone reads it, and only its builder
/// writes it (while it sets up, before handing it out).
///
/// The feature flags are the results of capability expressions evaluated against the driver at set-up;
/// they are not evaluated again. The graphics-mode text is a wildcard pattern that the capability test
/// "gfxmode:" matches. The texture settings apply to textures created through the environment: a
/// texture that allows scaling gets each extent floor(extent * texScale + 0.5) when texScale is above
/// 0 and not exactly 1; a texture that allows compression is compressed only while texCompress is on.
///
/// Failure: asking for a feature that is not in the map answers not found; reporting that is the
/// caller's (the capability test reports an unknown feature). Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_eng.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CEngGfxEnv : public v3d_CCompObj {
public:
    v3d_CEngGfxEnv() noexcept = default;
    ~v3d_CEngGfxEnv() override = default;

    /// Enters or replaces the flag of a feature.
    void SetFeature(std::string_view name, bool on) { m_features.insert_or_assign(std::string(name), on); }
    /// The flag of a feature; false, with found false, for a name not in the map.
    bool GetFeature(std::string_view name, bool& found) const {
        const auto it = m_features.find(name);
        found = it != m_features.end();
        return found && it->second;
    }
    /// The features ordered by name, bytes compared unsigned.
    const std::map<std::string, bool, std::less<>>& GetFeatures() const noexcept { return m_features; }

    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    /// The driver that everything painting with this environment draws through; never null in an
    /// environment that was handed out.
    v3d_CUtilPtr<v3d_CDrvGfxEng> gfxEng;
    v3d_CUtilStr gfxModePattern;
    /// 0 or 1: textures keep their extents.
    float texScale = 0;
    bool texCompress = false;
    /// The actor scope (a `v3d_CFrmAdmin`) the environment was set up in, for finding named objects.
    v3d_CUtilPtr<v3d_CCompObj> nameScope;
    /// Free parameters of the configuration for the game's own use; null when none were given.
    v3d_CUtilPtr<v3d_CUtilQlmChunk> userParams;

private:
    std::map<std::string, bool, std::less<>> m_features;
};
