/*
 * Follows sound groups from their data file to the start of a sound. The manager reads the groups,
 * a lookup by id loads a group's images, and a player picks one image for an event and passes its
 * file name, parameters and environment slot to the starter. RecordStart takes the starter's place
 * and writes each start into Played, so most checks compare text instead of sound. The groups
 * belong to the manager, and players lose theirs when it dies. The last test hands damaged files
 * to the group reader alone, without a manager.
 */
#include "game/sound/sound_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/res/res_files.h"
#include "game/base/hooks.h"
#include "game/base/reset.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "game/world/data_object.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "platform/random.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace audio = platform::audio;

// With the module name below this gives "groups.sound_group_mgr", the class name used in Make.
constexpr v3d_CompTableEntry kGroupComponents[] = {v3d_CompEntry<sound::SoundGroupMgr>("sound_group_mgr")};

v3d_CCompModuleEntry* GroupModule(const char* buildTag) {
    // Created on the first call and then shared by the tests of this process.
    static v3d_CCompTableModule module("groups", kGroupComponents);
    return module.Admit(buildTag);
}

/// Groups 7 (twice: the first wins), 8 with one file, 9 whose only file is no sound, 10 with a missing
/// file among three; fields before an "id" and foreign fields are skipped.
constexpr const char* kGroupFile = R"(
    version 3
    sound_group {
        name "early" min_distance 9.0
        id 7 name "steps" min_distance 1.5 max_distance 20.0 pitch_range 2.0 soundclass 4 colour "red"
        sounds "s/a.wav" "s/b.wav"
        sounds "s/c.wav"
    } {
        id 7 name "shadow" sounds "s/a.wav"
    } {
        id 8 sounds "s/a.wav"
    } {
        id 9 sounds "s/noise.wav"
    } {
        id 10 soundclass sounds "s/a.wav" "s/missing.wav" "s/c.wav"
    }
    other_field { id 11 }
)";

// The starter is a plain function without a context argument, so it reaches the list through this
// static, which is built on first use.
std::vector<std::string>& Played() {
    static std::vector<std::string> played;
    return played;
}

// One start becomes one string: s/a.wav at volume 0.5 in slot 2 reads "s/a.wav v0.500000 e2", as
// to_string writes six decimals.
void RecordStart(const v3d_CUtilStr& file, v3d_CFrmActor*, const sound::SoundParams& params, int envSlot) {
    Played().push_back(std::string(file.View()) + " v" + std::to_string(params.volume) + " e" +
                       std::to_string(envSlot));
}

/// A data object that configures event sounds, as a sound volume does.
class TestVolume final : public world::DataObjectBase, public sound::SoundEventSource {
public:
    // Registers itself under the id, which is how a source number kept by a player leads back to
    // this object and its map.
    TestVolume(world::Identity id, sound::EventSoundMap map) : m_map(std::move(map)) {
        RegisterDataObject(nullptr, id, v3d_CUtilStr("volume"));
    }
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    const sound::EventSoundMap& GetEventSounds() const override { return m_map; }

private:
    sound::EventSoundMap m_map;
};

/// Any other data object.
class TestPlainObject final : public world::DataObjectBase {
public:
    // Found by its id like a volume, but it is no SoundEventSource and so has no map to offer.
    explicit TestPlainObject(world::Identity id) { RegisterDataObject(nullptr, id, v3d_CUtilStr("plain")); }
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
};

v3d_CUtilQlmChunkPtr TextChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    // The reader starts at the current position, which writing has left at the end.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// A manager made from configuration over in-memory resources, on the loop-back device.
class SoundGroupTest : public ::testing::Test {
protected:
    SoundGroupTest() {
        base::ResetGameBase();
        sound::SoundGroup_Reset();
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
        // Images are decoded only while a driver exists, so the engine is started before any group
        // is looked up.
        sound::SoundEng_StartUp(sound::kSpeakersStereo);
        resources = new ResFiles;
        resources->files["s/a.wav"] = audio_test::ToneWav(220, 0.05);
        resources->files["s/b.wav"] = audio_test::ToneWav(330, 0.05);
        resources->files["s/c.wav"] = audio_test::ToneWav(440, 0.05);
        // This resource exists but cannot be decoded, unlike s/missing.wav, which the group file
        // names and no resource provides.
        resources->files["s/noise.wav"] = ResText("not a sound");
        resources->files["sound/groups.qlm"] = ResText(kGroupFile);
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        // The manager gets both its data file and the sound files from this resource manager.
        env->SetResMgr(resources.Get());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "groups", GroupModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        Played().clear();
        sound::SoundGroup_SetStarter(RecordStart);
        // A fixed seed makes the variants picked at random the same in every run.
        platform::SeedRandom(1);
    }
    // The data objects and the manager, with its groups, are released before the systems they were
    // registered in or loaded through are reset.
    ~SoundGroupTest() override {
        volume = nullptr;
        plain = nullptr;
        manager.Reset();
        sound::SoundGroup_Reset();
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        base::ResetGameBase();
    }

    // Returns the actor instead of keeping it in the fixture, so that a test can hold two managers
    // at once.
    v3d_FrmActorPtr Make(const char* config = "name \"groups\" datafile \"sound/groups.qlm\"") {
        return v3d_FrmCreateActor(env.Get(), "made", "groups.sound_group_mgr", scope.Get(), TextChunk(config).Get());
    }

    MsgRecorder rec;
    v3d_CUtilPtr<ResFiles> resources;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr manager;
    v3d_CUtilPtr<TestVolume> volume;
    v3d_CUtilPtr<TestPlainObject> plain;
};

TEST_F(SoundGroupTest, ReadsGroupsInFileOrderAndFindsTheFirstOfAnId) {
    EXPECT_EQ(sound::SoundGroupMgr_FindGroup(7), nullptr) << "no manager yet";
    manager = Make();
    ASSERT_NE(manager.Get(), nullptr);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(sound::SoundGroupMgr::Find(), manager.Get());
    const auto& groups = sound::SoundGroupMgr::Find()->GetGroups();
    // The file gives the ids 7, 7, 8, 9 and 10; the duplicate is read as a group of its own and is
    // merely never found by id.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[1]->name.View(), "shadow");

    sound::SoundGroup* steps = sound::SoundGroupMgr_FindGroup(7);
    ASSERT_NE(steps, nullptr);
    // The lookup answers with the group object itself and not a copy, so its pointer equals the
    // first entry.
    EXPECT_EQ(steps, groups[0].get());
    EXPECT_EQ(steps->name.View(), "steps");
    EXPECT_EQ(steps->files.size(), 3u) << "every \"sounds\" value";
    EXPECT_EQ(steps->params.minDistance, 1.5f) << "the field before the id was skipped";
    EXPECT_EQ(steps->params.maxDistance, 20.0f);
    EXPECT_EQ(steps->params.pitchRange, 2.0f);
    EXPECT_EQ(steps->params.soundClass, 4);
    EXPECT_EQ(steps->params.volume, 1.0f);
    EXPECT_EQ(steps->images.size(), 3u) << "loaded by the lookup";
    EXPECT_TRUE(groups[1]->images.empty()) << "a group nobody looked up stays unloaded";

    sound::SoundGroup* sparse = sound::SoundGroupMgr_FindGroup(10);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->params.soundClass, 0) << "a field without its value is skipped";
    // The names stay as written even where no image could be loaded, so files and images can
    // differ in length and an index into one need not fit the other.
    EXPECT_EQ(sparse->files.size(), 3u);
    EXPECT_EQ(sparse->images.size(), 2u) << "the missing file gives no image";
    EXPECT_TRUE(sound::SoundGroupMgr_FindGroup(9)->images.empty()) << "no sound in the file: no image";
    EXPECT_EQ(sound::SoundGroupMgr_FindGroup(11), nullptr) << "a foreign field makes no group";
    EXPECT_EQ(sound::SoundGroupMgr_FindGroup(-1), nullptr);

    // The manager has added a hook of its own to this list, so running the list is enough to empty
    // the groups.
    base::LevelTearDownHooks().Run();
    EXPECT_TRUE(steps->images.empty()) << "leaving a location releases the images";
    // Groups 7 and 10 were both looked up and both use s/a.wav, so the image leaves the cache only
    // if each of them has let go of it.
    EXPECT_EQ(sound::SoundImage_FindCached(v3d_CUtilStr("s/a.wav")), nullptr) << "the images are gone";
    // No manager is given; the call has nothing to release and must return.
    sound::SoundGroupMgr_ReleaseImages(nullptr);

    const v3d_FrmActorPtr second = Make("name \"other\" datafile \"sound/none.qlm\"");
    EXPECT_EQ(sound::SoundGroupMgr::Find(), manager.Get()) << "the first manager stays the process-wide one";
    EXPECT_TRUE(static_cast<sound::SoundGroupMgr*>(second.Get())->GetGroups().empty()) << "no file: no groups";
    // The second manager is still alive here, yet it does not move up: once the first is gone,
    // lookups find no manager.
    manager.Reset();
    EXPECT_EQ(sound::SoundGroupMgr::Find(), nullptr);
    EXPECT_EQ(sound::SoundGroupMgr_FindGroup(7), nullptr);
    EXPECT_EQ(base::LevelTearDownHooks().GetCount(), 0) << "the dead manager's hook is gone";
}

TEST_F(SoundGroupTest, VariantsNeverRepeatTwiceInARow) {
    manager = Make();
    const struct {
        int group;
        std::size_t variants;
    } cases[] = {{7, 3}, {10, 2}, {8, 1}, {9, 0}};
    for (const auto& c : cases) {
        sound::SoundGroupPlayer player;
        player.current = sound::SoundGroupMgr_FindGroup(c.group);
        Played().clear();
        // Chance decides each pick, so 300 of them are made, enough for each variant to turn up
        // and for a repeat to show.
        for (int i = 0; i < 300; ++i) sound::SoundGroupPlayer_PickVariant(player, nullptr, 1);
        if (c.variants == 0) {
            EXPECT_TRUE(Played().empty()) << "a group without images never plays";
            continue;
        }
        ASSERT_EQ(Played().size(), 300u) << c.group;
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < Played().size(); ++i) {
            // A group with a single image has no other choice, so the rule against repeats applies
            // from two variants on.
            if (c.variants > 1 && i > 0) {
                EXPECT_NE(Played()[i], Played()[i - 1]) << c.group << " at " << i;
            }
            if (std::find(seen.begin(), seen.end(), Played()[i]) == seen.end()) seen.push_back(Played()[i]);
        }
        EXPECT_EQ(seen.size(), c.variants) << "every variant comes up: " << c.group;
    }
    // A new player has no group. Picking from it must return before it looks for images.
    sound::SoundGroupPlayer none;
    sound::SoundGroupPlayer_PickVariant(none, nullptr, 0);
    EXPECT_TRUE(Played().empty()) << "no current group: nothing";
}

TEST_F(SoundGroupTest, PlayersFollowTheirSourcesAndKeepAFixedGroup) {
    manager = Make();
    sound::SoundGroupPlayers players;
    // Players are made when a configuration is applied and not by events, so the empty map stays
    // silent.
    sound::SoundGroupPlayer_PlayEvent(players, 3, nullptr, 0);
    EXPECT_TRUE(Played().empty()) << "an event without a player plays nothing";

    // Group 8 has a single image, which makes the file name of the start below predictable. The
    // volumes 0.5 and 0.25 tell the two configurations apart.
    sound::EventSoundCfg stone{8, nullptr, {}};
    stone.params.volume = 0.5f;
    sound::EventSoundCfg gravel{10, nullptr, {}};
    gravel.params.volume = 0.25f;
    // These defaults are what the source -1 stands for when a player has to look its configuration
    // up again.
    sound::EventSoundCfg_Insert(sound::SoundEng_EventDefaults(), 3, stone);
    EXPECT_TRUE(sound::EventSoundCfg_Insert(sound::SoundEng_EventDefaults(), 3, stone)) << "the key was there";
    // Event 3 leads to gravel in this object's map and to stone in the defaults, so the group
    // shows which of the two was used.
    volume = new TestVolume(200001, {{3, gravel}});
    plain = new TestPlainObject(200002);

    // The map holds no player for event 3 yet; applying a configuration creates it.
    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(-1), 3, stone);
    // This reference keeps the player alive after the map has dropped it, and the last check of
    // the test still reads it.
    const v3d_CUtilPtr<sound::SoundGroupPlayer> held = players.at(3);
    sound::SoundGroupPlayer& player = *held;
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(8));
    sound::SoundGroupPlayer_PlayEvent(players, 3, nullptr, 2);
    EXPECT_EQ(Played(), (std::vector<std::string>{"s/a.wav v0.500000 e2"}));
    EXPECT_EQ(player.lastIndex, 0);

    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(200001), 3, gravel);
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(10));
    // The index counted the images of group 8 and would mean nothing in group 10. With -1, the
    // first pick has no previous one to avoid.
    EXPECT_EQ(player.lastIndex, -1) << "a new group starts afresh";
    EXPECT_EQ(player.currentParams.volume, 0.25f);
    EXPECT_EQ(player.sources, (std::vector<world::Identity>{-1, 200001}));

    // A fixed group holds while a volume applies another; the level still follows the volume,
    // offset by the fixed level.
    sound::SoundParams offset;
    offset.volume = 0.5f;
    offset.minDistance = 4.0f;
    sound::SoundGroupPlayer_SetFixed(players, 3, sound::SoundGroupMgr_FindGroup(7), &offset);
    // Applies gravel again while group 7 is fixed: the configured group goes into local, and
    // current stays as it is.
    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(200001), 3, gravel);
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(7));
    EXPECT_EQ(player.local.Get(), sound::SoundGroupMgr_FindGroup(10));
    // 0.25 from gravel plus 0.5 from the fixed level.
    EXPECT_EQ(player.currentParams.volume, 0.75f);
    EXPECT_EQ(player.currentParams.minDistance, 4.0f);
    // Without a group and a level nothing is fixed any more, so current goes back to the group
    // kept in local and the volume to 0.25.
    sound::SoundGroupPlayer_SetFixed(players, 3, nullptr, nullptr);
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(10)) << "released back to the configuration";
    EXPECT_EQ(player.currentParams.volume, 0.25f);

    // Leaving re-applies the oldest source left: the location's defaults, then the volume's map;
    // an object of another class counts as missing, so the defaults apply.
    player.sources = {world::Identity(-1), world::Identity(200001), world::Identity(200002)};
    // The last entry moves into the gap, so the order is not kept: -1, 200001, 200002 becomes
    // 200002, 200001. Group 10 is then the choice of 200001, where 200002 would give group 8.
    sound::SoundGroupPlayer_RemoveSource(players, world::Identity(-1), 3);
    EXPECT_EQ(player.sources, (std::vector<world::Identity>{200002, 200001}));
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(10));
    // Only the plain object is left. It has no map, so event 3 is looked up in the defaults, which
    // give group 8 at volume 0.5.
    sound::SoundGroupPlayer_RemoveSource(players, world::Identity(200001), 3);
    EXPECT_EQ(player.sources, (std::vector<world::Identity>{200002}));
    EXPECT_EQ(player.current.Get(), sound::SoundGroupMgr_FindGroup(8))
        << "the plain object's entry came from the defaults";
    EXPECT_EQ(player.currentParams.volume, 0.5f);
    sound::SoundGroupPlayer_RemoveSource(players, world::Identity(200002), 3);
    EXPECT_TRUE(players.empty()) << "no source left: the player goes";
    // The player has already gone from the map, so removing the source once more must do nothing.
    sound::SoundGroupPlayer_RemoveSource(players, world::Identity(200002), 3);

    // A configuration whose group id names no group leaves the player without a group.
    sound::SoundGroupPlayer_ApplyCfg(players, world::Identity(-1), 4, sound::EventSoundCfg{555, nullptr, {}});
    // The player is still created and keeps its source; only its group is null, and events for it
    // play nothing.
    EXPECT_EQ(players.at(4)->current.Get(), nullptr);
    sound::SoundGroupPlayer_PlayEvent(players, 4, nullptr, 0);
    // The one entry is the start recorded near the top of the test.
    EXPECT_EQ(Played().size(), 1u);

    // A group that dies (its manager went) counts as none.
    manager.Reset();
    // The player had kept group 8 until now. Its pointer does not keep the group alive and reads
    // as null once the manager has destroyed it.
    EXPECT_EQ(player.current.Get(), nullptr);
}

TEST_F(SoundGroupTest, SaveAndLoadRoundTripAndDamagedFieldsKeepTheirValues) {
    manager = Make();
    sound::SoundGroupPlayer saved;
    // Current and local get different groups, and each set of levels a different field, so that
    // values restored to the wrong place would show.
    saved.current = sound::SoundGroupMgr_FindGroup(7);
    saved.currentParams.volume = 0.3f;
    saved.currentParams.pitch = -2.0f;
    saved.local = sound::SoundGroupMgr_FindGroup(10);
    saved.localParams.occlusion = 0.4f;
    saved.hasFixedGroup = true;
    saved.fixedLevel.reverb = 0.6f;
    saved.sources = {world::Identity(-1), world::Identity(200001)};
    saved.lastIndex = 2;
    world::SaveGame save(0);
    sound::SoundGroupPlayer_Save(saved, save);

    sound::SoundGroupPlayer loaded;
    // The target starts with an index and a source of its own, to show what loading replaces and
    // what it adds to.
    loaded.lastIndex = 1;
    loaded.sources = {world::Identity(5)};
    sound::SoundGroupPlayer_Load(loaded, save);
    EXPECT_EQ(loaded.current.Get(), saved.current.Get());
    // The index is not restored: neither the saved 2 nor the earlier 1 survives, and the next pick
    // starts afresh.
    EXPECT_EQ(loaded.lastIndex, -1);
    EXPECT_EQ(loaded.currentParams.volume, 0.3f);
    EXPECT_EQ(loaded.currentParams.pitch, -2.0f);
    EXPECT_EQ(loaded.local.Get(), saved.local.Get());
    EXPECT_EQ(loaded.localParams.occlusion, 0.4f);
    EXPECT_TRUE(loaded.hasFixedGroup);
    EXPECT_FALSE(loaded.hasFixedLevel);
    EXPECT_EQ(loaded.fixedLevel.reverb, 0.6f);
    // Loading does not clear the list first, so the player's own source 5 stays in front of the
    // two saved ones.
    EXPECT_EQ(loaded.sources, (std::vector<world::Identity>{5, -1, 200001})) << "appended in order";

    // Absent, empty and short fields keep what the player has.
    sound::SoundGroupPlayer kept;
    // Each value set here differs from a new player's, so a field wrongly reset by the load would
    // be noticed.
    kept.current = sound::SoundGroupMgr_FindGroup(8);
    kept.lastIndex = 0;
    kept.hasFixedLevel = true;
    kept.fixedLevel.volume = 0.7f;
    // The chunk for current is empty, has_fixed_level has no value, and fixed and local hold
    // numbers where chunks belong. Of the three volumes only the last has a usable id, so 9 is the
    // one source added.
    const v3d_CUtilQlmChunkPtr damaged =
        TextChunk("current { } has_fixed_level fixed 3 volumes { id } { id \"x\" } { id 9 } local 4");
    sound::SoundGroupPlayer_Load(kept, world::SaveGame(damaged, 0));
    EXPECT_EQ(kept.current.Get(), sound::SoundGroupMgr_FindGroup(8));
    EXPECT_EQ(kept.lastIndex, 0);
    EXPECT_TRUE(kept.hasFixedLevel);
    EXPECT_EQ(kept.fixedLevel.volume, 0.7f);
    EXPECT_EQ(kept.sources, (std::vector<world::Identity>{9}));
    // A save game without any chunk behind it counts as one in which every field is absent.
    sound::SoundGroupPlayer_Load(kept, world::SaveGame(nullptr, 0));
    EXPECT_EQ(kept.current.Get(), sound::SoundGroupMgr_FindGroup(8));
}

// A sound volume whose id is a word's number holds that number only for one run: the save keeps the
// word, and a run that numbered its words otherwise takes its own number for it.
TEST_F(SoundGroupTest, ASourceNamedByAWordKeepsItsWordAndLoadsAsThisRunsNumberForIt) {
    // Gives the word this run's number; the test compares with that number and never writes it
    // out.
    const world::Identity word = world::Identity::FromName("sound_group_test_gravel_volume");
    sound::SoundGroupPlayer saved;
    saved.sources = {word, world::Identity(200001)};
    world::SaveGame save(0);
    sound::SoundGroupPlayer_Save(saved, save);
    // Has to come after the player is saved, because the table lists the ids that the save
    // contains.
    save.WriteNames();
    const v3d_CUtilQlmField* names = save.FindField(world::SaveFile::kIdNames);
    ASSERT_NE(names, nullptr) << "the volume's word is kept";
    // Two ids were saved, but 200001 was not made from a word and needs no entry.
    ASSERT_EQ(names->m_Ints.GetCount(), 1) << "the number is not";
    EXPECT_EQ(names->m_Ints[0], word.Get());

    // As a run that gave the word the number 100777 wrote it.
    const v3d_CUtilQlmChunkPtr other = TextChunk("volumes { id 100777 } { id 200001 }");
    // The table pairs its numbers and words by position: the first number belongs to the first
    // word.
    v3d_CUtilQlmField* table = QlmChunk_GetOrAddField(other.Get(), world::SaveFile::kIdNames);
    table->m_Ints.PushBack(100777);
    table->m_Strs.PushBack(v3d_CUtilStr("sound_group_test_gravel_volume\n"));
    world::SaveGame load(other, 0);
    // Must run before the load, which turns saved numbers into this run's through this table.
    // 100777 becomes the number of the word, and 200001, which is not listed, stays as it is.
    ASSERT_TRUE(load.ReadNames());
    sound::SoundGroupPlayer loaded;
    sound::SoundGroupPlayer_Load(loaded, load);
    EXPECT_EQ(loaded.sources, (std::vector<world::Identity>{word, world::Identity(200001)}));
}

// Stores the chunk parsed from the text above in binary form, so that both forms describe the same
// groups.
std::vector<std::uint8_t> BinaryGroupFile() {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, TextChunk(kGroupFile).Get());
    return out->Bytes();
}

TEST(SoundGroupFileTest, DamagedGroupFilesAreSurvived) {
    MsgRecorder rec;
    // Reads one damaged image from start to end. What it yields does not matter, as long as it
    // returns and the groups stay within bounds.
    const MutationReader read = [&rec](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
            v3d_UtilQlmOpenSeqRead(rec.Handler(), "groups", in.Get(), true);
        // Damage at the very start can keep the reader from opening at all, which is an accepted
        // result.
        if (!reader) return;
        // No group in the intact file names more than three sounds, so a list beyond 64 would mean
        // that a damaged count had been believed.
        for (const auto& group : sound::SoundGroup_ReadFile(*reader)) EXPECT_LE(group->files.size(), 64u);
        reader->Finish();
    };
    const std::vector<std::uint8_t> binary = BinaryGroupFile();
    // The length is taken up to the terminating zero, which is left out of the bytes.
    const std::vector<std::uint8_t> text(kGroupFile, kGroupFile + std::char_traits<char>::length(kGroupFile));
    {
        // The intact binary form is read first, so that the damaged copies start from an image
        // known to give five groups.
        v3d_CUtilPtr<ByteStream> in = new ByteStream(binary, rec.Handler());
        const auto groups =
            sound::SoundGroup_ReadFile(*v3d_UtilQlmOpenSeqRead(rec.Handler(), "groups", in.Get(), true));
        ASSERT_EQ(groups.size(), 5u) << "the binary form reads as the text";
        EXPECT_EQ(groups[0]->files.size(), 3u);
        EXPECT_EQ(groups[0]->params.maxDistance, 20.0f);
    }
    // Both forms go through random changes and through being cut short, since they are read by
    // different rules and can fail in different places.
    for (const auto* image : {&binary, &text}) {
        const MutationReport mutated = RunMutations(*image, 17, 400, read);
        EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
        const MutationReport truncated = RunTruncations(*image, read);
        EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
    }
}

}  // namespace
