/// The lighting-volume writer: samples a set of point lights over a regular octree of boxes and writes
/// the volume file the game's lighting actor reads (docs/lighting_volume_format.md).
///
/// Each sample point gets, for each of the eight directions, the ambient colour plus what every light
/// sends along that direction: its colour times the cosine between the direction and the way from the
/// light to the point, weighted by range² / (16 × distance²), the same law the game uses for point
/// lights near an object; channels are clamped to 0..1 and stored as bytes. The box is cut into eight
/// children down to the given depth; corners shared by cells are one point.
///
/// Scene text, one item a line ("#" starts a comment):
///
///     bounds -10 -10 0 10 10 6        # minimum and maximum corner
///     depth 3                         # levels below the root, 0 to 7
///     ambient 0.2 0.2 0.25
///     light 0 0 3 1 0.8 0.6 8         # position, colour, range
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LightVolLight {
    std::array<float, 3> pos{};
    std::array<float, 3> color{};
    float range = 0;
};

struct LightVolScene {
    std::array<float, 3> lo{};
    std::array<float, 3> hi{};
    int depth = 0;
    std::array<float, 3> ambient{};
    std::vector<LightVolLight> lights;
};

struct LightVolPoint {
    std::array<float, 3> pos{};
    std::array<std::array<std::uint8_t, 3>, 8> colors{};
};

struct LightVolCell {
    int skip = 1;
    bool leaf = false;
    std::array<int, 8> corners{};
};

struct LightVolume {
    std::vector<LightVolPoint> points;
    std::vector<LightVolCell> cells;
};

constexpr int kLightVolMaxDepth = 7;

/// The eight directions' colours at a point, 0..1 before clamping.
std::array<std::array<float, 3>, 8> LightVol_Light(const LightVolScene& scene, const std::array<float, 3>& p);
/// The octree over the scene's bounds with its sampled points.
LightVolume LightVol_Build(const LightVolScene& scene);
/// The file's bytes, little-endian.
std::vector<std::uint8_t> LightVol_Write(const LightVolume& volume);
/// Reads scene text; answers an error text ("line 3: ...") or "".
std::string LightVol_ParseScene(const std::string& text, LightVolScene& out);
/// Reads the scene file and writes the volume file; answers an error text or "".
std::string LightVol_Convert(const char* sceneFile, const char* volumeFile);
