/// The standard bone animation (`v3d_CEngPosGenStdBoneAnimDef`, made by "posgenfactory_boneanim" for
/// "file#set"): mixes the clips of an animation set into one delta per bone, which a skeleton
/// (bone_skel.h) places after each bone's rest transform. Also the process-wide cache that keeps
/// animation files loaded (`BoneAnim_Load`, `BoneAnim_ClearCache`).
///
/// Inputs: the set's group table names, per group, a mode slot whose phase is the group's weight (1
/// for slot -1), and per channel a switch slot whose value chooses the clip (slot -1: the channel's
/// table value), a fade slot whose phase is the channel's weight (1 for slot -1) and an animation slot
/// whose phase 0..1 runs through the whole clip (0 for slot -1). Slots beyond the position's phases
/// and switches read 0. A channel of weight 0 or a clip index out of range adds nothing.
///
/// Output: always exactly the set's bone count of transforms, in skeleton order; a bone that no
/// playing clip moves gets the all-zero value, which the skeleton leaves untouched. Per group and
/// bone, the channels with a track for the bone give their weighted mean (translations linearly,
/// rotations sign-aligned and normalised), moved from the identity by min(1, sum of weights) times the
/// group weight; the groups' deltas are composed in table order, the later inside the earlier. The
/// local and parent transforms are ignored; nothing is kept between calls and nothing is allocated
/// but on the given stack. Without data it fills nothing.
#pragma once

#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "eng/posgen/posgen_data.h"
#include "eng/posgen/posgen_res.h"

class v3d_CEngPosGenStdBoneAnimDef final : public v3d_CEngPosGenStdFileDef {
public:
    using CChannel = v3d_CEngPosGenStdBoneAnimData::CChannel;

    v3d_CEngPosGenStdBoneAnimDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName)
        : v3d_CEngPosGenStdFileDef(res, objectName) {}

    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) override;
    /// The set's bone count; the sub-positions have no names.
    int GetPosCount(bool finalData) override;
    v3d_CUtilStr GetPosName(bool finalData, int i) override;
    /// The clips, by index: the index that switch values and table values name.
    int GetModeCount(bool finalData) override;
    v3d_CUtilStr GetModeName(bool finalData, int i) override;
    /// The clip's "duration" in seconds, 0 out of range.
    float GetModeDuration(bool finalData, int i) override;

    /// The group table, from the complete file; empty without data, channels out of range are all -1
    /// but for table value 0.
    void LoadCompletely() { GetData(true); }
    int GetGroupCount();
    int GetGroupModeSlot(int group);
    int GetChannelCount(int group);
    CChannel GetChannel(int group, int channel);

private:
    const v3d_CEngPosGenStdBoneAnimData* GetAnim(bool finalData) {
        return static_cast<const v3d_CEngPosGenStdBoneAnimData*>(GetData(finalData));
    }
};

class v3d_CEngPosGenStdBoneAnimFactory final : public v3d_CEngPosGenStdFileFactory {
public:
    /// "file#" names the whole file, which holds it loaded without choosing a set.
    v3d_CEngPosGenStdBoneAnimFactory() : v3d_CEngPosGenStdFileFactory(&v3d_EngPosGenStdReadBoneAnim, true) {}
    v3d_CEngPosGenStdFileDef* NewDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName) override {
        return new v3d_CEngPosGenStdBoneAnimDef(res, objectName);
    }
};

/// Loads the bone-animation file through the state (as "eng_posgen_std.posgenfactory_boneanim|name#")
/// and keeps its handle, and so the file, until `BoneAnim_ClearCache`; a name loaded before for the
/// same state answers the kept handle. Definitions made meanwhile hold the file themselves and survive
/// the clear. An empty name or no state gives null; a handle without a definition is reported to the
/// handler and still kept, since the state may make the definition later. Clear before the state dies.
v3d_CUtilPtr<v3d_CEngPosGen> BoneAnim_Load(const v3d_CUtilStr& name, v3d_CEngState* state,
                                           v3d_CUtilMsgHandler* handler);
void BoneAnim_ClearCache();
