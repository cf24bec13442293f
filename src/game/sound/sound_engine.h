/// The sound engine ("mod_engobj_zantor.soundeng"): the actor that owns the game's sound for the whole
/// run. It starts the sound layer and opens the drivers when it is set up, shuts them down when it
/// dies, answers the master fades, pause and the listener's transform, and saves the game's sound
/// levels. The main loop steps it once a frame through `SoundEng_Update`.
///
///     type "mod_engobj_zantor.soundeng"
///     param { name "soundeng" software_only 0 }
///
/// Commands: "master_fade_in" (from silence to full in one second), "master_zero" (silence until a
/// fade in), "master_fade_out" (to silence in at most one second), "pause", "unpause"; the transform
/// "set_transf" (the listener: translation, then rotation); the objects "save" and "load" (a
/// `SaveGame`; an object of another class does nothing). "software_only" is read and has no effect.
///
/// While it lives it serves the voice port (game/base/ports.h) with its voice-line slots, until the
/// release of the game's singletons, which also forgets it as the live engine.
///
/// Without a sound device the engine runs silently: every step and command does its bookkeeping and
/// nothing is heard. When the device vanishes while the game runs, the sound layer goes on silently
/// and reopens it (docs/audio.md). Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace world {
class SaveGame;
}  // namespace world

namespace sound {

class SoundEng final : public v3d_CFrmActor {
public:
    /// The live engine, or null before its set-up, after it died and after the singletons' release.
    static SoundEng* Find() noexcept;

    ~SoundEng() override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

private:
    v3d_CFrmAdminEntry m_entry;
};

/// One frame with the scaled frame time: the device watched, the master and class fades, the purge of
/// stopped auto-delete ambient sounds, the reverb environment of the sound volume that the main
/// character or, winning over it, the active camera stands in (`SoundEng_ChooseEnvironment`), the
/// positional sounds, the ambient sounds, then the voice lines.
void SoundEng_Update(float frameTime);
/// Pauses every busy slot that still plays (or was paused before) and every playing flat sound;
/// `SoundEng_Resume` resumes all of them.
void SoundEng_Pause();
void SoundEng_Resume();
/// The game's sound levels and the ambient table's sounds ("ambient_sounds") into and out of a saved
/// game; absent fields keep their values, and sounds the save does not name keep their state.
void SoundEng_Save(world::SaveGame& save);
void SoundEng_Load(world::SaveGame& save);

}  // namespace sound
