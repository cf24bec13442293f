// The local image in the tree that draws, booted by the application shell over fake drivers: its
// image reaches the view port through the view context, shows a state change at once, and the frames
// paint and present without a report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "eng/state/module.h"
#include "mod/engbase/local_image.h"
#include "mod/engbase/module.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/view_port.h"
#include "mod/io/module.h"
#include "shell_tree.h"

namespace {

// The part before the dot in each actor type of the tree, as in "mod_engbase.localimage", has to
// match a module name in this table. The drivers come from the fake module "iotest".
constexpr v3d_AppModule kImageTreeModules[] = {
    {"eng_imp", v3d_EngImpEntry},          {"mod_core", v3d_ModCoreEntry}, {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry},  {"mod_qlm", v3d_ModQlmEntry},   {"iotest", FakeDriverModule},
    {"mod_engobj_zantor", TestGameModule},
};

// The image hands its client image to the actor "vc" with the command set_clientimageobj. The two
// actions then have the world view port paint and the graphics engine end the rendering, with the
// paint placed first.
const std::string kRoot = ShellTreeRoot(
    ShellTreeState(
        R"(modelfactory "obj" posgenfactory "obj" physfactory "" shaderfactory "" texfactory "" wavefactory "")") +
    kShellTreeViewPort +
    R"(  { type "mod_engbase.localimage" param { name "img" engfactory "eng" state "state_world" modelfactory "obj"
        posgenfactory "obj" physfactory "" shaderfactory "" texfactory "" wavefactory ""
        clientimage_target "vc" clientimage_cmd "set_clientimageobj" } }
  { type "mod_core.onaction" param { target "viewport_world" cmd "paint" } }
  { type "mod_core.onaction" param { target "gfxeng" cmd "end_render" } }
)");

class ImageTreeTest : public ShellTreeTest {
protected:
    ImageTreeTest() : ShellTreeTest(kImageTreeModules, std::string(kShellTreeGfxConfig) + kShellTreeViewConfig) {}
};

TEST_F(ImageTreeTest, TheLocalImageReachesTheViewPortAndShowsAStateChangeInTheSameFrame) {
    Start(kRoot);
    // An ASSERT, because the lines below go through the root to reach the inner scope in which the
    // actors are registered.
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
    // The x coordinate runs through 0, 1 and 2, so each pass sets a new position, while the
    // quaternion 0, 0, 0, 1 means no rotation.
    for (int frame = 0; frame < 3; ++frame) {
        const v3d_EngTranslQuatf at{{float(frame), 2, 3}, {0, 0, 0, 1}};
        pos->SetTransf(at);
        // The check stands before Frame, so the image has to show the new transform without any
        // frame being run in between.
        EXPECT_EQ(img->GetClientImage()->GetPosTotalTransf(pos->GetId()), at) << frame;
        Frame(20);
    }
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    // An EndRender call shows that the frames reached the last action of the tree and did not stop
    // before it.
    EXPECT_FALSE(FakeGfxMgr::lastEngine->CallsStartingWith("EndRender(").empty());
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

}  // namespace
