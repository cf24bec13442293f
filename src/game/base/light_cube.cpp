/*
 * Keeps light as eight colours, one for each diagonal direction in which it travels. Point lights
 * add to both ambient sets; extraction then moves part of ambientA into one directional colour and
 * leaves ambientB whole. Lights must therefore be added before extraction to count in the
 * directional colour.
 */
#include "game/base/light_cube.h"

#include <cmath>

namespace base {

namespace {

// 1/sqrt(3), which gives the diagonals unit length, so that their dot products with a unit vector
// are cosines.
constexpr float kAxis = 0.57735026f;
constexpr LightColor kDefaultAmbient{0.2454308f, 0.2558747f, 0.2088773f, 0.0f};
constexpr float kDefaultBelow = 0.4672928f;
constexpr float kDefaultBehind = 0.3671587f;
constexpr int kDirectionsBelow[] = {5, 6, 7};
constexpr int kDirectionBehind = 2;

void Brighten(LightColor& c, float amount) {
    c.r += amount;
    c.g += amount;
    c.b += amount;
}

}  // namespace

const std::array<LightVec3f, LightCube::kDirections>& LightCube_Directions() {
    static const std::array<LightVec3f, LightCube::kDirections> directions = {{
        {kAxis, kAxis, kAxis},
        {-kAxis, kAxis, kAxis},
        {-kAxis, -kAxis, kAxis},
        {kAxis, -kAxis, kAxis},
        {kAxis, kAxis, -kAxis},
        {-kAxis, kAxis, -kAxis},
        {-kAxis, -kAxis, -kAxis},
        {kAxis, -kAxis, -kAxis},
    }};
    return directions;
}

void LightCube_SetDefault(LightCube& cube) {
    cube.ambientA.fill(kDefaultAmbient);
    for (const int k : kDirectionsBelow) Brighten(cube.ambientA[k], kDefaultBelow);
    Brighten(cube.ambientA[kDirectionBehind], kDefaultBehind);
    // Copied before the extraction, which dims entries 0, 1, 4 and 5 of ambientA to about 0.42 of
    // their value.
    cube.ambientB = cube.ambientA;
    LightCube_ExtractDirectional(cube, {0, 1, 0});
}

void LightCube_AddPointLight(LightCube& cube, const LightVec3f& color, const LightVec3f& lightPos,
                             const LightVec3f& objectPos, float range) {
    const LightVec3f v = objectPos - lightPos;
    const float d2 = v.GetSquaredLength();
    if (!(d2 > 0.0f)) return;
    const LightVec3f n = v * (1.0f / std::sqrt(d2));
    // Inverse-square falloff without a cutoff: 1 at a quarter of the range, 1/16 at the full
    // range.
    const float w = range * range / (16.0f * d2);
    const auto& directions = LightCube_Directions();
    for (int k = 0; k < LightCube::kDirections; ++k) {
        const float e = directions[k].Dot(n);
        if (!(e > 0.0f)) continue;
        const float f = e * w;
        for (LightColor* c : {&cube.ambientA[k], &cube.ambientB[k]}) {
            c->r += color.x * f;
            c->g += color.y * f;
            c->b += color.z * f;
        }
    }
}

// Not repeatable: a second call overwrites the directional colour and takes from the already
// dimmed ambientA. A zero direction yields black and dims nothing.
void LightCube_ExtractDirectional(LightCube& cube, const LightVec3f& direction) {
    cube.directional = {0, 0, 0};
    const float len = direction.GetLength();
    if (!(len > 0.0f)) return;
    const LightVec3f n = direction * (1.0f / len);
    const auto& directions = LightCube_Directions();
    float s = 0.0f;
    for (int k = 0; k < LightCube::kDirections; ++k) {
        const float e = directions[k].Dot(n);
        if (!(e > 0.0f)) continue;
        LightColor& a = cube.ambientA[k];
        cube.directional += LightVec3f{a.r, a.g, a.b} * e;
        a.r *= 1.0f - e;
        a.g *= 1.0f - e;
        a.b *= 1.0f - e;
        s += 3.0f * e;
    }
    // The result is a third of the cosine-weighted mean: a uniform 0.6 gives 0.2.
    if (s > 0.0f) cube.directional *= 1.0f / s;
}

}  // namespace base
