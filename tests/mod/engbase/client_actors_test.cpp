// The actors that attach to a client image: the view context and sound port actors, and the
// position-id and extra transformations.
#include <cmath>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/view/view_fakes.h"
#include "mod/engbase/client_mode.h"
#include "mod/engbase/client_transf.h"
#include "mod/engbase/sound_port_actor.h"
#include "mod/engbase/view_ctx_actor.h"
#include "mod/engbase/view_fixture.h"
#include "mod/engbase/view_port.h"

namespace {

// Tests actors that wait for "set_clientimageobj" and then build or read something through that
// image. Most tests send commands as the sender "test" and check both the actor's state and what
// its targets were told.
class ClientActorsTest : public EngViewTest {
protected:
    // Only the name varies; the target rectangle and projection are fixed values that let the port
    // be built without a report. The result is the general actor pointer, so a test that needs the
    // port's own methods has to cast it.
    v3d_FrmActorPtr MakeViewPort(const char* name) {
        const std::string config = std::string("name \"") + name +
                                   "\" target_neg_x 0.0 target_pos_x 1.0 target_neg_y 0.0 target_pos_y 1.0 "
                                   "target_neg_z 0.0 target_pos_z 1.0 next \"\" coupled 0 extconfig_actor \"\" "
                                   "extconfig_entry_proj \"\" extconfig_entry_param \"\" renderstat \"\" proj_ortho 0 "
                                   "proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 "
                                   "proj_pos_z 100.0";
        return Make("mod_engbase.viewport", config, name);
    }
    // Picks the hand-overs of a view context out of the log, in order. Only probes write such
    // lines: a real view port given the same context leaves none, and has to be checked through
    // its render context.
    std::vector<std::string> ViewCtxCalls() const {
        std::vector<std::string> calls;
        for (const std::string& line : CallLog()) {
            if (line.find("set_viewctxobj") != std::string::npos) calls.push_back(line);
        }
        return calls;
    }
};

TEST_F(ClientActorsTest, TheViewContextActorHandsEachImagesViewContextToItsTargets) {
    AddGfxEnv();
    const v3d_FrmActorPtr vp = MakeViewPort("vp");
    AddProbe("p");
    // "lost" is deliberately not created and stands between two existing targets, so the test also
    // shows that the target behind the gap is still served.
    const auto vc = MakeAs<v3d_CModEngBaseViewCtx>("mod_engbase.viewctx",
                                                   "name \"vc\" gfxenv \"gfxenv\" targets \"vp\" \"lost\" \"p\"", "vc");
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    // The report has to carry the place in the configuration text as well as the code.
    EXPECT_NE(rec.errors[0].msg.FormatText().View().find("cfg.qlm|1,"), std::string_view::npos)
        << rec.errors[0].msg.FormatText().View();
    EXPECT_EQ(vc->GetTargetCount(), 3) << "the missing one keeps its slot";
    // The cast is unchecked; it holds because MakeViewPort builds a "mod_engbase.viewport".
    auto& port = static_cast<v3d_CModEngBaseViewPort&>(*vp);

    // MakeImage() also fills the fixture's `image`, which the comparison below relies on.
    vc->callObj("test", nullptr, "set_clientimageobj", MakeImage());
    ASSERT_TRUE(vc->GetViewCtx());
    EXPECT_EQ(vc->GetViewCtx()->GetImage(), image.Get());
    // The port holds the very same object as the actor, not a second context for the same image.
    EXPECT_EQ(port.GetRenderCtx()->GetViewCtx(), vc->GetViewCtx());
    EXPECT_EQ(ViewCtxCalls(), std::vector<std::string>{"p callObj vc set_viewctxobj ptr"});
    vc->call("test", nullptr, "complete");

    // Something else, or nothing: the targets lose their view context.
    CallLog().clear();
    // An object of the wrong class is treated like null: the old context goes and no error is
    // reported.
    vc->callObj("test", nullptr, "set_clientimageobj", gfxEnv.Get());
    EXPECT_FALSE(vc->GetViewCtx());
    EXPECT_EQ(port.GetRenderCtx()->GetViewCtx(), nullptr);
    vc->callObj("test", nullptr, "set_clientimageobj", nullptr);
    // Two lines, although the context was already gone at the second call: each hand-over is
    // passed on, even when it changes nothing.
    EXPECT_EQ(ViewCtxCalls(),
              (std::vector<std::string>{"p callObj vc set_viewctxobj null", "p callObj vc set_viewctxobj null"}));
    vc->call("test", nullptr, "complete");
    // The one error is still the missing name from the start; "complete" reported nothing, with or
    // without a context.
    EXPECT_EQ(rec.ErrorCount(), 1) << rec.LastCode().View();
}

TEST_F(ClientActorsTest, AWrongEnvironmentOrNoneGivesNullViewContexts) {
    // An actor with the expected name that answers the expected command, but with a driver in
    // place of a graphics environment.
    Answerer& wrong = AddAnswerer("gfxenv");
    wrong.objCmd = "get_gfxenvobj";
    wrong.obj = driver.Get();
    AddProbe("p");
    const auto vc =
        MakeAs<v3d_CModEngBaseViewCtx>("mod_engbase.viewctx", "name \"vc\" gfxenv \"gfxenv\" targets \"p\"", "vc");
    // The class is checked while the actor is being made, before any image arrives.
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_util.call_obj_assert_type");
    EXPECT_FALSE(vc->GetGfxEnv());
    vc->callObj("test", nullptr, "set_clientimageobj", MakeImage());
    EXPECT_FALSE(vc->GetViewCtx());
    // The target is still called, with null, so it learns that there is no view context for this
    // image.
    EXPECT_EQ(ViewCtxCalls(), std::vector<std::string>{"p callObj vc set_viewctxobj null"});
}

TEST_F(ClientActorsTest, TheSoundPortMovesTheListenerOnlyOnUpdateFlushAndSuspend) {
    const v3d_CUtilPtr<FakeSoundEng> sound = new FakeSoundEng;
    // The sound port asks the actor named in its configuration for the engine with this command,
    // so the engine must be in place before the port is made.
    Answerer& holder = AddAnswerer("sound");
    holder.objCmd = "get_soundengobj";
    holder.obj = sound.Get();
    const auto port = MakeAs<v3d_CModEngBaseSoundPort>("mod_engbase.soundport",
                                                       "name \"ears\" soundeng \"sound\" exclude_mask 2", "ears");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    const v3d_FrmTranslQuatf start = port->GetTransf(nullptr);
    // The starting rotation takes the z axis to the y axis: (0, 0, 1) comes out with y = 1.
    EXPECT_NEAR(start.q.RotateVector({0, 0, 1}).y, 1, 1e-6f) << "turned as a view port's camera";

    // With an engine but no image, "update" makes no port and reports nothing.
    port->call("test", nullptr, "update");
    EXPECT_FALSE(port->GetSoundPort());
    port->callObj("test", nullptr, "set_clientimageobj", MakeImage());
    ASSERT_TRUE(port->GetSoundPort());
    // This only stores the transformation. The engine's counter stays at 0 until one of the
    // commands below passes it on.
    port->UpdateTransf(nullptr, {{1, 2, 3}, {0, 0, 0, 1}});
    EXPECT_EQ(sound->updates, 0) << "a new listener waits for the next update";
    for (const char* cmd : {"update", "flush", "suspend"}) port->call("test", nullptr, cmd);
    // One listener update for each of the three commands, so none of them skips the call because
    // the transformation is unchanged.
    EXPECT_EQ(sound->updates, 3);
    EXPECT_EQ(port->GetTransf(nullptr).t, (v3d_FrmVec3f{1, 2, 3}));

    port->callObj("test", nullptr, "set_clientimageobj", nullptr);
    EXPECT_FALSE(port->GetSoundPort());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ClientActorsTest, WithoutSoundEngineThereIsNoPortAndNothingIsReported) {
    // exclude_mask is missing here as well, and leaving it out is not an error.
    const auto port = MakeAs<v3d_CModEngBaseSoundPort>("mod_engbase.soundport", "name \"ears\" soundeng \"\"", "ears");
    port->callObj("test", nullptr, "set_clientimageobj", MakeImage());
    EXPECT_FALSE(port->GetSoundPort());
    // The same three commands that move the listener must do nothing when there is no port to move
    // it through.
    for (const char* cmd : {"update", "flush", "suspend"}) port->call("test", nullptr, cmd);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(ClientActorsTest, ThePositionIdTransformationShowsThePositionsTotalTransformation) {
    const auto show = MakeAs<v3d_CModEngBasePosIdTransf>("mod_engbase.posidtransf", "name \"show\"", "show");
    EXPECT_TRUE(show->GetTransf(nullptr).IsAllZero());
    MakeImage();
    // The position is made after the image and is still found through it.
    const v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", "p");
    pos->SetEnable(true);
    const float s = std::sqrt(0.5f);
    pos->SetTransf({{1, 2, 3}, {0, 0, s, s}});
    // The id may be chosen before the image: it is kept, and takes effect once the image arrives,
    // without being sent again.
    show->callInt("test", nullptr, "set_posid", pos->GetId());
    EXPECT_TRUE(show->GetTransf(nullptr).IsAllZero()) << "no image yet";
    show->callObj("test", nullptr, "set_clientimageobj", image.Get());
    const v3d_FrmTranslQuatf t = show->GetTransf(nullptr);
    EXPECT_EQ(t.t, (v3d_FrmVec3f{1, 2, 3}));
    EXPECT_NEAR(t.q.z, s, 1e-6f);
    show->call("test", nullptr, "reset");
    // "reset" puts the position id back to 0, so the actor no longer points at the position.
    EXPECT_EQ(show->GetPosId(), 0);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(ClientActorsTest, TheExtraTransformationAppendsItsEntryInTheReceivedFrame) {
    // The axis of "turn" has length 2 on purpose: it must be normalized, or q.z would be 2 · 0.707
    // = 1.414. "still" has an axis of length 0, which cannot be normalized, along with an angle
    // that must then have no effect.
    AddConfig(
        "turn { offset_x 1.0 offset_y 0.0 offset_z 0.0 axis_x 0.0 axis_y 0.0 axis_z 2.0 degree 90.0 }"
        "still { offset_x 0.0 offset_y 0.0 offset_z 5.0 axis_x 0.0 axis_y 0.0 axis_z 0.0 degree 90.0 }");
    AddProbe("vp");
    // Builds the actor for one entry of the configuration added above. Only the entry name differs
    // between the calls.
    auto make = [&](const char* entry) {
        return MakeAs<v3d_CModEngBaseExtraTransf>(
            "mod_engbase.extratransf",
            std::string("name \"x\" transf_target \"vp\" transf_cmd \"update_transf\" extconfig_actor \"cfg\" "
                        "extconfig_entry_extratransf \"") +
                entry + "\"",
            "x");
    };
    const auto turn = make("turn");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    EXPECT_NEAR(turn->GetExtra().q.z, 0.70710677f, 1e-6f);
    EXPECT_NEAR(turn->GetExtra().q.w, 0.70710677f, 1e-6f);
    EXPECT_EQ(turn->GetExtra().t, (v3d_FrmVec3f{1, 0, 0}));

    // Received: a quarter turn about z at (0, 0, 1). The offset (1, 0, 0) in that frame is (0, 1, 0);
    // the two quarter turns make a half turn.
    const float s = std::sqrt(0.5f);
    turn->UpdateTransf(nullptr, {{0, 0, 1}, {0, 0, s, s}});
    // Rotation by the product: (0, 0, s, s) times itself gives z = 2s² = 1 and w = s² - s² = 0.
    // Translation: (0, 0, 1) + (0, 1, 0) = (0, 1, 1). Adding the offset without turning it would
    // give (1, 0, 1).
    const v3d_FrmTranslQuatf total = turn->GetTotalTransf(nullptr);
    EXPECT_NEAR(total.t.x, 0, 1e-6f);
    EXPECT_NEAR(total.t.y, 1, 1e-6f);
    EXPECT_NEAR(total.t.z, 1, 1e-6f);
    EXPECT_NEAR(total.q.z, 1, 1e-6f);
    EXPECT_NEAR(total.q.w, 0, 1e-6f);
    // GetTransf still gives what was received; the extra part appears only in GetTotalTransf.
    EXPECT_EQ(turn->GetTransf(nullptr).t, (v3d_FrmVec3f{0, 0, 1}));
    ASSERT_EQ(CallLog().size(), 1u);
    // The target is told under the actor's own name and with the command from transf_cmd.
    EXPECT_EQ(CallLog()[0].rfind("vp callTranslquatf x update_transf ", 0), 0u) << CallLog()[0];

    const auto still = make("still");
    EXPECT_EQ(still->GetExtra().q, (v3d_FrmQuatf{0, 0, 0, 1})) << "no axis: no rotation";
    // The offset applies even though the rotation fell away.
    EXPECT_EQ(still->GetExtra().t, (v3d_FrmVec3f{0, 0, 5}));
    const auto missing = make("absent");
    // An entry that does not exist leaves the neutral values: no turn and no offset.
    EXPECT_EQ(missing->GetExtra().q, (v3d_FrmQuatf{0, 0, 0, 1}));
    EXPECT_EQ(missing->GetExtra().t, (v3d_FrmVec3f{0, 0, 0}));
}

TEST_F(ClientActorsTest, TheClientModeSteersAMarkedModeOfItsImageOnly) {
    const auto steer = MakeAs<v3d_CModEngBaseClientMode>("mod_engbase.clientmode", "name \"steer\"", "steer");
    MakeImage();
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("test", "door");
    const int id = mode->GetId();
    // Reads the phase from the image, which is where the steering has to show.
    auto phase = [&] { return image->GetModePhase(id); };

    // Without an image, or with mode id 0, nothing happens.
    steer->callInt("test", nullptr, "set_modeid", id);
    // "set_ctrl_off" is what marks the mode for steering. Sent without an image, the mark is lost
    // and not made up for later, so the phase set after the image arrives has no effect either.
    steer->call("test", nullptr, "set_ctrl_off");
    steer->callFloat("test", nullptr, "set_phase", 0.25f);
    steer->callObj("test", nullptr, "set_clientimageobj", image.Get());
    steer->callFloat("test", nullptr, "set_phase", 0.25f);
    EXPECT_EQ(phase(), 0.0f) << "the mode is not marked yet";
    steer->callInt("test", nullptr, "set_modeid", 0);
    // The mark belongs to the mode chosen at this moment. Choosing the real id afterwards does not
    // carry it over.
    steer->call("test", nullptr, "set_ctrl_off");
    steer->callInt("test", nullptr, "set_modeid", id);
    steer->callFloat("test", nullptr, "set_phase", 0.25f);
    EXPECT_EQ(phase(), 0.0f) << "id 0 marked nothing";

    steer->call("test", nullptr, "set_ctrl_off");
    // "set_phase_other" goes to the end that is farther away: 0.51 goes to 0, while 0 goes to 1.
    // The tie at exactly 0.5 goes to 1.
    const struct {
        const char* cmd;
        float before;
        float after;
    } jumps[] = {
        {"set_phase_end", 0, 1},       {"set_phase_start", 1, 0}, {"set_phase_other", 0.5f, 1},
        {"set_phase_other", 0.51f, 0}, {"set_phase_other", 0, 1},
    };
    for (const auto& j : jumps) {
        // Each row sets its own starting phase, so the rows do not depend on their order. The last
        // one leaves the phase at 1, which the checks after "set_ctrl_on" build on.
        steer->callFloat("test", nullptr, "set_phase", j.before);
        EXPECT_EQ(phase(), j.before);
        steer->call("test", nullptr, j.cmd);
        EXPECT_EQ(phase(), j.after) << j.cmd << " from " << j.before;
    }
    steer->callFloat("test", nullptr, "set_vel", 0.5f);
    EXPECT_EQ(image->GetModeVel(id), 0.5f);
    steer->call("test", nullptr, "set_target_back");
    EXPECT_EQ(image->GetModeTarget(id), -1.0f);
    steer->call("test", nullptr, "play_forw");
    // The largest finite float, unlike the plain -1 that "set_target_back" sets.
    EXPECT_EQ(image->GetModeTarget(id), 3.4028235e38f);
    steer->call("test", nullptr, "set_enable_on");
    EXPECT_TRUE(image->GetModeEnable(id));

    // Unmarked, the steering stops; "set_modeid_ctrl_on" chooses and unmarks at once.
    steer->call("test", nullptr, "set_ctrl_on");
    steer->callFloat("test", nullptr, "set_phase", 0.75f);
    // Still the 1 left by the table, not 0.75.
    EXPECT_EQ(phase(), 1.0f);
    // Marked again first; otherwise the next check would hold even if "set_modeid_ctrl_on" did not
    // unmark.
    steer->call("test", nullptr, "set_ctrl_off");
    steer->callInt("test", nullptr, "set_modeid_ctrl_on", id);
    steer->callFloat("test", nullptr, "set_phase", 0.75f);
    EXPECT_EQ(phase(), 1.0f);
    steer->callInt("test", nullptr, "set_modeid_ctrl_on", 0);
    EXPECT_EQ(steer->GetModeId(), 0);
    steer->call("test", nullptr, "reset");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    steer->callInt("test", nullptr, "jump", 1);
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
    // The float slot hands what it does not know to the transform base too, which has no transform here.
    steer->callFloat("test", nullptr, "update_transf_transl_x", 1.0f);
    // The code is the transform base's and not unknown_cmd, so it shows which handler had the last
    // word on the float slot.
    EXPECT_EQ(rec.LastCode(), "mod/engutil/mod_engv3d_Utiltransfbase.update_transf");
}

}  // namespace
