// Extra passes as the view port meets them in a booted tree: the application shell runs a tree over the
// fake drivers (a recording graphics driver) whose scene, loaded from a tree file, holds a mirror. Each
// frame, before the view port paints, a render extension adds two extra passes of its own; the mirror's
// render into its texture is nested in the view port's and must leave them, the view port's render
// draws each once, in key order among the scene's passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/chan/module.h"
#include "eng/interf/render_job.h"
#include "eng/model/module.h"
#include "eng/shader_std/module.h"
#include "eng/special/module.h"
#include "eng/state/module.h"
#include "frm/actor/config.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/render_list.h"
#include "mod/engbase/module.h"
#include "mod/engobj/module.h"
#include "mod/io/module.h"
#include "model_builder.h"
#include "shell_tree.h"

namespace {

/// Paints nothing; it names its pass to the driver.
class ExtraPassJob final : public v3d_CEngShaderJob {
public:
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        if (gfx != nullptr) gfx->Command(v3d_CUtilStr("extra " + std::to_string(entry.key >> 48)));
        return value;
    }
    v3d_CDrvGfxEng* gfx = nullptr;
};

/// A render extension: "add" queues its two extra passes, key groups 5 and 1 in that order, for the
/// next view port render. The graphics driver is the one the fake manager made last.
class ExtraPassActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd != "add") return v3d_CFrmActor::call(info, sender, cmd);
        m_job.gfx = FakeGfxMgr::lastEngine.Get();
        for (const int group : {5, 1})
            EngUtil_ExtraPasses().PushBack({v3d_CEngSortKey::Make(group, 0.0f, 0).Pack(), &m_renderJob, &m_job});
    }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CEngRenderJob m_renderJob;
    ExtraPassJob m_job;
};

constexpr v3d_CompTableEntry kExtraActors[] = {
    v3d_CompEntry<ExtraPassActor>("extrapass"),
};

v3d_CCompModuleEntry* ExtraPassModule(const char* buildTag) {
    static v3d_CCompTableModule module("vpextra", kExtraActors);
    return module.Admit(buildTag);
}

constexpr v3d_AppModule kModules[] = {
    {"eng_imp", v3d_EngImpEntry},
    {"eng_model_std", v3d_EngModelStdEntry},
    {"eng_shader_special", v3d_EngShaderSpecialEntry},
    {"eng_shader_std", v3d_EngShaderStdEntry},
    {"eng_texchan_std", v3d_EngTexChanStdEntry},
    {"eng_attrchan_std", v3d_EngAttrChanStdEntry},
    {"mod_core", v3d_ModCoreEntry},
    {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry},
    {"mod_engobj", v3d_ModEngObjEntry},
    {"mod_qlm", v3d_ModQlmEntry},
    {"iotest", FakeDriverModule},
    {"vpextra", ExtraPassModule},
    {"mod_engobj_zantor", TestGameModule},
};

constexpr const char* kFactories =
    "modelfactory \"obj\" posgenfactory \"obj\" physfactory \"\" shaderfactory \"shm\" "
    "texfactory \"tex\" wavefactory \"\"";

std::string Root() {
    return ShellTreeRoot(
        R"(  { type "mod_engbase.stdtexfactory" param { name "tex" bitmapparser "" prefix_special "" patexp_anim ""
        patexp_allowscale "" patexp_rect "" patexp_mipmap "" patexp_compress "" patexp_dynamic "" patexp_signed ""
        patexp_comp1 "" patexp_comp2 "" patexp_comp3 "" patexp_comp4 "" patexp_cube "" ext_cube_negx ""
        ext_cube_posx "" ext_cube_negy "" ext_cube_posy "" ext_cube_negz "" ext_cube_posz "" } }
)" + std::string(kShellTreeShaders) +
        ShellTreeState(kFactories) + kShellTreeViewPort +
        R"(  { type "mod_engbase.localimage" param { name "img" engfactory "eng" )" + kFactories +
        R"( state "state_world" clientimage_target "vc" clientimage_cmd "set_clientimageobj" } }
  { type "mod_engobj.loadtree" param { name "scene" state "state_world" tree "s/a.tre"
        model_prefix "eng_model_std.modelfactory|$.smr#" shader_prefix "$.sdr#" tex_prefix "s/" } }
  { type "mod_engobj.selectpos" param { name "cam" pos_actor "scene" pos_name "camera" } }
  { type "mod_engbase.cameractrl" param { name "cc" rawtransf_src "cam" look_src "" transf_target "viewport_world"
        transf_cmd "update_transf" coll_size 0.0 displace_camera 0.0 0.0 0.0 follow_time 0.0 } }
  { type "vpextra.extrapass" param { name "extras" } }
  { type "mod_core.onaction" param { target "cc" cmd "update" } }
  { type "mod_core.onaction" param { target "extras" cmd "add" } }
  { type "mod_core.onaction" param { target "viewport_world" cmd "paint" } }
  { type "mod_core.onaction" param { target "gfxeng" cmd "end_render" } }
)");
}

// The camera at the origin looks along +z; the mirror faces it at depth 10 (its model's +z turned
// towards the camera), the box stands behind the camera, where only the mirror shows it.
constexpr const char* kSceneTree = R"(format "vorak3d_std_inst_3x0"
data { root { name "root"
  child_array
    { name "mirror" model "quad" shader "mirror" transl 0.0 0.0 10.0 quat 0.0 1.0 0.0 0.0 }
    { name "box" model "quad" shader "box" transl 0.0 0.0 -5.0 }
    { name "camera" } } }
)";

constexpr const char* kShaders = R"(shaders
{ name "box" type "eng_shader_std.shaderfactory|basic" param { passes { key_group 2 cull_mode "none" samplers attr_channels } } }
{ name "mirror" type "eng_shader_special.shaderfactory|optics_tex"
  param { key_group 0 child_type "eng_shader_std.shaderfactory|basic"
          child_param { passes { key_group 3 cull_mode "none" samplers attr_channels } }
          max_recursion 1 coeff -1.0 method_paint 1 } }
)";

/// A quad of 4 by 4 in the model's xy plane, facing +z.
std::string QuadFile() {
    ModelSource quad;
    quad.name = "quad";
    quad.hasNormals = true;
    ModelSourceFrame frame;
    for (const auto& [x, y] : {std::pair{-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}}) {
        ModelSourceVertex v;
        v.position = {x, y, 0};
        v.normal = {0, 0, 1};
        v.colour = {1, 1, 1, 1};
        frame.vertices.push_back(v);
    }
    quad.frames.push_back(frame);
    quad.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    const std::vector<ModelSource> models = {quad};
    const ModelBuild build = ModelBuilder_Build(models);
    EXPECT_EQ(build.error, "");
    if (!build.chunk) return {};
    const std::vector<std::uint8_t> bytes = ModelBuilder_Store(build.chunk.Get(), false);
    return {bytes.begin(), bytes.end()};
}

class ExtraPassTreeTest : public ShellTreeTest {
protected:
    ExtraPassTreeTest() : ShellTreeTest(kModules, std::string(kShellTreeGfxConfig) + kShellTreeViewConfig) {
        MemFiles()["s/a.tre"] = kSceneTree;
        MemFiles()["s/a.smr"] = QuadFile();
        MemFiles()["s/a.sdr"] = kShaders;
    }
    ~ExtraPassTreeTest() override { EngUtil_ExtraPasses().Clear(); }
};

TEST_F(ExtraPassTreeTest, TheViewPortDrawsEachExtraPassOnceInKeyOrderAndTheMirrorsRenderLeavesThem) {
    Start(Root());
    ASSERT_TRUE(player->m_root);
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    GfxRecorder& gfx = *FakeGfxMgr::lastEngine;
    for (int frame = 0; frame < 3; ++frame) {
        gfx.calls.clear();
        Frame(20);
        const auto find = [&](const std::string& prefix, int from = 0) {
            for (std::size_t i = static_cast<std::size_t>(from); i < gfx.calls.size(); ++i)
                if (gfx.calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
            return -1;
        };
        EXPECT_EQ(gfx.CallsStartingWith("Command(\"extra 1\")").size(), 1u) << frame;
        EXPECT_EQ(gfx.CallsStartingWith("Command(\"extra 5\")").size(), 1u) << frame;
        // The mirror renders the box behind the camera into its texture first, nested in the view port's
        // render, and takes no extra pass there.
        const int into = find("BeginTarget(");
        const int back = find("EndTarget()", into);
        ASSERT_TRUE(into != -1 && back != -1) << "the mirror rendered, frame " << frame;
        EXPECT_NE(find("Paint(", into), -1);
        EXPECT_LT(find("Paint(", into), back) << "the box painted into the mirror's texture";
        EXPECT_GT(find("Command(\"extra"), back) << frame;
        // Then the view port's own list: group 1 before the mirror's surface (group 3), group 5 after.
        const int first = find("Command(\"extra 1\")");
        const int surface = find("Paint(", back);
        const int last = find("Command(\"extra 5\")");
        EXPECT_TRUE(first < surface && surface < last) << first << " " << surface << " " << last;
        EXPECT_EQ(find("Paint(", surface + 1), -1) << "the box is behind the camera";
    }
    EXPECT_TRUE(EngUtil_ExtraPasses().IsEmpty());
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

}  // namespace
