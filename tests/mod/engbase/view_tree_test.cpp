// The view port in a configured tree booted by the application shell over fake drivers: the state's
// client image reaches it through the view context actor, the per-frame "paint" selects and clears the
// main target, and "end_render" presents, once per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/interf/eng_state.h"
#include "eng/link/link_fixture.h"
#include "eng/link/link_make.h"
#include "eng/state/module.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/module.h"
#include "mod/engbase/view_port.h"
#include "mod/io/module.h"
#include "shell_tree.h"

namespace {

/// Stands in for the local image: at set-up it makes a joined pair of links over the state of its
/// "state" actor and hands the pair's client image to its "target" with "set_clientimageobj".
class TreeImage final : public v3d_CFrmActor {
public:
    // Set-up reads the names of both actors, takes the state object from the first, builds the
    // joined links over it, and then gives the client image to the second. Both actors are looked
    // up in the scope here, so they have to be created before this one.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CUtilStr stateName, targetName;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Require("state", stateName).Require("target", targetName).Finish();
        v3d_CFrmActor* stateActor = scope->FindActorReq(GetName(), stateName);
        eval.state = FrmActorUtil_CallObj<v3d_CEngState>(GetMsgHandler(), GetName(), stateActor, this, "get_stateobj");
        v3d_EngLinkMakeJoined(GetMsgHandler(), "local", GetEnv()->GetMemStack(), GetEnv()->GetStorageMgr(), "game",
                              serv, client);
        // The server link receives a plain pointer to this actor's own member, so the evaluator
        // must stay alive for as long as the link can use it. It is attached before the client
        // asks for its image.
        serv->SetEval(&eval);
        image = client->CreateImage("image", nullptr, v3d_EngImageFlag::None, {});
        if (v3d_CFrmActor* target = scope->FindActorReq(GetName(), targetName))
            target->callObj(GetName(), this, "set_clientimageobj", image.Get());
    }

    // Members are destroyed in reverse order of declaration: image, client link, server link, and
    // the evaluator last. Moving this member below the links would leave the server link pointing
    // at a destroyed evaluator during tear-down.
    LinkEval eval;
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    v3d_CUtilPtr<v3d_CEngClientImage> image;
};

// The entry name joins the module name "vptree", which gives the type "vptree.image" used in the
// tree text below.
constexpr v3d_CompTableEntry kTreeImages[] = {
    v3d_CompEntry<TreeImage>("image"),
};

v3d_CCompModuleEntry* TreeImageModule(const char* buildTag) {
    // The function-local static is built on the first call and shared by later ones, so the entry
    // that is handed out stays valid after the function returns.
    static v3d_CCompTableModule module("vptree", kTreeImages);
    return module.Admit(buildTag);
}

constexpr v3d_AppModule kViewTreeModules[] = {
    {"eng_imp", v3d_EngImpEntry},         {"mod_core", v3d_ModCoreEntry},        {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry}, {"mod_qlm", v3d_ModQlmEntry},          {"iotest", FakeDriverModule},
    {"vptree", TreeImageModule},          {"mod_engobj_zantor", TestGameModule},
};

// Order matters in this text. The view port part stands before the image actor, whose set-up needs
// its target "vc". The "paint" action stands before "end_render", matching the clear-then-present
// sequence that the test expects.
const std::string kRoot = ShellTreeRoot(
    ShellTreeState(
        R"(modelfactory "obj" posgenfactory "obj" physfactory "" shaderfactory "" texfactory "" wavefactory "")") +
    kShellTreeViewPort + R"(  { type "vptree.image" param { name "img" state "state_world" target "vc" } }
  { type "mod_core.onaction" param { target "viewport_world" cmd "paint" } }
  { type "mod_core.onaction" param { target "gfxeng" cmd "end_render" } }
)");

class ViewTreeTest : public ShellTreeTest {
protected:
    ViewTreeTest() : ShellTreeTest(kViewTreeModules, std::string(kShellTreeGfxConfig) + kShellTreeViewConfig) {}
};

TEST_F(ViewTreeTest, EachFrameThePaintClearsTheMainTargetAndEndRenderPresentsIt) {
    Start(kRoot);
    ASSERT_TRUE(player->m_root);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
    auto* vp =
        dynamic_cast<v3d_CModEngBaseViewPort*>(player->m_root->GetInner()->GetScope()->FindActor("viewport_world"));
    ASSERT_NE(vp, nullptr);
    ASSERT_NE(vp->GetRenderCtx()->GetViewCtx(), nullptr) << "the image reached the view port";
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    GfxRecorder& gfx = *FakeGfxMgr::lastEngine;

    for (int frame = 0; frame < 2; ++frame) {
        // Emptying the recorder on each pass lets the exact comparison below prove one clear and
        // one presentation for this frame alone, with nothing carried over from start-up or the
        // previous frame.
        gfx.calls.clear();
        Frame(20);
        std::vector<std::string> road;
        for (const std::string& call : gfx.calls) {
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test. The opening parenthesis keeps a longer call name that begins with the same
            // letters from matching.
            if (call.rfind("Clear(", 0) == 0 || call.rfind("EndTarget(", 0) == 0 || call.rfind("EndRender(", 0) == 0)
                road.push_back(call);
        }
        EXPECT_EQ(road, (std::vector<std::string>{"Clear((0 0 0 0), 1, 0)", "EndTarget()", "EndRender()"})) << frame;
        // The main target is selected before the clear.
        const auto at = [&](const char* prefix) {
            for (std::size_t i = 0; i < gfx.calls.size(); ++i)
                if (gfx.calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
            return -1;
        };
        // A call that was not recorded yields -1, which is less than any real index, so the order
        // check below would pass without it. This line rules that out first.
        EXPECT_GE(at("UpdateClientSize("), 0);
        EXPECT_LT(at("UpdateClientSize("), at("Clear("));
    }
    const v3d_CEngViewRec view = vp->GetRenderCtx()->GetView();
    EXPECT_EQ(view.width, float(gfx.screenWidth)) << "measured on the fake driver's screen";
    EXPECT_EQ(view.height, float(gfx.screenHeight));
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

}  // namespace
