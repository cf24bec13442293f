// A visibility-cell model made by the builder keeps a light out of the room it cannot see, on pixels of
// the Direct3D driver: two sealed rooms side by side, A (x < 0) and B (x > 0), with a wall at x = 0. Each
// room's far wall at z = 10 is a textured wall of its own; a green light stands in B, near enough to
// the dividing wall that its range reaches A's far wall too, and a red light stands in A. Skipped only
// where no OpenGL device can be made at all.
//
// Expected colours as in the other pixel tests: a wall vertex at (x, y, 10) lit by a light at
// (lx, ly, 9) gets the light's colour times 1 / sqrt(1 + (x - lx)^2 + (y - ly)^2) inside the range.
#include <array>
#include <cmath>
#include <string>

#include "drv/d3d/engine_window_fixture.h"
#include "eng/model_pvs/pvs_model.h"
#include "eng/shader_std/lit_scene.h"
#include "pvs_builder.h"

namespace {

using Rgb = std::array<int, 3>;
using Vec3d = v3d_CUtilVec3<double>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::uint32_t kWhite[1] = {0xFFFFFFFF};

constexpr std::string_view kWallPasses = R"(
passes { key_group 2 cull_mode "none" use_vertex_normals 1
    material { diffuse 1. 1. 1. }
    samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
               filter_mode_min "pick" filter_mode_mag "pick" }
    attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";

// Where the lights stand: the green one (range 4) reaches A's far wall up to x = -1.9, the red one
// (range 2.5) stays 3.3 away from what the green one reaches there.
const v3d_CUtilVec3<float> kGreenAt{2, 0, 9};
const v3d_CUtilVec3<float> kRedAt{-4, 0, 9};

int Lit(float brightness) {
    return static_cast<int>(std::lround(std::min(1.0f, brightness) * 255.0f));
}

float Cosine(float x, float y, const v3d_CUtilVec3<float>& light) {
    return 1.0f / std::sqrt(1 + (x - light.x) * (x - light.x) + (y - light.y) * (y - light.y));
}

/// The rooms: the outer box x -10..10, y -8..8, z -1..11 closed on all six sides, and the wall x = 0
/// between them; each room is a cell.
PvsSource SealedRooms() {
    PvsSource s;
    const auto quad = [&s](const Vec3d& a, const Vec3d& b, const Vec3d& c, const Vec3d& d) {
        s.walls.push_back({a, b, c});
        s.walls.push_back({a, c, d});
    };
    for (const double x : {-10.0, 0.0, 10.0}) quad({x, -8, -1}, {x, 8, -1}, {x, 8, 11}, {x, -8, 11});
    for (const double y : {-8.0, 8.0}) quad({-10, y, -1}, {10, y, -1}, {10, y, 11}, {-10, y, 11});
    for (const double z : {-1.0, 11.0}) quad({-10, -8, z}, {10, -8, z}, {10, 8, z}, {-10, 8, z});
    s.rooms = {{{-5, 0, 5}, {5, 8, 6}}, {{5, 0, 5}, {5, 8, 6}}};
    return s;
}

class PvsLightPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        lit.reset();
        EngineWindowFixture::TearDown();
    }

    /// The driver and the scene, with the cells or without; false when no device can be made here.
    bool Make(bool withCells) {
        if (!MakeEngine(kWidth, kHeight)) return false;
        lit = std::make_unique<LitScene>(eng.Get(), rec.Handler());
        const int texId = eng->CreateTex("white", v3d_DrvGfxTexProp::None, 1, 1, 1);
        eng->UpdateTex(texId, -1, -1, 1, 1, 1, kWhite);
        const v3d_CUtilPtr<v3d_CEngShaderDef> wallDef = lit->MakeDef("basic", kWallPasses);
        // Half a unit off the dividing wall, so that neither wall's box reaches into the other room.
        ModelSource west = WallSource(-9, -7.5f, 0, 7.5f, 10);
        west.name = "west";
        ModelSource east = WallSource(0, -7.5f, 9, 7.5f, 10);
        east.name = "east";
        lit->SetTexture(lit->AddInst("west", {-0.5f, 0, 0}, wallDef.Get(), lit->AddModel("west.smr", west)), texId);
        lit->SetTexture(lit->AddInst("east", {0.5f, 0, 0}, wallDef.Get(), lit->AddModel("east.smr", east)), texId);
        lit->AddInst("green", kGreenAt, lit->MakeDef("light", "basecolor 0. 1. 0. range 4.").Get());
        lit->AddInst("red", kRedAt, lit->MakeDef("light", "basecolor 1. 0. 0. range 2.5").Get());
        if (withCells) {
            const PvsBuild build = PvsBuilder_Build(SealedRooms());
            EXPECT_EQ(build.error, "");
            lit->resMgr->Put("rooms.pvs", ModelBuilder_Store(build.chunk.Get(), false));
            const v3d_CUtilPtr<v3d_CEngModelPvsModelFactory> cells = new v3d_CEngModelPvsModelFactory;
            v3d_CEngObjFactoryEnv env;
            env.msgHandler = rec.Handler();
            env.resMgr = lit->resMgr.Get();
            cells->SetEnv(env, "scene");
            v3d_CUtilPtr<v3d_CEngObj> made;
            cells->CreateObj(made, "scene", "", "rooms.pvs", nullptr, nullptr);
            auto* def = dynamic_cast<v3d_CEngModelDef*>(made.Get());
            if (def == nullptr) return false;
            lit->models.push_back(lit->scene.state->NewModelFromDef("scene", def));
            lit->AddInst("rooms", {0, 0, 0},
                         lit->MakeDef("basic", "passes { key_group 2 samplers attr_channels }").Get(),
                         lit->models.back().Get());
        }
        return true;
    }

    /// Draws from a camera at (cameraX, 0, 0) looking along +z.
    void Draw(float cameraX) {
        camera = cameraX;
        v3d_CEngViewRec view = MakeView();
        view.camera.t = {cameraX, 0, 0};
        view.eyePoint = {cameraX, 0, 0};
        lit->renderCtx->SetView(view);
        eng->Clear({0, 0, 0, 1}, 1, 0);
        lit->Render();
        eng->EndRender();
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    }

    /// The presented pixel where the wall point (x, y, 10) shows.
    Rgb At(float x, float y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        const int px = static_cast<int>((1 + (x - camera) / 10) / 2 * kWidth);
        const int py = static_cast<int>((1 + y / 7.5f) / 2 * kHeight);
        const std::size_t at = (std::size_t(py) * std::size_t(frame.width) + std::size_t(px)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }

    void ExpectNear(const Rgb& got, const Rgb& want, const std::string& where) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[std::size_t(c)], want[std::size_t(c)], 10) << where << " channel " << c;
    }

    std::unique_ptr<LitScene> lit;
    float camera = 0;
};

// Points of A's far wall the green light would reach, and one the red light reaches.
const std::pair<float, float> kReachedInA[] = {{-0.8f, 0}, {-1, -1}, {-0.8f, 1.5f}};
const std::pair<float, float> kRedInA{-4, -1};
const std::pair<float, float> kGreenInB{2, -1};

TEST_F(PvsLightPixelTest, WithoutCellsTheLightInBReachesTheWallOfA) {
    if (!Make(false)) GTEST_SKIP() << "no OpenGL device can be made here";
    Draw(-5);
    for (const auto& [x, y] : kReachedInA)
        ExpectNear(At(x, y), {0, Lit(Cosine(x, y, kGreenAt)), 0}, "A lit by B's light at " + std::to_string(x));
    ExpectNear(At(kRedInA.first, kRedInA.second), {Lit(Cosine(-4, -1, kRedAt)), 0, 0}, "A's own light");
    ExpectNear(At(kGreenInB.first, kGreenInB.second), {0, Lit(Cosine(2, -1, kGreenAt)), 0}, "B seen and lit");
}

TEST_F(PvsLightPixelTest, CellsKeepTheLightOfBOutOfAAndLetItLightB) {
    if (!Make(true)) GTEST_SKIP() << "no OpenGL device can be made here";
    // From A: A's wall is drawn (its own light shows), B's light reaches none of it, B is not drawn.
    Draw(-5);
    for (const auto& [x, y] : kReachedInA) ExpectNear(At(x, y), {0, 0, 0}, "A unlit by B at " + std::to_string(x));
    ExpectNear(At(kRedInA.first, kRedInA.second), {Lit(Cosine(-4, -1, kRedAt)), 0, 0}, "A's own light");
    ExpectNear(At(kGreenInB.first, kGreenInB.second), {0, 0, 0}, "B hidden from A");
    // From B: B's wall is lit by its light; A is hidden.
    Draw(5);
    ExpectNear(At(kGreenInB.first, kGreenInB.second), {0, Lit(Cosine(2, -1, kGreenAt)), 0}, "B lit, seen from B");
    ExpectNear(At(4, 2), {0, Lit(Cosine(4, 2, kGreenAt)), 0}, "B lit, seen from B");
    ExpectNear(At(kRedInA.first, kRedInA.second), {0, 0, 0}, "A hidden from B, its own light and all");
}

}  // namespace
