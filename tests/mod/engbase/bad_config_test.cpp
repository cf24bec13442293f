// Bad configuration for every actor of the view side: an empty chunk, a key of the wrong type, a name
// of an actor that does not exist, and an actor that answers an object of the wrong class. Each is
// reported with its position in the file, and the actor then survives steps, commands and tear-down.
#include "mod/engbase/view_fixture.h"

namespace {

constexpr const char* kViewPort =
    "name \"vp\" target_neg_x 0.0 target_pos_x 1.0 target_neg_y 0.0 target_pos_y 1.0 target_neg_z 0.0 "
    "target_pos_z 1.0 coupled 0 extconfig_actor \"\" extconfig_entry_proj \"\" extconfig_entry_param \"\" "
    "proj_ortho 0 proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 "
    "proj_pos_z 100.0 ";
constexpr const char* kCamera =
    "name \"cc\" look_src \"\" transf_target \"\" transf_cmd \"update_transf\" displace_camera 0.0 -2.0 0.0 "
    "follow_time 0.5 ";

using BadConfigTest = EngViewTest;

TEST_F(BadConfigTest, EveryActorReportsBadInputWithItsPositionAndSurvives) {
    const v3d_CUtilPtr<v3d_CEngGfxEnv> notExpected = new v3d_CEngGfxEnv;
    for (const auto& [name, cmd] : {std::pair{"wrongctx", "get_renderctxobj"},
                                    {"wrongstat", "get_renderstatobj"},
                                    {"wrongenv", "get_gfxenvobj"},
                                    {"wrongsound", "get_soundengobj"}}) {
        Answerer& a = AddAnswerer(name);
        a.objCmd = cmd;
        a.obj = std::string(name) == "wrongenv" ? v3d_FrmObjPtr(driver.Get()) : v3d_FrmObjPtr(notExpected.Get());
    }
    AddGfxEnv();
    MakeImage();

    const struct {
        const char* type;
        std::string config;
    } cases[] = {
        {"viewport", ""},
        {"viewport", std::string(kViewPort) + "next \"\" renderstat \"\" method \"one\""},
        {"viewport", std::string(kViewPort) + "next \"nowhere\" renderstat \"\""},
        {"viewport", std::string(kViewPort) + "next \"wrongctx\" renderstat \"wrongstat\""},
        {"cameractrl", ""},
        {"cameractrl", std::string(kCamera) + "rawtransf_src \"\" coll_size \"big\""},
        {"cameractrl", std::string(kCamera) + "rawtransf_src \"nowhere\" coll_size 0.5"},
        {"viewctx", ""},
        {"viewctx", "name \"vc\" gfxenv 5 targets \"vp\""},
        {"viewctx", "name \"vc\" gfxenv \"gfxenv\" targets \"nowhere\""},
        {"viewctx", "name \"vc\" gfxenv \"wrongenv\" targets \"\""},
        {"soundport", ""},
        {"soundport", "name \"sp\" soundeng \"\" exclude_mask \"all\""},
        {"soundport", "name \"sp\" soundeng \"nowhere\""},
        {"soundport", "name \"sp\" soundeng \"wrongsound\""},
        {"extratransf", ""},
        {"extratransf",
         "name \"x\" transf_target \"\" transf_cmd 3 extconfig_actor \"\" extconfig_entry_extratransf \"\""},
        {"extratransf",
         "name \"x\" transf_target \"nowhere\" transf_cmd \"c\" extconfig_actor \"\" extconfig_entry_extratransf \"\""},
        {"posidtransf", ""},
        {"posidtransf", "name 5"},
        {"clientmode", ""},
        {"clientmode", "name \"m\" extra 1"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.type) + " {" + c.config + "}";
        rec.errors.clear();
        v3d_FrmActorPtr actor = Make((std::string("mod_engbase.") + c.type).c_str(), c.config, "bad");
        ASSERT_TRUE(actor) << what;
        ASSERT_FALSE(rec.errors.empty()) << what;
        for (const auto& e : rec.errors) {
            const std::string text(e.msg.FormatText().View());
            // An empty chunk has only its file to name; a field has its line and column too.
            EXPECT_EQ(text.rfind(c.config.empty() ? "cfg.qlm: " : "cfg.qlm|", 0), 0u) << what << ": " << text;
        }

        // Steps, commands of every kind and tear-down, with and without a client image.
        rec.errors.clear();
        for (int frame = 0; frame < 3; ++frame) {
            actor->Action(0.1f);
            actor->callObj("frame", nullptr, "set_clientimageobj", frame == 1 ? nullptr : image.Get());
            for (const char* cmd : {"paint", "update", "complete", "flush", "suspend", "reset", "set_observe_on",
                                    "set_ctrl_off", "set_phase_other", "play_forw", "toggle_hide"})
                actor->call("frame", nullptr, cmd);
            actor->callInt("frame", nullptr, "set_modeid", 1);
            actor->callFloat("frame", nullptr, "set_phase", 0.5f);
            actor->callTranslquatf("frame", nullptr, "set_transf", {{1, 2, 3}, {0, 0, 0, 1}});
            actor->callObj("frame", nullptr, "set_viewctxobj", notExpected.Get());
            actor->objCall("frame", nullptr, "get_renderctxobj");
        }
        actor->DoneActor();
        actor.Reset();
    }
}

}  // namespace
