/*
 * Runs the sound port against fakes and checks which voices it asks of the driver. Commands go
 * into head, which has the store, the wave manager and the port as targets; Listen then runs one
 * port pass for a given listener. In a pass the port finds sounds through the brute-force space,
 * which reads the same store and positions as the port. The driver's log, its set of live voices
 * and its last update show the outcome. Simulation time moves only through head.AdvanceSimTime, so
 * passes without one in between happen at the same moment.
 */
#include "eng/emp/sound_port_stage.h"

#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eng/emp/fan_out.h"
#include "eng/interf/emp_values.h"
#include "util/cont/notify.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Lines = std::vector<std::string>;

// A sound driver that keeps its voices and writes every voice call down. Voices are numbered from 1;
// destroying one that is not alive fails the test.
class FakeDriver final : public v3d_CDrvSoundEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Update() override {}
    void Flush() override {}
    void EndUpdate() override {}
    void EndStopAll() override { log.push_back("EndStopAll"); }
    int CreateSampleFromWave(const v3d_CUtilStr&, v3d_CEngWaveData*) override { return 0; }
    int CreateSampleById(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    void DestroySample(int) override {}
    // A sample without an entry lasts FLT_MAX, so a non-looped sound runs past its end only where
    // a test sets a duration.
    float GetSampleDuration(int sample) override {
        const auto it = durations.find(sample);
        return it != durations.end() ? it->second : FLT_MAX;
    }
    // Returns 0 when no voice is free. Numbers are not reused, so the number in a log line tells
    // which creation it was: "StartVoice 2" belongs to the second voice ever made.
    int CreateVoice() override {
        if (!voicesFree) return 0;
        live.insert(++lastVoice);
        return lastVoice;
    }
    void DestroyVoice(int voice) override {
        // erase returns how many entries it removed, so a second destroy of the same voice gives 0
        // and fails here. The test still goes on and the call is logged.
        EXPECT_EQ(live.erase(voice), 1u) << "voice " << voice;
        log.push_back("DestroyVoice " + std::to_string(voice));
    }
    void ResetVoice(int voice) override { log.push_back("ResetVoice " + std::to_string(voice)); }
    void SetVoiceSample(int, int) override {}
    void SetVoiceEffect(int, const v3d_CUtilStr& effect) override { lastEffect = std::string(effect.View()); }
    void StartVoice(int voice, float offset, bool looped) override {
        // %g drops trailing zeros, so voice 2 looped at offset 5.0 reads "StartVoice 2 5 looped".
        // The expected lines in the tests depend on this form.
        char text[64];
        std::snprintf(text, sizeof text, "StartVoice %d %g%s", voice, offset, looped ? " looped" : "");
        log.push_back(text);
    }
    // A number can be put into silent before its voice exists, which lets a test make a coming
    // start fail.
    bool IsVoiceActive(int voice) override { return live.count(voice) != 0 && silent.count(voice) == 0; }
    // Keeps the latest update only. The phases are copied because the span does not own them and
    // last is read after the call.
    void UpdateVoice(int voice, const Vec3& position, const Vec3& velocity, float volume, float range, float size,
                     std::span<const float> phases) override {
        last = {voice, position, velocity, volume, range, size, {phases.begin(), phases.end()}};
    }

    struct VoiceUpdate {
        int voice = 0;
        Vec3 position, velocity;
        float volume = 0, range = 0, size = 0;
        std::vector<float> phases;
    } last;
    std::map<int, float> durations;
    std::set<int> live;
    std::set<int> silent;  // voices that do not become active
    bool voicesFree = true;
    int lastVoice = 0;
    std::string lastEffect;
    // Takes start, reset, destroy and EndStopAll lines. Some tests compare the whole log, so
    // logging a further call would change what they expect.
    Lines log;
};

class FakeWaveDrv final : public v3d_CEngWaveDrv {
public:
    explicit FakeWaveDrv(int sample) : sample(sample) {}
    int GetSample() override { return sample; }
    void AddNotify(v3d_CUtilNotify& observer) override { changes.Attach(&observer); }
    int sample;
    v3d_CUtilNotifyMgr changes;
};

class FakeWave final : public v3d_CEngWaveData {
public:
    explicit FakeWave(int sample) : m_sample(sample) {}
    float GetLength() override { return 0; }
    // Keeps the new wave driver in drv as well as handing it out, so that a test can fire its
    // change notice later. Another call replaces the one kept here.
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng*) override {
        drv = new FakeWaveDrv(m_sample);
        result = drv.Get();
    }
    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilPtr<FakeWaveDrv> drv;

private:
    int m_sample;
};

// Positions at fixed places, modes at fixed phases.
class FakePositions final : public v3d_CEngEmpPosSource {
public:
    void AddPosNotify(int, v3d_CUtilNotify*) override {}
    v3d_EngTranslQuatf GetPosTotalTransf(int id) override {
        const auto it = places.find(id);
        return it != places.end() ? it->second : v3d_EngTranslQuatf{};
    }
    void GetPosTotalTransfArray(int, v3d_CUtilMemStack&, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>&) override {}
    // An eighth per id, which a float holds exactly: mode 4 has phase 0.5, so tests may compare
    // phases with ==.
    float GetModePhase(int id) override { return id == 0 ? 0.0f : 0.125f * static_cast<float>(id); }
    std::map<int, v3d_EngTranslQuatf> places;
};

// The sound registry by brute force: every playing sound with a range, in the cube its position and
// range give, offered to the job as the tree walk offers an entry.
class BruteSpace final : public v3d_CEngEmpSoundSpace {
public:
    BruteSpace(const v3d_CEngEmpStore& store, FakePositions& positions) : m_store(store), m_positions(positions) {}
    void EnumerateSounds(v3d_CEngEnumJob& job, std::uint32_t) override {
        const auto sounds = m_store.GetSounds();
        for (std::size_t id = 0; id < sounds.size(); ++id) {
            const v3d_CEngEmpStoreSound* s = sounds[id].Get();
            // Skips empty slots, sounds that are not playing and sounds without a position.
            // Written as !(range > 0), the range test drops a NaN as well as zero and negative
            // values.
            if (s == nullptr || s->start == v3d_EngEmpNoTime || !(s->range > 0) || s->posId == 0) continue;
            const v3d_EngTranslQuatf at = m_positions.GetPosTotalTransf(s->posId);
            // The squared length of the quaternion acts as the scale. A range of 10 stays 10 for a
            // unit quaternion and becomes 20 for a squared length of 2.
            const float r = s->range * at.q.GetSquaredLength();
            const Vec3 half{r, r, r};
            const v3d_CUtilQuat<float> unrotated = v3d_CUtilQuat<float>::Identity();
            // The corners of the cube lie farther out than the range, about 17.3 units for r = 10,
            // so passing this test does not prove that a sound is within its range.
            if (!job.TestOrientedBox(1, at.t, unrotated, half)) continue;
            job.VisitEntry(1);
            job.ProcessInst(static_cast<int>(id));
        }
    }

private:
    const v3d_CEngEmpStore& m_store;
    FakePositions& m_positions;
};

const v3d_CUtilStr kNone;

// The quaternion is the identity in x, y, z, w order. Its length of 1 leaves ranges unscaled.
v3d_EngTranslQuatf At(float x, float y = 0) {
    return {{x, y, 0}, {0, 0, 0, 1}};
}

class SoundPortTest : public ::testing::Test {
protected:
    SoundPortTest() {
        head.AddTarget(&store);
        head.AddTarget(&waves);
        // 0x10 is the mask of muted groups: a sound whose group shares a bit with it gets no
        // voice. Group 1 shares none, while 0x10 and 0x30 do.
        port = new v3d_CEngEmpSoundPort(driver.Get(), &store, &positions, &waves, &space, 0x10);
        head.AddTarget(port.Get());
        // The tests build on wave 1 with sample 100 and on position 2. A head.Reset drops both, so
        // a test that goes on after one creates them again; the place in positions is not part of
        // head and stays.
        head.CreateWave(1, kNone, kNone, new FakeWave(100));
        head.CreatePos(2, 0, kNone, kNone);
        positions.places[2] = At(0);
    }
    ~SoundPortTest() override {
        // Lets go of the port while the driver is still alive, so that the voices it gives back
        // have left the live set before the check.
        port.Reset();
        EXPECT_TRUE(driver->live.empty()) << "voices left after the stage went";
    }

    // Sound id at position 2, audible within range 10, in group 1 (all groups, the default, would be
    // muted by the port's mask).
    void AddSound(int id, bool looped) {
        // Needs wave 1 and position 2 to exist. The sound is not playing yet; that takes a
        // PlaySound.
        head.CreateSound(id, kNone, kNone);
        head.SetSoundGroup(id, 1);
        head.SetSoundPos(id, 2);
        head.SetSoundWave(id, 1);
        head.SetSoundProperty(id, looped ? static_cast<int>(v3d_EngEmpSoundProp::Looped) : 0);
        head.SetSoundRangeSizeVolume(id, 10, 1, 1);
    }
    void Listen(const v3d_EngTranslQuatf& listener) { port->Update(*stack, listener); }
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    Lines Starts() const {
        Lines out;
        for (const std::string& line : driver->log)
            if (line.rfind("StartVoice", 0) == 0) out.push_back(line);
        return out;
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeDriver> driver{new FakeDriver};
    FakePositions positions;
    v3d_CEngEmpDistrib head;
    v3d_CEngEmpStore store;
    v3d_CEngEmpWaveDataMgr waves{nullptr, nullptr};
    // Holds references to store and positions. Members are destroyed in reverse order of
    // declaration, so standing below both keeps the references valid.
    BruteSpace space{store, positions};
    v3d_CUtilPtr<v3d_CEngEmpSoundPort> port;
};

}  // namespace

TEST_F(SoundPortTest, ASoundResumesAtItsOffsetWhenTheListenerComesBack) {
    AddSound(3, true);
    head.PlaySound(3, 0, v3d_EngEmpEndless);
    Listen(At(1));
    head.AdvanceSimTime(3);
    Listen(At(20));  // out of range: the voice ends
    EXPECT_TRUE(driver->live.empty());
    head.AdvanceSimTime(2);
    // Still out of range, so this pass must add no start to the list below.
    Listen(At(20));
    Listen(At(1));
    // The offset is the time since the sound's start: 3 + 2 = 5 at the return, although no voice
    // was playing in between.
    EXPECT_EQ(Starts(), (Lines{"StartVoice 1 0 looped", "StartVoice 2 5 looped"}));
    EXPECT_EQ(driver->live, (std::set<int>{2}));

    // Ends the voices but not the sound, which therefore comes back in the next pass, at 5 + 1 =
    // 6.
    port->StopAll();
    EXPECT_TRUE(driver->live.empty());
    head.AdvanceSimTime(1);
    Listen(At(1));
    EXPECT_EQ(Starts().back(), "StartVoice 3 6 looped") << "after a stop, again at its offset";
    head.Reset();
    EXPECT_TRUE(driver->live.empty());
}

TEST_F(SoundPortTest, AVoiceFollowsTheListenerAndTheSound) {
    AddSound(3, true);
    head.CreateMode(4, kNone, kNone);
    head.SetSoundModeCount(3, 2);
    // Index 0 keeps mode 0, so the phases expected below are 0 for it and 4 * 0.125 = 0.5 for mode
    // 4.
    head.SetSoundModeAt(3, 1, 4);
    head.SetSoundEffect(3, v3d_CUtilStr("hall"));
    head.SetSoundRangeSizeVolume(3, 10, 2, 0.5f);
    head.PlaySound(3, 0, v3d_EngEmpEndless);
    positions.places[2] = At(1, 1);
    const float h = std::sqrt(0.5f);
    // The sound lies at (0, 1, 0) from the listener in world axes; turning that back by 90 degrees
    // gives (1, 0, 0).
    Listen({{1, 0, 0}, {0, 0, h, h}});  // at (1, 0, 0), turned 90 degrees about z
    const FakeDriver::VoiceUpdate& u = driver->last;
    EXPECT_NEAR(u.position.x, 1, 1e-6f) << "one unit ahead along the listener's turned y axis is its x";
    EXPECT_NEAR(u.position.y, 0, 1e-6f);
    EXPECT_EQ(u.velocity, (Vec3{0, 0, 0}));
    EXPECT_EQ(u.volume, 0.5f);
    EXPECT_EQ(u.range, 10.0f);
    EXPECT_EQ(u.size, 2.0f);
    EXPECT_EQ(u.phases, (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(driver->lastEffect, "hall");
}

TEST_F(SoundPortTest, SilentSoundsGetNoVoice) {
    const struct {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"a non-looped sound past its length", [&] { driver->durations[100] = 2; }},
        {"a muted group", [&] { head.SetSoundGroup(3, 0x30); }},
        {"no volume", [&] { head.SetSoundRangeSizeVolume(3, 10, 1, 0); }},
        {"stopped", [&] { head.StopSound(3); }},
        {"a wave without a sample", [&] { head.CreateWave(1, kNone, kNone, new FakeWave(0)); }},
        {"no free voice", [&] { driver->voicesFree = false; }},
    };
    for (const auto& c : cases) {
        AddSound(3, false);
        head.PlaySound(3, 0, 4);
        // In the first case 2.5 is past the sample length of 2 but before the end at 4, so the
        // length alone must silence the sound.
        head.AdvanceSimTime(2.5f);
        c.setUp();
        Listen(At(0));
        EXPECT_TRUE(Starts().empty()) << c.what;
        EXPECT_TRUE(driver->live.empty()) << c.what;
        // Undoes what the case changed, so that it does not carry over. The log is not cleared: a
        // start in one case makes the later ones fail too.
        head.Reset();
        head.CreateWave(1, kNone, kNone, new FakeWave(100));
        head.CreatePos(2, 0, kNone, kNone);
        driver->durations.clear();
        driver->voicesFree = true;
    }
}

TEST_F(SoundPortTest, ASoundThatIsMutedOrUnheardEndsInTheNextPass) {
    AddSound(3, true);
    AddSound(4, true);
    head.PlaySound(3, 0, v3d_EngEmpEndless);
    head.PlaySound(4, 0, v3d_EngEmpEndless);
    Listen(At(0));
    ASSERT_EQ(driver->live.size(), 2u);
    head.SetSoundGroup(3, 0x10);
    // Cleared after the group change, so the DestroyVoice lines below prove that the voices end in
    // the pass and not at the command.
    driver->log.clear();
    Listen(At(0));
    // Sound 4 still had the mark of its start, so it is restarted once more (voice 3).
    EXPECT_EQ(driver->live, (std::set<int>{3}));
    EXPECT_EQ(driver->log, (Lines{"DestroyVoice 1", "DestroyVoice 2", "StartVoice 3 0 looped"}));
    Listen({{0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_TRUE(driver->live.empty()) << "a zero listener quaternion hears nothing";
}

// The first pass starts voice 1, the second replaces it with voice 2 and the third leaves that
// alone. Both offsets are 0 because time stands still.
TEST_F(SoundPortTest, AMarkedSoundWithoutVoiceIsRestartedOnceMore) {
    AddSound(3, true);
    head.PlaySound(3, 0, v3d_EngEmpEndless);
    Listen(At(0));
    Listen(At(0));
    Listen(At(0));
    EXPECT_EQ(Starts(), (Lines{"StartVoice 1 0 looped", "StartVoice 2 0 looped"}));
    EXPECT_EQ(driver->live, (std::set<int>{2}));
}

TEST_F(SoundPortTest, ANewWaveRestartsThePlayingVoice) {
    AddSound(3, true);
    head.PlaySound(3, 0, v3d_EngEmpEndless);
    Listen(At(0));
    Listen(At(0));  // the second start of a new sound (see above)
    driver->log.clear();
    auto* wave = static_cast<FakeWave*>(waves.GetAt(1));
    // The notice alone starts nothing. The new voice comes with the next pass, which is why its
    // offset is 1 and not 0.
    wave->drv->changes.NotifyAll();
    head.AdvanceSimTime(1);
    Listen(At(0));
    EXPECT_EQ(Starts(), Lines{"StartVoice 3 1 looped"});
    EXPECT_EQ(driver->live, (std::set<int>{3}));
}

TEST_F(SoundPortTest, AVoiceThatNeverStartedIsDestroyedWithItsSound) {
    // Coming back into range, the sound gets a voice that does not start: the sound is switched off
    // and belongs to no list, but keeps the voice.
    auto silentReentry = [&] {
        driver->log.clear();
        AddSound(3, true);
        head.PlaySound(3, 0, v3d_EngEmpEndless);
        Listen(At(0));
        Listen(At(0));
        Listen(At(50));
        // CreateVoice counts up before it returns, so this is the number of the next voice. The
        // entry can stay, since that number does not come again.
        driver->silent.insert(driver->lastVoice + 1);
        Listen(At(0));
        Listen(At(0));
        // A failing ASSERT leaves only this lambda, which must return void for it to compile.
        ASSERT_EQ(driver->live.size(), 1u);
        EXPECT_EQ(Starts().size(), 3u) << "switched off by the failure: not started again";
    };
    silentReentry();
    head.DestroySound(3);
    EXPECT_TRUE(driver->live.empty()) << "destroy";
    silentReentry();
    head.Reset();
    EXPECT_TRUE(driver->live.empty()) << "reset";
    head.CreateWave(1, kNone, kNone, new FakeWave(100));
    head.CreatePos(2, 0, kNone, kNone);
    silentReentry();  // the fixture checks that the stage's end frees it
}

// Calls the port directly and not through head, so the store does not learn of these ids. They
// include a negative one and one far above those used elsewhere.
TEST_F(SoundPortTest, CommandsOnAbsentSoundsDoNothing) {
    port->SetSoundGroup(9, 0);
    port->PlaySound(9, 0, 1);
    port->DestroySound(500);
    port->DestroyWave(500);
    port->StopSound(-1);
    Listen(At(0));
    EXPECT_TRUE(driver->live.empty());
}
