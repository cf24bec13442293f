/*
 * Poses a skeleton in one pass over its bones, appending a transform for each to the caller's
 * stack array, so a bone can build on its parent's finished result. The definition's methods keep
 * nothing themselves: each asks `GetSkel` for the data again, and a null answer turns into no
 * output, a count of 0, an empty name or index -1.
 */
#include "eng/posgen/bone_skel.h"

void v3d_EngPosGenStdPoseSkeleton(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out,
                                  const v3d_CEngPosGenStdSkelData& skel,
                                  std::span<const v3d_CUtilTranslQuat<float>> inputs) {
    using Transf = v3d_CUtilTranslQuat<float>;
    const int n = skel.GetBoneCount();
    // The array may already hold transforms, so parent indices count from here: with 3 entries
    // present, a bone whose parent is 0 reads out[3].
    const int base = out.GetCount();
    out.Reserve(stack, base + n);
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        Transf local = at < skel.restTransfs.size() ? skel.restTransfs[at] : Transf::Identity();
        if (at < inputs.size() && !inputs[at].IsAllZero()) local = local.Concat(inputs[at]);
        const int parent = at < skel.parents.size() ? skel.parents[at] : -1;
        // Only a parent with a lower index has been pushed already. A negative index, the bone's
        // own or a later one makes the bone a root, which also keeps the read inside the filled
        // part of the array.
        out.PushBack(stack, parent >= 0 && parent < i ? out[base + parent].Concat(local) : local);
    }
}

const v3d_CEngPosGenStdSkelData* v3d_CEngPosGenStdBoneSkelDef::GetSkel(bool finalData) {
    return static_cast<const v3d_CEngPosGenStdSkelData*>(GetData(finalData));
}

void v3d_CEngPosGenStdBoneSkelDef::Generate(v3d_CUtilMemStack& stack,
                                            v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                                            const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& /*state*/) {
    if (const v3d_CEngPosGenStdSkelData* skel = GetSkel(finalData))
        v3d_EngPosGenStdPoseSkeleton(stack, out, *skel, input.parents);
}

int v3d_CEngPosGenStdBoneSkelDef::GetPosCount(bool finalData) {
    const v3d_CEngPosGenStdSkelData* skel = GetSkel(finalData);
    return skel != nullptr ? skel->GetBoneCount() : 0;
}

v3d_CUtilStr v3d_CEngPosGenStdBoneSkelDef::GetPosName(bool finalData, int i) {
    const v3d_CEngPosGenStdSkelData* skel = GetSkel(finalData);
    if (skel == nullptr || i < 0 || i >= skel->GetBoneCount()) return {};
    return skel->boneNames[static_cast<std::size_t>(i)];
}

float v3d_CEngPosGenStdBoneSkelDef::GetModeDuration(bool finalData, int /*i*/) {
    GetSkel(finalData);
    return 0;
}

int v3d_CEngPosGenStdBoneSkelDef::FindBone(bool finalData, const v3d_CUtilStr& name) {
    const v3d_CEngPosGenStdSkelData* skel = GetSkel(finalData);
    if (skel == nullptr) return -1;
    for (int i = 0; i < skel->GetBoneCount(); ++i)
        if (skel->boneNames[static_cast<std::size_t>(i)] == name.View()) return i;
    return -1;
}
