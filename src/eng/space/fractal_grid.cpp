#include "eng/space/fractal_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

bool v3d_CEngFractalCell::Contains(const v3d_CEngFractalCell& other) const {
    for (int a = 0; a < 3; ++a) {
        if (!(min[a] <= other.min[a] && other.max[a] <= max[a])) return false;
    }
    return true;
}

bool v3d_CEngFractalCell::ContainsPoint(const v3d_EngVec3f& p) const {
    for (int a = 0; a < 3; ++a) {
        if (!(min[a] <= p[a] && p[a] <= max[a])) return false;
    }
    return true;
}

float v3d_EngFractalSnapDown(float v, float g) {
    // In double the quotient of a float by a power of two never underflows, so a tiny negative value
    // floors to -1 and snaps to -g, as a float quotient rounded to 0 must not.
    return static_cast<float>(std::floor(static_cast<double>(v) / g) * g);
}

float v3d_EngFractalSplitSize(float a, float b) {
    if (a == b) return 0;
    if ((a < 0) != (b < 0)) return v3d_EngFractalSignSplit;
    int ea = 0;
    int eb = 0;
    const float ma = std::frexp(a, &ea);
    const float mb = std::frexp(b, &eb);
    if (a == 0) ea = eb;
    if (b == 0) eb = ea;
    const int e = std::max(ea, eb);
    auto scaled = [e](float mantissa, int exponent) {
        const auto whole = static_cast<std::int32_t>(std::lrint(mantissa * 16777216.0f));
        return whole >> std::min(31, e - exponent);
    };
    auto diff = static_cast<std::uint32_t>(scaled(ma, ea) ^ scaled(mb, eb));
    // Two negative values one step apart can agree after the shift; their difference is then the
    // smallest digit of the common scale.
    if (diff == 0) diff = 1;
    int top = 31;
    while ((diff >> top) == 0) --top;
    return std::ldexp(1.0f, top + e - 24);
}

namespace {

// Whether a cell of half size q centred at centre keeps three distinct, exact bounds in floats.
bool Resolvable(float snapped, float q) {
    if (!(q >= FLT_MIN)) return false;
    const float centre = snapped + q;
    return centre - snapped == q && (centre + q) - centre == q;
}

}  // namespace

bool v3d_EngFractalPlacementCell(const v3d_EngVec3f& lo, const v3d_EngVec3f& hi, v3d_CEngFractalCell& out) {
    for (int a = 0; a < 3; ++a) {
        if (!(lo[a] <= hi[a])) return false;
    }
    const v3d_EngVec3f extent = hi - lo;
    const float m = std::max({extent.x, extent.y, extent.z});
    if (!std::isfinite(m)) return false;
    int e = 0;
    if (m != 0) std::frexp(m, &e);
    float size = std::ldexp(1.0f, e + 1);
    if (size == 0 || !std::isfinite(size)) return false;

    v3d_EngVec3f c;
    for (int a = 0; a < 3; ++a) v3d_EngVecAt(c, a) = static_cast<float>((static_cast<double>(lo[a]) + hi[a]) * 0.5);
    // Far from 0 a box may be smaller than the floats there can resolve: start from a cell they can.
    auto resolvableEverywhere = [&c](float s) {
        for (int a = 0; a < 3; ++a) {
            if (!Resolvable(v3d_EngFractalSnapDown(c[a], s), s / 2)) return false;
        }
        return true;
    };
    while (!resolvableEverywhere(size)) {
        size *= 2;
        if (!std::isfinite(size)) return false;
    }
    float half[3] = {size / 2, size / 2, size / 2};
    v3d_EngFractalAxis next = v3d_EngFractalAxis::X;

    bool searching = true;
    while (searching && size > 0) {
        const float h = size / 2;
        const float q = size / 4;
        for (int a = 0; a < 3 && searching; ++a) {
            const float snapped = v3d_EngFractalSnapDown(c[a], h);
            const float centre = snapped + q;
            if (!Resolvable(snapped, q) || centre - h > lo[a] || hi[a] > centre + h) {
                searching = false;
            } else {
                half[a] = q;
                next = v3d_EngFractalNextAxis(static_cast<v3d_EngFractalAxis>(a));
            }
        }
        size = h;
    }

    for (int a = 0; a < 3; ++a) {
        const float centre = v3d_EngFractalSnapDown(c[a], 2 * half[a]) + half[a];
        v3d_EngVecAt(out.min, a) = centre - half[a];
        v3d_EngVecAt(out.max, a) = centre + half[a];
    }
    out.splitAxis = next;
    return out.min.IsFinite() && out.max.IsFinite();
}

v3d_CEngFractalCell v3d_EngFractalJoinCell(const v3d_EngVec3f& existingCentre, const v3d_EngVec3f& t) {
    const v3d_EngVec3f d{v3d_EngFractalSplitSize(existingCentre.x, t.x), v3d_EngFractalSplitSize(existingCentre.y, t.y),
                         v3d_EngFractalSplitSize(existingCentre.z, t.z)};
    v3d_CEngFractalCell cell;
    v3d_EngVec3f half;
    if (d.x >= d.y && d.x >= d.z) {
        half = {d.x, d.x, d.x};
        cell.splitAxis = v3d_EngFractalAxis::X;
    } else if (d.y >= d.z) {
        half = {d.y / 2, d.y, d.y};
        cell.splitAxis = v3d_EngFractalAxis::Y;
    } else {
        half = {d.z / 2, d.z / 2, d.z};
        cell.splitAxis = v3d_EngFractalAxis::Z;
    }
    for (int a = 0; a < 3; ++a) {
        const float centre =
            half[a] < v3d_EngFractalSignSplit ? v3d_EngFractalSnapDown(t[a], 2 * half[a]) + half[a] : 0;
        v3d_EngVecAt(cell.min, a) = centre - half[a];
        v3d_EngVecAt(cell.max, a) = centre + half[a];
    }
    return cell;
}
