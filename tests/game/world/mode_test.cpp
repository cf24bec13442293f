/*
 * Checks how mode velocities follow a travel speed and how a mode's state passes through a saved
 * game. The manager definition keeps registered modes with their reference speeds and sets
 * velocity and target on each when the speed changes. A mode object instead finds its mode through
 * a named actor, which therefore has to be made first, and copies the mode's values to and from a
 * save chunk. The fixture holds the actors it makes, and the cases compare the mode itself with
 * what was set, saved or loaded.
 */
#include <cfloat>

#include "frm/actor/call_helpers.h"
#include "game/world/mode_base.h"
#include "game/world/mode_manager.h"
#include "game/world/positions_fixture.h"

namespace {

using Mode = v3d_CUtilPtr<v3d_CEngMode>;

class ModeTest : public PositionsTest {
protected:
    // The manager case creates its actor from this module by name, so the module has to be
    // admitted before any case body runs.
    ModeTest() { disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr); }

    // Property 1 makes the mode cyclic, which decides whether a speed change also sends its target
    // to an end.
    Mode NewMode(float vel, int prop = 0) {
        Mode m = state->NewMode("test", "m");
        m->SetVel(vel);
        m->SetProperty(prop);
        return m;
    }
    /// A mode actor ("mod_engobj.mode") of the state and a mode object over it.
    v3d_CUtilPtr<world::ModeBase> Bound(const char* actor, const char* extra = "") {
        // The actor must exist before the mode object, which looks it up by this name. The id
        // below is fixed, so a case can bind one object this way; a second would ask for the same
        // id.
        made.push_back(Make("mod_engobj.mode", std::string("name \"") + actor + "\" state \"world\" " + extra, actor));
        return ModeObject(std::string("id 100400 mode_actor \"") + actor + "\"");
    }
    v3d_CUtilPtr<world::ModeBase> ModeObject(const std::string& config) {
        v3d_FrmActorPtr object = Make("mod_engobj_zantor.modebase", config, "modebase");
        made.push_back(object);
        return dynamic_cast<world::ModeBase*>(object.Get());
    }
};

TEST_F(ModeTest, SpeedSetsEveryModesVelocityFromItsReferenceSpeed) {
    const v3d_CUtilPtr<world::ModeManagerDef> def = new world::ModeManagerDef;
    const Mode walk = NewMode(0.5f, 1), turn = NewMode(2.0f), step = NewMode(1.0f, 1);
    def->Register(walk.Get(), 2.0f, "walk", 1, 4.0f);
    def->Register(turn.Get(), 3.0f, "turn", -1, 0.0f);
    def->Register(step.Get(), 1.0f, "step", 0, 1.5f);
    // A null mode is ignored without an entry, so four calls leave three entries.
    def->Register(nullptr, 1.0f, "none", 0, 1.0f);
    ASSERT_EQ(def->GetEntries().size(), 3U);

    // walk: 6 × 0.5 / 4 × 0.5 × factor 2; turn follows the speed; step: 6 × 0.5 / 1.5 × 1.
    def->SetSpeed(6.0f, 0.5f);
    EXPECT_FLOAT_EQ(walk->GetVel(), 0.75f);
    // With a reference speed of 0 there is nothing to divide by, so the velocity is speed times
    // factor, 6 × 3 = 18, and the mode's own velocity of 2 plays no part.
    EXPECT_FLOAT_EQ(turn->GetVel(), 18.0f);
    EXPECT_FLOAT_EQ(step->GetVel(), 2.0f);
    EXPECT_EQ(walk->GetTarget(), FLT_MAX);
    EXPECT_EQ(step->GetTarget(), FLT_MAX);

    def->SetSpeed(-6.0f, 0.5f);
    // The velocity is taken from the size of the speed, and its sign shows only in the target: -6
    // gives 0.75 again, but the target moves to -FLT_MAX.
    EXPECT_FLOAT_EQ(walk->GetVel(), 0.75f) << "the same velocity backwards";
    EXPECT_FLOAT_EQ(turn->GetVel(), 18.0f);
    EXPECT_EQ(walk->GetTarget(), -FLT_MAX);
    EXPECT_NE(turn->GetTarget(), -FLT_MAX) << "only cyclic modes are sent toward the end";

    def->SetSpeed(6.0f, 100.0f);
    EXPECT_FLOAT_EQ(turn->GetVel(), 18.0f) << "without reference speed the scale does not count";

    // Registering again replaces the entry, with the velocity of now as its base.
    def->Register(walk.Get(), 1.0f, "run", 2, 2.0f);
    // The entry is replaced where it stands, so the count stays at three and the mode keeps its
    // first place in the order.
    ASSERT_EQ(def->GetEntries().size(), 3U);
    EXPECT_EQ(def->GetEntries()[0].mode.Get(), walk.Get()) << "in the order of registration";
    EXPECT_EQ(def->Find(walk.Get())->name, "run");
    EXPECT_FLOAT_EQ(def->Find(walk.Get())->baseVelocity, 150.0f) << "6 × 100 / 4 × 0.5 × 2, the last speed's";
    EXPECT_EQ(def->Find("run")->tag, 2);
}

TEST_F(ModeTest, TheManagerAnswersANewRegistry) {
    const v3d_FrmActorPtr manager = Make("mod_action_zantor.modemanager", "name \"modemgr\"");
    const v3d_CUtilPtr<world::ModeManagerDef> def =
        FrmActorUtil_CallObj<world::ModeManagerDef>(rec.Handler(), "t", manager, nullptr, "get_modemgr");
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->GetEntries().empty());
    EXPECT_EQ(scope->FindActor("modemgr"), manager.Get());
    // A command the manager does not know answers null and is reported, and that is the one report
    // of this case.
    EXPECT_FALSE(manager->objCall("t", nullptr, "get_modeobj"));
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(ModeTest, AModeObjectSavesItsModeAndLoadsItBack) {
    const auto object = Bound("door", "vel 0.5 cyclic 1");
    ASSERT_TRUE(object->GetModeObj());
    EXPECT_EQ(object->GetRefVelocity(), 0.5f) << "the mode actor's \"get_vel\"";
    EXPECT_EQ(world::ObjectManager::Get()->GetObject(100400), object.Get());
    const Mode mode = object->GetModeObj();
    mode->JumpPhase(0.25f);
    mode->SetTarget(0.75f);
    mode->SetEnable(true);

    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    object->Save(*save);
    std::vector<std::string> names;
    for (const auto& field : save->GetChunk()->m_Fields) names.emplace_back(field->m_Name.View());
    EXPECT_EQ(names, (std::vector<std::string>{"phase", "target", "enable", "velocity", "prop"}));

    // Every saved value is changed first, so each expectation after the load can only hold if that
    // value was really restored.
    mode->SetProperty(0);
    mode->JumpPhase(0.9f);
    mode->SetTarget(0.1f);
    mode->SetEnable(false);
    mode->SetVel(3.0f);
    const int jumps = mode->GetJumpCount();
    object->Load(*save);
    EXPECT_EQ(mode->GetProperty(), 1);
    EXPECT_FLOAT_EQ(mode->GetPhase(), 0.25f);
    EXPECT_FLOAT_EQ(mode->GetTarget(), 0.75f);
    EXPECT_TRUE(mode->GetEnable());
    EXPECT_EQ(mode->GetVel(), 0.5f);
    EXPECT_GT(mode->GetJumpCount(), jumps) << "the phase jumps";

    // An empty chunk, and one that lacks a value, leave the mode as it is.
    for (const char* text :
         {"", "phase 0.5 target 0.5 enable 0 velocity 1.0", "phase 0.5 target 0.5 enable 0 velocity 1.0 prop 0.5"}) {
        // Loading is all or nothing. The second text lacks "prop" and the third gives it as a
        // fraction, so their valid phase of 0.5 and velocity of 1.0 must not be applied either.
        object->Load(*Saved(text));
        EXPECT_FLOAT_EQ(mode->GetPhase(), 0.25f) << text;
        EXPECT_EQ(mode->GetVel(), 0.5f) << text;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ModeTest, WithoutModeActorNothingIsSavedOrLoaded) {
    const auto missing = ModeObject("id 100401 mode_actor \"nobody\"");
    EXPECT_EQ(missing->GetModeActor(), nullptr);
    EXPECT_EQ(missing->GetRefVelocity(), 0.0f);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    missing->Save(*save);
    EXPECT_FALSE(save->HasFields());
    missing->Load(*Saved("phase 0.5 target 0.5 enable 0 velocity 1.0 prop 0"));
    v3d_FrmLines lines;
    missing->DumpInfo(lines);
    EXPECT_EQ(lines.GetCount(), 0);
    // The absent actor is reported once in total, although the object was queried, saved, loaded
    // and dumped in between.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});

    // An actor that answers something else than a mode is reported and counts as none.
    const auto liarBound = ModeObject("id 100402 mode_actor \"liar\"");
    EXPECT_FALSE(liarBound->GetModeObj());
    // The same save is used again on purpose: it was still empty after the first object, so any
    // field found now would come from this one.
    liarBound->Save(*save);
    EXPECT_FALSE(save->HasFields());
}

}  // namespace
