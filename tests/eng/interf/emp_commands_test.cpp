/*
 * Checks the command table `v3d_EngEmpCommands` and the stages built on its macro list. The table
 * is held against two hand-written lists, one giving order and command bytes, the other giving the
 * argument kinds that are written after each byte. The remaining tests drive real stages: calls go
 * into a `Relay`, which forwards them to an `EmpRecorder`, and the recorder's lines of text are
 * compared with the expected ones. Changing the command list therefore means updating both
 * hand-written lists here as well.
 */
#include "eng/interf/emp_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <string>
#include <vector>

#include "eng/interf/emp_base.h"
#include "eng/interf/emp_recorder.h"
#include "eng/interf/emp_values.h"

namespace {

// The operations of the interface in their fixed order with their command bytes, written out by hand
// from the command list of the design, not from the table under test. 0: never written.
struct NamedCode {
    const char* name;
    int code;
};
// The position of an entry counts as much as its content: entry i is compared with table row i,
// with slot i + 2 and with the i-th line a recorder receives.
const NamedCode kExpectedCommands[] = {
    {"Reset", 1},
    {"SetResBase", 2},
    {"ExecBlock", 3},
    {"AdvanceSimTime", 4},
    {"AdvanceLocalTime", 0},
    {"CreateShader", 5},
    {"DestroyShader", 6},
    {"CreateModel", 7},
    {"DestroyModel", 8},
    {"CreateWave", 9},
    {"DestroyWave", 10},
    {"CreatePosGen", 11},
    {"DestroyPosGen", 12},
    {"CreateTex", 13},
    {"DestroyTex", 14},
    {"TexGoto", 15},
    {"TexPlayFrom", 16},
    {"CreateMode", 17},
    {"DestroyMode", 18},
    {"SetModeEnable", 19},
    {"SetModeProperty", 20},
    {"JumpModePhase", 21},
    {"MarkModeJump", 22},
    {"SetModeVel", 23},
    {"SetModeTarget", 24},
    {"CreatePos", 25},
    {"DestroyPos", 26},
    {"SetPosEnable", 27},
    {"IncPosJumpCount", 28},
    {"SetPosPosGen", 29},
    {"SetPosTransf", 30},
    {"SetPosParentCount", 31},
    {"SetPosParentAt", 32},
    {"SetPosModeCount", 33},
    {"SetPosModeAt", 34},
    {"SetPosSwitchCount", 35},
    {"SetPosSwitchAt", 36},
    {"SetPosModel", 37},
    {"SetPosPhys", 38},
    {"SetPosPhysState", 39},
    {"CreateInst", 40},
    {"DestroyInst", 41},
    {"SetInstKindBase", 42},
    {"SetInstIlkInt", 43},
    {"SetInstIlkStr", 44},
    {"SetInstGroup", 45},
    {"SetInstParamSize", 46},
    {"SetInstParamData", 47},
    {"SetInstPos", 48},
    {"SetInstParent", 49},
    {"SetInstProperty", 50},
    {"SetInstModel", 51},
    {"SetInstShader", 52},
    {"SetInstTexCount", 53},
    {"SetInstTexAt", 54},
    {"SetInstTexModeCount", 55},
    {"SetInstTexModeAt", 56},
    {"SetInstAnimModeCount", 57},
    {"SetInstAnimModeAt", 58},
    {"SetInstAnimPosCount", 59},
    {"SetInstAnimPosAt", 60},
    {"NotifyInstShader", 61},
    {"CreateBox", 62},
    {"DestroyBox", 63},
    {"SetBoxIlkInt", 64},
    {"SetBoxIlkStr", 65},
    {"SetBoxPos", 66},
    {"SetBoxBounds", 67},
    {"CreateSound", 68},
    {"DestroySound", 69},
    {"SetSoundPos", 70},
    {"SetSoundWave", 71},
    {"SetSoundProperty", 72},
    {"SetSoundGroup", 73},
    {"SetSoundEffect", 74},
    {"SetSoundModeCount", 75},
    {"SetSoundModeAt", 76},
    {"SetSoundRangeSizeVolume", 77},
    {"PlaySound", 78},
    {"StopSound", 79},
    {"SetPosAlias", 0},
    {"GetPosAlias", 0},
};

TEST(EngEmpCommandsTest, EightyFourOperationsInTheirFixedOrderWithTheirBytes) {
    EXPECT_EQ(v3d_EngEmpSlotCount, 84) << "destructor, Destroy and the commands";
    // Has to stop the test on a mismatch, because the loop below indexes the hand-written list up
    // to the table's count.
    ASSERT_EQ(v3d_EngEmpCommandCount, static_cast<int>(std::size(kExpectedCommands)));
    for (int i = 0; i < v3d_EngEmpCommandCount; ++i) {
        const v3d_CEngEmpCommandInfo& row = v3d_EngEmpCommands[i];
        EXPECT_EQ(row.name, kExpectedCommands[i].name) << "slot " << row.slot;
        EXPECT_EQ(row.code, kExpectedCommands[i].code) << row.name;
        // Slots 0 and 1 belong to the destructor and `Destroy`, so Reset at index 0 has slot 2 and
        // GetPosAlias at index 81 has slot 83.
        EXPECT_EQ(row.slot, i + 2) << row.name;
    }
    // The fan-out passes slots 2 to 81, Reset to StopSound; the last two are the alias operations.
    EXPECT_EQ(v3d_EngEmpCommands[79].name, "StopSound");
    EXPECT_EQ(v3d_EngEmpCommands[79].slot, 81);
    EXPECT_EQ(v3d_EngEmpCommands.back().slot, 83);

    std::set<std::string_view> names;
    std::set<int> codes;
    int written = 0;
    for (const v3d_CEngEmpCommandInfo& row : v3d_EngEmpCommands) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        if (row.code == 0) continue;
        ++written;
        EXPECT_TRUE(codes.insert(row.code).second) << row.name;
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(v3d_EngEmpFindCode(row.code), &row);
    }
    // The written commands are numbered 1 to 79 without gaps, in slot order.
    EXPECT_EQ(written, 79);
    // The set is sorted and holds 79 distinct codes, so a smallest of 1 and a largest of 79 leave
    // no room for a gap.
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), v3d_EngEmpMaxCode);
    EXPECT_EQ(v3d_EngEmpMaxCode, 79);
    // 0 matters most here: three rows carry it, yet looking it up must not return any of them.
    for (int bad : {-1, 0, 80, 255}) EXPECT_EQ(v3d_EngEmpFindCode(bad), nullptr) << bad;

    int sent = 0, local = 0;
// The list macro takes one macro for the operations that are sent and one for those that stay
// local. Expanding each to an increment counts the entries at their source, independently of the
// `code` field in the rows.
#define V3D_TEST_EMP_SENT(name, code, R, params, args, kinds) ++sent;
#define V3D_TEST_EMP_LOCAL(name, code, R, params, args, kinds) ++local;
    V3D_ENG_EMP_COMMANDS(V3D_TEST_EMP_SENT, V3D_TEST_EMP_LOCAL)
#undef V3D_TEST_EMP_SENT
#undef V3D_TEST_EMP_LOCAL
    EXPECT_EQ(sent, 79);
    EXPECT_EQ(local, 3);

    EXPECT_EQ(static_cast<int>(v3d_EngEmpCode::SetInstParamSize), 46);
    EXPECT_EQ(static_cast<int>(v3d_EngEmpCode::SetInstParamData), 47);
}

// What the stream carries after each command byte, copied from the stream format's own table (which
// groups the commands by their encoding) rather than from the command list.
TEST(EngEmpCommandsTest, WrittenArgumentsMatchTheStreamEncoding) {
    // `bytes` names the kinds of the written arguments in order, joined by single spaces; it is
    // empty for a command that is only its byte.
    const struct {
        const char* bytes;
        std::vector<int> codes;
    } groups[] = {
        {"", {1}},
        {"text", {2}},
        {"text text int", {3}},
        {"float", {4}},
        {"int text", {5, 7, 9, 11, 13, 17, 40, 62, 68, 38, 44, 65, 74}},
        {"int int text", {25}},
        {"int", {6, 8, 10, 12, 14, 18, 22, 26, 28, 41, 61, 63, 69, 79}},
        {"int float", {15, 16, 21, 23}},
        {"int float float", {24, 78}},
        {"int float float float", {77}},
        {"int bool", {19, 27}},
        {"int int",
         {20, 29, 31, 33, 35, 37, 42, 43, 45, 46, 48, 49, 50, 51, 52, 53, 55, 57, 59, 64, 66, 70, 71, 72, 73, 75}},
        {"int int int", {32, 34, 36, 54, 56, 58, 60, 76}},
        {"int transform", {30}},
        {"int transform transform", {39}},
        {"int vector vector", {67}},
        {"int int bytes", {47}},
    };
    // Indexed by the numeric value of `v3d_EngEmpArg`, so the names must stay in the order of that
    // enum. "context" and "object" hold their places even though no group expects them.
    const char* const kindNames[] = {"int",       "float",  "bool",  "text",  "context",
                                     "transform", "vector", "bytes", "object"};

    std::set<int> seen;
    for (const auto& group : groups) {
        for (int code : group.codes) {
            EXPECT_TRUE(seen.insert(code).second) << code;
            const v3d_CEngEmpCommandInfo* row = v3d_EngEmpFindCode(code);
            ASSERT_NE(row, nullptr) << code;
            std::string bytes;
            // Arguments that are not written drop out of the text. CreateShader takes an int, a
            // context, a text and an object, and comes out as "int text".
            for (v3d_EngEmpArg kind : row->args)
                if (v3d_EngEmpArgIsWritten(kind))
                    bytes += (bytes.empty() ? "" : " ") + std::string(kindNames[static_cast<int>(kind)]);
            EXPECT_EQ(bytes, group.bytes) << row->name;
        }
    }
    // No code was repeated and each one was found in the table, so 79 entries cover all the
    // written commands.
    EXPECT_EQ(seen.size(), 79u) << "every command byte is in one group";

    // Create commands carry a context (never written); only those of shared definitions a ready object.
    for (const v3d_CEngEmpCommandInfo& row : v3d_EngEmpCommands) {
        const bool create = row.name.starts_with("Create");
        // The other Create commands, such as CreatePos or CreateMode, have a context but must have
        // no object argument.
        const bool withObject = row.name == "CreateShader" || row.name == "CreateModel" || row.name == "CreateWave" ||
                                row.name == "CreateTex";
        EXPECT_EQ(std::count(row.args.begin(), row.args.end(), v3d_EngEmpArg::Context), create ? 1 : 0) << row.name;
        EXPECT_EQ(std::count(row.args.begin(), row.args.end(), v3d_EngEmpArg::Object), withObject ? 1 : 0) << row.name;
    }
    // The one context that does travel is the block's own.
    EXPECT_EQ(v3d_EngEmpFindCode(3)->args[0], v3d_EngEmpArg::Text);
}

// Passes every command on to its target under its own name, written once from the table: the shape
// of every forwarding stage.
class Relay : public v3d_CEngEmpBase {
public:
    // Declarations here and bodies below expand from the same list, so a command added to the list
    // is forwarded without further edits.
    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DECLARE_OVERRIDE)
    v3d_CEngEmpBase* m_target = nullptr;  // not `target`: a command has a parameter of that name
};
// `params` and `args` bring their own parentheses. The `return` also suits commands without a
// result, as a void function may return a void expression.
#define V3D_TEST_EMP_RELAY(name, code, R, params, args, kinds) \
    R Relay::name params {                                     \
        return m_target->name args;                            \
    }
V3D_ENG_EMP_ALL_COMMANDS(V3D_TEST_EMP_RELAY)
#undef V3D_TEST_EMP_RELAY

template <class T>
T SampleValue() {
    // Pointers are null and everything else is value-initialized, so ints are 0 and bools false.
    // The callers check which operation arrives, not its values.
    if constexpr (std::is_pointer_v<T>)
        return nullptr;
    else
        return T{};
}
template <class R, class... P>
R CallWithSamples(v3d_CEngEmpBase& stage, R (v3d_CEngEmpBase::*op)(P...)) {
    // The parameter types are deduced from the member pointer. References are stripped so that a
    // temporary can be made for each, which lives until the call returns. Calling through the
    // member pointer still dispatches virtually, so the override of the actual stage runs.
    return (stage.*op)(SampleValue<std::remove_cvref_t<P>>()...);
}
void CallEveryCommand(v3d_CEngEmpBase& stage) {
// Taking the address by name alone requires that no command is overloaded in the base class.
#define V3D_TEST_EMP_CALL(name, code, R, params, args, kinds) CallWithSamples(stage, &v3d_CEngEmpBase::name);
    V3D_ENG_EMP_ALL_COMMANDS(V3D_TEST_EMP_CALL)
#undef V3D_TEST_EMP_CALL
}

TEST(EngEmpCommandsTest, BaseStageAcceptsEveryCommandAndAnswersNoAlias) {
    v3d_CEngEmpBase stage;
    CallEveryCommand(stage);
    // Asked again because `CallEveryCommand` discards the answers.
    EXPECT_EQ(stage.GetPosAlias(5), 0);
}

TEST(EngEmpCommandsTest, RelayPassesEveryCommandToTheSameSlot) {
    EmpRecorder recorder;
    Relay relay;
    relay.m_target = &recorder;
    CallEveryCommand(relay);
    // All 82 operations arrive, including the three that have no command byte. Stopping on a
    // mismatch keeps the index into the hand-written list in range.
    ASSERT_EQ(recorder.lines.size(), std::size(kExpectedCommands));
    for (size_t i = 0; i < recorder.lines.size(); ++i) {
        const std::string& line = recorder.lines[i];
        // A line without arguments, such as "Reset", has no space; `find` then returns npos and
        // `substr` takes the whole line. Counting spaces below works because the sample values
        // print without any, an empty byte span being "[]".
        EXPECT_EQ(line.substr(0, line.find(' ')), kExpectedCommands[i].name);
        // One recorded value per argument.
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '),
                  static_cast<std::ptrdiff_t>(v3d_EngEmpCommands[i].args.size()))
            << line;
    }
}

TEST(EngEmpCommandsTest, ArgumentsOfEveryKindArriveUnchanged) {
    EmpRecorder recorder;
    recorder.posAliasAnswer = 12;
    Relay relay;
    relay.m_target = &recorder;
    // Only storage with an address to pass along: relay and recorder never look inside, and the
    // recorder just tells null from non-null.
    alignas(16) std::byte definition[16]{};
    auto* shader = reinterpret_cast<v3d_CEngShaderDef*>(definition);
    // The 0x00 at the end shows that the length comes from the span and not from a terminator.
    const std::byte data[] = {std::byte{0x01}, std::byte{0xff}, std::byte{0x00}};

    relay.ExecBlock("level", "blocks/start", -7);
    relay.CreateShader(3, "level", "shaders#glass", shader);
    relay.CreateTex(4, "level", "tex", nullptr);
    relay.CreatePos(5, 2, "level", "");
    relay.SetModeEnable(6, true);
    // The recorder prints floats with the stream's default six significant digits, so -FLT_MAX
    // reads -3.40282e+38. The other fractions used here are short enough to print exactly.
    relay.SetModeTarget(6, -FLT_MAX, 0.25f);
    relay.SetPosTransf(5, {{1, -2, 3.5f}, {0, 0, 0.5f, 1}});
    relay.SetInstParamData(7, 2, data);
    relay.SetBoxBounds(8, {1, 2, 3}, {0.5f, 1, 1.5f});
    relay.PlaySound(9, 0.25f, v3d_EngEmpEndless);
    relay.SetSoundRangeSizeVolume(9, 20, 1.5f, 0.75f);
    // Checks the way back: the recorder's answer has to return through the relay. The query also
    // leaves the last expected line.
    EXPECT_EQ(relay.GetPosAlias(5), 12);

    const std::vector<std::string> expected = {
        "ExecBlock \"level\" \"blocks/start\" -7",
        "CreateShader 3 \"level\" \"shaders#glass\" obj",
        "CreateTex 4 \"level\" \"tex\" null",
        "CreatePos 5 2 \"level\" \"\"",
        "SetModeEnable 6 1",
        "SetModeTarget 6 -3.40282e+38 0.25",
        "SetPosTransf 5 (1,-2,3.5|0,0,0.5,1)",
        "SetInstParamData 7 2 [01 ff 00]",
        "SetBoxBounds 8 (1,2,3) (0.5,1,1.5)",
        "PlaySound 9 0.25 3.40282e+38",
        "SetSoundRangeSizeVolume 9 20 1.5 0.75",
        "GetPosAlias 5",
    };
    EXPECT_EQ(recorder.lines, expected);
}

TEST(EngEmpCommandsTest, JournalShowsTheOrderAcrossRecorders) {
    std::vector<std::string> journal;
    EmpRecorder first, second;
    first.label = "first";
    second.label = "second";
    // Each recorder's own `lines` would show only its own commands; the shared vector shows how
    // the two interleave.
    first.journal = second.journal = &journal;
    first.Reset();
    second.SetResBase("data");
    first.StopSound(4);
    const std::vector<std::string> expected = {"first: Reset", "second: SetResBase \"data\"", "first: StopSound 4"};
    EXPECT_EQ(journal, expected);
}

TEST(EngEmpCommandsTest, StageLeavesItsFanOutListWhenDestroyed) {
    // Declared outside the block so that the list outlives both stages and can be examined after
    // each has gone.
    v3d_CUtilDList targets;
    {
        EmpRecorder first;
        v3d_CUtilPtr<v3d_CEngEmpBase> second = new EmpRecorder;
        targets.Append(&first.GetFanOutNode());
        targets.Append(&second->GetFanOutNode());
        ASSERT_EQ(targets.GetCount(), 2);
        EXPECT_EQ(v3d_CEngEmpBase::FromFanOutNode(*targets.GetFirst()), &first);
        EXPECT_EQ(v3d_CEngEmpBase::FromFanOutNode(*targets.GetLast()), second.Get());
        // With a dot this is the smart pointer's `Reset`, not the stage's command of the same
        // name, which would need an arrow.
        second.Reset();  // the last reference: the stage is deleted
        EXPECT_EQ(targets.GetCount(), 1);
    }
    // `first` was destroyed at the end of the block and took its node out too: the count went from
    // 2 to 1 to 0.
    EXPECT_TRUE(targets.IsEmpty());
}

TEST(EngEmpCommandsTest, PropertyBitsHaveTheirCodedValues) {
    EXPECT_EQ(static_cast<int>(v3d_EngEmpModeProp::Cyclic), 1);
    EXPECT_EQ(static_cast<int>(v3d_EngEmpModeProp::LocalClock), 2);
    EXPECT_EQ(static_cast<int>(v3d_EngEmpSoundProp::Looped), 1);
    // 1 | 2 gives 3, which contains bit 2; the plain 2 tested below lacks bit 1.
    const int both = v3d_EngEmpModeProp::Cyclic | v3d_EngEmpModeProp::LocalClock;
    EXPECT_TRUE(v3d_EngEmpHas(both, v3d_EngEmpModeProp::LocalClock));
    EXPECT_FALSE(v3d_EngEmpHas(2, v3d_EngEmpModeProp::Cyclic));
    EXPECT_EQ(v3d_EngEmpAllGroups, ~0);
    // This and the next value are the largest finite float and double. The literals round to
    // exactly those values, so plain equality holds.
    EXPECT_EQ(v3d_EngEmpEndless, 3.4028235e38f);
    EXPECT_EQ(v3d_EngEmpNoTime, 1.7976931348623157e308);
}

}  // namespace
