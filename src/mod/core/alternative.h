/// The platform-selecting actor factory ("mod_core.alternative"): configuration names several
/// children, each with a platform pattern, and the first child whose pattern covers this platform is
/// created in the alternative's place.
///
///     type "mod_core.alternative"
///     param { children { plat_pat "win*" type "mod_core.switch" param { ... } }
///                      { type "mod_core.actor" param { } } }
///
/// A child without "plat_pat" matches every platform. The platform text is "win32": stored
/// configurations choose by it. The first matching child decides even when its creation fails; when
/// none matches the answer is null and nothing is reported. Configuration mistakes are reported by
/// the field extractor; pattern errors by the wildcard matcher, at the pattern's position.
#pragma once

#include "frm/actor/create.h"

class v3d_CModCoreAlternative final : public v3d_CFrmActorFactory {
public:
    /// The platform every pattern is matched against.
    static constexpr const char* kPlatform = "win32";

    v3d_FrmActorPtr CreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr& info, v3d_CFrmAdmin* scope,
                                v3d_CUtilQlmChunk* param) override;
};
