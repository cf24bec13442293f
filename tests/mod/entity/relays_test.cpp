/*
 * Drives the inform and store relays by command and reads what reached a probe from CallLog(). An
 * inform relay sends its value at the moment a target is assigned. A store relay sends to its
 * configured target when told to track, and keeps a mark for a value not yet tracked. A log line
 * gives receiver, slot, sender, command and value, so route and payload are compared together as
 * text.
 */
#include "mod/entity/relays.h"

#include <cmath>
#include <limits>

#include "mod/entity/entity_fixture.h"

namespace {

using RelaysTest = EntityTest;

// NaN compares unequal even to itself, so storing it twice in a row counts as a change both times.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(RelaysTest, InformSendsTheValueOnceWhenATargetIsAssigned) {
    Probe* walker = AddProbe("walker");
    const v3d_FrmActorPtr look = Make("mod_entity.oninformlook", "name \"look\" cmd \"set_look\"", "look");
    const v3d_FrmActorPtr vel = Make("mod_entity.oninformvel", "name \"vel\" cmd \"\"", "vel");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("look"), look.Get());

    const v3d_FrmQuatf q{0, 0.6f, 0, 0.8f};
    look->callQuatf("c", nullptr, "set_look", q);
    vel->callVec3f("c", nullptr, "set_vel", {1, 2, 3});
    EXPECT_TRUE(CallLog().empty()) << "setting sends nothing";
    EXPECT_EQ(look->quatfCall("c", nullptr, "get_look"), q);

    // The value goes out with the assignment itself: look sends 0,0.6,0,0.8 here, and the identity
    // set two lines later adds nothing to the log.
    look->callActor("c", nullptr, "assign_inform", walker);
    vel->callActor("c", nullptr, "assign_inform", walker);
    look->callQuatf("c", nullptr, "set_look", {0, 0, 0, 1});
    vel->callActor("c", nullptr, "set_inform", walker);
    const std::vector<std::string> expected = {"walker callQuatf look set_look 0,0.6,0,0.8",
                                               "walker callVec3f vel  1,2,3"};
    EXPECT_EQ(CallLog(), expected) << "an empty command goes as it is; set_inform sends nothing";

    vel->vec3fCall("c", nullptr, "get_vel");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd") << "the inform velocity has no query";
}

TEST_F(RelaysTest, StoreSendsOnTrackAlwaysOrWhenModified) {
    const v3d_FrmVec3f a{1, 0, 0};
    // In the fourth row the first track sends the initial zero and clears the mark, "set" changes
    // the value and marks it, the second track sends again, and the third finds no mark: 2 sends,
    // mark off.
    const struct {
        std::vector<std::string> steps;  // "set" (a), "nan", "zero", "reset", "always", "modified"
        int sends;
        bool modified;
    } cases[] = {
        {{"modified"}, 1, false},  // starts modified: the initial value goes
        {{"modified", "modified"}, 1, false},
        {{"modified", "zero", "modified"}, 1, false},  // the stored value again is no change
        {{"modified", "set", "modified", "modified"}, 2, false},
        {{"modified", "reset", "modified"}, 2, false},  // reset marks even an unchanged value
        {{"always", "always"}, 2, false},
        {{"modified", "nan", "modified", "nan", "modified"}, 3, false},  // NaN never equals
        {{"set"}, 0, true},
    };
    AddProbe("walker");
    for (const auto& c : cases) {
        CallLog().clear();
        // Each row needs a new store, because the expected counts rest on the mark it has after
        // construction.
        const v3d_FrmActorPtr store =
            Make("mod_entity.storevel", "name \"\" track_target \"walker\" track_cmd \"set_vel\"", "store");
        for (const std::string& step : c.steps) {
            if (step == "set") store->callVec3f("c", nullptr, "set_vel", a);
            if (step == "zero") store->callVec3f("c", nullptr, "set_vel", {0, 0, 0});
            if (step == "nan") store->callVec3f("c", nullptr, "set_vel", {kNaN, 0, 0});
            if (step == "reset") store->call("c", nullptr, "reset");
            if (step == "always") store->call("c", nullptr, "track_always");
            if (step == "modified") store->call("c", nullptr, "track_modified");
        }
        EXPECT_EQ(static_cast<int>(CallLog().size()), c.sends) << c.steps.size() << " " << c.steps.back();
        EXPECT_EQ(dynamic_cast<v3d_CModEntityStoreVel*>(store.Get())->IsModified(), c.modified);
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(RelaysTest, StoreLookWithoutCommandClearsTheMarkAndSendsNothing) {
    AddProbe("walker");
    const v3d_CUtilPtr<v3d_CModEntityStoreLook> look = MakeAs<v3d_CModEntityStoreLook>(
        "mod_entity.storelook", "name \"look\" track_target \"walker\" track_cmd \"\"", "look");
    look->callQuatf("c", nullptr, "set_look", {0, 1, 0, 0});
    // Tracking clears the mark even though the empty track_cmd leaves nothing to send; an inform
    // relay, in contrast, sends its empty command.
    look->call("c", nullptr, "track_always");
    EXPECT_TRUE(CallLog().empty());
    EXPECT_FALSE(look->IsModified());
    EXPECT_EQ(look->quatfCall("c", nullptr, "get_look"), (v3d_FrmQuatf{0, 1, 0, 0}));
    look->call("c", nullptr, "reset");
    EXPECT_EQ(look->quatfCall("c", nullptr, "get_look"), v3d_FrmQuatf::Identity());
    look->call("c", nullptr, "set_loo");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd") << "a prefix is no command";
}

TEST_F(RelaysTest, StoredRelaysComeBackWithTargetValueAndMark) {
    Probe* walker = AddProbe("walker");
    v3d_FrmActorPtr store = Make("mod_entity.storelook", "name \"s\" track_target \"walker\" track_cmd \"look\"", "s");
    v3d_FrmActorPtr inform = Make("mod_entity.oninformvel", "name \"i\" cmd \"vel\"", "i");
    store->callQuatf("c", nullptr, "set_look", {0, 0, 0.6f, 0.8f});
    // Clears the mark, and the next value, being different, sets it again, so the relay is stored
    // while modified.
    store->call("c", nullptr, "track_always");
    store->callQuatf("c", nullptr, "set_look", {0, 0, 0.8f, 0.6f});
    inform->callVec3f("c", nullptr, "set_vel", {4, 5, 6});
    inform->callActor("c", nullptr, "set_inform", walker);
    CallLog().clear();

    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({walker, store, inform});
    ASSERT_EQ(rec.ErrorCount(), 0);
    // The test lets go of the originals first, because the loaded actors have the same names and
    // their log lines would look alike.
    probes.clear();
    store.Reset();
    inform.Reset();
    EXPECT_EQ(loadedScope->FindActor("s"), loaded[1].Get());
    EXPECT_TRUE(dynamic_cast<v3d_CModEntityStoreLook&>(*loaded[1]).IsModified());
    // This sends only if the mark came back, and the value must be the one set last, not the one
    // tracked before storing.
    loaded[1]->call("c", nullptr, "track_modified");
    loaded[2]->callActor("c", nullptr, "assign_inform", loaded[0].Get());
    const std::vector<std::string> expected = {"walker callQuatf s look 0,0,0.8,0.6", "walker callVec3f i vel 4,5,6"};
    EXPECT_EQ(CallLog(), expected);
}

}  // namespace
