/// The bone selection (`v3d_CEngPosGenStdSelectDef`, made by "posgenfactory_select" for a decimal
/// index n): a position that follows transform n of its parents' transforms, such as one bone of a
/// skeleton position.
///
/// The output is that transform alone; while the parents hold no transform n (out of range, or before
/// the skeleton is first posed) it is the all-zero value, so the position stays valid but places
/// nothing. The local transform, phases and switches are ignored, and nothing is kept between calls.
/// One sub-position without a name, no modes. Failure: a name that is not a decimal number of at most
/// nine digits is reported ("eng/posgen/std/eng_posgen_std_select.index_syntax") and gives null; an
/// empty name gives null silently.
#pragma once

#include "eng/interf/eng_obj.h"
#include "eng/interf/pos_gen.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

class v3d_CEngPosGenStdSelectDef final : public v3d_CEngPosGenDef {
public:
    explicit v3d_CEngPosGenStdSelectDef(int index) : m_index(index) {}

    int GetIndex() const noexcept { return m_index; }

    void AddNotify(v3d_CUtilNotify* /*notice*/) override {}
    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) override;
    int GetPosCount(bool /*finalData*/) override { return 1; }
    v3d_CUtilStr GetPosName(bool /*finalData*/, int /*i*/) override { return {}; }
    int GetModeCount(bool /*finalData*/) override { return 0; }
    v3d_CUtilStr GetModeName(bool /*finalData*/, int /*i*/) override { return {}; }
    float GetModeDuration(bool /*finalData*/, int /*i*/) override { return 0; }

private:
    int m_index;
};

class v3d_CEngPosGenStdSelectFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
};
