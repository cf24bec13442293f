/*
 * Checks the stage that tells others about changes. Targets stay registered and hear of each
 * change by kind and id; watchers wait for one object or for a reset and are told once. Both write
 * into one shared journal, so its order shows who was called first, and an optional action inside
 * a call lets a test register or leave in the middle of a report. The first test sends each known
 * command through the stage, and the others look at order, reuse, reset and bad ids.
 */
#include "eng/emp/watch_stage.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/emp/emp_invoke.h"

namespace {

using Journal = std::vector<std::string>;

// Writes every call into a shared journal and runs an optional action inside it.
class RecordingTarget final : public v3d_CEngEmpWatchTarget {
public:
    // The journal is held by reference and shared, so it has to be declared before the targets and
    // watchers that write to it.
    RecordingTarget(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}

    void OnReset() override { Log("OnReset"); }
    void OnSimTime() override { Log("OnSimTime"); }
    void OnLocalTime() override { Log("OnLocalTime"); }
    void OnShader(int id) override { Log("OnShader", id); }
    void OnModel(int id) override { Log("OnModel", id); }
    void OnWave(int id) override { Log("OnWave", id); }
    void OnPosGen(int id) override { Log("OnPosGen", id); }
    void OnTex(int id) override { Log("OnTex", id); }
    void OnMode(int id) override { Log("OnMode", id); }
    void OnPos(int id) override { Log("OnPos", id); }
    void OnInst(int id) override { Log("OnInst", id); }
    void OnBox(int id) override { Log("OnBox", id); }
    void OnSound(int id) override { Log("OnSound", id); }

    std::function<void()> action;

private:
    void Log(const std::string& what) {
        m_journal.push_back(m_name + " " + what);
        // Runs after the entry is written, so whatever the action sets off appears behind it in
        // the journal.
        if (action) action();
    }
    void Log(const char* what, int id) { Log(what + (" " + std::to_string(id))); }

    std::string m_name;
    Journal& m_journal;
};

// Notes its name when told. It does not register again by itself; a test that wants this does it
// through the action.
class Watcher final : public v3d_CUtilNotify {
public:
    Watcher(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnNotify() override {
        m_journal.push_back(m_name);
        if (action) action();
    }
    std::function<void()> action;

private:
    std::string m_name;
    Journal& m_journal;
};

const v3d_CUtilStr kNone;
const v3d_EngTranslQuatf kMoved{{1, 2, 3}, {0, 0, 0, 1}};

}  // namespace

// The kind that each command reports, copied from the design's table of changes, not from the
// classification under test.
TEST(WatchStageTest, EveryCommandReachesTheTargetOfItsKind) {
    const std::map<std::string, std::vector<std::string>> byTarget = {
        {"OnReset", {"Reset"}},
        {"OnSimTime", {"AdvanceSimTime"}},
        {"OnLocalTime", {"AdvanceLocalTime"}},
        {"OnShader", {"CreateShader", "DestroyShader"}},
        {"OnModel", {"CreateModel", "DestroyModel"}},
        {"OnWave", {"CreateWave", "DestroyWave"}},
        {"OnPosGen", {"CreatePosGen", "DestroyPosGen"}},
        {"OnTex", {"CreateTex", "DestroyTex", "TexGoto", "TexPlayFrom"}},
        {"OnMode",
         {"CreateMode", "DestroyMode", "SetModeEnable", "SetModeProperty", "JumpModePhase", "MarkModeJump",
          "SetModeVel", "SetModeTarget"}},
        {"OnPos",
         {"CreatePos", "DestroyPos", "SetPosEnable", "IncPosJumpCount", "SetPosPosGen", "SetPosTransf",
          "SetPosParentCount", "SetPosParentAt", "SetPosModeCount", "SetPosModeAt", "SetPosSwitchCount",
          "SetPosSwitchAt", "SetPosModel", "SetPosPhys", "SetPosPhysState"}},
        {"OnInst",
         {"CreateInst",          "DestroyInst",      "SetInstKindBase",      "SetInstIlkInt",     "SetInstIlkStr",
          "SetInstGroup",        "SetInstParamSize", "SetInstParamData",     "SetInstPos",        "SetInstParent",
          "SetInstProperty",     "SetInstModel",     "SetInstShader",        "SetInstTexCount",   "SetInstTexAt",
          "SetInstTexModeCount", "SetInstTexModeAt", "SetInstAnimModeCount", "SetInstAnimModeAt", "SetInstAnimPosCount",
          "SetInstAnimPosAt",    "NotifyInstShader"}},
        {"OnBox", {"CreateBox", "DestroyBox", "SetBoxIlkInt", "SetBoxIlkStr", "SetBoxPos", "SetBoxBounds"}},
        {"OnSound",
         {"CreateSound", "DestroySound", "SetSoundPos", "SetSoundWave", "SetSoundProperty", "SetSoundGroup",
          "SetSoundEffect", "SetSoundModeCount", "SetSoundModeAt", "SetSoundRangeSizeVolume", "PlaySound",
          "StopSound"}},
    };
    std::map<std::string, std::string> expected;
    // Turns the table round, from target with its commands to command with its target, for the
    // lookup by name below.
    for (const auto& [target, names] : byTarget)
        for (const std::string& name : names) expected[name] = target;

    Journal journal;
    v3d_CEngEmpWatch watch;
    RecordingTarget target("t", journal);
    watch.AddTarget(target);
    int seen = 0;
    for (const EmpNamedCall& command : EmpAllCommands()) {
        journal.clear();
        // Each command gets id 5, which is the number expected behind the name of the target
        // method.
        command.call(watch, 5);
        const auto it = expected.find(std::string(command.name));
        // A command that is not in the table must reach no target at all, so a new one that
        // reports has to be entered above.
        if (it == expected.end()) {
            EXPECT_TRUE(journal.empty()) << command.name;
            continue;
        }
        ++seen;
        // A reset and the two clocks concern no single object, so their entries have no id.
        const bool kindWide = it->second == "OnReset" || it->second == "OnSimTime" || it->second == "OnLocalTime";
        EXPECT_EQ(journal, Journal{"t " + it->second + (kindWide ? "" : " 5")}) << command.name;
    }
    // Catches the opposite mistake: a name in the table that no command bears would otherwise go
    // unnoticed.
    EXPECT_EQ(seen, static_cast<int>(expected.size()));
    EXPECT_EQ(watch.GetPosAlias(3), 0);
}

TEST(WatchStageTest, WatchersAreToldOnceAndBeforeTheTargets) {
    Journal journal;
    v3d_CEngEmpWatch watch;
    RecordingTarget target("t", journal);
    watch.AddTarget(target);
    Watcher w("w", journal);

    watch.CreatePos(5, 1, kNone, kNone);
    watch.WatchPos(5, w);
    watch.SetPosTransf(5, kMoved);
    // The values are the same as before, yet the targets are told again: the stage reports
    // commands without comparing values.
    watch.SetPosTransf(5, kMoved);
    EXPECT_EQ(journal, (Journal{"t OnPos 5", "w", "t OnPos 5", "t OnPos 5"})) << "one-shot, reported unchanged";

    journal.clear();
    // The watcher is already released when it is called, so it can register anew. The new
    // registration must wait for the next change, or this would go on without end.
    w.action = [&] { watch.WatchPos(5, w); };  // re-registers from inside its call: told of the next change only
    watch.WatchPos(5, w);
    watch.SetPosEnable(5, false);
    watch.SetPosEnable(5, false);
    EXPECT_EQ(journal, (Journal{"w", "t OnPos 5", "w", "t OnPos 5"}));

    journal.clear();
    w.action = nullptr;
    // The watcher is still attached from its last call; registering it again does not lead to a
    // second entry.
    watch.WatchPos(5, w);
    watch.DestroyPos(5);
    watch.SetPosTransf(5, kMoved);
    EXPECT_EQ(journal, (Journal{"w", "t OnPos 5", "t OnPos 5"})) << "a destroy tells its watchers first";
    watch.WatchPos(5, w);
    EXPECT_FALSE(w.IsAttached()) << "the destroyed object takes no watcher";
}

TEST(WatchStageTest, RecreateAndResetDropWatchersWithoutACall) {
    Journal journal;
    v3d_CEngEmpWatch watch;
    RecordingTarget target("t", journal);
    watch.AddTarget(target);
    Watcher inst("inst", journal), mode("mode", journal), reset("reset", journal);

    watch.CreateInst(2, kNone, kNone);
    watch.WatchInst(2, inst);
    // Creating over a living id drops the old object's watcher without telling it, so the three
    // entries are the two creates and the group change.
    watch.CreateInst(2, kNone, kNone);
    EXPECT_FALSE(inst.IsAttached());
    watch.SetInstGroup(2, 1);
    EXPECT_EQ(journal, (Journal{"t OnInst 2", "t OnInst 2", "t OnInst 2"}));

    journal.clear();
    watch.CreateMode(3, kNone, kNone);
    watch.WatchMode(3, mode);
    watch.WatchInst(2, inst);
    watch.AttachResetNotify(reset);
    // The reset watcher is told before the target, while those of the mode and the instance are
    // released in silence.
    watch.Reset();
    EXPECT_EQ(journal, (Journal{"t OnMode 3", "reset", "t OnReset"}));
    EXPECT_FALSE(mode.IsAttached());
    EXPECT_FALSE(inst.IsAttached());
    journal.clear();
    watch.Reset();
    EXPECT_EQ(journal, Journal{"t OnReset"}) << "the reset watcher was one-shot too";
}

TEST(WatchStageTest, ATargetCannotWatchTheObjectItIsToldIsCreated) {
    Journal journal;
    v3d_CEngEmpWatch watch;
    RecordingTarget target("t", journal);
    Watcher w("w", journal);
    // The target tries to register the watcher at each box report, which shows at what point of a
    // command the box is there.
    target.action = [&] { watch.WatchBox(7, w); };
    watch.AddTarget(target);
    // The report comes before the new box can take a watcher, so the attempt is ignored.
    watch.CreateBox(7, kNone, kNone);
    EXPECT_FALSE(w.IsAttached());
    // For this change the watchers' turn is over when the targets are told, so the one attached
    // here hears of the next change and not of this one.
    watch.SetBoxIlkInt(7, 1);  // now the box exists while the target watches it
    target.action = nullptr;
    watch.SetBoxIlkInt(7, 2);
    EXPECT_EQ(journal, (Journal{"t OnBox 7", "t OnBox 7", "w", "t OnBox 7"}));
}

TEST(WatchStageTest, TargetsAreToldInRegistrationOrderAndMayLeave) {
    Journal journal;
    v3d_CEngEmpWatch watch, other;
    RecordingTarget a("a", journal), b("b", journal), c("c", journal);
    watch.AddTarget(a);
    watch.AddTarget(b);
    watch.AddTarget(c);
    watch.AddTarget(a);  // moves to the end
    watch.AdvanceSimTime(0.1f);
    EXPECT_EQ(journal, (Journal{"b OnSimTime", "c OnSimTime", "a OnSimTime"}));

    journal.clear();
    // The target leaves while the stage is going through its targets; a, which comes after it,
    // must still be told.
    b.action = [&] { b.LeaveWatch(); };
    // A target belongs to one stage at a time, so joining another takes it out of the first, and c
    // is missing from the entries below.
    other.AddTarget(c);  // taken from the first stage
    watch.AdvanceLocalTime(0.1f);
    watch.AdvanceLocalTime(0.1f);
    EXPECT_EQ(journal, (Journal{"b OnLocalTime", "a OnLocalTime", "a OnLocalTime"}));
    EXPECT_FALSE(b.IsWatching());
    EXPECT_TRUE(c.IsWatching());
}

TEST(WatchStageTest, AbsentObjectsAreIgnoredAndNegativeIdsThrowAfterTheTargets) {
    Journal journal;
    v3d_CEngEmpWatch watch;
    RecordingTarget target("t", journal);
    watch.AddTarget(target);
    Watcher w("w", journal);
    // The ids cover a negative one, 0, and two that no sound was created for; registering for them
    // does nothing and does not throw.
    for (int id : {-1, 0, 9, 1000}) watch.WatchSound(id, w);
    EXPECT_FALSE(w.IsAttached());
    watch.StopSound(1000);
    EXPECT_EQ(journal, Journal{"t OnSound 1000"}) << "a change of an absent object still reaches the targets";

    journal.clear();
    // The targets are told first and the id is checked afterwards, so a target must expect ids
    // that turn out to be invalid.
    EXPECT_THROW(watch.CreateSound(-1, kNone, kNone), v3d_CUtilMsg);
    EXPECT_THROW(watch.DestroySound(-2), v3d_CUtilMsg);
    EXPECT_EQ(journal, (Journal{"t OnSound -1", "t OnSound -2"}));
}
