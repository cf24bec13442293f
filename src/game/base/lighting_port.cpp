/*
 * Keeps a working cube and copies it whole into the result after each change, so the two always
 * agree. Evaluate comes first: it stores the lit point from which AddLight measures, and its Reset
 * drops the lights added for the previous point.
 */
#include "game/base/lighting_port.h"

namespace base {

const v3d_CUtilVec3<float>& LightingPort::Direction(int index) {
    return LightCube_Directions()[static_cast<std::size_t>(index)];
}

void LightingPort::TakeCube(const LightCube& cube) noexcept {
    for (int k = 0; k < LightingResult::kDirections; ++k) {
        const LightColor& a = cube.ambientA[static_cast<std::size_t>(k)];
        const LightColor& b = cube.ambientB[static_cast<std::size_t>(k)];
        m_result.ambientA[k] = {a.r, a.g, a.b, a.a};
        m_result.ambientB[k] = {b.r, b.g, b.b, b.a};
    }
    m_result.directional = cube.directional;
}

void LightingPort::Reset() {
    LightCube_SetDefault(m_cube);
    TakeCube(m_cube);
}

bool LightingPort::Evaluate(const v3d_CUtilVec3<float>& point) {
    m_point = point;
    Reset();
    return true;
}

void LightingPort::AddLight(const v3d_CUtilVec3<float>& colour, const v3d_CUtilVec3<float>& position, float range) {
    LightCube_AddPointLight(m_cube, colour, position, m_point, range);
    TakeCube(m_cube);
}

void LightingPort::ApplyDirection(const v3d_CUtilVec3<float>& direction) {
    LightCube_ExtractDirectional(m_cube, direction);
    TakeCube(m_cube);
}

// Built once from a temporary port whose constructor has already run Reset, and kept as a copy, so
// lights added to other ports never reach it.
const LightingResult& LightingPort::GetDefault() {
    static const LightingResult result = [] {
        LightingPort fresh;
        return fresh.GetResult();
    }();
    return result;
}

}  // namespace base
