/// The focus volume of a focusable object: a box model of the scene tree "instset_volumes", in world
/// space, against which the focus field judges distance, view angle, screen extent and line of sight.
///
/// The model must be a box of exactly 8 points and 12 triangles (36 indices, none above 7); any other
/// model gives no volume. The box's faces follow the instance's axes and stand at the corners' extremes
/// along them (points 1 and 7 for a model made with its greatest corner first and its least last, in
/// whatever order the model keeps its points).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "util/math/transl_quat.h"
#include "util/math/vec.h"

class v3d_CEngState;
class v3d_CEngInst;

namespace focus {

struct FocusPlane {
    v3d_CUtilVec3<float> normal;
    float offset = 0.0f;
};

struct FocusVolume {
    static constexpr int kCorners = 8;
    static constexpr int kIndices = 36;

    std::array<v3d_CUtilVec3<float>, kCorners> corners{};
    std::array<std::uint16_t, kIndices> triangles{};
    /// +x, +y, +z, -x, -y, -z of the instance's axes.
    std::array<FocusPlane, 6> planes{};

    /// Not above every face plane.
    bool Contains(const v3d_CUtilVec3<float>& p) const;
    /// The distance from p to the nearest point of the box, 0 inside.
    float DistanceFrom(const v3d_CUtilVec3<float>& p) const;
};

/// Builds the volume of model points and triangle indices placed by the instance's transformation;
/// false (the volume untouched) for any other counts or an index above 7.
bool FocusVolume_Build(std::span<const v3d_CUtilVec3<float>> points, std::span<const std::uint16_t> indices,
                       const v3d_CUtilTranslQuat<float>& transf, FocusVolume& out);

/// The volume of an engine instance's model geometry at its total transformation, asked through the
/// state; false without geometry or for a model that is no box.
bool FocusVolume_FromInstance(v3d_CEngState& state, v3d_CEngInst& inst, FocusVolume& out);

}  // namespace focus
