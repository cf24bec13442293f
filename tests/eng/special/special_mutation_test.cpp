// Damaged shader files with every special type: read through the shader manager, and whatever
// survives is made into instances, around the camera and in front of it, and drawn, without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/special/special_scene.h"
#include "frm/eng/res/shader_mgr.h"
#include "support/mutation.h"

namespace {

// Six definitions in one text, each looked up on its own by its quoted name. "board", "flare" and
// "mirror" nest a "test|paint" child with parameters of its own, so a damaged byte can land in the
// outer block or in the nested one.
constexpr std::string_view kShaders = R"(shaders
{ name "tint" type "eng_shader_special|rect"
  param { passes { method_mask 1 key_group 7 cull_mode "none" samplers attr_channels } } }
{ name "fog" type "eng_shader_special|atmosph"
  param { key_group 0 border 1.5 color 0.5 0.5 1.0 density 0.3 density_anim_slot -1 } }
{ name "board" type "eng_shader_special|billboard"
  param { child_type "test|paint" child_param { passes { method_mask 1 key_group 2 samplers attr_channels } }
          axial 1 viewpoint_oriented 1 } }
{ name "sparks" type "eng_shader_special|partic"
  param { method_mask 1 key_group 4 material { ambient 0.1 0.1 0.1 diffuse 1.0 1.0 1.0 }
          blend_mode_src "src_alpha" blend_mode_dest "one" anim_slot -1 anim_vel 0.5 color_tex "table.bmp"
          partic_tex "sprite" size 0.2 color 1.0 0.5 0.2 alpha 0.8 asynch 3 move_enable 1 move_normal 0.5
          move_delta 0.0 -1.0 0.0 move_curve 0.0 0.5 0.0 move_vari 0.2 0.2 0.2 move_disturb 0.1 0.1 0.1
          fade_in_end 0.1 fade_out_start 0.9 disturb_vel 2.0 flicker_amp 0.3 flicker_vel 4.0 } }
{ name "flare" type "eng_shader_special|glow"
  param { child_type "test|paint" child_param { passes vectors 0.0 0.0 10.0 1.0 1.0 1.0 1.0 0.0 }
          key_group 9 fade_vel 2.0 visib_test_freq 2 size 0.1 resize_with_distance 1 min_dist 2.0
          rotation_factor 0.5 tex "flare" } }
{ name "mirror" type "eng_shader_special|optics_tex"
  param { key_group 0 enlarge 1.2 precision 0.5 child_type "test|paint"
          child_param { passes { method_mask 1 key_group 2 cull_mode "none"
              samplers { tex_channel_type "test.jobtex" tex_channel_param { index 0 } }
              attr_channels { type "test.jobattr" param { index 0 } } } }
          max_recursion 2 coeff -1.0 method_paint 1 } }
)";

// These must match the names in the text above, since each is appended to "s.sdr#" to pick one
// definition. A type added to the text is not exercised until its name is listed here too.
const char* const kNames[] = {"tint", "fog", "board", "sparks", "flare", "mirror"};

/// A box around the camera with texture coordinates, for the shaders that need the camera inside.
CoordMesh Room() {
    const TestMesh box = TestMesh::Box({-5, -5, -5}, {5, 5, 5});
    CoordMesh out;
    out.points = box.points;
    out.indices = box.indices;
    // One normal per point, all +z whichever face the point belongs to, so that the array is as
    // long as the points.
    out.normals.assign(box.points.size(), {0, 0, 1});
    // Maps -5..5 to 0..1: x = -5 gives u = 0 and x = 5 gives u = 1. z is left out, so corners that
    // differ only in z share their coordinates.
    for (const Vec3& p : box.points) out.coords.push_back({(p.x + 5) / 10, (p.y + 5) / 10});
    return out;
}

/// Loads the file, makes and draws every shader it gives; the driver's calls and the errors go to the
/// optional outputs.
void LoadAndDraw(std::span<const std::uint8_t> bytes, std::vector<std::string>* calls = nullptr,
                 int* errors = nullptr) {
    // The recorders are declared before the scene and the manager that are given them, so they are
    // destroyed after both.
    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    SpecialScene world(gfx.Get(), msgs);
    // Only this file carries the bytes under test; the colour table that "sparks" names is the
    // same in each run.
    world.env->files->files["s.sdr"] = ResBytes(bytes.begin(), bytes.end());
    world.env->files->files["table.bmp"] = {2, 1, 255, 0, 0, 255, 0, 255, 0, 255};
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrFactory> manager =
        new v3d_CEngFrmShaderMgrFactory(msgs.Handler(), world.env->files.Get(), world.env->shaders.Get());
    std::vector<v3d_CUtilPtr<v3d_CEngShaderDef>> defs;
    const CoordMesh room = Room();
    for (const char* name : kNames) {
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        manager->CreateDef(def, "test", "", v3d_CUtilStr("s.sdr#") + name, nullptr, nullptr);
        // A definition that cannot be made is passed over, so damage to one entry still lets the
        // others be drawn.
        if (!def) continue;
        // Keeps a reference to the definition until the function ends, past the last render.
        defs.push_back(def);
        v3d_CUtilPtr<CoordModelDef> around = new CoordModelDef(room, {0, 0, 0}, {5, 5, 5});
        world.models.push_back(around);
        world.AddWithModel(std::string(name) + " around", {{0, 0, 0}, {0, 0, 0, 1}}, def.Get(), around.Get());
        // The quaternion 0, 1, 0, 0 is a half turn about y, which turns the quad's front towards
        // the camera from depth 10.
        world.Add(std::string(name) + " ahead", {{0.5f, 0, 10}, {0, 1, 0, 0}}, def.Get(), FacingQuad(2, 1));
    }
    v3d_CEngViewRec view = MakeView();
    // The mirror renders into its texture only when the view allows optics.
    view.opticsAllowed = true;
    // Time moves on by 0.25 before each render, so both frames see a step above zero and the
    // second meets the state the first left behind.
    for (int frame = 0; frame < 2; ++frame) {
        world.scene.state->AdvanceTime(0.25f);
        world.Render(view);
    }
    // Copied out here because both recorders end with this call.
    if (calls != nullptr) *calls = gfx->calls;
    if (errors != nullptr) *errors = msgs.ErrorCount();
}

TEST(SpecialMutationTest, TheIntactFileIsDrawnWithoutReports) {
    std::vector<std::string> calls;
    // Starts at -1 so that the check for 0 passes only if the count was really written.
    int errors = -1;
    const ResBytes image = ResText(kShaders);
    LoadAndDraw(image, &calls, &errors);
    EXPECT_EQ(errors, 0);
    const auto count = [&](std::string_view prefix) {
        // The prefixes include the opening bracket, so a longer call name that merely starts the
        // same way is not counted.
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); });
    };
    // The last frame: the mirror's texture, the fog, and draws of the rectangle, billboard, sparks, flare
    // and mirror.
    EXPECT_GE(count("BeginTarget("), 1);
    EXPECT_GE(count("SetFog("), 1);
    EXPECT_GE(count("Paint("), 5);
}

TEST(SpecialMutationTest, DamagedShaderFilesAreSurvivedAndWhatLoadsIsDrawn) {
    const ResBytes image = ResText(kShaders);
    // No outputs are asked for: a damaged file may well report errors, and that is no failure
    // here.
    const MutationReport report =
        RunMutations(image, 41, 600, [](std::span<const std::uint8_t> bytes) { LoadAndDraw(bytes); });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // An empty failure list alone would also pass if hardly any run got through, so a minimum is
    // required as well.
    EXPECT_GT(report.returned, 100) << report.Summary();
}

}  // namespace
