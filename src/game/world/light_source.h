/// `LightSource` ("mod_engobj_zantor.lightsource"): the game's dynamic light, a positioned data object
/// that owns an engine instance carrying a light shader at a position actor of its own.
///
///     type "mod_engobj_zantor.lightsource"
///     param { id 100300 state "state" range 8. multiplier 1.5
///             basecolor_red 1. basecolor_green 0.8 basecolor_blue 0.6
///             method_mask 0 method_mark 0 method_unmark 0 method_paint 0 method_pre 0 exclude_mask 0
///             xpos 0. ypos 0. zpos 3. xrot 0. yrot 0. zrot 0.
///             bitmapparser_path "bitmapparser" texfactory_path "texfactory"
///             shaderprogfactory_path "shaderprogfactory" gfxbatchmgr_path "gfxbatchmgr"
///             shaderfactory_path "shaderfactory" }
///
/// The shader is built with base colour 1 1 1, second colour 0 0 0 and the largest intensity M ever
/// asked of the light; the colour actually shown comes from the instance's animation modes 1, 2 and 3
/// (red, green, blue), whose phases move to 1 - channel × multiplier / M in the time asked. So a colour
/// or intensity change within M only retargets the modes; the shader is rebuilt when the kind, the
/// range, a mask or M changes. Kinds: 1 shadowed light, 2 simple light (every configured light),
/// 3 paint light. A range not above 0 leaves the instance without a shader.
///
/// Without a "state" actor answering an engine state the light stays inert: no position, instance,
/// shader or registration. The position actor ("<id>_pos", in the light's scope) is held by the light
/// and ended with it.
///
/// Saved fields: "type", "bred", "bgreen", "bblue", "multi", "range", "exmask", "mmask", "mmark",
/// "munmark", "mpaint", "mpre", "maxmul", then the fields of `PositionBase`. A load reads the fields
/// present (missing ones keep the light's value), takes a "maxmul" above 0 as M and applies the light at
/// once; a changed M rebuilds the shader.
#pragma once

#include <array>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/shader.h"
#include "game/world/position_base.h"
#include "mod/engbase/shader_env.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace world {

class LightSource final : public PositionBase {
public:
    enum Kind : int { kNone = 0, kShadowed = 1, kSimple = 2, kPaint = 3 };
    static constexpr float kInitialMaxMultiplier = 100.0f;
    static constexpr float kMinTime = 0.001f;

    /// Every setting of a light.
    struct Settings {
        int kind = kNone;
        float red = -1.0f, green = -1.0f, blue = -1.0f;
        float multiplier = -1.0f;
        float range = -1.0f;
        int methodMask = 0, mark = 0, unmark = 0, paint = 0, pre = 0;
        int excludeMask = 0;
        bool operator==(const Settings&) const = default;
    };

    ~LightSource() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Save(SaveGame& save) override;
    void Load(SaveGame& save) override;

    /// The new base colour over time seconds, everything else unchanged.
    void SetColor(float red, float green, float blue, float time);
    /// The new intensity over time seconds, everything else unchanged.
    void SetMultiplier(float multiplier, float time);
    /// Applies all settings: values below 0 count as 0, a time below 0.001 s as 0.001 s. Equal settings
    /// do nothing.
    void SetLight(const Settings& settings, float time);
    /// As `SetLight` with the kind by name: "simple" (any case) is 2, "paintlight" 3, anything else 1.
    void SetLightOfKind(const char* kind, Settings settings, float time);

    const Settings& GetSettings() const noexcept { return m_set; }
    float GetMaxMultiplier() const noexcept { return m_maxMul; }
    v3d_CEngInst* GetInst() const noexcept { return m_inst.Get(); }
    v3d_CEngShader* GetShader() const noexcept { return m_shader.Get(); }
    /// The channel mode of red (0), green (1) or blue (2), or null.
    v3d_CEngMode* GetMode(int channel) const noexcept { return m_modes[channel].Get(); }
    /// How often the shader was built, for tests and measurements.
    int GetShaderBuilds() const noexcept { return m_builds; }

private:
    void CreateFactories(int kind);
    void BuildShader();

    v3d_FrmActorPtr m_posHold;
    v3d_CUtilPtr<v3d_CEngShader> m_shader;
    v3d_CUtilPtr<v3d_CEngInst> m_inst;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_factory;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_childFactory;
    v3d_CUtilEye<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngBaseShaderEnv> m_env;
    std::array<v3d_CUtilPtr<v3d_CEngMode>, 3> m_modes;
    Settings m_set;
    float m_maxMul = kInitialMaxMultiplier;
    int m_builds = 0;
};

}  // namespace world
