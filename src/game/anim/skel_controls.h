/// The control layout shared by the skeleton extension (bones_skel_extend.h), which attaches its
/// control positions and modes to a character's skeleton position, and the game skeleton's pose
/// (alt_bone_skel_pose.h), which the engine hands their current values in that order. Changing an
/// index here changes both sides at once.
#pragma once

namespace anim::SkelControl {

/// The mode indices on the skeleton position, which are also the order of the pose's mode values.
enum Mode : int {
    RightFootReach = 0,
    RightFootPlant = 1,
    LeftFootReach = 2,
    LeftFootPlant = 3,
    RightHandReach = 4,
    RightHandUseOffset = 5,
    LeftHandReach = 6,
    LeftHandUseOffset = 7,
    PhysicsStep = 8,
    PhysicsReset = 9,
    PhysicsBlend = 10,
    ModeCount = 11,
};

/// The parent indices on the skeleton position. Parent 0 is the character's animation, which gives
/// the pose one transform per bone; with n bones, parent p after it is the pose's input n + p - 1.
enum Parent : int {
    Animation = 0,
    RightFootGoal = 1,
    RightFootOffset = 2,
    LeftFootGoal = 3,
    LeftFootOffset = 4,
    HipOffset = 5,
    RightHandGoal = 6,
    RightHandOffset = 7,
    LeftHandGoal = 8,
    LeftHandOffset = 9,
    WorldPos = 10,
    ParentCount = 11,
};

}  // namespace anim::SkelControl
