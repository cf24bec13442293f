/// The sound port stage: plays the sounds of a client image as voices of a sound driver, for one
/// listener.
///
/// A stage of the image's pipeline: its owner (the client image's sound port) replays the store into
/// it and then adds it behind the image's last fan-out, so it hears every later command after the
/// store and the wave manager took it in. Commands only mark sounds (a restart is due; the sound
/// should play or not); `Update`, once per frame with the listener's world transform, makes, moves
/// and ends the voices. A sound is audible while it plays, its group is not muted, its volume is
/// above 0 and the listener is within its range; leaving the range ends its voice, coming back starts
/// a new one at the offset the sound has reached by then. A sound whose wave, sample or voice is
/// missing when it comes into range, or whose voice does not start, stays silent until its next
/// `PlaySound`. Position, range, size, volume and mode phases are read at each update.
///
/// Ownership: holds counted references to the driver and to the driver's wave objects; the store, the
/// position source, the wave manager and the sound space are borrowed from the image and must
/// outlive the stage.
/// Every voice the stage made is destroyed by the time its record goes (destroy, reset, destruction).
/// Commands and updates on sounds or waves the stage does not hold do nothing; nothing is reported.
/// Single-threaded, on the image's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/emp/def_mgr.h"
#include "eng/emp/notify_int.h"
#include "eng/emp/pos_source.h"
#include "eng/emp/store.h"
#include "eng/interf/emp_base.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/sound_eng.h"
#include "eng/interf/wave_data.h"
#include "util/cont/dlist.h"
#include "util/cont/ptr_array.h"
#include "util/mem/mem_stack.h"

/// Where the sound port finds the sounds that may be heard at a point: the sound registry of the
/// image, brought up to date and walked with the job (kind mask ORed with the job's own). The
/// registry keeps each playing sound with a range in a cube of half size range times its position's
/// scale around the position.
class v3d_CEngEmpSoundSpace {
public:
    virtual ~v3d_CEngEmpSoundSpace() = default;
    virtual void EnumerateSounds(v3d_CEngEnumJob& job, std::uint32_t kindMask) = 0;
};

/// The driver's binding of one wave.
class v3d_CEngEmpSoundPortWave : public v3d_CUtilPtrBase {
public:
    v3d_CUtilPtr<v3d_CEngWaveDrv> drv;
};

class v3d_CEngEmpSoundPort;

class v3d_CEngEmpSoundPortSound : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpSoundPortSound(v3d_CEngEmpSoundPort* port, void (v3d_CEngEmpSoundPort::*restart)(int), int id) noexcept
        : node(this), waveNotice(port, restart, id) {}

    /// In the audible list, in the previous pass's list during an update, or in none.
    v3d_CUtilDListNode node;
    int voice = 0;
    bool restart = false;
    /// The sound should play.
    bool on = false;
    /// Attached to the wave while a voice plays it: a new wave restarts the voice.
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpSoundPort> waveNotice;
    std::vector<float> phases;
};

class v3d_CEngEmpSoundPort : public v3d_CEngEmpBase {
public:
    /// Sounds whose group shares a bit with mutedGroups stay silent.
    v3d_CEngEmpSoundPort(v3d_CDrvSoundEng* driver, const v3d_CEngEmpStore* store, v3d_CEngEmpPosSource* positions,
                         const v3d_CEngEmpWaveDataMgr* waves, v3d_CEngEmpSoundSpace* space, int mutedGroups);
    /// Ends every voice.
    ~v3d_CEngEmpSoundPort() override;

    /// One pass for a listener at the world transform; a quaternion of all zeros silences every sound.
    /// Temporary memory comes from stack, inside a frame of the stage's own.
    void Update(v3d_CUtilMemStack& stack, const v3d_EngTranslQuatf& listener);
    /// Ends every audible voice; the sounds start again, at their offsets, in the next update.
    void StopAll();

    void Reset() override;
    void CreateWave(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngWaveData* object) override;
    void DestroyWave(int id) override;
    void CreateSound(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroySound(int id) override;
    void SetSoundWave(int id, int waveId) override;
    void SetSoundProperty(int id, int bits) override;
    void SetSoundGroup(int id, int group) override;
    void SetSoundEffect(int id, const v3d_CUtilStr& effect) override;
    void SetSoundModeCount(int id, int n) override;
    void SetSoundModeAt(int id, int index, int modeId) override;
    void PlaySound(int id, float elapsed, float remaining) override;
    void StopSound(int id) override;

private:
    using Sound = v3d_CEngEmpSoundPortSound;

    Sound* FindSound(int id) const;
    /// Sets the restart mark; on: 1 plays, 0 stops, -1 leaves it.
    void Mark(int id, int on);
    void OnWaveChanged(int id);
    void EndVoice(Sound& sound);
    void EndAllVoices(bool audibleOnly);

    void Visit(int id, const v3d_CUtilMat3x3<float>& toListener, const v3d_CUtilVec3<float>& listenerPos);
    bool StartVoice(Sound& sound, const v3d_CEngEmpStoreSound& stored);

    v3d_CUtilPtr<v3d_CDrvSoundEng> m_driver;
    const v3d_CEngEmpStore* m_store;
    v3d_CEngEmpPosSource* m_positions;
    const v3d_CEngEmpWaveDataMgr* m_waveMgr;
    v3d_CEngEmpSoundSpace* m_space;
    int m_mutedGroups;
    v3d_CUtilPtrArrayBase<v3d_CEngEmpSoundPortWave> m_waves;
    v3d_CUtilPtrArrayBase<Sound> m_sounds;
    v3d_CUtilDList m_audible;
    /// The audible list of the pass before, while an update runs.
    v3d_CUtilDList m_previous;
};
