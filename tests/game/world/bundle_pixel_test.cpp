// One room drawn through the Direct3D driver on an offscreen window twice: once from its standard model
// and once from a bundle the bundle writer made of the same file. Both frames must agree on all but a
// sliver of their pixels. Skipped only where no OpenGL device can be made at all. The two frames are
// written as PNGs under the test's working folder (bundle_room_standard.png, bundle_room_bundle.png).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bundle_writer.h"
#include "drv/d3d/engine_window_fixture.h"
#include "eng/shader_std/lit_scene.h"
#include "game/world/location_bundle.h"
#include "game/world/location_model.h"
#include "support/png_file.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

constexpr std::string_view kRoomPasses = R"(
passes { key_group 2 cull_mode "none"
    samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
               filter_mode_min "pick" filter_mode_mag "pick" }
    attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";

/// Appends a quad of corners a, b, c, d with coordinates over tiles.
void Quad(ModelSource& m, const v3d_CUtilVec3<float> (&c)[4], float tiles) {
    const int base = static_cast<int>(m.frames[0].vertices.size());
    const v3d_CUtilVec2<float> uv[4] = {{0, 0}, {tiles, 0}, {tiles, tiles}, {0, tiles}};
    for (int k = 0; k < 4; ++k) {
        ModelSourceVertex v;
        v.position = c[k];
        v.normal = {0, 0, -1};
        v.colour = {1, 1, 1, 1};
        v.coord = uv[k];
        m.frames[0].vertices.push_back(v);
    }
    m.triangles.push_back({{base, base + 1, base + 2}, 0});
    m.triangles.push_back({{base, base + 2, base + 3}, 0});
}

/// A room seen from its open side: the back wall, the floor and the left wall, a checker on each.
ModelSource RoomSource() {
    ModelSource m;
    m.name = "room";
    m.textures = {"checker"};
    m.usage = 0x19;
    m.hasNormals = true;
    m.hasCoords = true;
    m.frames.resize(1);
    Quad(m, {{-10, -7.5f, 10}, {10, -7.5f, 10}, {10, 7.5f, 10}, {-10, 7.5f, 10}}, 4);
    Quad(m, {{-10, 5, 3}, {10, 5, 3}, {10, 5, 10}, {-10, 5, 10}}, 3);
    Quad(m, {{-8, -7.5f, 3}, {-8, -7.5f, 10}, {-8, 7.5f, 10}, {-8, 7.5f, 3}}, 2);
    return m;
}

class BundlePixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        lit.reset();
        world::LocationModel_SetBlock(nullptr);
        EngineWindowFixture::TearDown();
    }

    /// The room drawn from the model in a fresh scene; the frame, kept as a PNG.
    platform::Frame Draw(const char* name, const std::function<v3d_CEngModel*(LitScene&)>& model) {
        lit = std::make_unique<LitScene>(eng.Get(), rec.Handler());
        const int inst = lit->AddInst("room", {0, 0, 0}, lit->MakeDef("basic", kRoomPasses).Get(), model(*lit));
        lit->SetTexture(inst, texId);
        eng->Clear({0, 0, 0, 1}, 1, 0);
        lit->Render();
        eng->EndRender();
        const platform::Frame frame = ctx->GetWindow()->GetPresentedFrame();
        WritePngFile(std::filesystem::current_path() / (std::string("bundle_room_") + name + ".png"), frame.width,
                     frame.height, frame.rgba);
        return frame;
    }

    std::unique_ptr<LitScene> lit;
    int texId = 0;
};

TEST_F(BundlePixelTest, ARoomFromTheBundleLooksAsTheRoomFromItsStandardModel) {
    if (!MakeEngine(kWidth, kHeight)) GTEST_SKIP() << "no OpenGL device can be made here";
    // A 4 x 4 checker of four colours, so that coordinates and faces show.
    std::uint32_t pixels[16];
    const std::uint32_t colours[4] = {0xFFFF4020, 0xFF20C040, 0xFF2040FF, 0xFFE0E0E0};
    for (int i = 0; i < 16; ++i) pixels[i] = colours[(i % 4 + i / 4) % 4];
    texId = eng->CreateTex("checker", v3d_DrvGfxTexProp::None, 4, 4, 1);
    ASSERT_NE(texId, 0);
    eng->UpdateTex(texId, -1, -1, 4, 4, 1, pixels);

    const ModelSource source = RoomSource();
    const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&source, 1));
    ASSERT_EQ(build.error, "");
    const std::vector<std::uint8_t> file = ModelBuilder_Store(build.chunk.Get(), false);

    const platform::Frame standard =
        Draw("standard", [&](LitScene& scene) { return scene.AddModelFile("room.smr", "room", file); });

    BundleFileIn in{"room_mr", {}};
    ASSERT_EQ(BundleWriter_ReadModels(file, "room.smr", in.models), "");
    const BundleBuild bundle = BundleWriter_Build({in}, "");
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(bundle.bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    v3d_CUtilPtr<v3d_CEngModel> bundled;
    const platform::Frame fromBundle = Draw("bundle", [&](LitScene& scene) {
        const v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find("room_mr", "room");
        EXPECT_TRUE(def);
        bundled = scene.scene.state->NewModelFromDef("scene", def.Get());
        return bundled.Get();
    });

    ASSERT_EQ(standard.rgba.size(), fromBundle.rgba.size());
    int differing = 0;
    int lit = 0;
    for (std::size_t at = 0; at < standard.rgba.size(); at += 4) {
        bool same = true;
        for (int k = 0; k < 3; ++k) same = same && std::abs(standard.rgba[at + k] - fromBundle.rgba[at + k]) <= 2;
        differing += same ? 0 : 1;
        lit += standard.rgba[at] + standard.rgba[at + 1] + standard.rgba[at + 2] > 30 ? 1 : 0;
    }
    const int total = kWidth * kHeight;
    EXPECT_GT(lit, total / 2) << "the room fills most of the frame";
    EXPECT_LT(differing, total / 100) << differing << " of " << total << " pixels differ";
    bundled = nullptr;
}

}  // namespace
