/// The path (`v3d_CEngPosGenStdPathDef`, made by "posgenfactory_posanim" for "file#path"): a keyed
/// transform run through by the phase of the position's mode 0.
///
/// The one output is the key at mode 0's phase (0 without a mode; the keys clamp outside 0..1) taken
/// in the frame of the position's local transform (all zero counts as the identity), then placed after
/// each parent in turn, the first parent first: parent ... local, key. The one named float is the path's "duration",
/// under the path's name. Nothing is kept between calls. Without data it fills nothing.
#pragma once

#include "eng/posgen/posgen_data.h"
#include "eng/posgen/posgen_res.h"

class v3d_CEngPosGenStdPathDef final : public v3d_CEngPosGenStdFileDef {
public:
    v3d_CEngPosGenStdPathDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName)
        : v3d_CEngPosGenStdFileDef(res, objectName) {}

    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) override;
    int GetPosCount(bool finalData) override;
    v3d_CUtilStr GetPosName(bool finalData, int i) override;
    int GetModeCount(bool finalData) override { return GetPosCount(finalData); }
    v3d_CUtilStr GetModeName(bool finalData, int i) override;
    float GetModeDuration(bool finalData, int i) override;

private:
    const v3d_CEngPosGenStdPathData* GetPath(bool finalData) {
        return static_cast<const v3d_CEngPosGenStdPathData*>(GetData(finalData));
    }
};

class v3d_CEngPosGenStdPathFactory final : public v3d_CEngPosGenStdFileFactory {
public:
    v3d_CEngPosGenStdPathFactory() : v3d_CEngPosGenStdFileFactory(&v3d_EngPosGenStdReadPath, false) {}
    v3d_CEngPosGenStdFileDef* NewDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName) override {
        return new v3d_CEngPosGenStdPathDef(res, objectName);
    }
};
