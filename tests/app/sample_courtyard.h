// The sample's courtyard as the tests of the real program see it: its staged files, where the
// level's camera puts a world point on a screenshot, and the level's files changed for a test (a
// still level, a camera placed elsewhere, a lighting volume of other lights).
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "courtyard_view.h"
#include "light_volume_writer.h"
#include "screenshot.h"
#include "velmora_fixture.h"

namespace {

constexpr const char* kWorld = "data/config/client/world/";

inline std::string SampleText(const std::string& path) {
    return ReadAll(std::string(VELMORA_SAMPLE) + "/init/" + path);
}

/// A staged file of the common pack; a file of that name in the level's pack takes its place.
inline std::string CommonText(const std::string& path) {
    return ReadAll(std::string(VELMORA_SAMPLE) + "/common/" + path);
}

/// The text with every occurrence of from replaced; fails the test when there is none.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    EXPECT_NE(text.find(from), std::string::npos) << from;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// The courtyard's level without its story (story/courtyard.cdr): no hints, notices or things to focus
/// come over the picture, for the tests of the scene itself; fails the test when the level has none.
inline std::string WithoutStory(std::string level) {
    const std::string story =
        "  { type \"mod_core.extern\" param { name \"story_courtyard\" res \"data/config/client/story/courtyard.cdr\" "
        "} }\n";
    const std::size_t at = level.find(story);
    EXPECT_NE(at, std::string::npos) << "the level has no story";
    if (at != std::string::npos) level.erase(at, story.size());
    return level;
}

/// The mean colour of the square of side 2 r + 1 around the world point's pixel.
inline std::array<double, 3> Around(const Shot& picture, const CourtyardView& view, double x, double y, double z,
                                    int r = 2) {
    const auto [px, py] = view.Pixel(picture, x, y, z);
    EXPECT_TRUE(px - r >= 0 && py - r >= 0 && px + r < picture.width && py + r < picture.height) << px << " " << py;
    if (px - r < 0 || py - r < 0 || px + r >= picture.width || py + r >= picture.height) return {};
    return picture.Mean(px - r, py - r, px + r + 1, py + r + 1);
}

inline std::string Text(const std::array<double, 3>& c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

/// The level with its modes and its video stopped: no flicker, no flight of the fire, so that frames repeat.
inline std::map<std::string, std::string> StillLevel(std::map<std::string, std::string> files = {}) {
    files[std::string(kWorld) + "modes.cdr"] = Replaced(
        Replaced(Replaced(SampleText(std::string(kWorld) + "modes.cdr"), "vel 1.3", "vel 0.0"), "vel 3.1", "vel 0.0"),
        "vel 0.7", "vel 0.0");
    // The platform rests, and the figure, which the common pack brings, waits in the side room's far
    // corner, out of sight of the courtyard, without its idle clip's stir, so that frames repeat where
    // a view of the room shows it.
    const std::string moving = "data/config/client/moving/moving.cdr";
    files[moving] = Replaced(SampleText(moving), "vel 0.083333333", "vel 0.0");
    // Nothing of the story shows over the scene.
    const std::string level = "data/config/client/level.cdr";
    if (!files.contains(level)) files[level] = WithoutStory(SampleText(level));
    // The screen's video waits at its first frame, as the sample's does until the story's cut-scene
    // starts it.
    const std::string video = std::string(kWorld) + "video.cdr";
    if (!files.contains(video)) {
        EXPECT_NE(SampleText(video).find("autoplay 0"), std::string::npos);
    }
    const std::string figure = "data/player/player.tre";
    if (!files.contains(figure))
        files[figure] = Replaced(CommonText(figure), "transl -3.0 0.0 0.0", "transl -15.5 2.5 0.0");
    // Ilsa stands at the colonnade's west end without her idle clip's stir (her round starts later).
    const std::string ilsa = "data/config/client/characters/ilsa.cdr";
    if (!files.contains(ilsa))
        files[ilsa] = Replaced(SampleText(ilsa), "package_name \"idle\" groupidx 0 animidx 0 looped 1",
                               "package_name \"idle\" groupidx 0 animidx 0 looped 1 speed_scale 0.0");
    // The guard at the courtyard's centre, likewise.
    const std::string guard = std::string(kWorld) + "guard.cdr";
    if (!files.contains(guard))
        files[guard] = Replaced(SampleText(guard), "package_name \"idle\" groupidx 0 animidx 0 looped 1",
                                "package_name \"idle\" groupidx 0 animidx 0 looped 1 speed_scale 0.0");
    const std::string controls = "data/config/client/player/player.cdr";
    if (!files.contains(controls))
        files[controls] = Replaced(CommonText(controls), "package_name \"idle\" groupidx 0 animidx 0 looped 1",
                                   "package_name \"idle\" groupidx 0 animidx 0 looped 1 speed_scale 0.0");
    return files;
}

/// The scene tree with the camera node placed and turned as given.
inline std::string TreeWithCamera(const std::string& tree, const std::string& place) {
    const auto at = tree.find("{ name \"camera\"");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return tree;
    return tree.substr(0, at) + "{ name \"camera\" " + place + " } } }\n";
}

/// The camera node's place at the eye, turned to look at the target with the world's up above: its z
/// forward, its x to the right, its y down.
inline std::string CameraLookingAt(const std::array<double, 3>& eye, const std::array<double, 3>& target) {
    const auto unit = [](std::array<double, 3> v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / n, v[1] / n, v[2] / n};
    };
    const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto f = unit({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
    const auto r = unit(cross(f, {0, 0, 1}));
    const auto d = cross(f, r);
    // The rotation's columns are r, d and f; its quaternion, from the largest diagonal term.
    const double m[3][3] = {{r[0], d[0], f[0]}, {r[1], d[1], f[1]}, {r[2], d[2], f[2]}};
    double q[4];
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const double t = 2 * std::sqrt(1 + trace);
        q[3] = t / 4;
        q[0] = (m[2][1] - m[1][2]) / t;
        q[1] = (m[0][2] - m[2][0]) / t;
        q[2] = (m[1][0] - m[0][1]) / t;
    } else {
        int i = m[1][1] > m[0][0] ? 1 : 0;
        if (m[2][2] > m[i][i]) i = 2;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const double t = 2 * std::sqrt(1 + m[i][i] - m[j][j] - m[k][k]);
        q[i] = t / 4;
        q[3] = (m[k][j] - m[j][k]) / t;
        q[j] = (m[j][i] + m[i][j]) / t;
        q[k] = (m[k][i] + m[i][k]) / t;
    }
    char text[160];
    std::snprintf(text, sizeof text, "transl %.3f %.3f %.3f quat %.6f %.6f %.6f %.6f", eye[0], eye[1], eye[2], q[0],
                  q[1], q[2], q[3]);
    return text;
}

/// The volume file of the scene of lights, written as the sample's build writes the courtyard's
/// (tools/lightvol).
inline std::string VolumeOf(const std::string& lights) {
    LightVolScene scene;
    EXPECT_EQ(LightVol_ParseScene(lights, scene), "");
    const std::vector<std::uint8_t> bytes = LightVol_Write(LightVol_Build(scene));
    return {bytes.begin(), bytes.end()};
}

/// The courtyard's lighting volume with the lights of the lines given left out.
inline std::string VolumeWithout(std::initializer_list<const char*> lines) {
    std::string lights = SampleText("data/world/courtyard.lights");
    for (const char* line : lines) lights = Replaced(lights, std::string(line) + "\n", "");
    return VolumeOf(lights);
}

}  // namespace
