// The external child: loading, the timing of reload requests with their notifications and global
// drops, deleting from inside the child, what survives a reload, and a restored extern.

#include "game/world/extern_child.h"

#include "game/base/hooks.h"
#include "game/world/bundle_fixture.h"
#include "game/world/location_model.h"
#include "game/world/locations_fixture.h"
#include "support/mutation.h"

namespace {

// Shares one extern, a hub that hears its notifications, and a hook that writes the global drops
// into the same log as the children's steps, so that a single comparison checks their order.
class ExternTest : public LocationsTest {
protected:
    ExternTest() {
        Res("a.qlm", "actor_type \"loctest.step\"\nactor_param { name \"kid_a\" }");
        Res("b.qlm", "actor_type \"loctest.step\"\nactor_param { name \"kid_b\" }");
        hub = AddProbe("hub");
        // Reads the child's name at the moment the hook runs, which shows whether the old child
        // was already gone when the drops happened.
        dropKey = base::ChildReloadHooks().Add([this] { StepLog().push_back("drops, child " + ChildName(watching)); });
    }
    // The hook captures this fixture, so it must be removed before the members it reads are
    // destroyed.
    ~ExternTest() override { base::ChildReloadHooks().Remove(dropKey); }

    // Makes the extern with kid_a as its child and the hub as its notify target; more is appended
    // as further configuration text. The returned pointer does not own the extern: it stays good
    // only while ext holds it, and a second call replaces both.
    zt_Extern* MakeExtern(std::string_view more = "") {
        ext = Make("mod_engobj_zantor.extern",
                   std::string("name \"loc\" res \"a.qlm\" deleg_name \"loc_del\" notify_target \"hub\" "
                               "notify_cmd_pre \"pre\" notify_cmd_post \"post\" ") +
                       std::string(more),
                   "ext");
        watching = As<zt_Extern>(ext);
        return watching;
    }
    /// The name of the extern's child, or "none".
    static std::string ChildName(const zt_Extern* e) {
        // A child of any class but Stepper also reads as "none", just as a missing extern does.
        auto* child = e != nullptr ? dynamic_cast<Stepper*>(e->GetChild()) : nullptr;
        return child != nullptr ? child->Label() : "none";
    }
    /// The notifications the hub heard, in order.
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        // Keeps the lines that start with "hub call" and cuts each down to its last word, the
        // command, so a line ending in " pre" becomes "pre".
        for (const std::string& line : CallLog())
            if (line.rfind("hub call", 0) == 0) out.push_back(line.substr(line.rfind(' ') + 1));
        return out;
    }

    std::string ChildName() const { return ChildName(watching); }

    Probe* hub = nullptr;
    // The extern whose child the drop hook names. A test that goes on with another extern has to
    // point this at it.
    zt_Extern* watching = nullptr;
    base::HookKey dropKey = 0;
    v3d_FrmActorPtr ext;
};

TEST_F(ExternTest, ADelayedLoadRunsTheOldChildOneMoreFrameThenSwapsWithNotificationsAndDrops) {
    zt_Extern* e = MakeExtern();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(ChildName(), "kid_a");
    EXPECT_TRUE(e->IsActive());
    EXPECT_EQ(scope->FindActor("loc_del"), e->GetDeleg());
    EXPECT_EQ(e->GetDeleg()->GetTypeName(), "mod_engobj_zantor.extern_del");
    EXPECT_EQ(e->GetDeleg()->GetTarget(), e->GetChild()) << "the delegate forwards to the child";

    e->callStr("t", hub, "load_delayed", "b.qlm");
    // The first frame only uses up the delay: the old child still steps with its 0.1 and nobody is
    // notified yet.
    e->Action(0.1f);
    EXPECT_EQ(StepLog(), std::vector<std::string>{"kid_a 0.1"}) << "the frame that counts the delay down";
    EXPECT_TRUE(Heard().empty());

    StepLog().clear();
    // The swap happens at the start of the second frame. The old child is torn down, the drops run
    // with no child present, and the new child already steps with this frame's full 0.2.
    e->Action(0.2f);
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"kid_a done", "drops, child none", "kid_b 0.2"}));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"pre", "post"}));
    EXPECT_EQ(e->strCall("t", nullptr, "get_res_name"), "b.qlm");
    EXPECT_EQ(e->GetDeleg()->GetTarget(), scope->FindActor("kid_b"));
    EXPECT_FALSE(e->IsRequestPending());
}

// Both requests arrive before a single frame, and the load must not be lost to the delete ahead of
// it. A frame of zero length is enough to carry requests out.
TEST_F(ExternTest, DeleteThenLoadInOneFrameLoadsTheNewResourceAndDeleteLeavesNoChild) {
    zt_Extern* e = MakeExtern();
    e->call("t", hub, "delete");
    e->callStr("t", hub, "load", "b.qlm");
    e->Action(0.0f);
    EXPECT_EQ(ChildName(), "kid_b");

    e->call("t", hub, "delete");
    e->Action(0.0f);
    EXPECT_FALSE(e->actorCall("t", nullptr, "get_child"));
    // The delegate outlives the child, so its target must be cleared, or it would forward calls to
    // an actor that is gone.
    EXPECT_EQ(e->GetDeleg()->GetTarget(), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, DeleteImmediatelyFromInsideTheChildUnloadsItBeforeTheCommandReturns) {
    zt_Extern* e = MakeExtern();
    // The count is static and covers all steppers, so the test compares it with its earlier value
    // instead of a fixed number.
    const int aliveBefore = Stepper::alive;
    bool goneDuringCall = false;
    // Runs in the middle of the child's own step. The extern must let go of the child before the
    // command returns, yet the child object has to last until its step is over, as its code is
    // still running. The lambda refers to locals of this test and is only reached through the
    // Action call below.
    dynamic_cast<Stepper*>(e->GetChild())->onAction = [&](Stepper& self) {
        ext->call("t", &self, "delete_immediately");
        goneDuringCall = e->GetChild() == nullptr;
    };
    e->Action(0.1f);
    EXPECT_TRUE(goneDuringCall);
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"kid_a 0.1", "kid_a done", "drops, child none"}));
    EXPECT_EQ(Stepper::alive, aliveBefore - 1) << "released once its step has ended";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"pre", "post"}));
}

// load_perform acts at once instead of waiting for a frame, so it cannot replace a living child;
// it reports an error that names the child and changes nothing.
TEST_F(ExternTest, LoadPerformWhileAChildExistsIsRefusedAndTheChildStays) {
    zt_Extern* e = MakeExtern();
    v3d_CFrmActor* before = e->GetChild();
    e->callStr("t", hub, "load_perform", "b.qlm");
    EXPECT_EQ(Codes(), std::vector<std::string>{"mod/core/mod_core_extern.cannot_load_now"});
    const std::string text(rec.errors[0].msg.FormatText().View());
    EXPECT_NE(text.find("before the current child \"" + std::string(before->GetName().View()) + "\""),
              std::string::npos)
        << text;
    EXPECT_EQ(e->GetChild(), before);

    // Clears the way for the second attempt. The one pre and post pair heard at the end comes from
    // this delete, not from the load.
    e->call("t", hub, "delete_immediately");
    e->callStr("t", hub, "load_perform", "b.qlm");
    EXPECT_EQ(ChildName(), "kid_b") << "without a child it loads at once";
    EXPECT_TRUE(Heard() == (std::vector<std::string>{"pre", "post"})) << "load_perform tells nobody";
}

TEST_F(ExternTest, TheExternsTearDownLeavesTheChildAlone) {
    zt_Extern* e = MakeExtern();
    e->DoneActor();
    // A torn down child would have logged "kid_a done", so an empty log shows that DoneActor was
    // not passed on.
    EXPECT_TRUE(StepLog().empty()) << "a location ends by being unloaded";
    EXPECT_EQ(ChildName(), "kid_a");
}

// The outside actor, its type name, the object it holds and the extern's own delegate must all
// come through three reloads, each of which unloads and reloads the child.
TEST_F(ExternTest, AReloadKeepsWhatLivesOutsideTheChild) {
    v3d_FrmActorPtr outside = Make("mod_engobj.pos", "name \"door_pos\"", "door");
    outside->callObj("t", nullptr, "set_posobj", pos.Get());
    zt_Extern* e = MakeExtern();
    v3d_CUtilEye<v3d_CFrmActor> watched = outside.Get();
    const v3d_CUtilStr typeBefore = outside->GetTypeName();

    for (int i = 0; i < 3; ++i) {
        e->call("t", hub, "reload");
        e->Action(0.0f);
    }
    EXPECT_EQ(ChildName(), "kid_a");
    EXPECT_EQ(watched.Get(), outside.Get());
    EXPECT_EQ(scope->FindActor("door_pos"), outside.Get());
    EXPECT_EQ(outside->GetTypeName(), typeBefore) << "the shared names it uses outlive the pool's clear";
    const v3d_FrmObjPtr held = outside->objCall("t", nullptr, "get_posobj");
    EXPECT_EQ(held.Get(), pos.Get());
    EXPECT_EQ(scope->FindActor("loc_del"), e->GetDeleg());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ExternTest, AReloadDropsTheLocationsModelBlockButNotTheDefinitionsMadeFromIt) {
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(BundleOf({{"room.smr", kRoom}}).bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    // Gives up the test's own hold on the bundle content, so that the check after the reload is
    // not helped by a reference kept here.
    content = {};
    // The definition has to be found while the block is still set; afterwards it must stand on its
    // own.
    const v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find("room.smr", "room");
    ASSERT_TRUE(def);
    zt_Extern* e = MakeExtern();
    e->call("t", hub, "reload");
    e->Action(0.0f);
    EXPECT_FALSE(world::LocationModel_GetBlock());
    EXPECT_EQ(def->GetTexName(true, 0), "stone.dds");
    // The room has 12 triangles of 3 indices each, 36 in all, and they are still readable after
    // the block has been dropped.
    EXPECT_EQ(def->GetModel().subMeshes[0].indices.size(), 36u);
}

TEST_F(ExternTest, AMissingOrEmptyResourceLeavesNoChildAndAQuietDelegate) {
    zt_Extern* e = MakeExtern("ignore_no_target 1");
    e->callStr("t", hub, "load", "missing.qlm");
    e->Action(0.0f);
    EXPECT_EQ(e->GetChild(), nullptr);
    // Forgets whatever the missing file caused, so that the count below concerns the delegate's
    // call alone.
    rec.errors.clear();
    e->GetDeleg()->call("t", hub, "anything");
    EXPECT_EQ(rec.ErrorCount(), 0) << "a quiet delegate drops calls while there is no child";
    Res("empty.qlm", "");
    e->callStr("t", hub, "load", "empty.qlm");
    e->Action(0.0f);
    EXPECT_EQ(e->GetChild(), nullptr);
}

// The request is made before the round trip and carried out after it, so the restored extern must
// keep both the resource name and the remaining delay.
TEST_F(ExternTest, ARestoredExternKeepsItsChildDelegateAndPendingRequest) {
    MakeExtern();
    ext->callStr("t", hub, "load_delayed", "b.qlm");
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip({ext, hub});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* restored = As<zt_Extern>(loaded[0]);
    ASSERT_NE(restored, nullptr);
    // Without this the drop hook would name the child of the original extern, which still has
    // kid_a, and the log below would not say "none".
    watching = restored;
    ASSERT_NE(restored->GetDeleg(), nullptr);
    EXPECT_EQ(loadedScope->FindActor("loc_del"), restored->GetDeleg());
    EXPECT_EQ(restored->GetDeleg()->GetTarget(), loadedScope->FindActor("kid_a"));
    EXPECT_TRUE(restored->IsRequestPending());

    StepLog().clear();
    restored->Action(0.0f);
    restored->Action(0.0f);
    // The restored delay runs as it does in an extern that was never saved: one more frame for the
    // old child, then the swap.
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"kid_a 0", "kid_a done", "drops, child none", "kid_b 0"}));
}

TEST_F(ExternTest, AChangedResourceFileTellsTheWatchTargetAndReloadsNothing) {
    zt_Extern* e = MakeExtern("watch_target \"hub\" watch_cmd \"changed\"");
    v3d_CFrmActor* before = e->GetChild();
    // The hub hears of the change without any frame in between, and the running child stays as it
    // was; acting on the news is left to the watch target.
    files->Change("a.qlm", "actor_type \"loctest.step\"\nactor_param { name \"kid_c\" }");
    EXPECT_EQ(Heard(), std::vector<std::string>{"changed"});
    EXPECT_EQ(e->GetChild(), before);

    e->call("t", hub, "delete");
    e->Action(0.0f);
    // The pre and post in the expected list come from the delete just above; this second change
    // adds nothing to them.
    files->Change("a.qlm", "actor_type \"loctest.step\"\nactor_param { name \"kid_d\" }");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"changed", "pre", "post"})) << "an unloaded file is no longer watched";
}

TEST_F(ExternTest, DamagedResourceFilesAreReportedAndSurvived) {
    zt_Extern* e = MakeExtern();
    const std::string text = "actor_type \"loctest.step\"\nactor_param { name \"kid_m\" state 1 }\n";
    const ResBytes image(text.begin(), text.end());
    // Loads one damaged image, gives it two frames and removes the result. Whether a child appears
    // is not checked, since a damaged file may still be readable; only the end state is, so each
    // image starts without a child left by the one before.
    const auto load = [&](std::span<const std::uint8_t> bytes) {
        files->files["m.qlm"] = ResBytes(bytes.begin(), bytes.end());
        e->callStr("t", hub, "load", "m.qlm");
        e->Action(0.01f);
        e->Action(0.01f);
        e->call("t", hub, "delete_immediately");
        EXPECT_EQ(e->GetChild(), nullptr);
    };
    const MutationReport mutations = RunMutations(image, 1912, 400, load);
    EXPECT_TRUE(mutations.failures.empty()) << mutations.Summary();
    const MutationReport truncations = RunTruncations(image, load);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
}

}  // namespace
