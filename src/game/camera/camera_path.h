/// `CameraPath`: the rail of a follow camera. Key transformations placed by the level's designers are
/// turned once, when they are set, into a dense list of transformations along a smooth curve: positions
/// on a uniform Catmull-Rom spline through the key positions (a Kochanek-Bartels spline with zero
/// tension, continuity and bias), rotations on the squad spline built the same way over the unit key
/// quaternions. The curve is sampled adaptively, at most a quarter and at least a hundredth of a key
/// interval a step, refined until the midpoint lies within 1% of the chord's length from the chord.
///
/// `Evaluate` answers the transformation at a distance along that list, walking it from the place of
/// the last evaluation, so that a camera moving a little each frame costs a few steps; a jump of more
/// than half the length restarts from the first point. Past either end the answer is the end point.
/// With fewer than two keys there are no points: the answer is the first key, or the identity without
/// keys. Sampling reports its point count, and each identical sample it drops, as information lines to
/// the message handler given (none: silent). Owned by value by its camera; main thread only.
#pragma once

#include <span>
#include <vector>

#include "util/base/msg.h"
#include "util/math/transl_quat.h"

class v3d_CUtilMsgHandler;

namespace camera {

class CameraPath {
public:
    using Transf = v3d_CUtilTranslQuat<float>;

    virtual ~CameraPath() = default;

    /// Takes n transformations of 7 floats each (translation, then quaternion x, y, z, w) as the keys,
    /// resets the walk and samples the curve.
    void SetPoints(std::span<const float> values, int n, v3d_CUtilMsgHandler* log = nullptr);
    /// Rebuilds the points and the length from the keys; fewer than two keys leave no points.
    void CreateBSplineLines(v3d_CUtilMsgHandler* log = nullptr);
    /// The transformation at the distance along the points.
    Transf Evaluate(float distance);

    const std::vector<Transf>& GetKeys() const noexcept { return m_keys; }
    const std::vector<Transf>& GetPoints() const noexcept { return m_points; }
    /// The arc length of the position curve; 0 until sampled.
    float GetLength() const noexcept { return m_length; }
    int GetCursorIndex() const noexcept { return m_cursorIndex; }

private:
    std::vector<Transf> m_keys;
    float m_length = 0.0f;
    std::vector<Transf> m_points;
    float m_cursorLength = 0.0f;
    int m_cursorIndex = 0;
};

}  // namespace camera
