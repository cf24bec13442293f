/// The loaded contents of the standard position generators' files (docs/posgen_formats.md): a
/// skeleton, a bone-animation set and a path, each one named object of its file.
///
/// Every record is checked by its reader (posgen_read.h) before it is kept: the counts of the arrays
/// agree, key times ascend within 0..1, and every index either lies in range or is the stated "none"
/// value. Only the skeleton keeps what a skeleton file may legally lack (parents or rest transforms
/// fewer than the bones, which the evaluator reads as roots and identities). Records are counted and
/// shared read-only by every definition of their object; a reload replaces them.
#pragma once

#include <vector>

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/mem/hooks.h"

template <class T>
using v3d_EngPosGenStdArray = std::vector<T, v3d_CUtilMemAllocator<T>>;

/// What every object of a file has: its name in the file.
struct v3d_CEngPosGenStdData : v3d_CUtilPtrBase {
    v3d_CUtilStr name;
};

/// Keyed transforms over a phase 0..1: times ascend, one transform per time.
struct v3d_CEngPosGenStdKeys {
    v3d_EngPosGenStdArray<float> times;
    v3d_EngPosGenStdArray<v3d_CUtilTranslQuat<float>> transfs;

    /// The transform at the phase: the first key before the first time, the last one after the last,
    /// between two keys translations interpolated linearly and rotations along the shorter arc,
    /// normalised. The all-zero value without keys.
    v3d_CUtilTranslQuat<float> Sample(float phase) const;
};

struct v3d_CEngPosGenStdSkelData final : v3d_CEngPosGenStdData {
    v3d_EngPosGenStdArray<v3d_CUtilStr> boneNames;
    /// -1 for a root; may be fewer than the bones.
    v3d_EngPosGenStdArray<int> parents;
    /// Relative to the parent; may be fewer than the bones.
    v3d_EngPosGenStdArray<v3d_CUtilTranslQuat<float>> restTransfs;

    int GetBoneCount() const noexcept { return static_cast<int>(boneNames.size()); }
};

struct v3d_CEngPosGenStdBoneAnimData final : v3d_CEngPosGenStdData {
    /// One channel of a group; a slot of -1 is none.
    struct CChannel {
        int tableValue = 0;
        int switchSlot = -1;
        int fadeSlot = -1;
        int animSlot = -1;
    };
    struct CGroup {
        int modeSlot = -1;
        v3d_EngPosGenStdArray<CChannel> channels;
    };
    struct CTrack {
        int bone = 0;
        v3d_CEngPosGenStdKeys keys;
    };
    struct CAnim {
        v3d_CUtilStr name;
        float duration = 0;
        v3d_EngPosGenStdArray<CTrack> tracks;
    };

    int boneCount = 0;
    v3d_EngPosGenStdArray<CGroup> groups;
    v3d_EngPosGenStdArray<CAnim> anims;
};

struct v3d_CEngPosGenStdPathData final : v3d_CEngPosGenStdData {
    float duration = 0;
    v3d_CEngPosGenStdKeys keys;
};
