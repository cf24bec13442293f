// The sample figure's clips: "idle", a slow breath with the arms hanging loose, and "walk", one
// stride of each leg. The walk's length is one cycle of two steps at the walking speed, so that the
// feet keep pace with the ground when the clip plays once per cycle.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "figure_clips.h"

#include "figure_skeleton.h"
#include "moving.h"
#include "quilm_text.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180;

struct Pose {
    Vec3 translation;
    /// Turns about x, y and z in degrees, applied z first, then y, then x.
    Vec3 turn;
};

/// One bone's pose over the clip's phase 0..1.
using Track = std::function<Pose(float phase)>;

std::string Quat(const Vec3& degrees, Vec3 t) {
    const float hx = degrees.x * kDeg / 2, hy = degrees.y * kDeg / 2, hz = degrees.z * kDeg / 2;
    // q = qx * qy * qz
    const float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    // qx * qy
    const float ax = sx * cy, ay = cx * sy, az = sx * sy, aw = cx * cy;
    // (qx * qy) * qz
    const float x = ax * cz + ay * sz;
    const float y = ay * cz - ax * sz;
    const float z = aw * sz + az * cz;
    const float w = aw * cz - az * sz;
    return QlmTransf(t.x, t.y, t.z, x, y, z, w);
}

std::string Clip(const char* name, float duration, int keys, const std::vector<std::pair<int, Track>>& tracks) {
    std::string out = std::string("\n    { name \"") + name + "\" duration " + QlmFloat(duration) + " track_array";
    for (const auto& [bone, track] : tracks) {
        std::string times, transfs;
        for (int k = 0; k <= keys; ++k) {
            const float phase = static_cast<float>(k) / static_cast<float>(keys);
            const Pose pose = track(phase);
            times += " " + QlmFloat(phase);
            transfs += "\n          " + Quat(pose.turn, pose.translation);
        }
        out += "\n      { bone " + std::to_string(bone) + " time_array" + times + " transf_array" + transfs + " }";
    }
    return out + " }";
}

float Wave(float phase, float shift) {
    return std::sin(2 * kPi * (phase + shift));
}

/// The knee's bend while the foot is on the ground, and at most more while the leg swings through.
constexpr float kStanceKnee = -8;
constexpr float kSwingKnee = -42;

/// How far the thigh swings either way, in degrees. On the ground the foot goes from in front of the
/// hip to behind it while the figure walks one step (half a cycle): the swing is as wide as makes the
/// foot's way against the hip that step, so that the foot does not slide over the ground.
float ThighSwing() {
    const float thigh = -FigureSkeleton_Bones()[kLeftShin].offset.z;  // hip to knee
    const float shin = FigureSkeleton_RestOrigin(kLeftShin).z;        // knee to sole
    const float step = kWalkCycleMetres / 2;
    // The foot's way from +a to -a with the knee at kStanceKnee: 2 thigh sin a + 2 shin sin a cos knee.
    return std::asin(step / (2 * thigh + 2 * shin * std::cos(kStanceKnee * kDeg))) / kDeg;
}

std::string Idle() {
    const auto breath = [](float p) { return Wave(p, 0); };
    return Clip("idle", 3.0f, 6,
                {{kPelvis,
                  [=](float p) {
                      return Pose{{0, 0, 0.004f * breath(p)}, {}};
                  }},
                 {kChest,
                  [=](float p) {
                      return Pose{{}, {1.5f * breath(p), 0, 0}};
                  }},
                 {kHead,
                  [=](float p) {
                      return Pose{{}, {-1.0f * breath(p), 0, 2.0f * Wave(p, 0.25f)}};
                  }},
                 {kLeftUpperArm,
                  [=](float p) {
                      return Pose{{}, {2.0f * breath(p), 7, 0}};
                  }},
                 {kRightUpperArm,
                  [=](float p) {
                      return Pose{{}, {2.0f * breath(p), -7, 0}};
                  }},
                 {kLeftForearm,
                  [](float) {
                      return Pose{{}, {10, 0, 0}};
                  }},
                 {kRightForearm, [](float) {
                      return Pose{{}, {10, 0, 0}};
                  }}});
}

std::string Walk() {
    // The left leg swings forwards in the first half of the cycle, the right one in the second; each
    // arm swings with the opposite leg. A knee bends while its leg swings through.
    const auto thigh = [](float shift) {
        return [=](float p) { return Pose{{}, {FigureClips_WalkLeg(p + shift).thigh, 0, 0}}; };
    };
    const auto shin = [](float shift) {
        return [=](float p) { return Pose{{}, {FigureClips_WalkLeg(p + shift).knee, 0, 0}}; };
    };
    const auto arm = [](float shift, float out) {
        return [=](float p) { return Pose{{}, {22 * Wave(p, shift), out, 0}}; };
    };
    return Clip("walk", kWalkCycleMetres / kWalkSpeed, 8,
                {{kPelvis,
                  [](float p) {
                      return Pose{{0, 0, 0.025f * std::cos(4 * kPi * p)}, {0, 0, 6 * Wave(p, 0)}};
                  }},
                 {kChest,
                  [](float p) {
                      return Pose{{}, {-3, 0, -9 * Wave(p, 0)}};
                  }},
                 {kHead,
                  [](float p) {
                      return Pose{{}, {2, 0, 3 * Wave(p, 0)}};
                  }},
                 {kLeftThigh, thigh(0)},
                 {kRightThigh, thigh(0.5f)},
                 {kLeftShin, shin(0)},
                 {kRightShin, shin(0.5f)},
                 {kLeftUpperArm, arm(0.5f, 5)},
                 {kRightUpperArm, arm(0, -5)},
                 {kLeftForearm,
                  [](float p) {
                      return Pose{{}, {18 + 10 * Wave(p, 0.5f), 0, 0}};
                  }},
                 {kRightForearm, [](float p) {
                      return Pose{{}, {18 + 10 * Wave(p, 0), 0, 0}};
                  }}});
}

/// A greeting, played once: the right arm rises beside the head, the hand waves three times and the
/// arm comes down again; the rest of the figure stands as in the idle clip.
std::string Greeting() {
    // 0 at both ends, 1 held through the middle of the clip.
    const auto raised = [](float p) {
        const float up = std::min(1.0f, std::min(p, 1 - p) * 5);
        return up * up * (3 - 2 * up);
    };
    return Clip("wave", 2.4f, 24,
                {{kLeftUpperArm,
                  [](float) {
                      return Pose{{}, {0, 7, 0}};
                  }},
                 {kLeftForearm,
                  [](float) {
                      return Pose{{}, {10, 0, 0}};
                  }},
                 {kRightUpperArm,
                  [=](float p) {
                      return Pose{{}, {0, -7 - 150 * raised(p), 0}};
                  }},
                 {kRightForearm, [=](float p) {
                      return Pose{{}, {0, -25 * raised(p) * Wave(3 * p, 0), 0}};
                  }}});
}

}  // namespace

FigureLegTurn FigureClips_WalkLeg(float phase) {
    static const float swing = ThighSwing();
    const float through = std::cos(2 * kPi * phase);
    return {swing * Wave(phase, 0), kStanceKnee + kSwingKnee * (through > 0 ? through : 0)};
}

SampleFiles SampleMoving_FigureClips() {
    // One group, the body, weighted by mode 0, with two channels (table value, switch slot, fade
    // slot, animation slot) between which the animation system cross-fades: the clip of switch 0
    // fades with mode 1 and runs with mode 2, that of switch 1 fades with mode 3 and runs with mode 4.
    // Clips: 0 idle, 1 walk, 2 wave.
    const std::string text =
        "# The sample figure's clips: generated, do not edit.\n"
        "format \"vorak3d_std_bone_anim_runtime_2x1x2\"\n"
        "data { anim_set_array { name \"figure\" bone_count " +
        std::to_string(kFigureBoneCount) +
        "\n  group_array { mode_idx 0 channel_array 0 0 1 2  0 1 3 4 }\n  anim_array" + Idle() + Walk() + Greeting() +
        " } }\n";
    return {SampleFile_Text("common", std::string(kPlayerDir) + "figure.ani", text)};
}
