/*
 * Calls setters on the handles of an engine state and compares what reaches the recorder, as lines
 * of text, with the expected commands. Tests that look at commands call Record() first, since the
 * recorder hears nothing sent before it is added, and clear rec.lines between steps so that a list
 * holds one step's output. The numbers after a command's name begin with the object's id, which
 * starts at 1 for each kind, so the order in which handles are made is part of the expected texts.
 * Other checks read values back through the handles, or move time with AdvanceTime, so no test
 * waits on a real clock.
 */
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "eng/interf/emp_values.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/state/state_fixture.h"

namespace {

using HandleTest = StateFixture;

// Stands for "no end" where a duration is expected, as for a looped sound or a mode with velocity
// 0. It is also passed in as an extreme target and start position. In a recorded line it appears
// as 3.40282e+38.
constexpr float kLargest = std::numeric_limits<float>::max();

// Sorts setters into two groups by calling each twice with the same argument. A count of 1 means
// that the setter compares with the stored value and drops the repeat; 2 means that it sends
// regardless, as for counters, notices, and values such as the sound's range that are passed on
// unchecked.
TEST_F(HandleTest, SettersSendOnlyChangesExceptThoseThatAlwaysSend) {
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "m");
    v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("src", "p");
    v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("src", "i");
    v3d_CUtilPtr<v3d_CEngSound> sound = state->NewSound("src", "s");
    v3d_CUtilPtr<v3d_CEngBox> box = state->NewBox("src", "b");
    // The cases share five handles and leave their values behind. The checks after the loop build
    // on that: the kind bits stay at 6 and the switch list at three entries.
    const struct {
        const char* what;
        // Holds a single call; the loop below runs it two times.
        std::function<void()> twice;
        // Commands expected from both calls together.
        int sent;
    } cases[] = {
        {"mode enable", [&] { mode->SetEnable(true); }, 1},
        {"mode velocity", [&] { mode->SetVel(0.5F); }, 1},
        {"mode property", [&] { mode->SetProperty(1); }, 2},
        {"mode jump mark", [&] { mode->MarkJump(); }, 2},
        {"pos transform", [&] { pos->SetTransf(Moved(1, 2, 3)); }, 1},
        {"pos enable", [&] { pos->SetEnable(true); }, 1},
        {"pos jump count", [&] { pos->IncJumpCount(); }, 2},
        {"pos physics", [&] { pos->SetPhys("body"); }, 2},
        {"pos switch count", [&] { pos->SetSwitchCount(3); }, 1},
        {"pos parent count", [&] { pos->SetParentCount(2); }, 1},
        {"inst kind bits", [&] { inst->AddKindBaseBits(6); }, 1},
        {"inst ilk text", [&] { inst->SetIlkStr(v3d_CUtilStr(std::string_view("door"))); }, 1},
        {"inst group", [&] { inst->SetGroup(3); }, 1},
        {"inst parameter size", [&] { inst->SetParamSize(8); }, 1},
        {"inst shader notice", [&] { inst->NotifyShader(); }, 2},
        {"sound group", [&] { sound->SetGroup(3); }, 2},
        {"sound range", [&] { sound->SetRangeSizeVolume(1, 2, 3); }, 2},
        {"sound position", [&] { sound->SetPos(pos.Get()); }, 2},
        {"box ilk", [&] { box->SetIlkInt(5); }, 2},
        {"box position null", [&] { box->SetPos(nullptr); }, 2},
    };
    // Added after the handles are made, so their create commands are not heard.
    Record();
    for (const auto& c : cases) {
        rec.lines.clear();
        c.twice();
        c.twice();
        EXPECT_EQ(static_cast<int>(rec.lines.size()), c.sent) << c.what;
    }
    // From here the lines gather over four calls, and just two of them may send. With 6 stored,
    // removing 1 and adding 4 both give 6 again and stay silent; removing 2 gives 4, which is sent
    // as the whole new value and not as the changed bit.
    rec.lines.clear();
    inst->RemoveKindBaseBits(1);  // 6 has no bit 1
    inst->AddKindBaseBits(4);
    inst->RemoveKindBaseBits(2);
    // The value 0 is sent although a new entry might hold 0 anyway: growing the list from three to
    // six entries is itself a change. One slot command covers the growth, with no separate count
    // command.
    pos->SetSwitchAt(5, 0);  // beyond the three stored values
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"SetInstKindBase 1 4", "SetPosSwitchAt 1 5 0"}));
    EXPECT_EQ(pos->GetSwitchCount(), 6);
}

// Every setter that compares: the first call sends its one command, the same call again sends
// nothing, whether the value is a number, a text in a new buffer, a handle or a slot of a list.
TEST_F(HandleTest, ARecordingStageSeesNoCommandForAnUnchangedValue) {
    // The expected texts below contain ids, so the order here matters: pos is 1 and parent is 2,
    // and likewise inst is 1 and parentInst is 2. A new handle of the same kind put in between
    // would shift them.
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "m");
    v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("src", "p");
    v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("src", "parent");
    v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("src", "i");
    v3d_CUtilPtr<v3d_CEngInst> parentInst = state->NewInst("src", "parent");
    v3d_CUtilPtr<v3d_CEngModel> model = state->GetModel("src", "mbox");
    v3d_CUtilPtr<v3d_CEngShader> shader = state->GetShader("src", "plain");
    v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex("src", "wood");
    v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen("src", "gen");
    const auto text = [](const char* t) { return v3d_CUtilStr(std::string_view(t)); };  // a new buffer each time
    // The entries run in order on the same handles, and later ones rely on earlier ones. The kind
    // base goes from 6 to 14 (6 with 8 added) to 12 (14 without 2). The last two entries set null
    // where a texture and a parent were stored before; on an empty slot null would be no change
    // and nothing would be sent.
    const struct {
        std::function<void()> set;
        const char* sent;
    } cases[] = {
        {[&] { mode->SetEnable(true); }, "SetModeEnable 1 1"},
        {[&] { mode->SetVel(0.5F); }, "SetModeVel 1 0.5"},
        {[&] { mode->SetTarget(4); }, "SetModeTarget 1 4 0"},
        {[&] { mode->JumpPhase(0.25F); }, "JumpModePhase 1 0.25"},
        {[&] { mode->SetTargetShortest(2); }, "SetModeTarget 1 2 0.25"},
        {[&] { pos->SetEnable(true); }, "SetPosEnable 1 1"},
        {[&] { pos->SetTransf(Moved(1, 2, 3)); }, "SetPosTransf 1 (1,2,3|0,0,0,1)"},
        {[&] { pos->SetPosGen(gen.Get()); }, "SetPosPosGen 1 1"},
        {[&] { pos->SetModel(model.Get()); }, "SetPosModel 1 1"},
        {[&] { pos->SetParentCount(1); }, "SetPosParentCount 1 1"},
        {[&] { pos->SetParentAt(0, parent.Get()); }, "SetPosParentAt 1 0 2"},
        {[&] { pos->SetModeCount(2); }, "SetPosModeCount 1 2"},
        {[&] { pos->SetModeAt(1, mode.Get()); }, "SetPosModeAt 1 1 1"},
        {[&] { pos->SetSwitchCount(2); }, "SetPosSwitchCount 1 2"},
        {[&] { pos->SetSwitchAt(1, 7); }, "SetPosSwitchAt 1 1 7"},
        {[&] { inst->SetKindBase(6); }, "SetInstKindBase 1 6"},
        {[&] { inst->AddKindBaseBits(8); }, "SetInstKindBase 1 14"},
        {[&] { inst->RemoveKindBaseBits(2); }, "SetInstKindBase 1 12"},
        {[&] { inst->SetIlkInt(5); }, "SetInstIlkInt 1 5"},
        {[&] { inst->SetIlkStr(text("door")); }, "SetInstIlkStr 1 \"door\""},
        {[&] { inst->SetGroup(3); }, "SetInstGroup 1 3"},
        {[&] { inst->SetParamSize(8); }, "SetInstParamSize 1 8"},
        {[&] { inst->SetProperty(4); }, "SetInstProperty 1 4"},
        {[&] { inst->SetPos(pos.Get()); }, "SetInstPos 1 1"},
        {[&] { inst->SetParent(parentInst.Get()); }, "SetInstParent 1 2"},
        {[&] { inst->SetModel(model.Get()); }, "SetInstModel 1 1"},
        {[&] { inst->SetShader(shader.Get()); }, "SetInstShader 1 1"},
        {[&] { inst->SetTexCount(2); }, "SetInstTexCount 1 2"},
        {[&] { inst->SetTexAt(1, tex.Get()); }, "SetInstTexAt 1 1 1"},
        {[&] { inst->SetTexModeCount(1); }, "SetInstTexModeCount 1 1"},
        {[&] { inst->SetTexModeAt(0, mode.Get()); }, "SetInstTexModeAt 1 0 1"},
        {[&] { inst->SetAnimModeCount(1); }, "SetInstAnimModeCount 1 1"},
        {[&] { inst->SetAnimModeAt(0, mode.Get()); }, "SetInstAnimModeAt 1 0 1"},
        {[&] { inst->SetAnimPosCount(1); }, "SetInstAnimPosCount 1 1"},
        {[&] { inst->SetAnimPosAt(0, parent.Get()); }, "SetInstAnimPosAt 1 0 2"},
        {[&] { inst->SetTexAt(1, nullptr); }, "SetInstTexAt 1 1 0"},
        {[&] { inst->SetParent(nullptr); }, "SetInstParent 1 0"},
    };
    Record();
    for (const auto& c : cases) {
        rec.lines.clear();
        c.set();
        // Compares the whole list, so an extra command, such as a count sent along with a slot,
        // fails as well as a missing one.
        EXPECT_EQ(rec.lines, std::vector<std::string>{c.sent});
        rec.lines.clear();
        c.set();
        EXPECT_EQ(rec.lines, std::vector<std::string>{}) << "again: " << c.sent;
    }
}

// Every kind: a second holder keeps the object; the last release sends the kind's destroy command,
// and nothing else. A resource asked for twice by name is one object.
TEST_F(HandleTest, ARecordingStageSeesADestroyAtTheLastReleaseOnly) {
    using Make = std::function<v3d_CUtilPtr<v3d_CEngHandle>()>;
    // Each handle is returned as a pointer to the common base type, which lets one loop treat all
    // ten kinds alike. The id is 1 in every row because each kind has its own numbering and the
    // object is the first of its kind.
    const struct {
        Make make;
        const char* destroy;
    } cases[] = {
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->NewMode("src", "m")); }, "DestroyMode 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->NewPos("src", "p")); }, "DestroyPos 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->NewInst("src", "i")); }, "DestroyInst 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->NewBox("src", "b")); }, "DestroyBox 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->NewSound("src", "s")); }, "DestroySound 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->GetTex("src", "wood")); }, "DestroyTex 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->GetShader("src", "plain")); }, "DestroyShader 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->GetModel("src", "mbox")); }, "DestroyModel 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->GetWave("src", "beep")); }, "DestroyWave 1"},
        {[&] { return v3d_CUtilPtr<v3d_CEngHandle>(state->GetPosGen("src", "gen")); }, "DestroyPosGen 1"},
    };
    Record();
    for (const auto& c : cases) {
        v3d_CUtilPtr<v3d_CEngHandle> first = c.make();
        v3d_CUtilPtr<v3d_CEngHandle> second = first;
        // Drops what making the object sent, so that only the effect of the releases is left to
        // compare.
        rec.lines.clear();
        // The copy in second still counts as a holder, so this release must stay silent.
        first.Reset();
        EXPECT_EQ(rec.lines, std::vector<std::string>{}) << c.destroy;
        second.Reset();
        EXPECT_EQ(rec.lines, std::vector<std::string>{c.destroy});
    }
    // The loop has already destroyed a texture with id 1. This new one is expected to get id 1
    // again, as the last check shows, so a freed id can return and must not be kept as a lasting
    // name for an object.
    v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex("src", "wood");
    // The first argument differs on purpose: the lookup goes by the name alone, so both pointers
    // lead to one object with two holders.
    v3d_CUtilPtr<v3d_CEngTex> same = state->GetTex("other", "wood");
    EXPECT_EQ(tex.Get(), same.Get());
    rec.lines.clear();
    tex.Reset();
    EXPECT_EQ(rec.lines, std::vector<std::string>{});
    same.Reset();
    EXPECT_EQ(rec.lines, std::vector<std::string>{"DestroyTex 1"});
}

// A child holds its parent strongly. Dropping the outside pointer to the parent therefore sends
// nothing, and dropping the child releases both: first the child's command (id 2), then the
// parent's (id 1), which loses its last holder through the child's end.
TEST_F(HandleTest, LastReleaseDestroysTheObjectAfterTheHandlesItReferred) {
    v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("src", "parent");
    v3d_CUtilPtr<v3d_CEngPos> child = state->NewPos("src", "child");
    child->SetParentAt(0, parent.Get());
    EXPECT_EQ(child->GetParentCount(), 1) << "grown by the slot setter";
    Record();
    parent.Reset();
    EXPECT_TRUE(rec.lines.empty()) << "the child still holds its parent";
    child.Reset();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"DestroyPos 2", "DestroyPos 1"}));
}

// A refused change must leave no trace: the setter throws with a given key, sends no command of
// its own, and both the handles and the state's store keep their former values.
TEST_F(HandleTest, CycleOrForeignHandleThrowsAndChangesNothing) {
    v3d_CUtilPtr<v3d_CEngPos> grand = state->NewPos("src", "grand");
    v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("src", "parent");
    v3d_CUtilPtr<v3d_CEngPos> child = state->NewPos("src", "child");
    // Builds the chain child, parent, grand, so that making child the parent of grand closes a
    // loop over two steps. A check of the direct parent alone would miss that one.
    parent->SetParentAt(0, grand.Get());
    child->SetParentAt(0, parent.Get());
    v3d_CUtilPtr<v3d_CEngInst> i1 = state->NewInst("src", "i1");
    v3d_CUtilPtr<v3d_CEngInst> i2 = state->NewInst("src", "i2");
    i2->SetParent(i1.Get());
    // A second state numbers its objects by itself, so foreignPos has id 1 there just as grand has
    // here. The id cannot tell them apart; the check has to look at the state a handle belongs to.
    v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
    v3d_CUtilPtr<v3d_CEngPos> foreignPos = other->NewPos("src", "foreign");
    v3d_CUtilPtr<v3d_CEngMode> foreignMode = other->NewMode("src", "foreign");
    v3d_CUtilPtr<v3d_CEngInst> foreignInst = other->NewInst("src", "foreign");

    Record();
    // Several cases aim at slots that do not exist yet, such as parent slot 1 of child or mode
    // slot 0. If the list grew before the check threw, the counts read after the loop would show
    // it.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* key;
    } cases[] = {
        {"own parent", [&] { child->SetParentAt(1, child.Get()); }, "eng/user_imp/eng_pos.circular"},
        {"grandchild as parent", [&] { grand->SetParentAt(0, child.Get()); }, "eng/user_imp/eng_pos.circular"},
        {"own instance parent", [&] { i1->SetParent(i1.Get()); }, "eng/user_imp/eng_inst.circular"},
        {"child instance as parent", [&] { i1->SetParent(i2.Get()); }, "eng/user_imp/eng_inst.circular"},
        {"foreign parent", [&] { child->SetParentAt(0, foreignPos.Get()); },
         "eng/user_imp/eng_state_imp.state_mismatch"},
        {"foreign mode", [&] { child->SetModeAt(0, foreignMode.Get()); }, "eng/user_imp/eng_state_imp.state_mismatch"},
        {"foreign instance", [&] { i2->SetParent(foreignInst.Get()); }, "eng/user_imp/eng_state_imp.state_mismatch"},
        {"foreign sound position", [&] { state->NewSound("src", "s")->SetPos(foreignPos.Get()); },
         "eng/user_imp/eng_state_imp.state_mismatch"},
        {"foreign dependency", [&] { child->DependsOn(foreignPos.Get()); },
         "eng/user_imp/eng_state_imp.state_mismatch"},
    };
    for (const auto& c : cases) {
        rec.lines.clear();
        // ThrownKey gives an empty string when nothing is thrown, so a call that is wrongly
        // accepted fails here too.
        EXPECT_EQ(ThrownKey(c.change), c.key) << c.what;
        // The case with the sound makes a temporary one inside the call, so its create and destroy
        // commands are allowed. Any other line means that a refused change got through.
        for (const std::string& line : rec.lines)
            EXPECT_TRUE(line.starts_with("CreateSound") || line.starts_with("DestroySound")) << c.what << ": " << line;
    }
    EXPECT_EQ(child->GetParentCount(), 1);
    EXPECT_EQ(child->GetParentAt(0), parent.Get());
    EXPECT_EQ(child->GetModeCount(), 0);
    EXPECT_EQ(grand->GetParentCount(), 0);
    EXPECT_EQ(i1->GetParent(), nullptr);
    EXPECT_EQ(i2->GetParent(), i1.Get());
    // Asks the state by id instead of the handle, since the two could differ if only one of them
    // were rolled back.
    EXPECT_EQ(state->GetPosParentCount(grand->GetId()), 0) << "nothing reached the store";
    // Dependence follows the parents over more than one step, from child by way of parent to
    // grand, and does not hold in the other direction. Null is accepted and answers false, whereas
    // a foreign handle throws.
    EXPECT_TRUE(child->DependsOn(grand.Get()));
    EXPECT_FALSE(grand->DependsOn(child.Get()));
    EXPECT_FALSE(child->DependsOn(nullptr));
}

// A read may start before the block or run past its end: bytes outside come back as 0 and those
// inside land at their matching places.
TEST_F(HandleTest, ParamDataReadsZerosOutsideTheBlock) {
    v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("src", "i");
    const std::array<std::byte, 8> block{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                         std::byte{5}, std::byte{6}, std::byte{7}, std::byte{8}};
    // Writing eight bytes at offset 0 also sets the size; no call of SetParamSize is needed first.
    inst->SetParamData(0, block);
    ASSERT_EQ(inst->GetParamSize(), 8);
    // The result is not simply the number of bytes found. Offset 6 with 4 bytes delivers 7 and 8
    // but answers 0, because the range runs past the end, while offset -2 with 4 bytes answers 2
    // for the two bytes that lie inside.
    const struct {
        int offset;
        int count;
        int result;
        std::vector<int> bytes;
    } cases[] = {
        {6, 4, 0, {7, 8, 0, 0}},  {-2, 4, 2, {0, 0, 1, 2}},
        {10, 4, 0, {0, 0, 0, 0}}, {0, 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {-9, 2, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with 0xEE beforehand, so that a byte the read leaves untouched shows up as 238
        // instead of passing for a zero.
        std::vector<std::byte> out(static_cast<std::size_t>(c.count), std::byte{0xEE});
        EXPECT_EQ(inst->GetParamData(c.offset, out), c.result) << c.offset;
        std::vector<int> got;
        for (std::byte b : out) got.push_back(static_cast<int>(b));
        EXPECT_EQ(got, c.bytes) << c.offset;
    }
    Record();
    // A negative offset and an empty span are both ignored without a command. Writing is stricter
    // here than reading, which accepts a negative offset and delivers the part inside.
    inst->SetParamData(-1, block);
    inst->SetParamData(0, {});
    EXPECT_TRUE(rec.lines.empty());
}

// On a cyclic mode, phases one whole unit apart are the same place. From 0.9 to 0.1 the way up
// through 1.0 is 0.2 long and the way down 0.8, so the target sent is 1.1.
TEST_F(HandleTest, ModeTargetsGoTheShortWayOnCyclicModes) {
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "m");
    mode->SetEnable(true);
    mode->JumpPhase(0.9F);
    Record();
    // The mode is not cyclic yet, so the target goes out as given, 0.1, with the phase 0.9 behind
    // it.
    mode->SetTargetShortest(0.1F);
    mode->SetProperty(static_cast<int>(v3d_EngEmpModeProp::Cyclic));  // stops the mode at 0.9
    mode->JumpPhase(0.9F);                                            // phase and target are there
    mode->SetTargetShortest(0.1F);
    // An extreme input must still give a finite, small target; the expected command carries 0.
    mode->SetTargetShortest(kLargest);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"SetModeTarget 1 0.1 0.9", "SetModeProperty 1 1",
                                                   "SetModeTarget 1 1.1 0.9", "SetModeTarget 1 0 0.9"}));
    // Of the next four calls just the first Stop sends a line: it sets the target to the present
    // phase, 0.9, and this is what makes the second Stop a repeat.
    rec.lines.clear();
    mode->SetTarget(0.0F);  // already the target
    mode->Stop();           // holds the phase
    mode->Stop();           // already held
    mode->SetVel(0.0F);     // already 0
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"SetModeTarget 1 0.9 0.9"}));
    // The velocity is 0, and the duration is then reported as the largest float.
    EXPECT_EQ(mode->GetDuration(), kLargest);
}

// A start inside the wave sends the position and the time left, 0.25 and 1 - 0.25 = 0.75. A start
// at 2.5, past the end of the 1 s wave, becomes a stop. Once the sound is looped the same 2.5 is
// accepted and plays without end, but the largest float is still turned into a stop.
TEST_F(HandleTest, SoundPlaysForWhatIsLeftOfItsWave) {
    v3d_CUtilPtr<v3d_CEngSound> sound = state->NewSound("src", "s");
    Record();
    sound->PlayFrom(0);                                               // no wave
    v3d_CUtilPtr<v3d_CEngWave> wave = state->GetWave("src", "beep");  // the fake lasts 1 s
    sound->SetWave(wave.Get());
    // Removes the lines from the start without a wave and from setting the wave, which are not
    // checked here.
    rec.lines.clear();
    sound->PlayFrom(2.5F);
    sound->PlayFrom(0.25F);
    sound->SetProperty(static_cast<int>(v3d_EngEmpSoundProp::Looped));
    sound->PlayFrom(2.5F);
    sound->PlayFrom(kLargest);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"StopSound 1", "PlaySound 1 0.25 0.75", "SetSoundProperty 1 1",
                                                   "PlaySound 1 2.5 3.40282e+38", "StopSound 1"}));
    // After the refused start the sound is stopped, yet it keeps the position it was asked for and
    // has a duration of 0.
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPlayPos(), kLargest);
    EXPECT_EQ(sound->GetPlayDuration(), 0.0F);
    sound->PlayFrom(0.5F);
    // Advancing the state moves the position from 0.5 to 0.75, while the duration of a looped
    // sound does not shrink.
    state->AdvanceTime(0.25F);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_FLOAT_EQ(sound->GetPlayPos(), 0.75F);
    EXPECT_EQ(sound->GetPlayDuration(), kLargest);

    rec.lines.clear();
    // A negative slot is ignored; a slot past the end, as in the call below, grows the list, so
    // slot 2 makes three entries.
    sound->SetModeAt(-1, nullptr);
    EXPECT_TRUE(rec.lines.empty());
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "m");
    sound->SetModeAt(2, mode.Get());
    EXPECT_EQ(sound->GetModeCount(), 3);
}

// Goto places the texture and leaves it standing; PlayFrom lets it run with the state's time, so
// half a second after a start at 1 it is at 1.5.
TEST_F(HandleTest, TexturePlaysOnTheSimulationClock) {
    v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex("src", "anim");
    tex->Goto(2);
    EXPECT_FALSE(tex->IsPlaying());
    EXPECT_FLOAT_EQ(tex->GetPos(), 2);
    tex->PlayFrom(1);
    state->AdvanceTime(0.5F);
    EXPECT_TRUE(tex->IsPlaying());
    EXPECT_FLOAT_EQ(tex->GetPos(), 1.5F);
}

}  // namespace
