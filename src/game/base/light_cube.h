/// The light cube of the game's lighting model: eight directional ambient colours, a copy of them
/// kept whole (B), and one directional colour (D) split off from A. These functions are the model's
/// one arithmetic; the default lighting port and the lighting state with its volume both work through
/// them, so that both give the same bits. World space throughout; directions 0 to 7 are (±1, ±1, ±1)/√3
/// in the order (+++), (−++), (−−+), (+−+), (++−), (−+−), (−−−), (+−−).
#pragma once

#include <array>

#include "util/math/vec.h"

namespace base {

using LightVec3f = v3d_CUtilVec3<float>;

/// Red, green, blue and a fourth component that stays 0.
struct LightColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct LightCube {
    static constexpr int kDirections = 8;

    /// Ambient A: what remains after the directional part was taken out.
    std::array<LightColor, kDirections> ambientA{};
    /// Ambient B: the full ambient, before the directional part was taken out.
    std::array<LightColor, kDirections> ambientB{};
    /// The directional colour D (red, green, blue).
    LightVec3f directional{0, 0, 0};
};

/// The eight directions of the cube, unit vectors.
const std::array<LightVec3f, LightCube::kDirections>& LightCube_Directions();

/// The default ambient: a brighter sky from below and behind, copied to B, then the part facing +y
/// split off.
void LightCube_SetDefault(LightCube& cube);
/// Adds a point light of that colour at lightPos to A and B for an object at objectPos: each direction
/// facing away from the light gains colour × cosine × range² / (16 × distance²). A light at the
/// object's position adds nothing.
void LightCube_AddPointLight(LightCube& cube, const LightVec3f& color, const LightVec3f& lightPos,
                             const LightVec3f& objectPos, float range);
/// Moves the part of A facing the direction into D (the average over the facing directions); a zero
/// direction gives D = 0 and keeps A.
void LightCube_ExtractDirectional(LightCube& cube, const LightVec3f& direction);

}  // namespace base
