/// The game skeleton's pose: the animated bone transforms of a character, corrected by a hip offset,
/// up to four limb IK chains blended with the animation by weights, and the physics chains, whose bones
/// are placed where the simulated particles are.
///
/// The controls come from the skeleton extension as the position's modes and further parents, in the
/// layout of skel_controls.h. With n bones, the mode values are (in order) the reach and plant weights
/// of the right and left foot, the reach weight and offset flag of the right and left hand, the physics
/// time step, the physics reset and the physics blend; the inputs are one animated transform per bone,
/// then the right-foot goal and offset goal, the left-foot goal and offset goal, the hip offset, the
/// right-hand goal and offset goal, the left-hand goal and offset goal, and the skeleton position's
/// world transform. An input of seven zeros means "no animation for this bone" and counts as the
/// identity wherever it is composed.
///
/// The pose is computed once per frame per skeleton record and shared by every user of it; too few
/// controls give an empty pose. Nothing here allocates once `zt_AltBoneSkelPrepare` has run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "game/anim/alt_bone_skel_data.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

/// Sizes the skeleton's scratch for its bones, chains and meshes; once after loading.
void zt_AltBoneSkelPrepare(zt_CAlteredBoneSkelData& skel);

/// The skeleton-space transform of every bone, or an empty span when the controls are too few. `frame`
/// is the current frame stamp; a second call with the same stamp answers the first call's pose.
/// Without a stamp every call computes afresh.
std::span<const v3d_CUtilTranslQuat<float>> zt_AltBoneSkelPose(zt_CAlteredBoneSkelData& skel,
                                                               std::span<const float> modes,
                                                               std::span<const v3d_CUtilTranslQuat<float>> inputs,
                                                               std::optional<std::uint32_t> frame,
                                                               const v3d_CUtilVec3<float>& wind);
