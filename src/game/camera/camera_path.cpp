/*
 * Turns a list of camera keys into a polyline that can be read by distance. `SetPoints` stores the
 * keys and has two splines built through them, one for positions and one for rotations; a sampler
 * then walks both and stores points, closer together where the path bends. `Evaluate` interpolates
 * between those points and no longer touches the splines. It keeps a cursor from call to call, so
 * that small moves along the path cost few steps, and it therefore changes the object even though
 * it only answers a question.
 */
#include "game/camera/camera_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "util/base/msg_handler.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

namespace camera {

namespace {

constexpr v3d_UtilMsgDef kPointCount{"mod_engobj_zantor.camera.path_points",
                                     "CameraPath::CreateBSplineLines(): number of interpolated points: [#0]"};
constexpr v3d_UtilMsgDef kSkippedPoint{"mod_engobj_zantor.camera.path_skipped",
                                       "skipping point at time [#0], since it is identical to the last stored point."};

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transf = CameraPath::Transf;

/// The single-precision epsilon 2^-23, below which a sine counts as zero.
constexpr float kEpsilon = 1.0f / 8388608.0f;
constexpr float kPi = 3.14159265358979f;

/// The sampling steps, in key intervals.
constexpr float kLargestStep = 0.25f;
constexpr float kSmallestStep = 0.01f;
/// A step is fine when its midpoint lies within this share of the chord from the chord.
constexpr float kChordTolerance = 0.01f;

struct SplineKeyShape {
    float time = 0.0f;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
};

/// The outgoing tangent at key 1 and the incoming one at key 2 of the run of keys 0 to 3, with
/// before = value 1 - value 0, delta = value 2 - value 1, after = value 3 - value 2.
struct Tangents {
    Vec3 outgoing;
    Vec3 incoming;
};

// The weights come from tension, continuity and bias, and the last factor corrects for unequal key
// spacing. With all three at 0 and keys one apart, the weights are 0.5 and the factor is 1, so a
// tangent is the mean of the two neighbouring differences. Key times must increase strictly, or
// the divisions fail.
Tangents KochanekBartels(const SplineKeyShape* k, const Vec3& before, const Vec3& delta, const Vec3& after) {
    const SplineKeyShape& k1 = k[1];
    const SplineKeyShape& k2 = k[2];
    const float out0 = (1 - k1.tension) * (1 + k1.continuity) * (1 + k1.bias) * 0.5f;
    const float out1 = (1 - k1.tension) * (1 - k1.continuity) * (1 - k1.bias) * 0.5f;
    const float in0 = (1 - k2.tension) * (1 - k2.continuity) * (1 + k2.bias) * 0.5f;
    const float in1 = (1 - k2.tension) * (1 + k2.continuity) * (1 - k2.bias) * 0.5f;
    const float span = k2.time - k1.time;
    Tangents t;
    t.outgoing = (before * out0 + delta * out1) * (2 * span / (k2.time - k[0].time));
    t.incoming = (delta * in0 + after * in1) * (2 * span / (k[3].time - k1.time));
    return t;
}

struct SegmentTime {
    float start = 0.0f;
    float end = 0.0f;
    float inverseSpan = 0.0f;
};

/// The segment at time t and the parameter in it: before the first start the first segment at 0, at
/// or after the last end the last one at 1.
template <class Segment>
const Segment& FindSegment(const std::vector<Segment>& segments, float t, float& u) {
    // The list must not be empty. For segments over times 1 to 2 and 2 to 3, a time of 2 gives the
    // second at 0, and 2.25 gives it at 0.25.
    if (t <= segments.front().time.start) {
        u = 0.0f;
        return segments.front();
    }
    if (t >= segments.back().time.end) {
        u = 1.0f;
        return segments.back();
    }
    // The end times grow with the keys': the first segment ending after t by bisection.
    const auto found = std::upper_bound(segments.begin(), segments.end(), t,
                                        [](float time, const Segment& s) { return time < s.time.end; });
    // A time that is not a number fails both tests above and the one in the bisection, and ends up
    // here.
    if (found == segments.end()) {
        u = 1.0f;
        return segments.back();
    }
    u = (t - found->time.start) * found->time.inverseSpan;
    return *found;
}

class PositionSpline {
public:
    void Build(const std::vector<SplineKeyShape>& shape, const std::vector<Vec3>& values) {
        // Each segment needs a run of four values and covers the middle two, so n + 2 values give
        // n - 1 segments.
        const int count = static_cast<int>(values.size()) - 3;
        m_segments.clear();
        m_total = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Vec3 delta = values[i + 2] - values[i + 1];
            const Tangents t =
                KochanekBartels(&shape[i], values[i + 1] - values[i], delta, values[i + 3] - values[i + 2]);
            Segment s;
            s.time = {shape[i + 1].time, shape[i + 2].time, 1.0f / (shape[i + 2].time - shape[i + 1].time)};
            s.d = values[i + 1];
            s.c = t.outgoing;
            // Cubic Hermite form: at u = 0 the curve is at d with slope c; at u = 1 the terms c +
            // b + a add up to delta, so it meets the next key, with the incoming tangent as its
            // slope.
            s.b = delta * 3.0f - t.outgoing * 2.0f - t.incoming;
            s.a = delta * -2.0f + t.outgoing + t.incoming;
            m_total += ArcLength(s);
            m_segments.push_back(s);
        }
    }
    Vec3 At(float t) const {
        float u = 0.0f;
        const Segment& s = FindSegment(m_segments, t, u);
        return s.d + (s.c + (s.b + s.a * u) * u) * u;
    }
    float GetLength() const noexcept { return m_total; }

private:
    struct Segment {
        SegmentTime time;
        Vec3 d, c, b, a;
    };

    /// The integral of |p'(u)| over [0, 1] by five-point Gauss-Legendre quadrature.
    static float ArcLength(const Segment& s) {
        static constexpr float kNodes[5] = {-0.9061798459f, -0.5384693101f, 0.0f, 0.5384693101f, 0.9061798459f};
        static constexpr float kWeights[5] = {0.2369268851f, 0.4786286705f, 0.5688888889f, 0.4786286705f,
                                              0.2369268851f};
        float sum = 0.0f;
        for (int i = 0; i < 5; ++i) {
            // The nodes are given for [-1, 1]. Mapping them to [0, 1] halves the interval, hence
            // the 0.5 on each weight.
            const float u = (kNodes[i] + 1.0f) * 0.5f;
            const Vec3 derivative = s.c + s.b * (2.0f * u) + s.a * (3.0f * u * u);
            sum += kWeights[i] * 0.5f * derivative.GetLength();
        }
        return sum;
    }

    std::vector<Segment> m_segments;
    float m_total = 0.0f;
};

/// The angle of a quaternion's scalar part, 0 at or above 1 and pi at or below -1.
float ClampedAcos(float c) {
    // Rounding can push the scalar part of a unit quaternion slightly past 1, where `std::acos`
    // would give no number.
    if (c >= 1.0f) return 0.0f;
    if (c <= -1.0f) return kPi;
    return std::acos(c);
}

/// log of a unit quaternion, as its vector part.
Vec3 Log(const Quat& q) {
    // The result is the axis times half the rotation angle: a quarter turn about z gives (0, 0,
    // pi/4). Near no rotation theta / s tends to 1, so the vector part itself is the limit and 0 /
    // 0 is avoided.
    const float theta = ClampedAcos(q.w);
    const float s = std::sin(theta);
    const Vec3 v = q.GetVector();
    return std::fabs(s) < kEpsilon ? v : v * (theta / s);
}

/// exp of the pure quaternion (0, v).
Quat Exp(const Vec3& v) {
    const float theta = v.GetLength();
    const float s = std::sin(theta);
    const Vec3 r = std::fabs(s) < kEpsilon ? v : v * (s / theta);
    return {r.x, r.y, r.z, std::cos(theta)};
}

/// The great arc from x to y as written, without choosing the shorter one.
Quat Slerp(const Quat& x, const Quat& y, float u) {
    const float theta = ClampedAcos(x.x * y.x + x.y * y.y + x.z * y.z + x.w * y.w);
    // Equal ends would divide by a zero sine below.
    if (std::fabs(theta) < kEpsilon) return x;
    return (x * std::sin((1 - u) * theta) + y * std::sin(u * theta)) * (1.0f / std::sin(theta));
}

class RotationSpline {
public:
    // The keys are taken by value because their signs are changed here. A quaternion and its
    // negative are the same rotation, but `Slerp` does not pick the shorter arc; a key with a
    // negative dot product to its predecessor is therefore negated, in order, so that each test
    // sees the corrected predecessor.
    void Build(const std::vector<SplineKeyShape>& shape, std::vector<Quat> keys) {
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const Quat& p = keys[i - 1];
            if (p.x * keys[i].x + p.y * keys[i].y + p.z * keys[i].z + p.w * keys[i].w < 0) keys[i] = -keys[i];
        }
        const int count = static_cast<int>(keys.size()) - 3;
        m_segments.clear();
        for (int i = 0; i < count; ++i) {
            // The logarithm of the relative rotation plays the part that a difference of positions
            // has in the other spline. The conjugate stands for the inverse, which holds only for
            // unit quaternions.
            const Vec3 g0 = Log(keys[i].GetConjugate() * keys[i + 1]);
            const Vec3 g1 = Log(keys[i + 1].GetConjugate() * keys[i + 2]);
            const Vec3 g2 = Log(keys[i + 2].GetConjugate() * keys[i + 3]);
            const Tangents t = KochanekBartels(&shape[i], g0, g1, g2);
            Segment s;
            s.time = {shape[i + 1].time, shape[i + 2].time, 1.0f / (shape[i + 2].time - shape[i + 1].time)};
            s.q1 = keys[i + 1];
            s.q2 = keys[i + 2];
            // The inner control rotations bend the arc between the keys. For a turn at an even
            // rate the tangents equal g1, both exponentials are the identity, and the segment
            // becomes a plain slerp.
            s.a = keys[i + 1] * Exp((t.outgoing - g1) * 0.5f);
            s.b = keys[i + 2] * Exp((g1 - t.incoming) * 0.5f);
            m_segments.push_back(s);
        }
    }
    Quat At(float t) const {
        float u = 0.0f;
        const Segment& s = FindSegment(m_segments, t, u);
        // The blend weight is 0 at both ends, so the curve passes through the keys, and reaches
        // its largest value, 0.5, in the middle.
        return Slerp(Slerp(s.q1, s.q2, u), Slerp(s.a, s.b, u), 2 * u * (1 - u));
    }

private:
    struct Segment {
        SegmentTime time;
        Quat q1, a, b, q2;
    };
    std::vector<Segment> m_segments;
};

bool SameTransf(const Transf& a, const Transf& b) {
    return a.t == b.t && a.q == b.q;
}

std::string FloatText(float value) {
    // The longest float takes a sign, 39 digits, a point and 6 decimals, which fits.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

void ReportInfo(v3d_CUtilMsgHandler* log, const v3d_UtilMsgDef& def, const std::string& arg) {
    if (log != nullptr) v3d_UtilMsgInfo(log, def, v3d_CUtilStr(arg.c_str()));
}

/// Sampling the curve between key times k and k + 1.
class Sampler {
public:
    Sampler(const PositionSpline& positions, const RotationSpline& rotations, std::vector<Transf>& points,
            v3d_CUtilMsgHandler* log)
        : m_positions(positions), m_rotations(rotations), m_points(points), m_log(log) {}

    void SampleInterval(int k) {
        float s = 0.0f;
        do {
            const float t = static_cast<float>(k) + s;
            const Vec3 p = m_positions.At(t);
            Store(t, {p, m_rotations.At(t)});
            // The minimum step guarantees that the loop ends. The end of the interval is not
            // sampled here: it is the start of the next one, or the key given to `StoreLast`.
            s += std::max(StepFrom(t, s, p), kSmallestStep);
        } while (s < 1.0f);
    }
    void StoreLast(const Transf& key) {
        if (!SameTransf(key, m_last)) m_points.push_back(key);
    }

private:
    void Store(float t, const Transf& sample) {
        if (SameTransf(sample, m_last)) {
            ReportInfo(m_log, kSkippedPoint, FloatText(t));
            return;
        }
        m_points.push_back(sample);
        m_last = sample;
    }
    /// The step from s: a quarter interval, or what is left of it, halved until the midpoint lies near
    /// the chord or the step reaches a hundredth.
    float StepFrom(float t, float s, const Vec3& p) const {
        // Only the position decides the step. On a sharp bend it is halved from 0.25 through
        // 0.125, 0.0625, 0.03125 and 0.015625 to 0.0078125, which `SampleInterval` raises to 0.01.
        float h = kLargestStep;
        if (!(1.0f - s > kLargestStep)) {
            h = 1.0f - s;
            if (!(h > kSmallestStep)) return h;
        }
        for (;;) {
            const Vec3 chord = m_positions.At(t + h) - p;
            const Vec3 mid = m_positions.At(t + h * 0.5f);
            const float length = chord.GetLength();
            float u = 0.0f;
            // The midpoint is projected onto the chord, within its ends. A chord of length 0 keeps
            // u at 0 to avoid dividing by it.
            if (length != 0.0f) u = std::clamp((mid - p).Dot(chord) / (length * length), 0.0f, 1.0f);
            const float error = (p + chord * u - mid).GetLength();
            // A chord of length 2 allows a deviation below 0.02. The comparison is strict, so a
            // chord of length 0 never passes, and a camera that turns on the spot is sampled at
            // the finest step.
            if (error < kChordTolerance * length) return h;
            h *= 0.5f;
            if (!(h > kSmallestStep)) return h;
        }
    }

    const PositionSpline& m_positions;
    const RotationSpline& m_rotations;
    std::vector<Transf>& m_points;
    v3d_CUtilMsgHandler* m_log;
    // The zero quaternion equals no unit rotation, so the first sample is not mistaken for a
    // repeat, even at the origin.
    Transf m_last{{0, 0, 0}, {0, 0, 0, 0}};
};

}  // namespace

void CameraPath::SetPoints(std::span<const float> values, int n, v3d_CUtilMsgHandler* log) {
    m_cursorIndex = 0;
    m_cursorLength = 0.0f;
    // Reset here because fewer than two keys leave `CreateBSplineLines` early, before it sets a
    // length.
    m_length = 0.0f;
    m_keys.clear();
    // A key takes 7 values, position first and then the quaternion with its scalar last. An
    // incomplete key at the end is dropped: 20 values give at most 2 keys.
    const int whole = std::min(n, static_cast<int>(values.size() / 7));
    for (int i = 0; i < whole; ++i) {
        const float* v = values.data() + 7 * i;
        m_keys.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}});
    }
    CreateBSplineLines(log);
}

void CameraPath::CreateBSplineLines(v3d_CUtilMsgHandler* log) {
    m_points.clear();
    const int n = static_cast<int>(m_keys.size());
    if (n < 2) return;

    std::vector<SplineKeyShape> shape(n + 2);
    std::vector<Vec3> positions(n + 2);
    std::vector<Quat> rotations(n + 2);
    for (int i = 0; i <= n + 1; ++i) {
        // The first and last keys are doubled to give the end segments their outer neighbours.
        // Three keys become 0, 0, 1, 2, 2 at times 0 to 4, and the path runs from time 1 to 3.
        const Transf& key = m_keys[std::clamp(i - 1, 0, n - 1)];
        shape[i].time = static_cast<float>(i);
        positions[i] = key.t;
        rotations[i] = key.q.GetNormalized();
    }
    PositionSpline positionSpline;
    positionSpline.Build(shape, positions);
    RotationSpline rotationSpline;
    rotationSpline.Build(shape, rotations);
    m_length = positionSpline.GetLength();

    Sampler sampler(positionSpline, rotationSpline, m_points, log);
    for (int k = 1; k <= n - 1; ++k) sampler.SampleInterval(k);
    sampler.StoreLast(m_keys.back());
    ReportInfo(log, kPointCount, std::to_string(m_points.size()));
}

CameraPath::Transf CameraPath::Evaluate(float distance) {
    // A single key makes no points, so it is the answer at any distance; without keys it is the
    // identity.
    if (m_points.empty()) return m_keys.empty() ? Transf::Identity() : m_keys.front();
    const int count = static_cast<int>(m_points.size());
    // A walk that left the list has stored an index of -1 or `count`. The next call starts again
    // from that end, at length 0 or at the full length.
    if (m_cursorIndex < 1) {
        m_cursorIndex = 0;
        m_cursorLength = 0.0f;
    } else if (m_cursorIndex >= count) {
        m_cursorIndex = count - 1;
        m_cursorLength = m_length;
    }
    // Walking from the start is shorter when the target is this far back: with a length of 10 and
    // the cursor at 9, a distance of 2 is reached over 2 units instead of 7.
    if (std::fabs(distance - m_cursorLength) > m_length * 0.5f) {
        m_cursorIndex = 0;
        m_cursorLength = 0.0f;
    }
    Transf prev = m_points[m_cursorIndex];
    // Through the walk, e is the length at `prev` and `m_cursorLength` the length at the cursor's
    // point, counted in chords between stored points.
    float e = m_cursorLength;
    const int direction = distance >= m_cursorLength ? 1 : -1;
    for (;;) {
        m_cursorIndex += direction;
        // Leaving the list ends the walk at the end point reached.
        if (m_cursorIndex < 0 || m_cursorIndex >= count) return prev;
        const Transf& cur = m_points[m_cursorIndex];
        m_cursorLength += static_cast<float>(direction) * (cur.t - prev.t).GetLength();
        const float lo = std::min(e, m_cursorLength);
        const float hi = std::max(e, m_cursorLength);
        if (distance >= lo && distance <= hi) break;
        e = m_cursorLength;
        prev = cur;
    }
    const Transf& cur = m_points[m_cursorIndex];
    // Stays 1 when the two points share a position, so the newer one is taken without dividing by
    // 0.
    float f = 1.0f;
    if (m_cursorLength > e) {
        f = (distance - e) / (m_cursorLength - e);
    } else if (m_cursorLength < e) {
        // Walking back, `prev` is the farther point: from 6 to 4 with a distance of 4.5, f is 1 -
        // 0.5 / 2 = 0.75, three quarters of the way to `cur`.
        f = 1.0f - (distance - m_cursorLength) / (e - m_cursorLength);
    }
    // The last point is the key as given, and its quaternion may have the opposite sign to the
    // sample before it, since `RotationSpline::Build` negates only its own copy. The shortest arc
    // makes that harmless.
    return {prev.t * (1.0f - f) + cur.t * f, v3d_UtilQuatSlerpShortest(prev.q, cur.q, f)};
}

}  // namespace camera
