// The sample figure's clips: "idle", a slow breath with the arms hanging loose, and "walk", one
// stride of each leg. The walk's length is one cycle of two steps at the walking speed, so that the
// feet keep pace with the ground when the clip plays once per cycle. Then the fighting clips
// (kFigureCombatClips): the figure draws an unseen blade from its left hip with the right hand, holds
// it in a guard with the left foot forward, strikes and blocks from that guard and returns to it, so
// that any move may follow any other; a blow's arm is furthest out at the clip's hit phase.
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

/// A pose key: the phase and the pose there.
using Key = std::pair<float, Pose>;

/// Between two keys the pose eases in and out; before the first and after the last it holds.
Track Keys(std::vector<Key> keys) {
    return [keys = std::move(keys)](float phase) {
        if (phase <= keys.front().first) return keys.front().second;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (phase > keys[i].first) continue;
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float t = (phase - a.first) / (b.first - a.first);
            t = t * t * (3 - 2 * t);
            const auto mix = [t](const Vec3& u, const Vec3& v) {
                return Vec3{u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t, u.z + (v.z - u.z) * t};
            };
            return Pose{mix(a.second.translation, b.second.translation), mix(a.second.turn, b.second.turn)};
        }
        return keys.back().second;
    };
}

Pose Turn(float x, float y = 0, float z = 0) {
    return Pose{{}, {x, y, z}};
}

/// The guard: the blade arm raised forwards, the left arm bent before the chest, the left foot
/// forward and the knees a little bent, the pelvis lowered by as much.
struct Guard {
    Pose pelvis{{0, 0, -0.03f}, {}};
    Pose chest = Turn(0, 0, 10);
    Pose rightArm = Turn(55, -10);
    Pose rightForearm = Turn(45);
    Pose leftArm = Turn(25, 12);
    Pose leftForearm = Turn(60);
    Pose leftThigh = Turn(14);
    Pose rightThigh = Turn(-10);
    Pose leftShin = Turn(-14);
    Pose rightShin = Turn(-8);
};

/// The standing figure, as the idle clip begins.
struct Standing {
    Pose pelvis{};
    Pose chest{};
    Pose rightArm = Turn(0, -7);
    Pose rightForearm = Turn(10);
    Pose leftArm = Turn(0, 7);
    Pose leftForearm = Turn(10);
    Pose legs{};
};

const FigureCombatClip& CombatClip(const char* name) {
    for (const FigureCombatClip& clip : kFigureCombatClips) {
        if (std::string(clip.name) == name) return clip;
    }
    return kFigureCombatClips.front();
}

std::string CombatClipText(const char* name, int keys, const std::vector<std::pair<int, Track>>& tracks) {
    return Clip(name, CombatClip(name).duration, keys, tracks);
}

/// Drawing (the phase runs forwards) or sheathing (backwards): from standing the right hand reaches
/// across to the left hip, then brings the blade up into the guard; the rest of the figure goes from
/// standing into the guard.
std::string Draw(const char* name, bool backwards) {
    const Guard g;
    const Standing s;
    const auto span = [backwards](std::vector<Key> keys) {
        Track track = Keys(std::move(keys));
        if (!backwards) return track;
        return Track([track](float p) { return track(1 - p); });
    };
    const auto both = [&](const Pose& from, const Pose& to) { return span({{0.2f, from}, {1.0f, to}}); };
    return CombatClipText(name, 16,
                          {{kPelvis, both(s.pelvis, g.pelvis)},
                           {kChest, span({{0, s.chest}, {0.35f, Turn(0, 0, 25)}, {1, g.chest}})},
                           {kRightUpperArm, span({{0, s.rightArm}, {0.35f, Turn(35, 25)}, {1, g.rightArm}})},
                           {kRightForearm, span({{0, s.rightForearm}, {0.35f, Turn(70)}, {1, g.rightForearm}})},
                           {kLeftUpperArm, both(s.leftArm, g.leftArm)},
                           {kLeftForearm, both(s.leftForearm, g.leftForearm)},
                           {kLeftThigh, both(s.legs, g.leftThigh)},
                           {kRightThigh, both(s.legs, g.rightThigh)},
                           {kLeftShin, both(s.legs, g.leftShin)},
                           {kRightShin, both(s.legs, g.rightShin)}});
}

/// The tracks of the guard's legs, pelvis and left arm, held through a clip.
std::vector<std::pair<int, Track>> GuardLegs(bool withLeftArm = true) {
    const Guard g;
    const auto hold = [](const Pose& pose) { return Track([pose](float) { return pose; }); };
    std::vector<std::pair<int, Track>> tracks = {{kPelvis, hold(g.pelvis)},
                                                 {kLeftThigh, hold(g.leftThigh)},
                                                 {kRightThigh, hold(g.rightThigh)},
                                                 {kLeftShin, hold(g.leftShin)},
                                                 {kRightShin, hold(g.rightShin)}};
    if (withLeftArm) {
        tracks.push_back({kLeftUpperArm, hold(g.leftArm)});
        tracks.push_back({kLeftForearm, hold(g.leftForearm)});
    }
    return tracks;
}

std::string GuardIdle() {
    const Guard g;
    std::vector<std::pair<int, Track>> tracks = GuardLegs();
    tracks.push_back({kChest, [g](float p) { return Pose{{}, {1.5f * Wave(p, 0), 0, g.chest.turn.z}}; }});
    tracks.push_back({kRightUpperArm, [g](float p) {
                          return Pose{{}, {g.rightArm.turn.x + 3 * Wave(p, 0.25f), g.rightArm.turn.y, 0}};
                      }});
    tracks.push_back({kRightForearm, Keys({{0, g.rightForearm}})});
    return CombatClipText("guard", 8, tracks);
}

/// A blow of the right arm from the guard: wound up at the first key, furthest out at the hit
/// phase, back in the guard at the end; the chest turns with it.
std::string Blow(const char* name, const Pose& windUp, const Pose& strike, float chestUp, float chestStrike) {
    const Guard g;
    const float hit = CombatClip(name).hitPhase;
    const float up = hit / 2;
    std::vector<std::pair<int, Track>> tracks = GuardLegs();
    tracks.push_back({kRightUpperArm, Keys({{0, g.rightArm}, {up, windUp}, {hit, strike}, {1, g.rightArm}})});
    tracks.push_back({kRightForearm, Keys({{0, g.rightForearm}, {up, Turn(30)}, {hit, Turn(5)}, {1, g.rightForearm}})});
    tracks.push_back(
        {kChest, Keys({{0, g.chest}, {up, Turn(0, 0, chestUp)}, {hit, Turn(0, 0, chestStrike)}, {1, g.chest}})});
    return CombatClipText(name, 16, tracks);
}

/// Both hands over the head, then down with the whole body behind the blow.
std::string Smash() {
    const Guard g;
    const float hit = CombatClip("smash").hitPhase;
    const float up = 0.35f;
    std::vector<std::pair<int, Track>> tracks = GuardLegs(false);
    tracks[0].second = Keys({{0, g.pelvis}, {hit, Pose{{0, 0, -0.08f}, {}}}, {1, g.pelvis}});
    tracks.push_back(
        {kRightUpperArm, Keys({{0, g.rightArm}, {up, Turn(170, -5)}, {hit, Turn(60, 5)}, {1, g.rightArm}})});
    tracks.push_back({kLeftUpperArm, Keys({{0, g.leftArm}, {up, Turn(165, 5)}, {hit, Turn(60, -5)}, {1, g.leftArm}})});
    for (const int forearm : {kRightForearm, kLeftForearm}) {
        const Pose rest = forearm == kRightForearm ? g.rightForearm : g.leftForearm;
        tracks.push_back({forearm, Keys({{0, rest}, {up, Turn(20)}, {hit, Turn(5)}, {1, rest}})});
    }
    tracks.push_back({kChest, Keys({{0, g.chest}, {up, Turn(10)}, {hit, Turn(-20)}, {1, g.chest}})});
    return CombatClipText("smash", 20, tracks);
}

/// The blade raised across the body and held there.
std::string Block() {
    const Guard g;
    std::vector<std::pair<int, Track>> tracks = GuardLegs();
    tracks.push_back({kRightUpperArm, Keys({{0, g.rightArm}, {0.5f, Turn(90, 20)}, {1, Turn(95, 25)}})});
    tracks.push_back({kRightForearm, Keys({{0, g.rightForearm}, {0.5f, Turn(85)}, {1, Turn(95)}})});
    tracks.push_back({kChest, Keys({{0, g.chest}, {1, Turn(0, 0, -10)}})});
    return CombatClipText("block", 10, tracks);
}

/// Struck: the upper body recoils, the arms fly out, and the guard comes back.
std::string Hurt() {
    const Guard g;
    std::vector<std::pair<int, Track>> tracks = GuardLegs(false);
    tracks[0].second = Keys({{0, g.pelvis}, {0.3f, Pose{{0, -0.05f, -0.05f}, {}}}, {1, g.pelvis}});
    tracks.push_back({kChest, Keys({{0, g.chest}, {0.3f, Turn(20, 0, 15)}, {1, g.chest}})});
    tracks.push_back({kHead, Keys({{0, Pose{}}, {0.3f, Turn(15)}, {1, Pose{}}})});
    tracks.push_back({kRightUpperArm, Keys({{0, g.rightArm}, {0.3f, Turn(30, -35)}, {1, g.rightArm}})});
    tracks.push_back({kLeftUpperArm, Keys({{0, g.leftArm}, {0.3f, Turn(20, 35)}, {1, g.leftArm}})});
    tracks.push_back({kRightForearm, Keys({{0, g.rightForearm}, {0.3f, Turn(20)}, {1, g.rightForearm}})});
    tracks.push_back({kLeftForearm, Keys({{0, g.leftForearm}, {0.3f, Turn(20)}, {1, g.leftForearm}})});
    return CombatClipText("hurt", 10, tracks);
}

/// The fall: the knees give, then the figure topples onto its back, arms flung out, and lies still.
/// The pelvis turns a quarter backwards about its own height (0.95 m) as it sinks, so the body comes
/// to lie along the ground behind it with the legs before it.
std::string Die() {
    const Guard g;
    const Pose fallen{{0, 0, -0.84f}, {86, 0, 0}};
    return CombatClipText("die", 20,
                          {{kPelvis, Keys({{0, g.pelvis}, {0.35f, Pose{{0, 0, -0.25f}, {12, 0, 0}}}, {1, fallen}})},
                           {kChest, Keys({{0, g.chest}, {0.35f, Turn(-15)}, {1, Turn(4)}})},
                           {kHead, Keys({{0, Pose{}}, {0.35f, Turn(-20)}, {1, Turn(10, 0, 20)}})},
                           {kRightUpperArm, Keys({{0, g.rightArm}, {0.5f, Turn(20, -40)}, {1, Turn(0, -75)}})},
                           {kLeftUpperArm, Keys({{0, g.leftArm}, {0.5f, Turn(20, 40)}, {1, Turn(0, 75)}})},
                           {kRightForearm, Keys({{0, g.rightForearm}, {1, Turn(5)}})},
                           {kLeftForearm, Keys({{0, g.leftForearm}, {1, Turn(5)}})},
                           {kLeftThigh, Keys({{0, g.leftThigh}, {0.35f, Turn(40)}, {1, Turn(4)}})},
                           {kRightThigh, Keys({{0, g.rightThigh}, {0.35f, Turn(35)}, {1, Turn(0)}})},
                           {kLeftShin, Keys({{0, g.leftShin}, {0.35f, Turn(-70)}, {1, Turn(-4)}})},
                           {kRightShin, Keys({{0, g.rightShin}, {0.35f, Turn(-60)}, {1, Turn(-2)}})}});
}

std::string CombatClips() {
    return Draw("draw", false) + Draw("sheathe", true) + GuardIdle() +
           Blow("slash", Turn(150, -20), Turn(75, 15), 15, -20) + Blow("slash2", Turn(80, -70), Turn(85, 30), -20, 25) +
           Smash() + Block() + Hurt() + Die();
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
    // Clips: 0 idle, 1 walk, 2 wave, then the fighting clips in the order of kFigureCombatClips.
    const std::string text =
        "# The sample figure's clips: generated, do not edit.\n"
        "format \"vorak3d_std_bone_anim_runtime_2x1x2\"\n"
        "data { anim_set_array { name \"figure\" bone_count " +
        std::to_string(kFigureBoneCount) +
        "\n  group_array { mode_idx 0 channel_array 0 0 1 2  0 1 3 4 }\n  anim_array" + Idle() + Walk() + Greeting() +
        CombatClips() + " } }\n";
    return {SampleFile_Text("common", std::string(kPlayerDir) + "figure.ani", text)};
}
