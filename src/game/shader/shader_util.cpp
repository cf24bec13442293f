/*
 * Supplies small calculations for the shader types, which work on their arguments alone, and
 * access to one shared pair of optics matrices.
 */
#include "game/shader/shader_util.h"

#include <cmath>

#include "game/base/singletons.h"

namespace shader {

bool ShaderUtil_JobPlane(const v3d_CUtilTranslQuat<float>& transf, v3d_CUtilVec3<float>& normal, float& d) {
    const float x = transf.q.x, y = transf.q.y, z = transf.q.z, w = transf.q.w;
    // The third column of the quaternion's rotation matrix; a zero quaternion leaves the normal
    // zero, so d is 0 and the result false.
    v3d_CUtilVec3<float> n{2 * (x * z + w * y), 2 * (y * z - w * x), w * w - x * x - y * y + z * z};
    const float length = n.GetLength();
    if (length > 0) n = n * (1.0f / length);
    normal = n;
    d = -n.Dot(transf.t);
    return d > 0;
}

v3d_CUtilMat4x4<float> ShaderUtil_ClipToTexMatrix(const v3d_CUtilMat4x4<float>& proj) {
    v3d_CUtilMat4x4<float> out;
    for (int c = 0; c < 4; ++c) {
        // After the division by w this reads 0.5 * (x / w) + 0.5, so -1 becomes 0 and 1 stays 1.
        for (int r = 0; r < 3; ++r) out.At(r, c) = 0.5f * (proj.At(r, c) + proj.At(3, c));
        out.At(3, c) = proj.At(3, c);
    }
    return out;
}

float ShaderUtil_Round(float x) {
    return std::floor(x + 0.5f);
}

float ShaderUtil_Sign(float x) {
    return x < 0 ? -1.0f : x > 0 ? 1.0f : 0.0f;
}

float ShaderUtil_WrapPositive(float x, float m) {
    const float a = std::fabs(m);
    // fmod keeps the sign of x: for x = -1 and m = 4 it gives -1, and adding 4 yields 3. A zero m
    // gives NaN.
    const float r = std::fmod(x, a);
    return r < 0 ? r + a : r;
}

float ShaderUtil_NextRandom(std::uint32_t& state) {
    const std::uint32_t s = state++;
    const std::uint32_t x = s ^ (s << 13);
    const std::uint32_t h = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    const float value = static_cast<float>(h) * 4.656612873077392578125e-10f;
    // The largest hash, 0x7FFFFFFF, rounds up to 2^31 as a float, which would make the product
    // exactly 1.
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

ShaderUtilOpticsMatrices& ShaderUtil_OpticsMatrices() {
    return base::GameValue<ShaderUtilOpticsMatrices>();
}

void ShaderUtil_ResetOpticsMatrices() {
    ShaderUtil_OpticsMatrices() = {};
}

}  // namespace shader
