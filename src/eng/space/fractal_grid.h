/// The grid arithmetic of the fractal spatial tree: which cell a box is placed in and which cell joins
/// two cells that do not contain each other.
///
/// Cells are axis-aligned boxes whose sizes are powers of two, aligned on a grid of their own size and
/// halved along x, then y, then z, and so on; a cell's split axis is the axis along which its children
/// halve it. All of this lives in the scaled placement space of the tree (fractal_tree.h). Pure
/// functions on floats; a box that cannot be placed (a minimum above a maximum, a value that is not
/// finite) gives no cell.
#pragma once

#include <cstdint>

#include "eng/interf/emp_commands.h"
#include "util/math/quat.h"

using v3d_EngQuatf = v3d_CUtilQuat<float>;

enum class v3d_EngFractalAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };

constexpr v3d_EngFractalAxis v3d_EngFractalNextAxis(v3d_EngFractalAxis axis) noexcept {
    return axis == v3d_EngFractalAxis::X   ? v3d_EngFractalAxis::Y
           : axis == v3d_EngFractalAxis::Y ? v3d_EngFractalAxis::Z
                                           : v3d_EngFractalAxis::X;
}

constexpr int v3d_EngFractalAxisIndex(v3d_EngFractalAxis axis) noexcept {
    return static_cast<int>(axis);
}

/// Component a (0, 1 or 2) of a vector, writable.
constexpr float& v3d_EngVecAt(v3d_EngVec3f& v, int a) noexcept {
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

/// The half size from which a joining cell is centred on 0 instead of on its grid: cells on both sides
/// of 0 meet there.
inline constexpr float v3d_EngFractalSignSplit = 21267647932558653966460912964485513216.0f;  // 2^124

struct v3d_CEngFractalCell {
    v3d_EngVec3f min;
    v3d_EngVec3f max;
    v3d_EngFractalAxis splitAxis = v3d_EngFractalAxis::X;

    v3d_EngVec3f GetCentre() const { return (min + max) * 0.5f; }
    bool Contains(const v3d_CEngFractalCell& other) const;
    bool ContainsPoint(const v3d_EngVec3f& p) const;
    bool operator==(const v3d_CEngFractalCell& other) const { return min == other.min && max == other.max; }
};

/// floor(v / g) · g for a power of two g, exact: the largest multiple of g that is not above v.
float v3d_EngFractalSnapDown(float v, float g);

/// The value of the highest binary digit in which a and b differ on a common scale; 0 when they are
/// equal and 2^124 when exactly one of them is negative (0 counts as not negative).
float v3d_EngFractalSplitSize(float a, float b);

/// The placement cell of the box [lo, hi]: the smallest cell of the grid pattern whose double, about
/// its own centre, holds the box. False when the box cannot be placed. The search ends early where a
/// smaller cell could no longer be told from its centre in floats, so a box of zero size gets the
/// smallest cell that floats can still resolve around it.
bool v3d_EngFractalPlacementCell(const v3d_EngVec3f& lo, const v3d_EngVec3f& hi, v3d_CEngFractalCell& out);

/// The cell that joins an existing cell (given by its centre) and a new cell centred at t, when neither
/// contains the other: its split separates the two along the axis where their centres differ most.
v3d_CEngFractalCell v3d_EngFractalJoinCell(const v3d_EngVec3f& existingCentre, const v3d_EngVec3f& t);
