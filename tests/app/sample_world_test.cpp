// The sample's courtyard in the real program, offscreen, from the staged sample's packs: the level boots
// without a report of error and quits with 0, and its screenshots show each effect where the
// courtyard's layout puts it. The level's own camera stands in the south-east corner looking north-west
// (world/courtyard.tre); pixel positions below are where that view puts the things checked.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sample_courtyard.h"
#include "screenshot.h"
#include "velmora_fixture.h"

namespace {

constexpr const char* kLevel = "data/config/client/level.cdr";
constexpr const char* kSampleLevel = "data/config/client/sample_level.cdr";
/// The first location the sample builds: the main menu's.
constexpr const char* kFirstLocation = "data/config/client/menu/init.cdr";

/// The level as the sample has it, under another name, and in place of the first location a level that
/// holds it and a countdown of frames: a screenshot is asked for in each frame of shots, "quit" in the
/// last frame.
std::map<std::string, std::string> CountedLevel(int frames, const std::vector<int>& shots,
                                                std::map<std::string, std::string> files = {}) {
    std::string entries;
    for (int k = 1; k <= frames; ++k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        entries += "{ cmds " + tick + " targets " + tick + " newcmd \"deactivate\" }\n";
        entries += k < frames
                       ? "{ cmds " + tick + " targets \"tick_" + std::to_string(k + 1) + "\" newcmd \"activate\" }\n"
                       : "{ cmds " + tick + " targets \"root\" newcmd \"quit\" }\n";
        for (const int shot : shots) {
            if (shot == k) entries += "{ cmds " + tick + " targets \"io\" newcmd \"store_next_screenshot\" }\n";
        }
    }
    std::string level =
        "actor_type \"mod_core.group\"\nactor_param { children\n"
        "{ type \"mod_core.extern\" param { name \"sample_level\" res \"" +
        std::string(kSampleLevel) + "\" } }\n" +
        // The level's fixed camera, after the figure's, so that it is the one the view port takes.
        "{ type \"mod_core.extern\" param { name \"world_camera\" res \"data/config/client/world/camera.cdr\" } }\n"
        "{ type \"mod_core.dispatch\" param { name \"countdown\" entries\n" +
        entries + "} }\n";
    for (int k = frames; k >= 1; --k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        level += "{ type \"mod_core.onaction\" param { name " + tick + " target \"countdown\" cmd " + tick +
                 (k > 1 ? " activate_now 0" : "") + " } }\n";
    }
    level += "}\n";
    files[kFirstLocation] = level;
    // The level runs under the other name: one given in the sample's level's place is the one that runs.
    if (!files.contains(kSampleLevel))
        files[kSampleLevel] =
            files.contains(kLevel) ? files[kLevel] : ReadAll(std::string(VELMORA_SAMPLE) + "/init/" + kLevel);
    return files;
}

class SampleWorldTest : public VelmoraTest {
protected:
    SampleWorldTest() { home.MakeDir("play/screenshot"); }

    /// Runs the sample's level for the frames, with the level files given in place of the sample's,
    /// and answers the screenshots asked for, in order; a clean run ends with 0.
    std::vector<Shot> RunLevel(const std::string& run, int frames, const std::vector<int>& shots,
                               const std::map<std::string, std::string>& files = {}, bool clean = true) {
        InstallSample(CountedLevel(frames, shots, files));
        fs::remove_all(home.Path("play/screenshot"));
        home.MakeDir("play/screenshot");
        ended = Run(run, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_TRUE(ended.exited);
        if (clean) {
            EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
        }
        EXPECT_TRUE(CrashReports().empty());
        std::vector<Shot> pictures;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "play/screenshot/shot%04zu.bmp", i);
            pictures.push_back(ReadShot(home.Path(name)));
            if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
                std::error_code error;
                fs::copy_file(home.Path(name), fs::path(dir) / (run + "_" + std::to_string(i) + ".bmp"),
                              fs::copy_options::overwrite_existing, error);
            }
        }
        return pictures;
    }

    Ended ended;
};

TEST_F(SampleWorldTest, TheCourtyardBootsWithoutErrorAndAStillSceneRepeatsItsPicture) {
    const std::vector<Shot> shots = RunLevel("courtyard", 40, {30, 33}, StillLevel());
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_GT(shots[0].width, 0) << "no screenshot";
    ASSERT_EQ(shots[1].width, shots[0].width);
    EXPECT_EQ(ended.err, "") << "nothing reported as an error";
    // Every file the program asks for at start is in the sample's packs.
    for (const char* absent : {"is missing", "not found", "Cannot open"})
        EXPECT_EQ(ended.out.find(absent), std::string::npos) << ended.out;
    // Two frames of a still scene: the same picture within rounding, so nothing flickers or fights
    // for depth between frames (the glows have faded in long before frame 30).
    int differing = 0;
    for (std::size_t i = 0; i < shots[0].bgr.size(); ++i) {
        differing += std::abs(int(shots[0].bgr[i]) - int(shots[1].bgr[i])) > 3 ? 1 : 0;
    }
    EXPECT_LT(differing, 20) << "channels differing between two frames of a still scene";
    // The sky above the walls, dusk: more red than green, and dark at the zenith.
    const auto horizon = shots[0].Mean(380, 200, 420, 210);
    EXPECT_GT(horizon[0], horizon[1] + 30) << Text(horizon);
    const auto zenith = shots[0].Mean(380, 5, 420, 15);
    EXPECT_LT(Luma(zenith), Luma(horizon)) << Text(zenith);
}

TEST_F(SampleWorldTest, ThePoolMirrorsWhatStandsBeyondIt) {
    const CourtyardView view;
    const std::string tree = SampleText(std::string(kWorld) + "courtyard.tre");
    const Shot still = RunLevel("pool", 36, {30}, StillLevel()).at(0);
    // A bright lantern four times its size beyond the pool, where the camera's line through the
    // pool's centre meets it after its reflection in the water's plane (z = 0.15): seen in the pool.
    const double centre[3] = {-4.0, -3.0, 0.15};
    double at[3];
    for (int i = 0; i < 3; ++i) at[i] = view.eye[i] + 1.3 * (centre[i] - view.eye[i]);
    at[2] = 0.3 - at[2];
    const std::string beaconNode = "    { name \"beacon\" model \"lantern\" shader \"lantern\" transl " +
                                   std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]) +
                                   " quat 0.0 0.0 0.0 2.0 }\n";
    const Shot beacon =
        RunLevel("beacon", 36, {30},
                 StillLevel({{std::string(kWorld) + "courtyard.tre",
                              Replaced(tree, "    { name \"cypress\"", beaconNode + "    { name \"cypress\"")}}))
            .at(0);
    ASSERT_GT(still.width, 0) << "no screenshot";
    ASSERT_GT(beacon.width, 0) << "no screenshot";
    const auto plain = Around(still, view, -4.0, -3.0, 0.15, 7);
    const auto mirrored = Around(beacon, view, -4.0, -3.0, 0.15, 7);
    EXPECT_GT(Luma(mirrored), Luma(plain) + 10) << Text(mirrored) << " / " << Text(plain);
    EXPECT_GT(mirrored[0], plain[0] + 15) << "the lantern's warm light";
    // Off the reflection's line, at the pool's near corner, the water is as before.
    const auto corner = Around(still, view, -2.2, -1.7, 0.15, 1);
    const auto cornerWithBeacon = Around(beacon, view, -2.2, -1.7, 0.15, 1);
    EXPECT_NEAR(Luma(cornerWithBeacon), Luma(corner), 6) << Text(cornerWithBeacon) << " / " << Text(corner);
}

TEST_F(SampleWorldTest, TheVisibilityCellsHideTheRoomWhereTheDoorwayIsSeenEdgeOn) {
    // Every instance a render makes a job for is logged. Each view below has the hidden models inside
    // its opening, so that without the cells they are drawn; with them, only where a line of sight
    // reaches them.
    const std::string tree = SampleText(std::string(kWorld) + "courtyard.tre");
    // The display settings are in the common pack; the level's pack, searched first, shadows them.
    const std::string display =
        Replaced(CommonText("data/config/client/display.qlm"), "loginstnames 0", "loginstnames 1");
    const std::string cells = std::string(kWorld) + "cells.tre";
    std::map<std::string, Shot> shots;
    // What the cells leave out cannot be seen: the picture is the one drawn without them (once the
    // glows have faded in).
    const auto samePicture = [&](const std::string& a, const std::string& b) {
        ASSERT_GT(shots[a].width, 0) << "no screenshot";
        ASSERT_EQ(shots[a].bgr.size(), shots[b].bgr.size());
        int differing = 0;
        for (std::size_t i = 0; i < shots[a].bgr.size(); ++i) {
            differing += std::abs(int(shots[a].bgr[i]) - int(shots[b].bgr[i])) > 3 ? 1 : 0;
        }
        EXPECT_LT(differing, 20) << a << " and " << b << ": channels differing";
    };
    const auto jobs = [&](const std::string& run, const std::string& camera, bool withCells,
                          const std::vector<std::string>& names, const std::string& scene) {
        std::map<std::string, std::string> files{
            {"data/config/client/display.qlm", display},
            {std::string(kWorld) + "courtyard.tre", TreeWithCamera(scene, camera)}};
        if (!withCells) files[cells] = Replaced(SampleText(cells), " model \"courtyard.pvs\" shader \"cells\"", "");
        shots[run] = RunLevel(run, 36, {30}, StillLevel(files)).at(0);
        EXPECT_EQ(ended.err, "") << run;
        std::map<std::string, int> counts;
        for (const std::string& name : names) {
            counts[name] = CountInOutput(run, "Creating render job for instance \"" + name + "\"");
        }
        EXPECT_GT(CountInOutput(run, "Creating render job for instance \"walls\""), 0) << run << ": a render ran";
        EXPECT_EQ(CountInOutput(run, "Creating render job for instance \"cells\"") > 0, withCells) << run;
        return counts;
    };
    const std::vector<std::string> room{"room", "room_floor", "room_lantern"};
    // By the west wall north of the doorway, looking south-west past it into the room: the doorway is
    // seen edge-on, so the room is not drawn; without the cells it is.
    const std::string edgeOn = CameraLookingAt({-9.8, 8.0, 1.8}, {-13.0, 0.0, 1.6});
    for (const auto& [name, count] : jobs("edge_on", edgeOn, true, room, tree)) EXPECT_EQ(count, 0) << name;
    for (const auto& [name, count] : jobs("edge_on_uncelled", edgeOn, false, room, tree)) EXPECT_GT(count, 0) << name;
    samePicture("edge_on", "edge_on_uncelled");
    // In front of the doorway, looking through it: the room is drawn.
    const std::string through = CameraLookingAt({-5.0, 0.5, 1.7}, {-13.0, 0.0, 1.5});
    for (const auto& [name, count] : jobs("through", through, true, room, tree)) EXPECT_GT(count, 0) << name;
    // And back: from the room's back the doorway shows a fan of the courtyard about its middle; the
    // colonnade's west end, north-east of the room, lies outside it. The lanterns there throw the
    // columns' shadows, which need them whether they are seen or not, so here the columns are painted
    // plainly and are in a render only when the view draws them.
    const std::string plain = Replaced(tree, "shader \"column\"", "shader \"surface\"");
    const std::vector<std::string> colonnade{"column_1", "column_2", "lantern_west"};
    const std::string back = CameraLookingAt({-15.5, -2.5, 1.7}, {-6.0, 7.0, 1.7});
    for (const auto& [name, count] : jobs("room_back", back, true, colonnade, plain)) EXPECT_EQ(count, 0) << name;
    for (const auto& [name, count] : jobs("room_back_uncelled", back, false, colonnade, plain)) {
        EXPECT_GT(count, 0) << name;
    }
    samePicture("room_back", "room_back_uncelled");
}

TEST_F(SampleWorldTest, TheCypressFacesTheCameraFromEverySide) {
    // Ten metres from the cypress at its mid-height, from the east and from the north: the sprite,
    // turned to face each camera, is as wide from both; laid as it is modelled it would not be seen.
    const std::string tree = SampleText(std::string(kWorld) + "courtyard.tre");
    const auto width = [&](const std::string& run, const std::string& camera) {
        const Shot p =
            RunLevel(run, 20, {15}, StillLevel({{std::string(kWorld) + "courtyard.tre", TreeWithCamera(tree, camera)}}))
                .at(0);
        // The dark crown against the plaster of the far wall, along the middle row.
        int n = 0;
        for (int x = p.width / 2 - 100; x < p.width / 2 + 100; ++x) {
            const auto c = p.At(x, p.height / 2);
            n += Luma({double(c[0]), double(c[1]), double(c[2])}) < 25 && c[1] >= c[0] ? 1 : 0;
        }
        return n;
    };
    const int fromEast = width("east", "transl 1.6 -8.4 2.2 quat -0.5 -0.5 0.5 0.5");
    const int fromNorth = width("north", "transl -8.4 1.6 2.2 quat 0.0 -0.707107 0.707107 0.0");
    // 1.6 m at 10 m over a half opening of 1 is 64 pixels of 800 where the crown is widest.
    EXPECT_GT(fromEast, 20);
    EXPECT_LT(fromEast, 70);
    EXPECT_NEAR(fromNorth, fromEast, fromEast / 5 + 2);
}

TEST_F(SampleWorldTest, AnEmptyOrCutFileOfTheLevelIsSurvived) {
    // Each of the courtyard's files emptied, or cut in half: the level runs its frames and ends by
    // itself, without a crash; what it cannot read it reports.
    const char* files[] = {"data/world/courtyard.smr",
                           "data/world/courtyard.pvs",
                           "data/world/tex/paving.dds",
                           "data/config/client/world/courtyard.sdr",
                           "data/config/client/world/courtyard.tre",
                           "data/shader/lit.prog"};
    for (const char* file : files) {
        // The lit program is the common pack's; the damaged copy in the level's pack hides it.
        const std::string whole = SampleText(file).empty() ? CommonText(file) : SampleText(file);
        ASSERT_FALSE(whole.empty()) << file;
        for (const std::string& damaged : {std::string(), whole.substr(0, whole.size() / 2)}) {
            RunLevel("damaged", 8, {}, {{file, damaged}}, false);
            EXPECT_TRUE(ended.exited) << file << " " << damaged.size();
            EXPECT_TRUE(CrashReports().empty()) << file;
            EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos) << file;
        }
    }
}

TEST_F(SampleWorldTest, EachEffectShowsWhereTheCourtyardPutsIt) {
    const CourtyardView view;
    const std::string shaders = SampleText(std::string(kWorld) + "courtyard.sdr");
    const std::string tree = SampleText(std::string(kWorld) + "courtyard.tre");
    const Shot lit = RunLevel("effects", 36, {30}, StillLevel()).at(0);
    ASSERT_GT(lit.width, 0) << "no screenshot";
    // The same without the effects: no fog, no shadow volumes (the casters painted plainly), no fire,
    // no flares, no reflection.
    std::string plain = Replaced(shaders, "density 0.02", "density 0.0");
    plain = Replaced(plain, "size 0.22 tex", "size 0.0 tex");
    plain = Replaced(plain, "size 0.3 tex", "size 0.0 tex");
    plain = Replaced(plain, "{ key_group 21 fog_enable 1", "{ method_mask 2 key_group 21 fog_enable 1");
    const Shot bare = RunLevel("plain", 36, {30},
                               StillLevel({{std::string(kWorld) + "courtyard.sdr", plain},
                                           {std::string(kWorld) + "courtyard.tre",
                                            Replaced(Replaced(Replaced(tree, "shader \"fire\"", "shader \"cells\""),
                                                              "shader \"column\"", "shader \"surface\""),
                                                     "shader \"brazier\"", "shader \"surface\"")}}))
                          .at(0);
    ASSERT_GT(bare.width, 0) << "no screenshot";

    // The fire burns over the brazier's bowl: bright orange pixels that are not there without it.
    const auto countFlames = [&](const Shot& p) {
        const auto [fx, fy] = view.Pixel(p, 3.0, -6.0, 1.0);
        int n = 0;
        for (int y = std::max(0, fy - 30); y < std::min(p.height, fy + 30); ++y) {
            for (int x = std::max(0, fx - 30); x < std::min(p.width, fx + 30); ++x) {
                const auto c = p.At(x, y);
                n += c[0] > 200 && c[1] > 80 && c[2] < c[1] ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(countFlames(lit), 20);
    EXPECT_LT(countFlames(bare), countFlames(lit) / 4);

    // A glow at the west lantern: brighter around it than without the flare.
    const auto glow = Around(lit, view, -4.5, 6.6, 2.6, 4);
    const auto noGlow = Around(bare, view, -4.5, 6.6, 2.6, 4);
    EXPECT_GT(Luma(glow), Luma(noGlow) + 15) << Text(glow) << " / " << Text(noGlow);

    // Only the casters painted plainly, for the shadows.
    const Shot shadowless = RunLevel("shadowless", 36, {30},
                                     StillLevel({{std::string(kWorld) + "courtyard.tre",
                                                  Replaced(Replaced(tree, "shader \"column\"", "shader \"surface\""),
                                                           "shader \"brazier\"", "shader \"surface\"")}}))
                                .at(0);
    ASSERT_GT(shadowless.width, 0) << "no screenshot";
    // The westmost column's shadow from the west lantern lies beyond it, away from the light, up the
    // west wall behind it; on the lantern's side of the column and beside the shadow the courtyard is
    // as bright as without shadows.
    const auto shadow = Around(lit, view, -9.99, 7.33, 1.5);
    const auto unshadowed = Around(shadowless, view, -9.99, 7.33, 1.5);
    EXPECT_LT(Luma(shadow), 0.75 * Luma(unshadowed)) << Text(shadow) << " / " << Text(unshadowed);
    for (const auto& at : {std::array<double, 3>{-6.0, 5.8, 0.0}, std::array<double, 3>{-9.99, 5.5, 1.5}}) {
        const double a = Luma(Around(lit, view, at[0], at[1], at[2]));
        const double b = Luma(Around(shadowless, view, at[0], at[1], at[2]));
        EXPECT_NEAR(a, b, 0.1 * b + 2) << at[0] << " " << at[1] << " " << at[2];
    }

    // The fog tints the far wall towards the haze's colour.
    const std::array<double, 3> haze{0.30 * 255, 0.26 * 255, 0.34 * 255};
    const auto distance = [&](const std::array<double, 3>& c) {
        return std::abs(c[0] - haze[0]) + std::abs(c[1] - haze[1]) + std::abs(c[2] - haze[2]);
    };
    const auto fogged = Around(lit, view, -9.99, -6.0, 2.0);
    const auto clear = Around(bare, view, -9.99, -6.0, 2.0);
    EXPECT_LT(distance(fogged), distance(clear) - 10) << Text(fogged) << " / " << Text(clear);

    // Upright textures: the plaster's first rows, its dark red frieze, run along the top of the
    // walls, not along their foot.
    const auto top = Around(bare, view, -9.99, -6.0, 3.85, 1);
    const auto middle = Around(bare, view, -9.99, -6.0, 2.0, 1);
    EXPECT_GT(top[0] / (top[1] + 1), 1.4 * middle[0] / (middle[1] + 1)) << Text(top) << " / " << Text(middle);
    EXPECT_LT(Luma(top), Luma(middle));

    // The pool shows the reflection drawn into its texture over its own tint.
    const auto pool = Around(lit, view, -4.0, -3.0, 0.15);
    const auto tint = Around(bare, view, -4.0, -3.0, 0.15);
    EXPECT_GT(Luma(pool), Luma(tint) + 10) << Text(pool) << " / " << Text(tint);
}

/// The figure's scene tree with the figure standing at the place given, still facing -x.
std::string FigureAt(const std::string& place) {
    return Replaced(CommonText("data/player/player.tre"), "transl -3.0 0.0 0.0", "transl " + place);
}

/// The mean brightness of the squares of side 2 r + 1 around the world points' pixels.
double LumaAround(const Shot& picture, const CourtyardView& view, const std::vector<std::array<double, 3>>& points,
                  int r) {
    double sum = 0;
    for (const auto& p : points) sum += Luma(Around(picture, view, p[0], p[1], p[2], r));
    return sum / static_cast<double>(points.size());
}

/// The channels of the box that differ by more than 3 between the two pictures.
int Differing(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto ca = a.At(x, y), cb = b.At(x, y);
            for (int i = 0; i < 3; ++i) n += std::abs(ca[i] - cb[i]) > 3 ? 1 : 0;
        }
    }
    return n;
}

class SampleWorldLightTest : public SampleWorldTest {
protected:
    /// Runs the still level with the camera placed as given, the figure standing at (4.5, 3.5) and
    /// the files given; answers the screenshots of the frames asked for.
    std::vector<Shot> RunView(const std::string& run, const std::string& camera, const std::vector<int>& shots,
                              std::map<std::string, std::string> files = {}) {
        files[std::string(kWorld) + "courtyard.tre"] = TreeWithCamera(m_tree, camera);
        files["data/player/player.tre"] = FigureAt("4.5 3.5 0.0");
        std::vector<Shot> pictures = RunLevel(run, 36, shots, StillLevel(files));
        EXPECT_EQ(ended.err, "") << run;
        for (const Shot& picture : pictures) EXPECT_GT(picture.width, 0) << run << ": no screenshot";
        return pictures;
    }
    /// The courtyard's shaders with the lights of the base colour given put out.
    std::string LightOut(const std::string& colour) const {
        return Replaced(m_shaders, "basecolor " + colour + " multiplier", "basecolor 0.0 0.0 0.0 multiplier");
    }

    const std::string m_tree = SampleText(std::string(kWorld) + "courtyard.tre");
    const std::string m_shaders = SampleText(std::string(kWorld) + "courtyard.sdr");
};

// The cameras: on the paving 5 m south of the figure, looking north at it over its shadow; 2.5 m
// north of it, under the east lantern; beside the lantern, looking south-east down at the platform;
// in the side room, looking at the door past the room's lantern.
constexpr const char* kFromSouth = "transl 4.5 -1.5 1.8 quat -0.788455 0.054924 -0.042573 0.611155";
constexpr const char* kFromNorth = "transl 4.5 6.0 1.3 quat 0.0 0.760917 -0.648849 0.0";
constexpr const char* kAtPlatform = "transl 5.8 6.0 1.5 quat -0.471143 0.714507 -0.431787 0.284719";
constexpr const char* kInRoom = "transl -15.2 -1.3 1.6 quat -0.586665 0.452253 -0.410147 0.532044";

TEST_F(SampleWorldLightTest, TheFigureIsLitFromTheLanternsSideAndThrowsItsShadowAwayFromIt) {
    // The figure stands 3.1 m south of the east lantern (4.5, 6.6, 2.6), facing west: its right side
    // faces the lantern, its left side faces away, and its shadow falls south on the paving.
    const std::vector<Shot> south = RunView("figure_south", kFromSouth, {30, 33});
    const Shot north = RunView("figure_north", kFromNorth, {30}).at(0);
    const Shot northDark = RunView("figure_north_dark", kFromNorth, {30},
                                   {{std::string(kWorld) + "courtyard.sdr", LightOut("1.0 0.72 0.4")}})
                               .at(0);
    // The same with the figure painted plainly, without its shadow volume.
    const std::string player = CommonText("data/player/player.sdr");
    const std::string plain = Replaced(
        Replaced(player,
                 "type \"eng_shader_shvol.shaderfactory|simple\" param {\n      child_type "
                 "\"eng_shader_std.shaderfactory|basic\"\n      child_param {",
                 "type \"eng_shader_std.shaderfactory|basic\" param {"),
        "\n      method_mask 1 key_group_mark 30 key_group_draw 31 length 6.0 backface 1\n      color 0.02 0.02 "
        "0.05 alpha 0.55 blend_mode_src \"src_alpha\" blend_mode_dest \"inv_src_alpha\" }",
        "");
    const Shot shadowless = RunView("figure_shadowless", kFromSouth, {30}, {{"data/player/player.sdr", plain}}).at(0);
    ASSERT_EQ(south.size(), 2u);
    ASSERT_GT(south[0].width, 0);
    ASSERT_EQ(south[1].width, south[0].width);
    ASSERT_GT(north.width, 0);
    ASSERT_GT(northDark.width, 0);
    ASSERT_GT(shadowless.width, 0);
    const CourtyardView fromSouth(TreeWithCamera(m_tree, kFromSouth)), fromNorth(TreeWithCamera(m_tree, kFromNorth));

    // Its legs, hips and arm on the lantern's side are brighter than on the far side, and brighter
    // than with the lanterns' light put out: the lantern lights the one side, and the other is lit by
    // the dusk alone, inside the figure's own shadow.
    const std::vector<std::array<double, 3>> sides = {{4.5, 3.5, 0.6}, {4.5, 3.5, 1.0}, {4.5, 3.5, 1.3}};
    const double near = LumaAround(north, fromNorth, sides, 2);
    const double nearInTheDark = LumaAround(northDark, fromNorth, sides, 2);
    const double far = LumaAround(south[0], fromSouth, sides, 2);
    EXPECT_GT(near, 2.5 * far) << near << " / " << far;
    EXPECT_GT(near, 1.5 * nearInTheDark) << near << " / " << nearInTheDark;
    EXPECT_GT(far, 3) << "the far side is dim, not black";

    // The shadow lies on the paving south of the feet, from the feet on; beside it, east and west of
    // the feet, the paving is as bright as without the shadow.
    for (const double y : {3.25, 2.9, 2.6}) {
        const double shadow = LumaAround(south[0], fromSouth, {{4.5, y, 0.0}}, 1);
        const double unshadowed = LumaAround(shadowless, fromSouth, {{4.5, y, 0.0}}, 1);
        EXPECT_LT(shadow, 0.75 * unshadowed) << "at y " << y << ": " << shadow << " / " << unshadowed;
    }
    for (const double x : {3.7, 5.2}) {
        const double beside = LumaAround(south[0], fromSouth, {{x, 3.1, 0.0}}, 1);
        const double unshadowed = LumaAround(shadowless, fromSouth, {{x, 3.1, 0.0}}, 1);
        EXPECT_NEAR(beside, unshadowed, 0.1 * unshadowed + 2) << "at x " << x;
    }
    // Nothing of it on the lantern's side of the figure: north of the feet the paving is unchanged.
    const double behind = LumaAround(south[0], fromSouth, {{4.1, 4.3, 0.0}}, 1);
    EXPECT_NEAR(behind, LumaAround(shadowless, fromSouth, {{4.1, 4.3, 0.0}}, 1), 0.1 * behind + 2);

    // Two frames of the still scene: the figure, its shadow and the paving around them repeat.
    const auto [fx, fy] = fromSouth.Pixel(south[0], 4.5, 3.5, 1.0);
    const auto [sx, sy] = fromSouth.Pixel(south[0], 4.5, 2.0, 0.0);
    EXPECT_LT(Differing(south[0], south[1], std::max(0, fx - 80), std::max(0, fy - 150), std::min(800, fx + 80),
                        std::min(south[0].height, sy + 40)),
              20);
}

TEST_F(SampleWorldLightTest, ThePlatformAndTheDoorAreLitByTheLightsNearThem) {
    // The platform, at rest 4 m east of the east lantern, with the lanterns' light and without it.
    const Shot platform = RunView("platform_lit", kAtPlatform, {30}).at(0);
    // Put out, the lanterns leave the courtyard's lighting volume too, which the platform takes its
    // ambient light from.
    const std::string volume = "data/world/courtyard.lvol";
    const Shot platformDark =
        RunView("platform_dark", kAtPlatform, {30},
                {{std::string(kWorld) + "courtyard.sdr", LightOut("1.0 0.72 0.4")},
                 {volume, VolumeWithout({"light -4.5 6.6 2.6 1.0 0.72 0.4 10", "light 4.5 6.6 2.6 1.0 0.72 0.4 10"})}})
            .at(0);
    // The closed door from inside the side room, with the room's lantern lit and put out: its light is
    // the level's light source.
    const Shot door = RunView("door_lit", kInRoom, {30}).at(0);
    const std::string scene = std::string(kWorld) + "scene.cdr";
    const Shot doorDark =
        RunView("door_dark", kInRoom, {30},
                {{scene, Replaced(SampleText(scene), "multiplier 1.0 basecolor_red", "multiplier 0.0 basecolor_red")}})
            .at(0);
    for (const Shot* shot : {&platform, &platformDark, &door, &doorDark}) ASSERT_GT(shot->width, 0);
    const CourtyardView atPlatform(TreeWithCamera(m_tree, kAtPlatform)), inRoom(TreeWithCamera(m_tree, kInRoom));

    // The platform's top and its side towards the lantern.
    const std::vector<std::array<double, 3>> slab = {{8.25, 4.95, 0.2}, {7.5, 4.95, 0.1}, {7.9, 4.6, 0.2}};
    const double lit = LumaAround(platform, atPlatform, slab, 2);
    const double unlit = LumaAround(platformDark, atPlatform, slab, 2);
    EXPECT_GT(lit, 1.25 * unlit) << lit << " / " << unlit;
    // The door's face towards the room, its planks across and up.
    const std::vector<std::array<double, 3>> planks = {
        {-10.27, -0.4, 0.8}, {-10.27, 0.4, 0.8}, {-10.27, -0.4, 1.6}, {-10.27, 0.4, 1.6}};
    const double doorLit = LumaAround(door, inRoom, planks, 3);
    const double doorUnlit = LumaAround(doorDark, inRoom, planks, 3);
    EXPECT_GT(doorLit, 1.5 * doorUnlit + 5) << doorLit << " / " << doorUnlit;
}

}  // namespace
