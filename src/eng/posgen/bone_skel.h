/// The standard bone skeleton (`v3d_CEngPosGenStdBoneSkelDef`, made by "posgenfactory_boneskel" for
/// "file#skeleton"): one transform per bone, in skeleton space, from the bones' rest transforms and the
/// animated deltas that arrive as the position's parent transforms.
///
/// The evaluation (`v3d_EngPosGenStdPoseSkeleton`) is also for skeletons that extend this one: bone i
/// gets rest(i), composed with incoming transform i when there is one and it is not all zero, then
/// placed after the already computed transform of its parent when that parent's index is below i.
/// Bones beyond the parent or rest-transform arrays are roots with the identity as rest transform.
/// The definition ignores the position's local transform, keeps no state and caches no frame: any
/// number of incoming transforms is taken. Its sub-positions and its named floats are the bone names
/// (each float's value 0). Without a skeleton it fills nothing.
#pragma once

#include <span>

#include "eng/posgen/posgen_data.h"
#include "eng/posgen/posgen_res.h"

/// Appends the skeleton's bone transforms for the inputs to out.
void v3d_EngPosGenStdPoseSkeleton(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out,
                                  const v3d_CEngPosGenStdSkelData& skel,
                                  std::span<const v3d_CUtilTranslQuat<float>> inputs);

class v3d_CEngPosGenStdBoneSkelDef final : public v3d_CEngPosGenStdFileDef {
public:
    v3d_CEngPosGenStdBoneSkelDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName)
        : v3d_CEngPosGenStdFileDef(res, objectName) {}

    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) override;
    int GetPosCount(bool finalData) override;
    v3d_CUtilStr GetPosName(bool finalData, int i) override;
    int GetModeCount(bool finalData) override { return GetPosCount(finalData); }
    v3d_CUtilStr GetModeName(bool finalData, int i) override { return GetPosName(finalData, i); }
    float GetModeDuration(bool finalData, int i) override;

    /// The bone's index by name (the first match), -1 when there is none.
    int FindBone(bool finalData, const v3d_CUtilStr& name);
    /// The skeleton, null without one.
    const v3d_CEngPosGenStdSkelData* GetSkel(bool finalData);
};

class v3d_CEngPosGenStdBoneSkelFactory final : public v3d_CEngPosGenStdFileFactory {
public:
    v3d_CEngPosGenStdBoneSkelFactory() : v3d_CEngPosGenStdFileFactory(&v3d_EngPosGenStdReadSkel, false) {}
    v3d_CEngPosGenStdFileDef* NewDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName) override {
        return new v3d_CEngPosGenStdBoneSkelDef(res, objectName);
    }
};
