// The location set-up: the placement points and their choice, the sound set-up (levels, event
// defaults, groups, reverb, ambient sounds), the preloads, the end of loading and the tear-down, over a
// world state reached as "/client/state_world" and the sound layer on the loop-back device.

#include "game/location/location_init.h"

#include <map>

#include "frm/eng/render/extra_passes.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_environment.h"
#include "game/sound/sound_files.h"
#include "game/sound/sound_group.h"
#include "game/world/locations_fixture.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"

using location::LocationInit;

namespace {

/// "/client": hands out its children by name.
class ClientNode final : public v3d_CFrmActor {
public:
    // An unknown name gives null. The map keeps the handle and the caller gets a plain pointer, so
    // a test can take a child away or swap it just by changing the map.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CFrmAdminEntry entry;
};

/// Logs the commands it is sent.
class Listener final : public v3d_CFrmActor {
public:
    // Only the command's name is kept; its arguments and sender are dropped.
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        calls.emplace_back(cmd.View());
    }
    std::vector<std::string> calls;
};

/// Logs what the loading screen and the minigames are asked to do.
std::vector<std::string>& PortLog() {
    // One log for both ports and for all tests in the process, which keeps the order of calls
    // across the two. It outlives each fixture, so the constructor empties it, and tests clear it
    // again between their phases.
    static std::vector<std::string> log;
    return log;
}
class LoggedLoadingScreen final : public base::LoadingScreenPort {
public:
    void Hide() override { PortLog().emplace_back("hide"); }
};
class LoggedMinigames final : public base::MinigamePort {
public:
    void PrepareLockpick() override { PortLog().emplace_back("prepare lockpick"); }
    void PrepareHacking() override { PortLog().emplace_back("prepare hacking"); }
    void ReleaseHacking() override { PortLog().emplace_back("release hacking"); }
    void TearDownLockpick() override { PortLog().emplace_back("tear down lockpick"); }
};

// The four fields whose absence is reported as an error, with values that raise none. The space at
// the end lets a test append further fields directly.
constexpr const char* kMinimal = "sound_group_list 1 env_slot_0 \"ROOM\" env_slot_1 \"ROOM\" env_slot_2 \"ROOM\" ";

// Fixture that builds the surroundings a location looks for: a "client" node with the world state
// and an output listener as children, and logging ports. The location itself is made later by
// Set(), so a test can first change the children, start the sound or set global values.
class LocationInitTest : public LocationsTest {
protected:
    LocationInitTest() {
        PortLog().clear();
        client = new ClientNode;
        client->SetEnv(env.Get());
        client->SetName("client");
        client->children["state_world"] = world.Get();
        perform = new Listener;
        perform->SetEnv(env.Get());
        client->children["perform_output"] = perform.Get();
        // Registered under the name "client", which is the first part of the path to the world
        // state.
        scope->Register("fixture", client->entry, "client", client.Get());
        // The ports are pointed at this fixture's own members, so each test installs its loggers
        // anew.
        base::GamePort<base::LoadingScreenPort>::Set(&loadingScreen);
        base::GamePort<base::MinigamePort>::Set(&minigames);
    }
    ~LocationInitTest() override {
        // A test that tears the location down itself also clears the handle, so DoneActor is not
        // called a second time here. The resets follow after the location is gone; they empty the
        // sound and preload tables, which are global and would otherwise carry over into the next
        // test.
        if (location) location->DoneActor();
        location = nullptr;
        sound::AmbientSound_ResetTable();
        sound::SoundGroup_Reset();
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        location::LocationInit_Reset();
    }
    static void StartSound() {
        // The last argument 0 leaves a value already in the environment alone. OpenAL Soft reads
        // the variable when it starts, so it has to be set before the output is opened.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // A failed assertion returns from this function only; the calling test goes on, marked as
        // failed.
        ASSERT_TRUE(platform::audio::OpenOutput(platform::audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    }
    // The configuration is worked through while the actor is made, so all that a test wants to be
    // in place must be there before this call. The member holds the handle; the returned pointer
    // is good only as long as the location lives.
    LocationInit* Set(const std::string& config) {
        location = Make("mod_engobj_zantor.locationinit", config, "location");
        return As<LocationInit>(location);
    }
    /// The codes of the errors, in order.
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        // The order is kept, so a test can compare the whole list and so also proves that no other
        // error was reported.
        for (const auto& e : rec.errors) out.emplace_back(e.msg.m_Code.View());
        return out;
    }

    v3d_CUtilPtr<ClientNode> client;
    v3d_CUtilPtr<Listener> perform;
    LoggedLoadingScreen loadingScreen;
    LoggedMinigames minigames;
    v3d_FrmActorPtr location;
};

}  // namespace

TEST_F(LocationInitTest, PlacementPointsStandWhereTheirSevenFloatsSayAndAreChosenByName) {
    // Each point takes seven floats, the position and then the rotation with w last. Four names
    // need 28 floats, but there are 7 + 7 + 7 + 2 = 23, so the first three points are complete and
    // the fourth is not.
    LocationInit* set = Set(std::string(kMinimal) +
                            "placement_point_names \"gate\" \"well\" \"gate\" \"tower\" "
                            "placement_point_transfs 1.0 2.0 3.0 0.0 0.0 0.6 0.8  4.0 5.0 6.0 0.0 0.0 0.0 1.0 "
                            "7.0 8.0 9.0 0.0 0.0 0.0 1.0  1.0 1.0");
    ASSERT_NE(set, nullptr);
    // The short point still counts and keeps its index, but has neither position nor instance, so
    // names and indices stay in step.
    ASSERT_EQ(set->GetPointCount(), 4);
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod_engobj_zantor.locationinit.short_transfs"})
        << "the fourth point has two floats of its own";
    EXPECT_EQ(set->GetPointPos(3), nullptr);
    EXPECT_EQ(set->GetPointInst(3), nullptr);
    const v3d_CUtilVec3<float> where[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int k = 0; k < 3; ++k) {
        v3d_CEngPos* pos = set->GetPointPos(k);
        ASSERT_NE(pos, nullptr) << k;
        EXPECT_TRUE(pos->GetEnable()) << k;
        EXPECT_EQ(pos->GetTransf().t, where[k]) << k;
        ASSERT_NE(set->GetPointInst(k), nullptr) << k;
        EXPECT_EQ(set->GetPointInst(k)->GetPos(), pos) << k;
    }
    // The first point's last float, which shows that w comes fourth in the rotation.
    EXPECT_EQ(set->GetPointPos(0)->GetTransf().q.w, 0.8f);

    EXPECT_EQ(location->objCall("t", nullptr, "get_posobj").Get(), set->GetPointPos(0)) << "the first is selected";
    const struct {
        const char* name;
        // "gate" is the name of points 0 and 2, and the first match wins. A name that is not
        // found, which includes one in another case, selects 4, the number of points. "tower" is
        // found at 3, though that point has no position.
        int index;
    } picks[] = {{"well", 1}, {"gate", 0}, {"Gate", 4}, {"nowhere", 4}, {"tower", 3}};
    for (const auto& p : picks) {
        location->callStr("t", nullptr, "select_pos", p.name);
        EXPECT_EQ(set->GetSelected(), p.index) << p.name;
        const v3d_FrmObjPtr answer = location->objCall("t", nullptr, "get_posobj");
        // Null answers both for the point without a position and for no point at all, so only the
        // selected index tells the two apart.
        EXPECT_EQ(answer.Get(), p.index < 3 ? set->GetPointPos(p.index) : nullptr) << p.name;
    }

    // The tear-down lets the points go: the world state keeps no handle of the location.
    const v3d_CUtilPtr<v3d_CEngPos> kept = set->GetPointPos(1);
    // The handles answered in the loop ended with their rounds, so only these three are left.
    EXPECT_EQ(kept->GetRefCount(), 3) << "the test, the point and its instance";
    location->DoneActor();
    // Only the test's own handle remains; a higher count would mean that something still held the
    // point after the tear-down.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(set->GetPointCount(), 0);
    location = nullptr;
}

TEST_F(LocationInitTest, WithoutTheWorldStateItOnlyRegistersItself) {
    // Taken away before Set(), since the location looks for the world state while it is being
    // made.
    client->children.erase("state_world");
    // A marker value: the configuration asks for 0.5, so finding 0.25 afterwards shows that the
    // levels were not touched.
    sound::GetSoundEngState().gameLevels[0] = 0.25f;
    LocationInit* set =
        Set("soundlevel_sfx 0.5 placement_point_names \"gate\" placement_point_transfs "
            "0.0 0.0 0.0 0.0 0.0 0.0 1.0 lockpick_game 1");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(scope->FindActor("locationinit"), set);
    // Four copies of one code, for the group list and the three environment slots that this
    // configuration leaves out.
    EXPECT_EQ(Codes(), std::vector<std::string>(4, "util/quilm/util_qlm_extract.field_not_found"))
        << "the configuration is checked all the same";
    EXPECT_EQ(set->GetPointCount(), 0);
    EXPECT_EQ(sound::GetSoundEngState().gameLevels[0], 0.25f);
    // The lock-pick is asked for in the configuration, yet nothing is prepared.
    EXPECT_TRUE(PortLog().empty());
    EXPECT_EQ(location->objCall("t", nullptr, "get_posobj").Get(), nullptr);
}

TEST_F(LocationInitTest, TheMissingRequiredFieldsAreReportedAndTheRestIsSetUp) {
    // The same four fields are left out as in the test before, but here the world state is
    // present, so the point is made in spite of the errors.
    LocationInit* set = Set("placement_point_names \"gate\" placement_point_transfs 0.0 0.0 0.0 0.0 0.0 0.0 1.0");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>(4, "util/quilm/util_qlm_extract.field_not_found"));
    EXPECT_NE(set->GetPointPos(0), nullptr);
}

TEST_F(LocationInitTest, EnvironmentNamesMatchWithTheirCaseElseGiveTheFirst) {
    StartSound();
    Set("sound_group_list 1 env_slot_0 \"STONEROOM\" env_slot_1 \"cave\" env_slot_2 \"PSYCHOTIC\"");
    // A name that matches nothing falls back to preset 0 without an error.
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(sound::SoundEnv_SlotPreset(0), 5);
    EXPECT_EQ(sound::SoundEnv_SlotPreset(1), 0) << "\"cave\" is not \"CAVE\"";
    EXPECT_EQ(sound::SoundEnv_SlotPreset(2), 25);
    EXPECT_EQ(sound::SoundEnv_Current(), 0) << "slot 0 becomes current with a driver";
}

// Adds a running sound layer, and a group manager with groups 7 and 3 whose files are served from
// memory. Both are ready before a test calls Set(), as the location's groups and event defaults
// refer to them.
class LocationSoundTest : public LocationInitTest {
protected:
    LocationSoundTest() {
        StartSound();
        // Group 3 gives no distances or class of its own, while group 7 does, so that the event
        // defaults can be checked against the group's settings.
        files->files["sound/groups.qlm"] = ResText(
            "sound_group { id 7 name \"steps\" min_distance 1.5 max_distance 30.0 soundclass 4 "
            "sounds \"sound/step.wav\" }\n"
            "sound_group { id 3 name \"knock\" sounds \"sound/knock.wav\" }\n");
        files->files["sound/step.wav"] = audio_test::ToneWav(440, 0.1);
        files->files["sound/knock.wav"] = audio_test::ToneWav(220, 0.1);
        files->files["sound/crickets.wav"] = audio_test::ToneWav(880, 0.1);
        groups = Make("mod_engobj_zantor.sound_group_mgr", "name \"groups\" datafile \"sound/groups.qlm\"", "groups");
        made.push_back(groups);
        // Emptied after the manager has read its data file, so that Requests() counts only what is
        // loaded from here on.
        files->requested.clear();
    }
    // Counts how often a file was asked for, which tells a single load from a repeated one.
    int Requests(const char* name) const {
        return static_cast<int>(std::count(files->requested.begin(), files->requested.end(), name));
    }

    v3d_FrmActorPtr groups;
};

TEST_F(LocationSoundTest, LevelsDefaultsAndGroupsAreSetUpOnceEach) {
    // The list repeats 7 and holds -1 and 12, for which there is no group; neither of these raises
    // an error, as the codes below show.
    Set("sound_group_list 7 3 7 -1 12 env_slot_0 \"ROOM\" env_slot_1 \"ROOM\" env_slot_2 \"ROOM\" "
        "soundlevel_music 0.5 soundlevel_combat 0.25 "
        "sound_defaults { event 1 sound_group 7 sound_level 0.8 reverb_level 0.3 occlusion_level 0.1 }"
        "               { event 2 sound_group 99 sound_level 0.6 reverb_level 0.2 occlusion_level 0.0 }"
        "               { event 3 sound_group 7 sound_level 0.6 occlusion_level 0.0 }"
        "               { event 2 sound_group 3 sound_level 0.4 reverb_level 0.0 occlusion_level 0.5 } "
        "bpr_files \"anim/b.bpr\" \"anim/a.bpr\" \"anim/b.bpr\" waves \"sound/crickets.wav\" \"sound/crickets.wav\"");
    // The inner parentheses keep the macro from splitting the braced list at its commas. The three
    // animation entries hold two different names, hence two failed loads.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found",
                                                 "eng/posgen/std/eng_posgen_std_BoneAnim.load_failed",
                                                 "eng/posgen/std/eng_posgen_std_BoneAnim.load_failed"}))
        << "event 3 lacks its reverb level; each animation name is loaded once, and there is no such file";

    const auto& levels = sound::GetSoundEngState().gameLevels;
    // Music is class 1 and combat class 5; the classes without a configured level stand at 1.
    EXPECT_EQ(levels, (std::array<float, sound::kSoundClassCount>{1, 0.5f, 1, 1, 1, 0.25f, 1}));

    const sound::EventSoundMap& defaults = sound::SoundEng_EventDefaults();
    // Four entries leave two: event 3 is dropped for its missing field and event 2 appears twice.
    // The first entry for event 2 names group 99, which does not exist, and gives way to the later
    // one with group 3.
    ASSERT_EQ(defaults.size(), 2u) << "the incomplete entry is skipped";
    const sound::EventSoundCfg& first = defaults.at(1);
    EXPECT_EQ(first.groupId, 7);
    EXPECT_NE(first.group.Get(), nullptr);
    // The parameters come from two places: distances and sound class from the group, and volume,
    // reverb and occlusion from the event's entry.
    EXPECT_EQ(first.params.minDistance, 1.5f) << "the group's own settings";
    EXPECT_EQ(first.params.maxDistance, 30.0f);
    EXPECT_EQ(first.params.soundClass, 4);
    EXPECT_EQ(first.params.volume, 0.8f);
    EXPECT_EQ(first.params.reverb, 0.3f);
    EXPECT_EQ(first.params.occlusion, 0.1f);
    const sound::EventSoundCfg& second = defaults.at(2);
    EXPECT_EQ(second.groupId, 3) << "a later entry of the event replaces the earlier";
    EXPECT_EQ(second.params.occlusion, 0.5f);

    EXPECT_EQ(Requests("sound/step.wav"), 1) << "group 7 is named three times and loaded once";
    EXPECT_EQ(Requests("sound/knock.wav"), 1);
    EXPECT_EQ(Requests("sound/crickets.wav"), 1);
    // The same wave is named twice and kept once.
    EXPECT_EQ(location::LocationInit_PreloadedSoundCount(), 1);
    // The names come out sorted and without repeats, b, a, b becoming a, b, and they are kept
    // although the files could not be loaded.
    EXPECT_EQ(location::LocationInit_PreloadedAnimations(), (std::vector<v3d_CUtilStr>{"anim/a.bpr", "anim/b.bpr"}));

    // The tear-down is run here so that its effects can be checked while the fixture still stands.
    location->DoneActor();
    location = nullptr;
    EXPECT_TRUE(sound::SoundEng_EventDefaults().empty());
    EXPECT_EQ(location::LocationInit_PreloadedSoundCount(), 0);
    EXPECT_TRUE(location::LocationInit_PreloadedAnimations().empty());
    // The groups themselves stay with their manager; only their loaded sounds are gone.
    for (const auto& group : sound::SoundGroupMgr::Find()->GetGroups())
        EXPECT_TRUE(group->images.empty()) << "the groups let their sounds go";
}

TEST_F(LocationSoundTest, AmbientSoundsAreMadeForNewCompleteEntriesAndOnlyTheseGoWithTheLocation) {
    // Made before the location and with another volume than the 0.9 configured for the same id, so
    // that an overwrite would show.
    sound::AmbientSound* earlier = sound::AmbientSound_Create(200);
    ASSERT_NE(earlier, nullptr);
    earlier->volume = 0.3f;
    LocationInit* set = Set(std::string(kMinimal) +
                            "ambient_sounds"
                            " { id 100 wave \"sound/crickets.wav\" soundclass 1 volume 0.7 looped 1 enable 1"
                            "   reverb_dry 0.9 reverb_wet 0.2 no_stream 1 }"
                            " { id 101 wave \"sound/knock.wav\" soundclass 0 volume 0.5 looped 0 enable 0"
                            "   reverb_dry 1.0 reverb_wet 0.0 no_stream 0 }"
                            " { id 200 wave \"sound/knock.wav\" soundclass 0 volume 0.9 looped 0 enable 1"
                            "   reverb_dry 1.0 reverb_wet 0.0 no_stream 0 }"
                            " { id 102 soundclass 0 volume 0.5 looped 0 enable 1 reverb_dry 1.0 reverb_wet 0.0"
                            "   no_stream 0 }"
                            " { id 100 wave \"sound/other.wav\" soundclass 2 volume 0.1 looped 0 enable 0"
                            "   reverb_dry 1.0 reverb_wet 0.0 no_stream 0 }");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found"}) << "102 has no wave";
    // One place for each of the five entries, in their order. The -1 stands where nothing was
    // made: 200 existed already, 102 is incomplete and the second 100 repeats the first.
    EXPECT_EQ(set->GetAmbientIds(), (std::vector<int>{100, 101, -1, -1, -1}));
    // The sounds 100 and 101 from the location, and 200 from the test.
    EXPECT_EQ(sound::AmbientSound_TableCount(), 3);
    EXPECT_EQ(sound::AmbientSound_Find(200)->volume, 0.3f) << "an id already there is left as it was";

    const sound::AmbientSound* crickets = sound::AmbientSound_Find(100);
    ASSERT_NE(crickets, nullptr);
    EXPECT_EQ(crickets->wave.View(), "sound/crickets.wav");
    // The first entry for 100 counts; the repeated one would have given class 2 and volume 0.1.
    EXPECT_EQ(crickets->soundClass, 1);
    EXPECT_EQ(crickets->volume, 0.7f);
    EXPECT_EQ(crickets->targetVolume, 0.7f);
    // This follows no_stream: 1 for this sound, and 0 for 101 below, which is not held in memory.
    EXPECT_TRUE(crickets->inMemory);
    EXPECT_EQ(crickets->loopCount, 0) << "looped: endless";
    EXPECT_EQ(crickets->reverbDry, 0.9f);
    EXPECT_EQ(crickets->reverbWet, 0.2f);
    EXPECT_NE(crickets->state, 4) << "enabled: it plays";
    const sound::AmbientSound* knock = sound::AmbientSound_Find(101);
    ASSERT_NE(knock, nullptr);
    EXPECT_EQ(knock->loopCount, 1);
    EXPECT_FALSE(knock->inMemory);
    // The state of a sound configured with enable 0.
    EXPECT_EQ(knock->state, 4);

    location->DoneActor();
    location = nullptr;
    // Only ids that the location made itself are removed, so 200 survives although the
    // configuration names it too.
    EXPECT_EQ(sound::AmbientSound_Find(100), nullptr);
    EXPECT_EQ(sound::AmbientSound_Find(101), nullptr);
    EXPECT_NE(sound::AmbientSound_Find(200), nullptr) << "not the location's";
}

TEST_F(LocationInitTest, WithoutASoundDriverNoAmbientSoundIsMade) {
    // The entry is complete, so the missing driver is the only reason that nothing is made;
    // StartSound() is not called in this test.
    LocationInit* set = Set(std::string(kMinimal) +
                            "ambient_sounds { id 100 wave \"a.wav\" soundclass 1 volume 0.7 looped 1 enable 1"
                            " reverb_dry 0.9 reverb_wet 0.2 no_stream 1 }");
    ASSERT_NE(set, nullptr);
    // The list is empty here, without even a -1 for the entry.
    EXPECT_TRUE(set->GetAmbientIds().empty());
    EXPECT_EQ(sound::AmbientSound_TableCount(), 0);
}

TEST_F(LocationInitTest, TheEndOfLoadingHidesTheLoadingScreenAndActivatesTheOutput) {
    Set(kMinimal);
    location->call("t", nullptr, "init_done");
    EXPECT_EQ(PortLog(), std::vector<std::string>{"hide"});
    EXPECT_EQ(perform->calls, std::vector<std::string>{"activate"});
    // With the output gone, the second call has to find it missing and still hide the loading
    // screen, without an error.
    client->children.erase("perform_output");
    location->call("t", nullptr, "init_done");
    EXPECT_EQ(PortLog().size(), 2u) << "without the output only the loading screen";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(LocationInitTest, MinigamesArePreparedAsConfiguredAndTornDownWithTheHooksSceneFadeAndExtraPasses) {
    std::vector<std::string> hooks;
    // The hooks are global and write to a local vector. They have to be removed before the test
    // ends, or the fixture's tear-down of the second location would call them after the vector is
    // gone.
    const base::HookKey up = base::LevelSetUpHooks().Add([&] { hooks.emplace_back("set up"); });
    const base::HookKey down = base::LevelTearDownHooks().Add([&] { hooks.emplace_back("tear down"); });
    Set(std::string(kMinimal) + "lockpick_game 1 hacking_game 0");
    // A value of 0 leaves the symbol puzzle out; the 2 further down has it prepared, so it need
    // not be exactly 1.
    EXPECT_EQ(PortLog(), std::vector<std::string>{"prepare lockpick"});
    EXPECT_EQ(hooks, std::vector<std::string>{"set up"});
    PortLog().clear();
    // One pass is put in so that there is storage to give back; an empty list could have had a
    // capacity of 0 from the start.
    EngUtil_ExtraPasses().PushBack(v3d_CEngRenderPass{});
    location->DoneActor();
    location = nullptr;
    EXPECT_EQ(EngUtil_ExtraPasses().GetCapacity(), 0) << "the extra passes' storage is given back";
    // The tear-down releases both minigames, also the one that was never prepared.
    EXPECT_EQ(PortLog(), (std::vector<std::string>{"release hacking", "tear down lockpick"}));
    EXPECT_EQ(hooks, (std::vector<std::string>{"set up", "tear down"}));
    EXPECT_EQ(base::Globals().SceneFader.level, -1000.0f);
    // Removed before the second location is made, so neither its set-up nor its tear-down reaches
    // the vector.
    base::LevelSetUpHooks().Remove(up);
    base::LevelTearDownHooks().Remove(down);

    // Drops the entries of the first tear-down, so that the check below sees only the second
    // set-up.
    PortLog().clear();
    Set(std::string(kMinimal) + "hacking_game 2");
    EXPECT_EQ(PortLog(), std::vector<std::string>{"prepare hacking"});
}

TEST_F(LocationInitTest, AWorldStateOfAnotherClassIsReportedAndOnlyRegisters) {
    // Here a child is found under the right name but has the wrong class, unlike the test in which
    // it is absent.
    client->children["state_world"] = liar.Get();  // answers an instance
    LocationInit* set = Set(std::string(kMinimal) +
                            "placement_point_names \"gate\" placement_point_transfs 0.0 0.0 0.0 0.0 0.0 0.0 1.0");
    ASSERT_NE(set, nullptr);
    // Exactly one error: the minimal configuration adds none of its own, and the assertion makes
    // sure that there is a first error to read.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_NE(rec.errors.front().msg.m_Text.View().find("Cannot cast result"), std::string_view::npos)
        << rec.errors.front().msg.m_Text.View();
    // The outcome is the same as with no world state at all: the location can be found by its name
    // but has set up no points.
    EXPECT_EQ(set->GetPointCount(), 0);
    EXPECT_EQ(scope->FindActor("locationinit"), set);
}
