// The local image in the tree that draws, booted by the application shell over fake drivers: its
// image reaches the view port through the view context, shows a state change at once, and the frames
// paint and present without a report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/shell_fixture.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "eng/state/module.h"
#include "mod/engbase/local_image.h"
#include "mod/engbase/module.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/view_port.h"
#include "mod/io/fake_drivers.h"
#include "mod/io/module.h"

namespace {

constexpr v3d_AppModule kImageTreeModules[] = {
    {"eng_imp", v3d_EngImpEntry},          {"mod_core", v3d_ModCoreEntry}, {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry},  {"mod_qlm", v3d_ModQlmEntry},   {"iotest", FakeDriverModule},
    {"mod_engobj_zantor", TestGameModule},
};

constexpr const char* kConfig = R"(
context { type "iotest.ctx" param { } }
gfx { type "iotest.gfxmgr" param { } device "" width 720 height 480 depth 32 frequency 0 reportinfo 0 fullscreen 0
      quality 0 singlebuffer 0 software 0 synch 0 noextensions 0 nostencil 0 nobatchobj 0 reportfullscr 0 }
info { gfxbase 0 gfxstat 0 }
view { gfxmodepat "*" texscale 1.0 texcompress 0 }
proj_world { open_x 0.0 open_y 0.0 center_x 0.0 center_y 0.0 }
viewport { meshwire 0 boundwire 0 collwire 0 wiredepthtest 0 fillwire 0 hide 0 visibtest 0 strictvisib 0
           loginstnames 0 render_cull_pix 0.0 render_mesh_pix 0.0 visib_mesh_pix 0.0 }
)";

constexpr const char* kRoot = R"(scope "root" name "root" deleg_target "gfxeng" child_type "mod_core.group"
child_param { children
  { type "mod_qlm.data" param { name "cfg" res "cfg.qlm" } }
  { type "mod_io.ctx" param { name "ctx" src_actor "" src_cmd "" extconfig_actor "cfg" extconfig_entry_param "context" } }
  { type "mod_io.gfxeng" param { name "gfxeng" ctx "ctx" extconfig_actor "cfg" extconfig_entry_param "gfx"
                                 extconfig_entry_info_base "info.gfxbase" extconfig_entry_info_stat "info.gfxstat" } }
  { type "mod_engbase.gfxenv" param { name "gfxenv" gfxeng "gfxeng" feature_array extconfig_actor "cfg"
        extconfig_entry_gfxmodepat "view.gfxmodepat" extconfig_entry_texscale "view.texscale"
        extconfig_entry_texcompress "view.texcompress" } }
  { type "mod_engbase.stdobjfactory" param { name "obj" } }
  { type "mod_engbase.engfactory" param { name "eng" factory_type "eng_imp.eng_factory" } }
  { type "mod_engbase.statefactory" param { name "sf" engfactory "eng" modelfactory "obj" posgenfactory "obj"
        physfactory "" shaderfactory "" texfactory "" wavefactory "" } }
  { type "mod_engbase.state" param { name "state_world" statefactory_actor "sf" statefactory_cmd "create_stateobj" } }
  { type "mod_engbase.viewport" param { name "viewport_world" target_neg_x 0.0 target_neg_y 0.0 target_neg_z 0.0
        target_pos_x 1.0 target_pos_y 1.0 target_pos_z 1.0 next "" coupled 0 extconfig_actor "cfg"
        extconfig_entry_proj "proj_world" extconfig_entry_param "viewport" renderstat "" proj_ortho 0
        proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 proj_pos_z 100.0 } }
  { type "mod_engbase.viewctx" param { name "vc" gfxenv "gfxenv" targets "viewport_world" } }
  { type "mod_engbase.localimage" param { name "img" engfactory "eng" state "state_world" modelfactory "obj"
        posgenfactory "obj" physfactory "" shaderfactory "" texfactory "" wavefactory ""
        clientimage_target "vc" clientimage_cmd "set_clientimageobj" } }
  { type "mod_core.onaction" param { target "viewport_world" cmd "paint" } }
  { type "mod_core.onaction" param { target "gfxeng" cmd "end_render" } }
}
)";

// The shell's helpers for trees of probes are of no use here.
[[maybe_unused]] const auto kUnusedProbeChild = &ProbeChild;
[[maybe_unused]] const auto kUnusedRootFile = &RootFile;

class ImageTreeTest : public ShellTest {
protected:
    ImageTreeTest() {
        program.modules = kImageTreeModules;
        FakeGfxMgr::lastEngine = nullptr;
        MemFiles()["cfg.qlm"] = kConfig;
    }
    ~ImageTreeTest() override {
        if (player && player->m_root) App_Shutdown(*player);
        FakeGfxMgr::lastEngine = nullptr;
    }
};

TEST_F(ImageTreeTest, TheLocalImageReachesTheViewPortAndShowsAStateChangeInTheSameFrame) {
    Start(kRoot);
    ASSERT_TRUE(player->m_root);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
    v3d_CFrmAdmin* scope = player->m_root->GetInner()->GetScope();
    auto* vp = dynamic_cast<v3d_CModEngBaseViewPort*>(scope->FindActor("viewport_world"));
    auto* img = dynamic_cast<v3d_CModEngBaseLocalImage*>(scope->FindActor("img"));
    auto* world = dynamic_cast<v3d_CModEngBaseState*>(scope->FindActor("state_world"));
    ASSERT_NE(vp, nullptr);
    ASSERT_NE(img, nullptr);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(img->GetClientImage(), nullptr);
    EXPECT_NE(vp->GetRenderCtx()->GetViewCtx(), nullptr) << "the image reached the view port";

    const auto pos = world->GetState()->NewPos("test", "door");
    pos->SetEnable(true);
    for (int frame = 0; frame < 3; ++frame) {
        const v3d_EngTranslQuatf at{{float(frame), 2, 3}, {0, 0, 0, 1}};
        pos->SetTransf(at);
        EXPECT_EQ(img->GetClientImage()->GetPosTotalTransf(pos->GetId()), at) << frame;
        Frame(20);
    }
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    EXPECT_FALSE(FakeGfxMgr::lastEngine->CallsStartingWith("EndRender(").empty());
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

}  // namespace
