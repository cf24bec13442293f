/*
 * Evaluates one keyed path into a single transform: the key sampled at the first mode phase, then
 * moved by the local transform and the parents. The queries answer from the same data, and only
 * index 0 has a mode name and duration.
 */
#include "eng/posgen/path.h"

void v3d_CEngPosGenStdPathDef::Generate(v3d_CUtilMemStack& stack,
                                        v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                                        const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& /*state*/) {
    const v3d_CEngPosGenStdPathData* path = GetPath(finalData);
    if (path == nullptr) return;
    const float phase = input.modePhases.empty() ? 0.0f : input.modePhases[0];
    v3d_CUtilTranslQuat<float> t = path->keys.Sample(phase);
    if (!input.local.IsAllZero()) t = input.local.Concat(t);
    // Each parent goes on the left of what is there, so parents A and B give B, A, local, key from
    // the outside in.
    for (const v3d_CUtilTranslQuat<float>& parent : input.parents) t = parent.Concat(t);
    out.PushBack(stack, t);
}

int v3d_CEngPosGenStdPathDef::GetPosCount(bool finalData) {
    return GetPath(finalData) != nullptr ? 1 : 0;
}

v3d_CUtilStr v3d_CEngPosGenStdPathDef::GetPosName(bool finalData, int /*i*/) {
    GetPath(finalData);
    return {};
}

v3d_CUtilStr v3d_CEngPosGenStdPathDef::GetModeName(bool finalData, int i) {
    const v3d_CEngPosGenStdPathData* path = GetPath(finalData);
    return path != nullptr && i == 0 ? path->name : v3d_CUtilStr();
}

float v3d_CEngPosGenStdPathDef::GetModeDuration(bool finalData, int i) {
    const v3d_CEngPosGenStdPathData* path = GetPath(finalData);
    return path != nullptr && i == 0 ? path->duration : 0.0f;
}
