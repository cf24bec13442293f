// The game's shaders in the sample's courtyard, the real program run in this process on the staged
// sample's packs, so that a test can do between two frames what scripts and the interface do: set the
// screen effect's levels, fade a light, save it and load it into a new run. The level's fixed camera
// looks over the courtyard (world/courtyard.tre) with the level's modes stopped, so that equal frames
// give equal pictures: the screen effect, a mirror, the lighting volume and a light's fade, each seen
// in the picture. The pictures are written as PPM files when VORAK_SHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/world/light_source.h"
#include "game/world/save_game.h"
#include "in_process.h"
#include "mod/io/gfx_eng.h"
#include "platform/temp_dir.h"
#include "sample_courtyard.h"
#include "screenshot.h"
#include "util/quilm/tree.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFrameMs = 20;
constexpr int kSettle = 30;  // frames until the glows have faded in and the lights have settled

/// The picture presented last, as a screenshot would store it.
Shot ShotOf(const platform::Frame& frame) {
    Shot shot;
    shot.width = frame.width;
    shot.height = frame.height;
    shot.bgr.resize(std::size_t(frame.width) * std::size_t(frame.height) * 3);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t from = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
            const std::size_t to = (std::size_t(frame.height - 1 - y) * std::size_t(frame.width) + std::size_t(x)) * 3;
            shot.bgr[to] = frame.rgba[from + 2];
            shot.bgr[to + 1] = frame.rgba[from + 1];
            shot.bgr[to + 2] = frame.rgba[from];
        }
    }
    return shot;
}

void Keep(const Shot& shot, const std::string& name) {
    const char* dir = std::getenv("VORAK_SHOT_DIR");
    if (dir == nullptr || *dir == 0 || shot.width == 0) return;
    fs::create_directories(dir);
    std::ofstream out(fs::path(dir) / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const auto c = shot.At(x, y);
            const char rgb[3] = {char(c[0]), char(c[1]), char(c[2])};
            out.write(rgb, 3);
        }
    }
}

/// The channels of the two pictures that differ by more than tolerance, in the rectangle or everywhere.
int Differing(const Shot& a, const Shot& b, int tolerance = 0, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (a.width != b.width || a.height != b.height) return -1;
    if (x1 < 0) x1 = a.width;
    if (y1 < 0) y1 = a.height;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto ca = a.At(x, y), cb = b.At(x, y);
            for (int i = 0; i < 3; ++i) n += std::abs(ca[i] - cb[i]) > tolerance ? 1 : 0;
        }
    }
    return n;
}

double MeanLuma(const Shot& shot, int x0, int y0, int x1, int y1) {
    return Luma(shot.Mean(x0, y0, x1, y1));
}

/// The pixels of the grey picture that are not the grey of the coloured one's pixel there.
int NotItsGrey(const Shot& grey, const Shot& coloured) {
    if (grey.width != coloured.width || grey.height != coloured.height) return -1;
    int n = 0;
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            const auto c = coloured.At(x, y);
            const double expected = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            n += std::abs(grey.At(x, y)[1] - expected) > 6 ? 1 : 0;
        }
    }
    return n;
}

/// The still courtyard seen by the level's fixed camera, with the files given in place of the
/// sample's, run frame by frame in this process.
class Courtyard {
public:
    using Files = std::map<std::string, std::string>;

    explicit Courtyard(Files files = {}) {
        const fs::path stage = VELMORA_SAMPLE;
        files = StillLevel(std::move(files));
        const std::string level = "data/config/client/level.cdr";
        files["data/config/client/sample_level.cdr"] = files[level];
        files[level] =
            "actor_type \"mod_core.group\"\nactor_param { children\n"
            "{ type \"mod_core.extern\" param { name \"sample_level\" res \"data/config/client/sample_level.cdr\" } }\n"
            // The level's fixed camera, after the figure's, so that it is the one the view port takes.
            "{ type \"mod_core.extern\" param { name \"world_camera\" res \"data/config/client/world/camera.cdr\" } }\n"
            "}\n";
        in_process::PackFiles init = in_process::FolderFiles(stage / "init");
        for (auto& [name, bytes] : files) init[name] = std::move(bytes);
        m_folder.MakeDir("bin/res");
        m_folder.WriteFile("bin/res/common.pak", in_process::PackBytes(in_process::FolderFiles(stage / "common")));
        m_folder.WriteFile("bin/res/init.pak", in_process::PackBytes(init));
        m_program = std::make_unique<in_process::Program>(m_folder.Root());
        m_started = m_program->Start() && m_program->NewGame();
        EXPECT_TRUE(m_started) << m_program->Err();
    }
    ~Courtyard() {
        if (!m_program) return;
        m_program->FlushLog();
        EXPECT_EQ(m_program->ErrorCount(), 0) << m_program->Err();
        EXPECT_EQ(m_program->Stop(), 0) << m_program->Err();
    }

    /// The picture after the frames.
    Shot Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (!m_started || !m_program->Frame(kFrameMs)) return {};
        }
        platform::Window* window = m_program->Window();
        return window != nullptr ? ShotOf(window->GetPresentedFrame()) : Shot{};
    }
    /// The actor of the name in the root's scope, or of the path, or null.
    v3d_CFrmActor* Actor(const char* name) const {
        if (!m_started) return nullptr;
        v3d_CFrmAdmin* scope = m_program->Player()->m_root->GetInner()->GetScope();
        return name[0] == '/' ? Actor_FindByPath(name, scope) : scope->FindActor(name);
    }

private:
    TempDir m_folder;
    std::unique_ptr<in_process::Program> m_program;
    bool m_started = false;
};

const std::string kShaders = std::string(kWorld) + "courtyard.sdr";
const std::string kTree = std::string(kWorld) + "courtyard.tre";
const std::string kScene = std::string(kWorld) + "scene.cdr";

/// The courtyard's tree, or the tree given, with the nodes given added before the cypress.
std::string TreeWith(const std::string& nodes, const std::string& tree = SampleText(kTree)) {
    return Replaced(tree, "    { name \"cypress\"", nodes + "    { name \"cypress\"");
}

// ---- the screen effect

/// A pane standing upright by the brazier, facing the camera, that draws only the displacement the
/// distortion reads (data/shader/fx_distort.prog): right and up, its colour being above mid-grey, and
/// its alpha marking where it drew.
constexpr const char* kHeatShader = R"(
  { name "heat" type "eng_shader_zantor.shaderfactory|basic" param { special_method 16
      passes { key_group 10 cull_mode "none" depth_write 0 alpha_write 1 color 0.8 0.7 0.5 samplers attr_channels } } }
)";
// The pool's surface turned upright (its normal towards +x), 3 m wide and 4 m high, its foot on the paving.
constexpr const char* kHeatNode =
    "    { name \"heat\" model \"water\" shader \"heat\" transl 3.0 -4.0 2.0 quat 0.0 0.707107 0.0 0.707107 }\n";

TEST(SampleShaderTest, TheScreenEffectLeavesTheCourtyardAloneAtItsDefaultsAndGlowsGreysAndDisplacesIt) {
    const CourtyardView view;
    // The courtyard without the effect's instance, and with it at its defaults.
    Shot plain;
    {
        const std::string screen = "data/config/client/screen/screen.tre";
        Courtyard run(Courtyard::Files{
            {screen, Replaced(CommonText(screen),
                              "{ name \"fullscreen\" model \"screen_volume\" shader \"fullscreen\" }", "")}});
        plain = run.Frames(kSettle);
    }
    ASSERT_GT(plain.width, 0) << "no picture";
    Keep(plain, "effect_none");
    // A heat pane beside the brazier, handed to the distortion only.
    Courtyard run(Courtyard::Files{{kShaders, SampleText(kShaders) + kHeatShader}, {kTree, TreeWith(kHeatNode)}});
    const Shot idle = run.Frames(kSettle);
    Keep(idle, "effect_defaults");
    EXPECT_EQ(Differing(idle, plain), 0) << "at the defaults the picture is the scene's, pixel for pixel";

    base::ScreenEffectParams& effects = base::Globals().effects;
    // Glow: a halo about the fire and the lanterns' flares, and the dark paving far from them as it was.
    effects.glowLevel = 1;
    effects.glowIterations = 3;
    const Shot glowing = run.Frames(3);
    Keep(glowing, "effect_glow");
    const std::array<int, 2> fire = view.Pixel(plain, 3.0, -6.0, 1.0);
    const auto halo = [fx = fire[0], fy = fire[1]](const Shot& shot) {
        // The ring 30 to 60 pixels left of the fire's centre, beyond its own flare.
        return MeanLuma(shot, fx - 60, fy - 20, fx - 30, fy + 20);
    };
    EXPECT_GT(halo(glowing), halo(plain) + 8) << halo(glowing) << " / " << halo(plain);
    const auto [px, py] = view.Pixel(plain, -2.0, 4.0, 0.0);
    EXPECT_NEAR(MeanLuma(glowing, px - 10, py - 5, px + 10, py + 5), MeanLuma(plain, px - 10, py - 5, px + 10, py + 5),
                3)
        << "the dark paving by the colonnade";
    effects.glowLevel = 0;

    // Saturation 0: grey everywhere, not black.
    effects.saturationLevel = 0;
    const Shot grey = run.Frames(3);
    Keep(grey, "effect_grey");
    ASSERT_GT(grey.width, 0);
    const int coloured = grey.Count(0, 0, grey.width, grey.height, [](const std::array<int, 3>& c) {
        return std::abs(c[0] - c[1]) > 3 || std::abs(c[1] - c[2]) > 3;
    });
    EXPECT_EQ(coloured, 0) << "pixels with colour left";
    EXPECT_LT(NotItsGrey(grey, plain), grey.width * grey.height / 200) << "the scene's own grey, the pool's too";
    effects.saturationLevel = 0.5f;

    // Distortion: the picture shifts where the heat pane stands and nowhere else.
    effects.distortionLevel = 1;
    const Shot displaced = run.Frames(3);
    Keep(displaced, "effect_distortion");
    const auto [hx, hy] = view.Pixel(plain, 3.0, -4.0, 2.0);
    EXPECT_GT(Differing(displaced, plain, 8, hx - 15, hy - 15, hx + 15, hy + 15), 100) << "displaced at the pane";
    const auto [wx, wy] = view.Pixel(plain, -9.99, 6.0, 2.0);
    EXPECT_EQ(Differing(displaced, plain, 3, wx - 20, wy - 20, wx + 20, wy + 20), 0) << "the far wall as it was";
    effects.distortionLevel = 0;
}

TEST(SampleShaderTest, OnAMultisampledScreenSaturationZeroStillGivesGrey) {
    const std::string display = "data/config/client/display.qlm";
    Courtyard run(Courtyard::Files{{display, Replaced(CommonText(display), "multisample 0", "multisample 4")}});
    const Shot plain = run.Frames(kSettle);
    ASSERT_GT(plain.width, 0) << "no picture";
    Keep(plain, "effect_multisampled");
    auto* gfx = dynamic_cast<v3d_CModIoGfxEng*>(run.Actor("/client/io/gfx/gfxeng"));
    ASSERT_TRUE(gfx != nullptr && gfx->GetEngine() != nullptr);
    if (!gfx->GetEngine()->IsMultisampled()) GTEST_SKIP() << "the device here draws without multisampling";
    base::Globals().effects.saturationLevel = 0;
    const Shot grey = run.Frames(3);
    Keep(grey, "effect_grey_multisampled");
    const int coloured = grey.Count(0, 0, grey.width, grey.height, [](const std::array<int, 3>& c) {
        return std::abs(c[0] - c[1]) > 3 || std::abs(c[1] - c[2]) > 3;
    });
    EXPECT_EQ(coloured, 0) << "pixels with colour left";
    // Each pixel the grey of the scene's, the pool's mirror too, which its sub-view draws before the
    // scene: the scene is drawn on the screen, not into the mirror's target.
    EXPECT_LT(NotItsGrey(grey, plain), grey.width * grey.height / 200);
    base::Globals().effects.saturationLevel = 0.5f;
    EXPECT_LT(Differing(run.Frames(3), plain, 3), 20) << "back to the scene's colours";
}

// ---- the mirror

TEST(SampleShaderTest, AnUprightMirrorShowsWhatStandsBehindTheCamera) {
    // The pool's water stood upright south of the courtyard's middle, facing south, and the camera
    // south of it looking north at it; a bright lantern four times its size stands behind the camera.
    const std::string mirror =
        "    { name \"mirror\" model \"water\" shader \"water\" transl 0.0 -2.0 1.6 quat 0.707107 0.0 0.0 0.707107 }\n";
    const std::string camera = CameraLookingAt({0.0, -6.5, 1.6}, {0.0, -2.0, 1.6});
    const std::string beacon =
        "    { name \"beacon\" model \"lantern\" shader \"lantern\" transl 0.8 -9.0 1.6 quat 0.0 0.0 0.0 2.0 }\n";
    const auto picture = [&](const std::string& run, const std::string& nodes) {
        Courtyard courtyard(Courtyard::Files{{kTree, TreeWithCamera(TreeWith(nodes), camera)}});
        const Shot shot = courtyard.Frames(kSettle);
        Keep(shot, run);
        return shot;
    };
    const Shot plain = picture("mirror_plain", mirror);
    const Shot shown = picture("mirror_beacon", mirror + beacon);
    ASSERT_GT(plain.width, 0);
    ASSERT_EQ(shown.width, plain.width);
    // The lantern's image lies where the line to its reflection in the mirror's plane (y = -2), at
    // (0.8, 5.0, 1.6), crosses the picture: 0.8 across at 11.5 ahead.
    const CourtyardView view(TreeWithCamera(TreeWith(mirror), camera));
    const auto panes = [&](const Shot& shot) {
        // The lantern's bright panes between its dark frame, in the box about the image's place.
        const auto [x, y] = view.Pixel(shot, 0.8, 5.0, 1.6);
        return shot.Count(x - 25, y - 30, x + 25, y + 30,
                          [](const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] < c[1]; });
    };
    EXPECT_GT(panes(shown), 200) << "the lantern in the mirror";
    EXPECT_EQ(panes(plain), 0);
    // Elsewhere in the mirror the picture is as before.
    const auto [ex, ey] = view.Pixel(plain, -1.5, 5.0, 1.6);
    EXPECT_EQ(Differing(shown, plain, 3, ex - 10, ey - 10, ex + 10, ey + 10), 0);
}

// ---- the lighting volume

/// Two columns lit by the game's lighting alone, without the renderer's lights or fog: the west one
/// by the pool, the east one in the middle of the courtyard.
constexpr const char* kProbeShader = R"(
  { name "probe" type "eng_shader_zantor.shaderfactory|basic" param { use_blitz 1
      passes { key_group 10 use_vertex_normals 1 shaderprog "data/shader/blitz.prog"
               prog_param_slot_array 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19
               material { diffuse 1. 1. 1. }
               samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { } }
               attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } } } }
)";
constexpr const char* kProbes =
    "    { name \"probe_west\" model \"column\" shader \"probe\" transl -8.0 -4.0 0.0 }\n"
    "    { name \"probe_east\" model \"column\" shader \"probe\" transl 0.0 -2.0 0.0 }\n";

TEST(SampleShaderTest, AColumnTakesTheColourOfTheLightingVolumeWhereItStands) {
    const CourtyardView view;
    // Every light of the level out, so that only the volume lights the columns.
    std::string shaders = SampleText(kShaders) + kProbeShader;
    for (const char* colour : {"1.0 0.72 0.4", "1.0 0.45 0.15", "0.30 0.38 0.60"})
        shaders = Replaced(shaders, std::string("basecolor ") + colour, "basecolor 0.0 0.0 0.0");
    const std::string dark =
        Replaced(SampleText(kScene), "multiplier 1.0 basecolor_red", "multiplier 0.0 basecolor_red");
    const auto columns = [&](const std::string& run, const std::string& volume) {
        Courtyard courtyard(Courtyard::Files{{kShaders, shaders},
                                             {kScene, dark},
                                             {kTree, TreeWith(kProbes)},
                                             {"data/world/courtyard.lvol", VolumeOf(volume)}});
        const Shot shot = courtyard.Frames(kSettle);
        Keep(shot, run);
        return std::array{Around(shot, view, -8.0, -4.0, 1.5, 3), Around(shot, view, 0.0, -2.0, 1.5, 3)};
    };
    // The columns' own colour is their stone's, the same at both places; what the volume adds shows in
    // the balance of red and blue.
    const auto redOverBlue = [](const std::array<double, 3>& c) { return (c[0] + 1) / (c[2] + 1); };
    // Red light baked into the volume from the west end, blue from the east end.
    const auto [west, east] = columns("volume_red_blue", R"(bounds -17 -10 0 10 10 6
depth 3
ambient 0.05 0.05 0.05
light -17 -4 3 1 0 0 25
light 10 -4 3 0 0 1 25
)");
    EXPECT_GT(redOverBlue(west), 2 * redOverBlue(east)) << Text(west) << " / " << Text(east);
    EXPECT_GT(Luma(west), 10) << Text(west);
    EXPECT_GT(Luma(east), 10) << Text(east);
    // The same columns in a volume of one grey everywhere: alike in colour.
    const auto [greyWest, greyEast] = columns("volume_grey", R"(bounds -17 -10 0 10 10 6
depth 3
ambient 0.4 0.4 0.4
)");
    EXPECT_NEAR(redOverBlue(greyWest), redOverBlue(greyEast), 0.1 * redOverBlue(greyEast))
        << Text(greyWest) << " / " << Text(greyEast);
    EXPECT_NEAR(Luma(greyWest), Luma(greyEast), 0.15 * Luma(greyEast)) << Text(greyWest) << " / " << Text(greyEast);
    EXPECT_GT(Luma(greyWest), 30) << Text(greyWest);
}

// ---- a light's fade

/// In the side room, looking past its lantern at the door.
const std::string kInRoom = CameraLookingAt({-15.5, -2.5, 1.7}, {-10.3, 0.0, 1.0});

TEST(SampleShaderTest, ARoomLightFadesOverItsTimeAndItsGrownMultiplierSurvivesASaveAndALoad) {
    const Courtyard::Files files = {{kTree, TreeWithCamera(SampleText(kTree), kInRoom)}};
    // The middle of the picture: the room's wall, floor and the door, all lit by the room's light.
    const auto brightness = [](const Shot& shot) { return MeanLuma(shot, 200, 150, 600, 450); };
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(QlmChunk_New(), 1);
    double grown = 0;
    Shot grownShot;
    {
        Courtyard run(files);
        auto* light = dynamic_cast<world::LightSource*>(run.Actor("100600"));
        ASSERT_NE(light, nullptr) << "the room's light source";
        const Shot full = run.Frames(kSettle);
        Keep(full, "light_full");
        // Out over one second: half way after half of it, dark at its end.
        light->SetMultiplier(0.0f, 1.0f);
        const Shot half = run.Frames(25);
        const Shot out = run.Frames(30);
        Keep(half, "light_half");
        Keep(out, "light_out");
        EXPECT_GT(brightness(full), brightness(half) + 5) << brightness(full) << " " << brightness(half);
        EXPECT_GT(brightness(half), brightness(out) + 5) << brightness(half) << " " << brightness(out);
        EXPECT_EQ(Differing(out, run.Frames(5), 2), 0) << "the fade has ended";

        // Past the largest multiplier, then down to a third of it: the light rebuilds its shader for the
        // new largest one and shows the third.
        light->SetMultiplier(150.0f, 0.0f);
        light->SetMultiplier(0.5f, 0.0f);
        EXPECT_EQ(light->GetMaxMultiplier(), 150.0f);
        // As many frames as at the start, so that both pictures have settled alike.
        grownShot = run.Frames(kSettle);
        grown = brightness(grownShot);
        Keep(grownShot, "light_grown");
        EXPECT_LT(grown, brightness(full) - 3);
        EXPECT_GT(grown, brightness(out) + 3);
        light->Save(*save);
    }
    // A new run starts the light afresh; the load brings back its largest multiplier and its light.
    Courtyard run(files);
    auto* light = dynamic_cast<world::LightSource*>(run.Actor("100600"));
    ASSERT_NE(light, nullptr);
    run.Frames(kSettle);
    EXPECT_EQ(light->GetMaxMultiplier(), world::LightSource::kInitialMaxMultiplier);
    light->Load(*save);
    EXPECT_EQ(light->GetMaxMultiplier(), 150.0f);
    const Shot loaded = run.Frames(kSettle);
    Keep(loaded, "light_loaded");
    EXPECT_NEAR(brightness(loaded), grown, 1.0);
    EXPECT_LT(Differing(loaded, grownShot, 3), 20) << "the picture before the save";
}

}  // namespace

// ---- the stencil shadows on their own casters

/// What the shadow did to each pixel of the rectangle: 1 darkened, 0 not, -1 too dark to tell. The
/// shadow blends its near-black at 0.55 over a pixel, which moves a dark one too little to see.
std::vector<int> Darkened(const Shot& with, const Shot& without, int x0, int y0, int x1, int y1) {
    constexpr double kShade = 0.55;
    constexpr double kShadeLuma = 5.3;  // the shadow's colour 0.02 0.02 0.05
    std::vector<int> mask;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double lit = Luma(without.Mean(x, y, x + 1, y + 1));
            const double shaded = (1 - kShade) * lit + kShade * kShadeLuma;
            const double seen = Luma(with.Mean(x, y, x + 1, y + 1));
            mask.push_back(lit - shaded < 3 ? -1 : (std::abs(seen - shaded) < std::abs(seen - lit) ? 1 : 0));
        }
    }
    return mask;
}

/// The told pixels of the mask whose two told neighbours across or whose two told neighbours up and
/// down both disagree with them: dots and one-pixel dashes, which a clean shadow edge never makes.
int Lone(const std::vector<int>& mask, int width) {
    const int height = static_cast<int>(mask.size()) / width;
    const auto at = [&](int x, int y) { return mask[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    const auto apart = [](int m, int a, int b) { return a >= 0 && b >= 0 && a != m && b != m; };
    int n = 0;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const int m = at(x, y);
            if (m < 0) continue;
            n += apart(m, at(x - 1, y), at(x + 1, y)) || apart(m, at(x, y - 1), at(x, y + 1)) ? 1 : 0;
        }
    }
    return n;
}

TEST(SampleShaderTest, AColumnAndTheClosedDoorAreEachCleanlyInOrOutOfTheirOwnShadowNearAndFar) {
    const std::string moving = "data/moving/moving.sdr";
    // The figure waits on the terrace, its own shadow far from both casters.
    const std::string figure = "data/player/player.tre";
    const std::string onTerrace = Replaced(CommonText(figure), "transl -3.0 0.0 0.0", "transl 9.0 3.0 1.0");
    struct Case {
        const char* name;
        std::array<double, 3> eye;
        std::array<double, 3> target;
        // The caster's face: two opposite world corners, kept a little inside the silhouette.
        std::array<double, 3> corner0;
        std::array<double, 3> corner1;
        // Its shadow shader's last keys, in its file, and whether its face is one plane.
        std::string file;
        const char* keys;
        bool flat;
    };
    const char* columnKeys = "length 12.0 backface 1\n      color 0.02 0.02 0.05 alpha 0.55";
    const char* doorKeys = "length 2.0 backface 1\n      color 0.02 0.02 0.05 alpha 0.55";
    const std::vector<Case> cases = {
        {"column_near",
         {2.3, 4.4, 1.6},
         {1.5, 7.0, 1.6},
         {1.32, 6.8, 0.5},
         {1.68, 6.8, 2.8},
         kShaders,
         columnKeys,
         false},
        {"column_far",
         {3.5, -2.0, 1.8},
         {1.5, 7.0, 1.6},
         {1.32, 6.8, 0.5},
         {1.68, 6.8, 2.8},
         kShaders,
         columnKeys,
         false},
        {"door_near",
         {-6.5, -0.6, 1.5},
         {-10.14, 0.0, 1.2},
         {-10.14, 0.6, 0.2},
         {-10.14, -0.6, 2.2},
         moving,
         doorKeys,
         true},
        {"door_far",
         {2.0, -1.0, 1.8},
         {-10.14, 0.0, 1.2},
         {-10.14, 0.6, 0.2},
         {-10.14, -0.6, 2.2},
         moving,
         doorKeys,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = TreeWithCamera(SampleText(kTree), CameraLookingAt(c.eye, c.target));
        const auto picture = [&](const std::string& run, const std::string& keys) {
            Courtyard courtyard(Courtyard::Files{
                {kTree, tree}, {c.file, Replaced(SampleText(c.file), c.keys, keys)}, {figure, onTerrace}});
            const Shot shot = courtyard.Frames(kSettle);
            Keep(shot, run);
            return shot;
        };
        const Shot with = picture(std::string("own_shadow_") + c.name, c.keys);
        // The same shadow drawn fully transparent: it marks and clears the stencil, but darkens nothing.
        const Shot without =
            picture(std::string("own_shadow_") + c.name + "_off", Replaced(c.keys, "alpha 0.55", "alpha 0.0"));
        ASSERT_GT(with.width, 0);
        ASSERT_EQ(with.width, without.width);
        const CourtyardView view(tree);
        const auto [ax, ay] = view.Pixel(with, c.corner0[0], c.corner0[1], c.corner0[2]);
        const auto [bx, by] = view.Pixel(with, c.corner1[0], c.corner1[1], c.corner1[2]);
        const int x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= with.width && y1 <= with.height && x1 - x0 > 8 && y1 - y0 > 8)
            << x0 << " " << y0 << " " << x1 << " " << y1;
        const std::vector<int> mask = Darkened(with, without, x0, y0, x1, y1);
        const int area = static_cast<int>(std::count_if(mask.begin(), mask.end(), [](int m) { return m >= 0; }));
        const int dark = static_cast<int>(std::count(mask.begin(), mask.end(), 1));
        EXPECT_GT(area, (x1 - x0) * (y1 - y0) / 2) << "too dark to tell";
        // Fighting shows as dots and dashes all over the face (from 3 % of it up); what a clean
        // shadow may leave is a thread of single pixels along an edge of the mesh.
        EXPECT_LT(Lone(mask, x1 - x0), area / 100) << dark << " of " << area << " darkened";
        // One plane lies wholly in the volume or wholly outside it: never split between its triangles.
        if (c.flat) {
            EXPECT_TRUE(dark < area / 100 || dark > area - area / 100) << dark << " of " << area << " darkened";
        }
    }
}

// ---- a glow behind the cypress

TEST(SampleShaderTest, AGlowBehindTheCypressIsHiddenByItAndOneBesideItShines) {
    // Looking south along the west side of the courtyard at the cypress, with a lantern's light and
    // glow hung 1.2 m behind it, or beside it in the open.
    const std::string camera = CameraLookingAt({-8.4, -1.0, 2.0}, {-8.4, -9.6, 2.0});
    const auto glowAt = [](double x) {
        char node[160];
        std::snprintf(node, sizeof node, "    { name \"beacon\" shader \"lantern_light\" transl %.1f -9.6 2.0 }\n", x);
        return std::string(node);
    };
    const auto picture = [&](const std::string& run, const std::string& nodes) {
        Courtyard courtyard(Courtyard::Files{{kTree, TreeWithCamera(TreeWith(nodes), camera)}});
        const Shot shot = courtyard.Frames(kSettle);
        Keep(shot, run);
        return shot;
    };
    const Shot plain = picture("glow_none", "");
    const Shot behind = picture("glow_behind_cypress", glowAt(-8.4));
    const Shot beside = picture("glow_beside_cypress", glowAt(-6.6));
    ASSERT_GT(plain.width, 0);
    const CourtyardView view(TreeWithCamera(TreeWith(""), camera));
    const auto around = [&](const Shot& shot, double x) {
        const auto [px, py] = view.Pixel(shot, x, -9.6, 2.0);
        return Differing(shot, plain, 8, px - 12, py - 12, px + 12, py + 12);
    };
    EXPECT_GT(around(beside, -6.6), 100) << "a glow in the open shines";
    EXPECT_LT(around(behind, -8.4), 10) << "the cypress hides the glow behind it";
}
