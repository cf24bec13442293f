/*
 * Turns the stored sounds that reach the listener into driver voices. Commands mostly just mark a
 * sound's record for restart and switch its on flag; wave, volume, range and start time are read
 * from the store during Update, so the store must have taken the commands by then. Update collects
 * the sounds whose box holds the listener, Visit starts or refreshes their voices, and Update then
 * ends the voices that this pass did not renew. Between passes, a linked node marks a sound whose
 * voice was active in the last one.
 */
#include "eng/emp/sound_port_stage.h"

#include <cmath>

#include "eng/interf/emp_values.h"
#include "util/mem/mem_stack_array.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// Bounds are inclusive: with half extents (2, 1, 3) the offset (-2, 0, 3) is inside and (0, 1.5,
// 0) is not.
bool Inside(const Vec3& offset, const Vec3& halfExtents) {
    return std::fabs(offset.x) <= halfExtents.x && std::fabs(offset.y) <= halfExtents.y &&
           std::fabs(offset.z) <= halfExtents.z;
}

// Collects every sound whose box holds the point, with no minimum size.
class PointJob final : public v3d_CEngEnumJob {
public:
    PointJob(const Vec3& point, v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<int>& found)
        : m_point(point), m_stack(stack), m_found(found) {}

    bool TestBox(v3d_EngTreeHandle, const Vec3& centre, const Vec3& halfExtents) override {
        return Inside(m_point - centre, halfExtents);
    }
    bool TestOrientedBox(v3d_EngTreeHandle, const Vec3& centre, const v3d_CUtilQuat<float>& rotation,
                         const Vec3& halfExtents) override {
        // The inverse rotation brings the offset into the box's own axes, where the plain extent
        // test holds. The centre is subtracted first because the box turns about it.
        return Inside(rotation.GetInverse().RotateVector(m_point - centre), halfExtents);
    }
    void ProcessInst(int id) override { m_found.PushBack(m_stack, id); }

private:
    Vec3 m_point;
    v3d_CUtilMemStack& m_stack;
    // Borrowed, like the stack: both must outlive the job, and the ids are gone once the caller's
    // stack frame closes.
    v3d_CUtilMemStackArray<int>& m_found;
};

}  // namespace

v3d_CEngEmpSoundPort::v3d_CEngEmpSoundPort(v3d_CDrvSoundEng* driver, const v3d_CEngEmpStore* store,
                                           v3d_CEngEmpPosSource* positions, const v3d_CEngEmpWaveDataMgr* waves,
                                           v3d_CEngEmpSoundSpace* space, int mutedGroups)
    : m_driver(driver),
      m_store(store),
      m_positions(positions),
      m_waveMgr(waves),
      m_space(space),
      m_mutedGroups(mutedGroups) {}

v3d_CEngEmpSoundPort::~v3d_CEngEmpSoundPort() {
    EndAllVoices(false);
    m_driver->EndStopAll();
}

// --- records --------------------------------------------------------------------------------------

v3d_CEngEmpSoundPortSound* v3d_CEngEmpSoundPort::FindSound(int id) const {
    return m_sounds.IsValidIdx(id) ? m_sounds.GetAt(id) : nullptr;
}

// Leaves the on flag alone, so a sound that is still on can start again in a later pass. Unlinking
// the node is also what lets the loops that keep ending a list's first sound finish.
void v3d_CEngEmpSoundPort::EndVoice(Sound& sound) {
    if (sound.voice != 0) m_driver->DestroyVoice(sound.voice);
    sound.voice = 0;
    sound.waveNotice.Detach();
    sound.restart = false;
    sound.node.Unlink();
}

void v3d_CEngEmpSoundPort::EndAllVoices(bool audibleOnly) {
    while (!m_audible.IsEmpty()) EndVoice(*m_audible.GetFirst()->GetOwner<Sound>());
    if (audibleOnly) return;
    // A voice that never became active is in no list, and would outlive its record.
    for (const v3d_CUtilPtr<Sound>& sound : m_sounds)
        if (sound && sound->voice != 0) EndVoice(*sound);
}

// A negative value keeps the on flag, 0 clears it, anything else sets it. The driver is not
// touched here; the old voice goes in the next Update.
void v3d_CEngEmpSoundPort::Mark(int id, int on) {
    Sound* sound = FindSound(id);
    if (sound == nullptr) return;
    sound->restart = true;
    if (on >= 0) sound->on = on != 0;
}

// The sound stays on, so it resumes with the changed wave at the time elapsed since its start, not
// from the beginning.
void v3d_CEngEmpSoundPort::OnWaveChanged(int id) {
    Mark(id, -1);
}

// --- commands -------------------------------------------------------------------------------------

void v3d_CEngEmpSoundPort::Reset() {
    EndAllVoices(false);
    m_driver->EndStopAll();
    m_sounds.Reset();
    m_waves.Reset();
}

// The on flags survive, so sounds still in reach start again in the next Update, at their elapsed
// time.
void v3d_CEngEmpSoundPort::StopAll() {
    EndAllVoices(true);
    m_driver->EndStopAll();
}

void v3d_CEngEmpSoundPort::CreateWave(int id, const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CEngWaveData*) {
    if (id < 0) return;
    const v3d_CUtilPtr<v3d_CEngEmpSoundPortWave> wave(new v3d_CEngEmpSoundPortWave);
    // Done once, at creation, so the manager must already hold the data; StartVoice refuses a wave
    // without a driver object.
    if (v3d_CEngWaveData* data = m_waveMgr->GetAt(id)) data->CreateDrv(wave->drv, m_driver.Get());
    m_waves.SetAtGrow(id, wave.Get());
}

void v3d_CEngEmpSoundPort::DestroyWave(int id) {
    if (m_waves.IsValidIdx(id)) m_waves.SetAt(id, nullptr);
}

void v3d_CEngEmpSoundPort::CreateSound(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    if (id < 0) return;
    // The record holds the voice's handle, so the voice must end before the record is replaced.
    if (Sound* old = FindSound(id)) EndVoice(*old);
    const v3d_CUtilPtr<Sound> sound(new Sound(this, &v3d_CEngEmpSoundPort::OnWaveChanged, id));
    m_sounds.SetAtGrow(id, sound.Get());
}

void v3d_CEngEmpSoundPort::DestroySound(int id) {
    Sound* sound = FindSound(id);
    if (sound == nullptr) return;
    EndVoice(*sound);
    m_sounds.SetAt(id, nullptr);
}

// A new wave or new property bits silence the sound until the next PlaySound, whereas group,
// effect and mode changes keep it on.
void v3d_CEngEmpSoundPort::SetSoundWave(int id, int) {
    Mark(id, 0);
}
void v3d_CEngEmpSoundPort::SetSoundProperty(int id, int) {
    Mark(id, 0);
}
void v3d_CEngEmpSoundPort::SetSoundGroup(int id, int) {
    Mark(id, -1);
}
void v3d_CEngEmpSoundPort::SetSoundEffect(int id, const v3d_CUtilStr&) {
    Mark(id, -1);
}
void v3d_CEngEmpSoundPort::SetSoundModeCount(int id, int) {
    Mark(id, -1);
}
void v3d_CEngEmpSoundPort::SetSoundModeAt(int id, int, int) {
    Mark(id, -1);
}
void v3d_CEngEmpSoundPort::PlaySound(int id, float, float) {
    Mark(id, 1);
}
void v3d_CEngEmpSoundPort::StopSound(int id) {
    Mark(id, 0);
}

// --- update ---------------------------------------------------------------------------------------

void v3d_CEngEmpSoundPort::Update(v3d_CUtilMemStack& stack, const v3d_EngTranslQuatf& listener) {
    m_previous.TakeOver(m_audible);
    // A zero rotation means no listener: nothing is visited, and the loop below ends every voice
    // of the last pass.
    if (!listener.q.IsZero()) {
        const v3d_CUtilMat3x3<float> toListener = listener.q.ToInverseMatrix3();
        v3d_CUtilMemStackFrame frame(stack);
        v3d_CUtilMemStackArray<int> found;
        PointJob job(listener.t, stack, found);
        m_space->EnumerateSounds(job, ~std::uint32_t{0});
        for (int i = 0; i < found.GetCount(); ++i) Visit(found.GetData()[i], toListener, listener.t);
    }
    while (!m_previous.IsEmpty()) EndVoice(*m_previous.GetFirst()->GetOwner<Sound>());
    m_driver->EndUpdate();
}

// Each early return leaves the node out of m_audible, and so lets Update end a voice kept from the
// last pass.
void v3d_CEngEmpSoundPort::Visit(int id, const v3d_CUtilMat3x3<float>& toListener, const Vec3& listenerPos) {
    Sound* sound = FindSound(id);
    const v3d_CEngEmpStoreSound* stored = m_store->GetSound(id);
    if (sound == nullptr || stored == nullptr) return;
    if (sound->restart) {
        // The mark goes only with a voice: a marked sound without one starts now and is restarted
        // once more in the next pass that finds it.
        if (sound->voice != 0) EndVoice(*sound);
        sound->node.Unlink();
    }
    if (!sound->on || (stored->group & m_mutedGroups) != 0 || !(stored->volume > 0)) return;
    const Vec3 relative = toListener.Mul(m_positions->GetPosTotalTransf(stored->posId).t - listenerPos);
    // The range itself is already silent: with range 10, an offset of (6, 8, 0) gives 100 < 100
    // and is rejected, while (6, 7, 0) gives 85 and is heard. The on flag is still set here, so
    // the sound can start when the listener comes closer.
    if (!(relative.GetSquaredLength() < stored->range * stored->range)) return;

    // Cleared first and set again only for an active voice, so a sound that has run out or failed
    // to start is not retried in every pass but waits for PlaySound.
    sound->on = false;
    if (!sound->node.IsLinked() && !StartVoice(*sound, *stored)) return;
    if (sound->voice == 0 || !m_driver->IsVoiceActive(sound->voice)) return;
    sound->on = true;
    const int modes = stored->modeIds.GetCount();
    sound->phases.resize(static_cast<std::size_t>(modes));
    for (int i = 0; i < modes; ++i)
        sound->phases[static_cast<std::size_t>(i)] = m_positions->GetModePhase(stored->modeIds.GetAt(i));
    m_driver->UpdateVoice(sound->voice, relative, Vec3{0, 0, 0}, stored->volume, stored->range, stored->size,
                          sound->phases);
    m_audible.Append(&sound->node);
}

// True means the start was attempted, not that a voice exists: CreateVoice may give 0, which Visit
// checks afterwards.
bool v3d_CEngEmpSoundPort::StartVoice(Sound& sound, const v3d_CEngEmpStoreSound& stored) {
    const v3d_CEngEmpSoundPortWave* wave = m_waves.IsValidIdx(stored.waveId) ? m_waves.GetAt(stored.waveId) : nullptr;
    if (wave == nullptr || !wave->drv) return false;
    const int sample = wave->drv->GetSample();
    if (sample == 0) return false;
    const double elapsed = m_store->GetSimTime() - stored.start;
    const float duration = m_driver->GetSampleDuration(sample);
    const bool looped = v3d_EngEmpHas(stored.propBits, v3d_EngEmpSoundProp::Looped);
    // Started at 10 with a duration of 2, a sound first reached at 12.5 has 2.5 elapsed and is
    // over; looped or endless, it starts at offset 2.5.
    if (!looped && duration != v3d_EngEmpEndless && elapsed >= duration) return false;
    if (sound.voice != 0) {
        m_driver->ResetVoice(sound.voice);
    } else {
        sound.voice = m_driver->CreateVoice();
    }
    if (sound.voice != 0) {
        m_driver->SetVoiceSample(sound.voice, sample);
        m_driver->SetVoiceEffect(sound.voice, stored.effect);
        m_driver->StartVoice(sound.voice, static_cast<float>(elapsed), looped);
    }
    wave->drv->AddNotify(sound.waveNotice);
    return true;
}
