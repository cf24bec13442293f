/// Sound muffler volumes ("mod_engobj_zantor.soundmufflervolume"): oriented boxes placed in a
/// location that damp the positional sounds heard through them (a wall, a closed door, a bush). Each
/// has one muffling type (occlusion, obstruction or exclusion), a damping per metre of the path from
/// the listener to the sound inside the box, and a maximum; the positional sounds ask the engine's
/// muffler list for the damping between the listener and themselves.
///
///     type "mod_engobj_zantor.soundmufflervolume"
///     param { id 100900 state "world" muffling_type "occlusion" muffling_per_meter 0.5 max_muffling 0.9
///             zpos 5.0 yrot 0.3 xsize 4.0 ysize 3.0 zsize 0.5 }
///
/// The volume makes its own position actor ("<id>_position" in the state "state"), turned by "zrot",
/// "yrot", "xrot" in that order and moved to "xpos", "ypos", "zpos"; the box is centred on it and turned
/// with it, ±size/2 on each local axis, and follows it every frame. Type names are compared without
/// regard to case; an unknown one is obstruction, an empty one keeps the type. Saved fields: "type",
/// "max", "mpm" (absent ones keep their values). Main thread only.
#pragma once

#include <array>

#include "game/sound/positional_sound.h"
#include "game/world/position_base.h"

namespace sound {

class SoundMufflerVolume final : public world::PositionBase, public SoundMuffler {
public:
    ~SoundMufflerVolume() override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    int GetMufflingType() const override { return m_type; }
    float GetMufflingPerMeter() const override { return m_perMeter; }
    float GetMaxMuffling() const override { return m_max; }
    float PathLength(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to) const override;

    /// By name, as the configuration gives it (and the script command that changes it).
    void SetType(std::string_view name);
    void SetMuffling(float perMeter, float maximum) noexcept {
        m_perMeter = perMeter;
        m_max = maximum;
    }
    /// The colours of the box's outline (darker) and faces (brighter), red, green, blue, alpha.
    const std::array<float, 4>& GetOutlineColour() const noexcept { return m_outline; }
    const std::array<float, 4>& GetFaceColour() const noexcept { return m_face; }

private:
    void RebuildBox();

    int m_type = 0;
    float m_max = 0;
    float m_perMeter = 0;
    v3d_CUtilVec3<float> m_size{0, 0, 0};
    v3d_FrmActorPtr m_ownPosActor;
    v3d_EngTranslQuatf m_lastTransf{{0, 0, 0}, {0, 0, 0, 0}};
    bool m_registered = false;
    std::array<float, 4> m_outline{1, 1, 1, 1};
    std::array<float, 4> m_face{1, 1, 1, 1};
};

}  // namespace sound
