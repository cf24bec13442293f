/*
 * Drives the store with commands and checks the records, clocks and errors that come out. Texture,
 * sound and mode tests move a clock and read back positions worked out from it, while array and
 * parameter tests watch sizes grow and shrink. The error tests catch the thrown message and
 * compare a dump of the whole store from before and after. Replay turns the stored state back into
 * commands, which a recorder writes down as text. The last part checks the parameter block helpers
 * alone, then compares instance records with their compact copies through random commands.
 */
#include "eng/emp/store.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "eng/emp/random_commands.h"
#include "eng/emp/store_dump.h"
#include "eng/interf/emp_recorder.h"

namespace {

// Code of the error raised by the array itself when an id does not fit it, as opposed to the
// store's own kIllegalId and kIllegalValue.
constexpr const char* kOutOfRange = "util/cont/util_array.idx_out_of_range";

// Copies the block into a plain vector so that it can be compared with a literal list and printed
// when a check fails.
std::vector<std::uint8_t> Bytes(const EngEmp_ParamBlock& block) {
    return {block.bytes.begin(), block.bytes.end()};
}

// The message a command throws, "" when it throws none.
v3d_CUtilMsg Thrown(const std::function<void()>& command) {
    try {
        command();
    } catch (const v3d_CUtilMsg& msg) {
        return msg;
    }
    // A command that throws nothing yields a default message, so a check for a particular error
    // code fails on it as it should.
    return {};
}

class StoreTest : public ::testing::Test {
protected:
    // Takes the time to arrive at, whereas the store's command takes a step: at time 10,
    // Advance(11.5) sends 1.5. The times used are whole or half seconds, which a float holds
    // exactly, so the tests can compare with EXPECT_EQ.
    void Advance(double to) { store.AdvanceSimTime(static_cast<float>(to - store.GetSimTime())); }

    v3d_CEngEmpStore store;
};

TEST_F(StoreTest, TexturePositionFollowsTheClockWhilePlaying) {
    store.CreateTex(1, "", "t", nullptr);
    // The pointer is kept across the commands below, so they have to change this record in place;
    // no other texture is created meanwhile.
    const v3d_CEngEmpStoreTex* tex = store.GetTex(1);
    EXPECT_FALSE(store.IsTexPlaying(tex));
    EXPECT_EQ(store.GetTexPos(tex), 0);
    Advance(10);
    // Playing stores a relation to the clock, not a running value: position 2 at time 10 becomes 2
    // + 1.5 = 3.5 at time 11.5 with no further command.
    store.TexPlayFrom(1, 2);
    EXPECT_TRUE(store.IsTexPlaying(tex));
    EXPECT_EQ(store.GetTexPos(tex), 2);
    Advance(11.5);
    EXPECT_EQ(store.GetTexPos(tex), 3.5);
    // Going to a position also stops the texture, so the 8.5 seconds up to time 20 leave it at 1.
    store.TexGoto(1, 1);
    Advance(20);
    EXPECT_EQ(store.GetTexPos(tex), 1);
    EXPECT_FALSE(store.IsTexPlaying(tex));
    // A null record is accepted and reads like a texture that stands still at 0.
    EXPECT_EQ(store.GetTexPos(nullptr), 0);
    EXPECT_FALSE(store.IsTexPlaying(nullptr));
}

TEST_F(StoreTest, SoundPlayTimes) {
    store.CreateSound(1, "", "s");
    const v3d_CEngEmpStoreSound* sound = store.GetSound(1);
    // A sound that has not been played reports the largest float as its position and a duration of
    // 0.
    EXPECT_EQ(store.GetSoundPlayPos(sound), FLT_MAX);
    EXPECT_EQ(store.GetSoundPlayDuration(sound), 0);

    Advance(10);
    store.PlaySound(1, 0, FLT_MAX);
    // An endless play has no end time to store, so end holds the no-time mark and the duration
    // reads back as FLT_MAX.
    EXPECT_EQ(sound->end, v3d_EngEmpNoTime);
    EXPECT_EQ(store.GetSoundPlayDuration(sound), FLT_MAX);

    // Position 1 at time 10 puts the start back to 10 - 1 = 9. The duration counts from now and
    // not from that start, so the end is 10 + 4 = 14 and the duration reads 4, not 14 - 9 = 5.
    store.PlaySound(1, 1, 4);
    EXPECT_EQ(sound->start, 9);
    EXPECT_EQ(sound->end, 14);
    EXPECT_EQ(store.GetSoundPlayPos(sound), 1);
    EXPECT_EQ(store.GetSoundPlayDuration(sound), 4);
    EXPECT_EQ(store.GetSoundPlayPos(nullptr), FLT_MAX);
    EXPECT_EQ(store.GetSoundPlayDuration(nullptr), 0);
}

TEST_F(StoreTest, SoundStopsOnEverySettingThatSaysSo) {
    // A new property or wave ends the current play just as StopSound does.
    const std::function<void()> stops[] = {
        [&] { store.SetSoundProperty(1, 1); },
        [&] { store.SetSoundWave(1, 3); },
        [&] { store.StopSound(1); },
    };
    store.CreateSound(1, "", "s");
    for (const auto& stop : stops) {
        // Each round plays the sound afresh, so that every stop acts on a sound known to be
        // playing.
        store.PlaySound(1, 0, 5);
        ASSERT_TRUE(store.IsSoundPlaying(store.GetSound(1)));
        stop();
        EXPECT_FALSE(store.IsSoundPlaying(store.GetSound(1)));
        // The no-time mark alone does not prove a stop, since an endless play carries it too;
        // hence the check of IsSoundPlaying before it.
        EXPECT_EQ(store.GetSound(1)->end, v3d_EngEmpNoTime);
    }
    store.PlaySound(1, 0, 5);
    // Group, effect and range or volume may change during a play without ending it.
    store.SetSoundGroup(1, 2);
    store.SetSoundEffect(1, "echo");
    store.SetSoundRangeSizeVolume(1, 1, 2, 3);
    EXPECT_TRUE(store.IsSoundPlaying(store.GetSound(1)));
}

TEST_F(StoreTest, EmptinessCountsSlotsNotObjects) {
    EXPECT_TRUE(store.IsEmpty());
    // Destroying an id that was not there still extends the array to hold slots 0 to 50. That
    // makes 51 slots without an object, and the store no longer counts as empty.
    store.DestroyInst(50);
    EXPECT_EQ(store.GetInsts().size(), 51u);
    EXPECT_EQ(store.GetInst(50), nullptr);
    EXPECT_FALSE(store.IsEmpty());
    store.SetResBase("base");
    store.Reset();
    // The resource base set above survives the reset but does not count against emptiness.
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_EQ(store.GetResBase(), v3d_CUtilStr("base")) << "Reset keeps the resource base";
    // A moved clock is state as well, so the store is not empty even without a single slot.
    store.AdvanceLocalTime(0.5f);
    EXPECT_FALSE(store.IsEmpty());
}

TEST_F(StoreTest, ParameterBlockGrowsAndShrinks) {
    store.CreateInst(1, "", "i");
    const std::byte data[] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
    // Writing 4 bytes at offset 10 grows the block to 14, and the 10 bytes in front that nobody
    // wrote are zero.
    store.SetInstParamData(1, 10, data);
    const EngEmp_ParamBlock& params = store.GetInst(1)->params;
    EXPECT_EQ(Bytes(params), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    store.SetInstParamSize(1, 12);
    EXPECT_EQ(Bytes(params), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    // Growing again by one byte must give 0 and not the 3 that stood at index 12 before the cut.
    store.SetInstParamSize(1, 13);
    EXPECT_EQ(params.GetSize(), 13);
    EXPECT_EQ(params.bytes[12], 0);
    // Empty data changes nothing; in particular it does not cut the block down to its offset.
    store.SetInstParamData(1, 0, {});
    EXPECT_EQ(params.GetSize(), 13);
}

TEST_F(StoreTest, ElementsGrowTheirArraysAndCountsCut) {
    store.CreatePos(1, 0, "", "p");
    // Setting index 2 on an empty list makes it 3 long and fills indices 0 and 1 with 0.
    store.SetPosSwitchAt(1, 2, 7);
    EXPECT_EQ(store.GetPos(1)->switches.GetCount(), 3);
    EXPECT_EQ(store.GetPos(1)->switches.GetAt(0), 0);
    EXPECT_EQ(store.GetPos(1)->switches.GetAt(2), 7);
    store.SetPosSwitchCount(1, 1);
    EXPECT_EQ(store.GetPos(1)->switches.GetCount(), 1);
    // A count larger than the list grows it with zeros, so one command serves for cutting and
    // extending.
    store.SetPosSwitchCount(1, 4);
    EXPECT_EQ(store.GetPos(1)->switches.GetAt(3), 0);
}

TEST_F(StoreTest, ShaderNoticesAreCounted) {
    store.CreateInst(2, "", "i");
    store.NotifyInstShader(2);
    store.NotifyInstShader(2);
    EXPECT_EQ(store.GetInst(2)->shaderNotices, 2);
}

// A mode's phase is brought up to date when a command touches it, using the settings that held
// until then. A command that changed velocity or clock first would apply the new setting to time
// already past.
TEST_F(StoreTest, ModeCommandsFirstBringTheModeToItsClock) {
    store.CreateMode(1, "", "m");
    store.SetModeEnable(1, true);
    store.SetModeVel(1, 1);
    store.SetModeTarget(1, 10, 0);
    Advance(2);
    // The mode still runs on the simulation clock, so these 5 local seconds must not count: the
    // phase is 2 below, not 7.
    store.AdvanceLocalTime(5);
    store.SetModeVel(1, 2);  // the phase moved by 2 seconds at velocity 1 before the change
    EXPECT_FLOAT_EQ(store.GetMode(1)->mode.phase, 2);
    // One more second at the new velocity 2 takes the phase from 2 to 4 before the switch of
    // clocks.
    Advance(3);
    store.SetModeProperty(1, static_cast<int>(v3d_EngEmpModeProp::LocalClock));  // stops at 4
    EXPECT_FLOAT_EQ(store.GetMode(1)->mode.phase, 4);
    store.SetModeTarget(1, 10, 4);
    store.AdvanceLocalTime(1);  // one local second at velocity 2
    // Marking a jump settles the phase like the other commands: 4 + 1 * 2 = 6.
    store.MarkModeJump(1);
    EXPECT_FLOAT_EQ(store.GetMode(1)->mode.phase, 6);
}

TEST_F(StoreTest, CommandsOnMissingObjectsThrowAndChangeNothing) {
    store.CreateTex(1, "", "t", nullptr);
    store.CreateMode(1, "", "m");
    store.CreatePos(1, 0, "", "p");
    store.CreateInst(1, "", "i");
    store.CreateBox(1, "", "b");
    store.CreateSound(1, "", "s");
    // Destroying ids 2 and 3 does not throw although they do not exist. It leaves each array with
    // slots 0 to 3, of which only 1 holds an object.
    for (int id = 2; id <= 3; ++id) {
        store.DestroyTex(id);
        store.DestroyMode(id);
        store.DestroyPos(id);
        store.DestroyInst(id);
        store.DestroyBox(id);
        store.DestroySound(id);
    }
    // The dump is taken after the setup, so any trace a failed command left in the store would
    // show in the comparison at the end.
    const std::vector<std::string> before = DumpStore(store);
    const std::byte data[] = {std::byte{1}};
    const struct {
        const char* kind;
        std::function<void(int)> command;
    } cases[] = {
        {"Tex", [&](int id) { store.TexGoto(id, 1); }},
        {"Tex", [&](int id) { store.TexPlayFrom(id, 1); }},
        {"Mode", [&](int id) { store.SetModeEnable(id, true); }},
        {"Mode", [&](int id) { store.SetModeTarget(id, 1, 0); }},
        {"Mode", [&](int id) { store.MarkModeJump(id); }},
        {"Pos", [&](int id) { store.SetPosTransf(id, {}); }},
        {"Pos", [&](int id) { store.SetPosParentAt(id, 0, 1); }},
        {"Pos", [&](int id) { store.IncPosJumpCount(id); }},
        {"Pos", [&](int id) { store.SetPosPhysState(id, {}, {}); }},
        {"Inst", [&](int id) { store.SetInstParamData(id, 0, data); }},
        {"Inst", [&](int id) { store.SetInstAnimPosCount(id, 2); }},
        {"Inst", [&](int id) { store.NotifyInstShader(id); }},
        {"Box", [&](int id) { store.SetBoxBounds(id, {}, {}); }},
        {"Sound", [&](int id) { store.PlaySound(id, 0, 1); }},
        {"Sound", [&](int id) { store.SetSoundModeAt(id, 0, 1); }},
        {"Sound", [&](int id) { store.StopSound(id); }},
        // The four setters that index the array: an empty slot is the illegal id as well.
        {"Sound", [&](int id) { store.SetSoundProperty(id, 1); }},
        {"Sound", [&](int id) { store.SetSoundGroup(id, 1); }},
        {"Sound", [&](int id) { store.SetSoundEffect(id, "e"); }},
        {"Sound", [&](int id) { store.SetSoundModeCount(id, 1); }},
    };
    for (const auto& c : cases) {
        // Both ids lie inside the arrays but hold no object: 3 is a slot the destroys made, 0 the
        // unused one in front.
        for (int id : {3, 0}) {
            const v3d_CUtilMsg msg = Thrown([&] { c.command(id); });
            EXPECT_EQ(msg.m_Code, v3d_CUtilStr(v3d_CEngEmpStore::kIllegalId.code)) << c.kind << " " << id;
            EXPECT_EQ(msg.FormatText(), v3d_CUtilStr(("Fatal internal error: Illegal object ID " + std::to_string(id) +
                                                      " for \"" + c.kind + "\".")
                                                         .c_str()));
        }
        // The four indexing setters stand last, from position 16 on. A case added in front of them
        // shifts that number, and it has to be changed here too.
        const bool indexed = &c >= &cases[16];
        // Id 4 is the first beyond the arrays. Most commands report it as an illegal id, but the
        // indexing setters meet the array's own range check first.
        const v3d_CUtilMsg beyond = Thrown([&] { c.command(4); });
        EXPECT_EQ(beyond.m_Code, v3d_CUtilStr(indexed ? kOutOfRange : v3d_CEngEmpStore::kIllegalId.code)) << c.kind;
        if (indexed) {
            EXPECT_EQ(beyond.GetArg(1), v3d_CUtilStr("operator[]"));
        }
    }
    EXPECT_EQ(DumpStore(store), before);
}

TEST_F(StoreTest, NegativeNumbersThrowBeforeAnyChange) {
    store.CreatePos(1, 0, "", "p");
    store.CreateInst(1, "", "i");
    store.CreateSound(1, "", "s");
    // Gives the block some bytes, so that a command that cut it before throwing would alter the
    // dump.
    store.SetInstParamSize(1, 4);
    const std::vector<std::string> before = DumpStore(store);
    const std::byte data[] = {std::byte{1}};
    // Object 1 exists for each kind used, so the error comes from the number and not from the id.
    // Offset 0x7fffffff is positive, but adding the one byte to it goes past the largest int, and
    // it is rejected with the same code as the negative values.
    const std::function<void()> cases[] = {
        [&] { store.SetPosParentAt(1, -1, 2); },      [&] { store.SetPosModeCount(1, -1); },
        [&] { store.SetPosSwitchAt(1, -2, 0); },      [&] { store.SetInstTexAt(1, -1, 2); },
        [&] { store.SetInstAnimModeCount(1, -3); },   [&] { store.SetInstParamSize(1, -1); },
        [&] { store.SetInstParamData(1, -1, data); }, [&] { store.SetInstParamData(1, 0x7fffffff, data); },
        [&] { store.SetSoundModeAt(1, -1, 2); },      [&] { store.SetSoundModeCount(1, -1); },
    };
    for (const auto& c : cases) EXPECT_EQ(Thrown(c).m_Code, v3d_CUtilStr(v3d_CEngEmpStore::kIllegalValue.code));
    EXPECT_EQ(DumpStore(store), before);
    EXPECT_EQ(Thrown([&] { store.SetInstParamSize(1, -1); }).FormatText(),
              v3d_CUtilStr("Fatal internal error: Illegal size -1 on object ID 1 for \"Inst\"."));
    // A negative id in a create or destroy is caught by the array, so it carries the array's code
    // and not kIllegalValue.
    EXPECT_EQ(Thrown([&] { store.CreatePos(-1, 0, "", "p"); }).m_Code, v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(Thrown([&] { store.DestroyShader(-1); }).m_Code, v3d_CUtilStr(kOutOfRange));
    EXPECT_EQ(DumpStore(store), before);
}

TEST_F(StoreTest, ExecBlockNeverReachesAStore) {
    // The trailing space belongs to the expected text.
    EXPECT_EQ(Thrown([&] { store.ExecBlock("", "res", 1); }).FormatText(),
              v3d_CUtilStr("Fatal internal error: Cannot execute block. "));
}

TEST_F(StoreTest, DependenciesFollowParentsAtAnyDepth) {
    for (int id = 1; id <= 6; ++id) store.CreatePos(id, 0, "", "p");
    store.SetPosParentAt(1, 1, 2);  // 1 -> 2 -> 3, 1 -> 4
    store.SetPosParentAt(2, 0, 3);
    store.SetPosParentAt(1, 0, 4);
    // This loop checks that the walk ends: asking whether 5 depends on 1 goes round 5 and 6 and
    // must still come back with false.
    store.SetPosParentAt(5, 0, 6);  // 5 -> 6 -> 5
    store.SetPosParentAt(6, 0, 5);
    // Position 9 does not exist yet, but the reference is stored all the same and takes effect
    // once 9 is created below.
    store.SetPosParentAt(6, 1, 9);  // missing
    const struct {
        int a, b;
        // An existing position depends on itself, while a missing one depends on nothing, not even
        // itself: 1 on 1 is true, 9 on 9 false.
        bool depends;
    } cases[] = {{1, 1, true}, {1, 3, true}, {1, 4, true},  {3, 1, false}, {2, 4, false},
                 {5, 6, true}, {6, 5, true}, {5, 1, false}, {1, 9, false}, {9, 9, false}};
    for (const auto& c : cases) EXPECT_EQ(store.PosDependsOn(c.a, c.b), c.depends) << c.a << " on " << c.b;
    // A walk after the positions grew, through a parent named before it existed.
    store.CreatePos(9, 0, "", "p");
    // The path is 5 to 6 to 9, through the second parent of 6.
    EXPECT_TRUE(store.PosDependsOn(5, 9));
    EXPECT_FALSE(store.PosDependsOn(9, 5));

    for (int id = 1; id <= 4; ++id) store.CreateInst(id, "", "i");
    store.SetInstParent(1, 2);
    store.SetInstParent(2, 3);
    // An instance that is its own parent is the shortest loop; the question whether 4 depends on 1
    // must end with false.
    store.SetInstParent(4, 4);
    EXPECT_TRUE(store.InstDependsOn(1, 3));
    EXPECT_TRUE(store.InstDependsOn(2, 2));
    EXPECT_FALSE(store.InstDependsOn(3, 1));
    EXPECT_FALSE(store.InstDependsOn(4, 1));
    EXPECT_FALSE(store.InstDependsOn(1, 7));
}

TEST_F(StoreTest, ReplaySendsWhatDiffersFromTheDefaultsInOrder) {
    // The setup leaves some values at their defaults on purpose, because the expected list shows
    // both what replay sends and what it leaves out. All creates come before any setting.
    store.SetResBase("res");
    store.AdvanceSimTime(10);
    store.AdvanceLocalTime(4);
    store.CreateShader(3, "c", "sh", nullptr);
    store.CreateTex(2, "c", "tx", nullptr);
    store.CreateTex(5, "c", "tx2", nullptr);
    // Nothing else is done to this texture, so replay sends its create and no position.
    store.CreateTex(6, "c", "tx3", nullptr);
    // Starts at 1.5 at time 10. Two seconds later the position is 3.5, which is what replay sends
    // along with the clock at 12.
    store.TexPlayFrom(2, 1.5f);
    store.TexGoto(5, 2);
    store.CreateMode(1, "c", "m");
    store.SetModeEnable(1, true);
    store.SetModeVel(1, 0.5f);
    store.SetModeTarget(1, 3, 0);
    // Velocity 0.5 over 2 seconds gives phase 1, which replay sends as a jump and again as the
    // last argument of SetModeTarget.
    store.AdvanceSimTime(2);  // the mode is at 1 now
    store.CreatePos(4, 9, "c", "p");
    store.SetPosEnable(4, true);
    store.SetPosParentCount(4, 3);
    // Only slot 1 of the three is set. Replay sends the count, then this one slot, since growing
    // to the count fills the others.
    store.SetPosParentAt(4, 1, 7);
    // Two jumps come back as one, because replay tells that the position jumped and not how often.
    store.IncPosJumpCount(4);
    store.IncPosJumpCount(4);
    store.CreateInst(1, "c", "i");
    store.SetInstGroup(1, 5);
    const std::byte data[] = {std::byte{9}};
    // One byte at offset 1 makes a block of two, and replay sends the whole block from offset 0 as
    // 00 09.
    store.SetInstParamData(1, 1, data);
    // For textures replay sends no count: it sets each slot, slot 0 with its 0 included, and the
    // last index gives the length.
    store.SetInstTexAt(1, 1, 2);
    // Shader notices are counted in the record but not replayed, so the list below has no line for
    // this.
    store.NotifyInstShader(1);
    store.CreateBox(1, "c", "b");
    store.SetBoxBounds(1, {0, 0, 0}, {1, 1, 1});
    store.CreateSound(2, "c", "s");
    store.SetSoundModeCount(2, 2);
    store.PlaySound(2, 1, FLT_MAX);

    EmpRecorder rec;
    store.Replay(rec);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{
                             "Reset",
                             "SetResBase \"res\"",
                             "AdvanceSimTime 12",
                             "AdvanceLocalTime 4",
                             "CreateShader 3 \"c\" \"sh\" null",
                             "CreateTex 2 \"c\" \"tx\" null",
                             "CreateTex 5 \"c\" \"tx2\" null",
                             "CreateTex 6 \"c\" \"tx3\" null",
                             "CreateMode 1 \"c\" \"m\"",
                             "CreatePos 4 9 \"c\" \"p\"",
                             "CreateInst 1 \"c\" \"i\"",
                             "CreateBox 1 \"c\" \"b\"",
                             "CreateSound 2 \"c\" \"s\"",
                             "TexPlayFrom 2 3.5",
                             "TexGoto 5 2",
                             "SetModeEnable 1 1",
                             "JumpModePhase 1 1",
                             "MarkModeJump 1",
                             "SetModeVel 1 0.5",
                             "SetModeTarget 1 3 1",
                             "SetPosEnable 4 1",
                             "SetPosParentCount 4 3",
                             "SetPosParentAt 4 1 7",
                             "IncPosJumpCount 4",
                             "SetInstGroup 1 5",
                             "SetInstParamData 1 0 [00 09]",
                             "SetInstTexAt 1 0 0",
                             "SetInstTexAt 1 1 2",
                             "SetBoxBounds 1 (0,0,0) (1,1,1)",
                             "SetSoundModeCount 2 2",
                             "SetSoundModeAt 2 0 0",
                             "SetSoundModeAt 2 1 0",
                             "PlaySound 2 1 3.40282e+38",
                         }));
    EXPECT_FLOAT_EQ(store.GetMode(1)->mode.phase, 1) << "replay brought the store's own mode to the clock";
}

TEST(ParamBlockTest, NextDiffFindsRunsSeparatedByMoreThanTheGap) {
    EngEmp_ParamBlock older, block;
    older.bytes.assign(16, 5);
    // Both blocks are equal except at 2 and 15, with the 12 equal bytes 3 to 14 between them.
    block.bytes = older.bytes;
    block.bytes[2] = 6;
    block.bytes[15] = 6;
    const auto runs = [&](const EngEmp_ParamBlock& b, const EngEmp_ParamBlock& o, int gap) {
        // NextDiff gets start and length back on each call and continues behind the run they
        // describe. Both therefore begin at 0 and are not touched inside the loop.
        std::vector<std::pair<int, int>> found;
        int start = 0, length = 0;
        while (EngEmp_ParamBlock_NextDiff(b, start, length, o, gap)) found.emplace_back(start, length);
        return found;
    };
    EXPECT_EQ(runs(block, older, 8), (std::vector<std::pair<int, int>>{{2, 1}, {15, 1}}));
    // Twelve equal bytes are more than a gap of 8 but not more than 20. The second call therefore
    // joins both differences into one run from 2 to 15, 14 bytes long.
    EXPECT_EQ(runs(block, older, 20), (std::vector<std::pair<int, int>>{{2, 14}}));
    EXPECT_EQ(runs(older, older, 8), (std::vector<std::pair<int, int>>{}));

    EngEmp_ParamBlock shorter;
    shorter.bytes.assign(older.bytes.begin(), older.bytes.begin() + 10);
    // Bytes the other block does not have count as different, so the tail from 10 to 15 is one run
    // of 6.
    EXPECT_EQ(runs(older, shorter, 8), (std::vector<std::pair<int, int>>{{10, 6}}));
    EXPECT_EQ(runs(shorter, older, 8), (std::vector<std::pair<int, int>>{})) << "only this block's bytes count";
}

TEST(ParamBlockTest, ReadOutsideTheBlockGivesZeros) {
    EngEmp_ParamBlock block;
    block.bytes = {1, 2, 3};
    // Left unset on purpose of the check: the zeros expected below have to be written by the read
    // itself.
    std::uint8_t out[6];
    // Offset -2 puts block byte 0 at out[2]; the two places in front and the one behind byte 2
    // become 0.
    EngEmp_ParamBlock_Read(block, -2, out);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{0, 0, 1, 2, 3, 0}));
    EngEmp_ParamBlock other;
    other.bytes = {1, 2, 3};
    EXPECT_TRUE(EngEmp_ParamBlock_Equals(block, other));
    // The size counts in a comparison, even if the extra byte is 0.
    other.bytes.push_back(0);
    EXPECT_FALSE(EngEmp_ParamBlock_Equals(block, other));
    // A negative size is taken as 0 here and does not throw, unlike the store's SetInstParamSize.
    EngEmp_ParamBlock_Resize(other, -4);
    EXPECT_EQ(other.GetSize(), 0);
}

// The dense copy of what a frame reads per instance stays equal to the records through random
// commands, destroys and reused ids included.
TEST(StoreCoreTest, InstanceCoresFollowTheirRecords) {
    v3d_CEngEmpStore store;
    RandomCommands commands(11);
    commands.CreateAll(store);
    int withLists = 0;
    int withoutLists = 0;
    for (int step = 0; step < 3000; ++step) {
        commands.Send(store, 1);
        // The range runs past both ends of the usual ids, so the two getters must also agree on
        // when they return null.
        for (int id = -1; id <= 14; ++id) {
            const v3d_CEngEmpStoreInst* inst = store.GetInst(id);
            const v3d_CEngEmpStoreInstCore* core = store.GetInstCore(id);
            ASSERT_EQ(core != nullptr, inst != nullptr) << "id " << id << " at step " << step;
            if (inst == nullptr) continue;
            // Texture lists do not count for this flag: only parameters, animation modes and
            // animation positions do.
            const bool lists =
                inst->params.GetSize() > 0 || !inst->animModeIds.IsEmpty() || !inst->animPosIds.IsEmpty();
            ++(lists ? withLists : withoutLists);
            ASSERT_EQ(std::tuple(core->posId, core->parentId, core->modelId, core->shaderId, core->kindBits,
                                 core->ilkInt, core->group, core->propBits, core->hasLists),
                      std::tuple(inst->posId, inst->parentId, inst->modelId, inst->shaderId, inst->kindBits,
                                 inst->ilkInt, inst->group, inst->propBits, lists))
                << "id " << id << " at step " << step;
        }
    }
    // Guards against a run in which the flag had one value throughout and the comparison above
    // proved little.
    EXPECT_GT(withLists, 0);
    EXPECT_GT(withoutLists, 0);
}

}  // namespace
