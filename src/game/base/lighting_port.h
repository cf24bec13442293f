/// The game's lighting model as the basic shader asks it, per drawn object: an ambient cube of eight
/// directional colours, plus the point lights near the object, with the part that faces a chosen
/// direction split off as one directional colour.
///
/// One process-wide state behind `GamePort<LightingPort>`: the location's lighting actor sets itself
/// there with its lighting volume. Without one, the default answers every point with the default
/// ambient (`Evaluate` is true everywhere), so point lights still reach the objects and their colour
/// follows the lights. World space throughout; directions 0 to 7 are (±1, ±1, ±1)/√3 in the order
/// (+++), (−++), (−−+), (+−+), (++−), (−+−), (−−−), (+−−). Colours are red, green, blue and a fourth
/// value kept 0. Main thread only.
///
///     LightingPort& lighting = Lighting();
///     if (lighting.Evaluate(p)) lighting.AddLight(colour, lightPos, range), lighting.ApplyDirection(p - lightPos);
#pragma once

#include "game/base/light_cube.h"
#include "game/base/ports.h"
#include "util/math/vec.h"

namespace base {

struct LightingResult {
    static constexpr int kDirections = 8;
    /// Ambient A: what remains after the directional part was taken out.
    v3d_CUtilVec4<float> ambientA[kDirections];
    /// The directional colour D (red, green, blue).
    v3d_CUtilVec3<float> directional;
    /// Ambient B: the full ambient, before the directional part was taken out.
    v3d_CUtilVec4<float> ambientB[kDirections];
};

class LightingPort {
public:
    LightingPort() { Reset(); }
    virtual ~LightingPort() = default;

    /// The default ambient, its directional part split off towards (0, 1, 0).
    virtual void Reset();
    /// Evaluates the model at the world point and remembers it as the lit point; true when the point
    /// lies in the model's lit region, else the default is set and false answered. Default: true.
    virtual bool Evaluate(const v3d_CUtilVec3<float>& point);
    /// Adds a point light (world position) to both ambients for the lit point: each direction facing
    /// away from the light gains colour × cosine × range² / (16 × distance²). A light at the lit point
    /// adds nothing.
    virtual void AddLight(const v3d_CUtilVec3<float>& colour, const v3d_CUtilVec3<float>& position, float range);
    /// Moves the part of ambient A that faces the direction into D (the average over the facing
    /// directions). A zero direction leaves A as it is and D at 0.
    virtual void ApplyDirection(const v3d_CUtilVec3<float>& direction);

    const LightingResult& GetResult() const noexcept { return m_result; }
    /// The record `Reset` leaves, for slots that start before any evaluation.
    static const LightingResult& GetDefault();
    static const v3d_CUtilVec3<float>& Direction(int index);

protected:
    /// Copies the cube's colours into the result.
    void TakeCube(const LightCube& cube) noexcept;

    LightingResult m_result{};
    v3d_CUtilVec3<float> m_point;

private:
    /// The default's own cube.
    LightCube m_cube;
};

inline LightingPort& Lighting() noexcept {
    return GamePort<LightingPort>::Get();
}

}  // namespace base
