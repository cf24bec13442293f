/// The sample figure's skeleton: twelve bones from the pelvis out, their parents and rest positions.
/// The figure is 1.8 m tall, stands on z = 0 and faces +y, its right hand towards +x. Every rest
/// rotation is the identity, so a bone's rest transform in skeleton space is the sum of the offsets
/// along its chain.
#pragma once

#include <array>

#include "mesh_kit.h"

enum FigureBone : int {
    kPelvis,
    kSpine,
    kChest,
    kHead,
    kLeftUpperArm,
    kLeftForearm,
    kRightUpperArm,
    kRightForearm,
    kLeftThigh,
    kLeftShin,
    kRightThigh,
    kRightShin,
    kFigureBoneCount
};

struct FigureBoneDef {
    const char* name;
    int parent;
    /// The rest offset from the parent's origin (from the skeleton's origin for the pelvis).
    Vec3 offset;
};

/// Bones in index order; a parent always comes before its children.
const std::array<FigureBoneDef, kFigureBoneCount>& FigureSkeleton_Bones();

/// The bone's rest origin in skeleton space.
Vec3 FigureSkeleton_RestOrigin(int bone);

/// The skeleton file: format "vorak3d_std_bone_skel_runtime_3x0", one skeleton named "figure".
std::string FigureSkeleton_File();
