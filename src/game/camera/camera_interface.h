/// `CameraInterface` ("mod_engobj_zantor.camerainterface"): how the rest of the game knows a camera.
/// A positioned data object whose position actor is the camera actor; script commands and cut-scene
/// actions name cameras by its `Identity`.
///
/// For the sound it keeps the sound volumes the camera is inside, in the order entered, and the
/// environment slot they give (0 at construction): the slot of the first volume still listed, kept as
/// it was while that volume is gone. The sound engine reads the slot each frame to choose the reverb.
#pragma once

#include "game/sound/sound_volume.h"
#include "game/world/position_base.h"

namespace camera {

class CameraBase;

class CameraInterface final : public world::PositionBase,
                              public sound::SoundVolumeListener,
                              public sound::SoundEnvironmentHolder {
public:
    ~CameraInterface() override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    /// The position actor taken as a camera, or null when it is none.
    CameraBase* GetCamera() const;

    void EnterSoundVolume(sound::SoundVolume& volume) override { m_soundVolumes.Enter(volume); }
    void LeaveSoundVolume(sound::SoundVolume& volume) override { m_soundVolumes.Leave(volume); }
    const sound::SoundVolumeList& GetSoundVolumes() const noexcept { return m_soundVolumes; }
    int GetSoundEnvironmentSlot() const override { return m_soundVolumes.GetEnvironmentSlot(); }

private:
    sound::SoundVolumeList m_soundVolumes;
};

}  // namespace camera
