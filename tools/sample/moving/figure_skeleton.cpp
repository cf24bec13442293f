#include "figure_skeleton.h"

#include <string>

#include "quilm_text.h"

const std::array<FigureBoneDef, kFigureBoneCount>& FigureSkeleton_Bones() {
    // Left is -x: the figure faces +y with its right hand towards +x.
    static const std::array<FigureBoneDef, kFigureBoneCount> bones = {{
        {"pelvis", -1, {0, 0, 0.95f}},
        {"spine", kPelvis, {0, 0, 0.12f}},
        {"chest", kSpine, {0, 0, 0.18f}},
        // A character's focus point rides the first bone whose name holds "_head".
        {"figure_head", kChest, {0, 0, 0.27f}},
        {"upper_arm_l", kChest, {-0.23f, 0, 0.19f}},
        {"forearm_l", kLeftUpperArm, {0, 0, -0.29f}},
        {"upper_arm_r", kChest, {0.23f, 0, 0.19f}},
        {"forearm_r", kRightUpperArm, {0, 0, -0.29f}},
        {"thigh_l", kPelvis, {-0.095f, 0, -0.06f}},
        {"shin_l", kLeftThigh, {0, 0, -0.43f}},
        {"thigh_r", kPelvis, {0.095f, 0, -0.06f}},
        {"shin_r", kRightThigh, {0, 0, -0.43f}},
    }};
    return bones;
}

Vec3 FigureSkeleton_RestOrigin(int bone) {
    Vec3 at;
    for (int b = bone; b >= 0; b = FigureSkeleton_Bones()[static_cast<std::size_t>(b)].parent) {
        at += FigureSkeleton_Bones()[static_cast<std::size_t>(b)].offset;
    }
    return at;
}

std::string FigureSkeleton_File() {
    std::string names, parents, transfs;
    for (const FigureBoneDef& bone : FigureSkeleton_Bones()) {
        names += std::string(" \"") + bone.name + "\"";
        parents += " " + std::to_string(bone.parent);
        transfs += "\n    " + QlmTransf(bone.offset.x, bone.offset.y, bone.offset.z, 0, 0, 0, 1);
    }
    return "# The sample figure's skeleton: generated, do not edit.\n"
           "format \"vorak3d_std_bone_skel_runtime_3x0\"\n"
           "data { skel_array { name \"figure\"\n  bone_name_array" +
           names + "\n  bone_parent_idx_array" + parents + "\n  bone_rel_transf_array" + transfs + " } }\n";
}
