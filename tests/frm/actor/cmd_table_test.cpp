/*
 * Checks tables that map a command name to a small function, searched from the first row to the
 * first match. Lamp uses one table per slot and falls back to its base class when no row matches,
 * so its own vocabulary and the usual report for unknown commands work together. Dial shows the
 * same kind of lookup for a plain struct that is no actor. The tests cover duplicate names, names
 * that are only partly equal, and what happens to the answer when no row is found.
 */
#include "frm/actor/cmd_table.h"

#include <gtest/gtest.h>

#include <string>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace {

// An actor whose vocabulary is three tables, as a game actor declares its own.
class Lamp : public v3d_CFrmActor {
public:
    void call(V3D_FRM_SLOT_PARAMS()) override {
        // The functions capture nothing and get the lamp as an argument, so one constant table
        // serves all lamps. The second "on" row would set 99 but is never reached, because the
        // first one matches.
        static constexpr v3d_FrmCmdRow<Lamp> kRows[] = {
            {"on", [](Lamp& self, v3d_FrmCaller) { self.level = 1; }},
            {"off", [](Lamp& self, v3d_FrmCaller) { self.level = 0; }},
            {"on", [](Lamp& self, v3d_FrmCaller) { self.level = 99; }},
            {"who", [](Lamp& self, v3d_FrmCaller caller) { self.lastInfo = caller.info.GetChars(); }},
        };
        if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
    }
    void callIntInt(V3D_FRM_SLOT_PARAMS(, int param1, int param2)) override {
        static constexpr v3d_FrmCmdRow<Lamp, int, int> kRows[] = {
            {"set_range", [](Lamp& self, v3d_FrmCaller, int low, int high) { self.level = high - low; }},
        };
        if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param1, param2))
            v3d_CFrmActor::callIntInt(info, sender, cmd, param1, param2);
    }
    int intCall(V3D_FRM_SLOT_PARAMS()) override {
        static constexpr v3d_FrmValueRow<Lamp, int> kRows[] = {
            {"get_level", [](Lamp& self, v3d_FrmCaller) { return self.level; }},
        };
        // This start value never leaves the function: it is returned only after a row has run and
        // replaced it.
        int answer = -1;
        if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }
    v3d_FrmActorPtr actorCallAdmin(V3D_FRM_SLOT_PARAMS(, v3d_CFrmAdmin* adm)) override {
        // The third type is the slot's extra parameter, which the row receives after the caller.
        // The row's return type is written out so that it is the table's answer type.
        static constexpr v3d_FrmValueRow<Lamp, v3d_FrmActorPtr, v3d_CFrmAdmin*> kRows[] = {
            {"get_sender_in",
             [](Lamp&, v3d_FrmCaller caller, v3d_CFrmAdmin* scope) -> v3d_FrmActorPtr {
                 return scope != nullptr ? caller.sender : nullptr;
             }},
        };
        v3d_FrmActorPtr answer;
        if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer, adm)) return answer;
        return v3d_CFrmActor::actorCallAdmin(info, sender, cmd, adm);
    }

    // Starts at 5, a value no row sets as a constant, so the effect of "on" or "off" can be told
    // from no effect.
    int level = 5;
    std::string lastInfo;
};

}  // namespace

TEST(CmdTableTest, RunsTheFirstRowOfTheNameAndHandsOtherNamesOn) {
    Lamp lamp;
    lamp.call("test", nullptr, "on");
    EXPECT_EQ(lamp.level, 1) << "the first row of a name wins";
    lamp.callIntInt("test", nullptr, "set_range", 3, 10);
    // The range 3 to 10 was stored as 10 - 3 = 7.
    EXPECT_EQ(lamp.intCall("test", nullptr, "get_level"), 7);
    // A value row is handed the slot's parameters.
    const v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    const v3d_FrmActorPtr other = new Lamp;
    EXPECT_EQ(lamp.actorCallAdmin("test", other.Get(), "get_sender_in", scope.Get()).Get(), other.Get());
    EXPECT_EQ(lamp.actorCallAdmin("test", other.Get(), "get_sender_in", nullptr).Get(), nullptr);
    lamp.call("from the switch", nullptr, "who");
    EXPECT_EQ(lamp.lastInfo, "from the switch");

    // Names are compared whole and case-sensitively; the base reports what no row knows.
    EXPECT_THROW(lamp.call("test", nullptr, "On"), v3d_CUtilMsg);
    // "o" begins both "on" and "off" but equals neither. The next line tries the opposite, a name
    // one letter longer than its row.
    EXPECT_THROW(lamp.call("test", nullptr, "o"), v3d_CUtilMsg);
    EXPECT_THROW(lamp.intCall("test", nullptr, "get_levels"), v3d_CUtilMsg);
    // "get_level" is a row of intCall only; each slot searches its own table, so the name is
    // unknown here.
    EXPECT_THROW(lamp.actorCallAdmin("test", nullptr, "get_level", scope.Get()), v3d_CUtilMsg);

    EXPECT_EQ(lamp.level, 7);
}

namespace {

// A receiver of named inputs that are no slot's commands, as an interface's screen takes them.
struct Dial {
    int value = 0;
};

// The order of the rows matters to the test: the second "set" at index 2 must lose to the first,
// and the empty name sits last, at index 4, where the test expects it.
constexpr v3d_FrmNamedRow<Dial, bool, int> kDialRows[] = {
    {"set",
     [](Dial& self, int v) {
         self.value = v;
         return true;
     }},
    {"add",
     [](Dial& self, int v) {
         self.value += v;
         return true;
     }},
    {"set",
     [](Dial& self, int) {
         self.value = -1;
         return true;
     }},
    {"busy", [](Dial&, int) { return false; }},
    {"",
     [](Dial& self, int) {
         self.value = 100;
         return true;
     }},
};

}  // namespace

TEST(CmdTableTest, NamedRowsMatchTheWholeViewAndLeaveTheAnswerWithoutOne) {
    Dial dial;
    bool answer = false;
    // There are two results: the return value says whether a row was found, and answer takes what
    // that row returned.
    EXPECT_TRUE(v3d_FrmRunNamed(kDialRows, dial, "set", answer, 4));
    EXPECT_TRUE(answer);
    EXPECT_EQ(dial.value, 4) << "the first row of a name wins";

    // A view need not end in a zero: only its own characters are compared, whole.
    const std::string_view text = "address";
    // The view holds just "add" out of "address", so the add row runs and 4 + 3 gives 7.
    EXPECT_TRUE(v3d_FrmRunNamed(kDialRows, dial, text.substr(0, 3), answer, 3));
    EXPECT_EQ(dial.value, 7);
    EXPECT_EQ(v3d_FrmFindName(kDialRows, text), nullptr);
    EXPECT_EQ(v3d_FrmFindName(kDialRows, "ad"), nullptr);
    EXPECT_EQ(v3d_FrmFindName(kDialRows, "Set"), nullptr);

    // A row's own answer comes back; a name without a row leaves the answer as it was.
    EXPECT_TRUE(v3d_FrmRunNamed(kDialRows, dial, "busy", answer, 0));
    // The row was found, hence true above, but its own answer is false.
    EXPECT_FALSE(answer);
    // Set to true first, so that an unwanted write of false or of a default would be noticed.
    answer = true;
    EXPECT_FALSE(v3d_FrmRunNamed(kDialRows, dial, "reset", answer, 0));
    EXPECT_TRUE(answer);
    EXPECT_EQ(dial.value, 7);

    // The empty name is a name like any other.
    EXPECT_EQ(v3d_FrmFindName(kDialRows, std::string_view()), &kDialRows[4]);
    // The first four rows leave out the empty name at index 4, so the search finds nothing and
    // gives null; an empty name does not match just any row.
    EXPECT_EQ(v3d_FrmFindName(std::span<const v3d_FrmNamedRow<Dial, bool, int>>(kDialRows).first(4), ""), nullptr);
}
