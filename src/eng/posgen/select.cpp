/*
 * Parses an object name as a decimal index and makes a definition that copies the parent transform
 * at that index into the output. The index is fixed at creation, while the parents are looked up
 * anew at each Generate.
 */
#include "eng/posgen/select.h"

#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kIndexSyntax{"eng/posgen/std/eng_posgen_std_select.index_syntax",
                                      "[0:]Position selection object \"[1]\" is no decimal index."};

// Nine digits always fit an int.
constexpr int kMaxDigits = 9;

}  // namespace

void v3d_CEngPosGenStdSelectDef::Generate(v3d_CUtilMemStack& stack,
                                          v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool /*finalData*/,
                                          const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& /*state*/) {
    const std::size_t at = static_cast<std::size_t>(m_index);
    // One transform is pushed in either case, which keeps the output in step with GetPosCount,
    // which answers 1.
    out.PushBack(stack, at < input.parents.size() ? input.parents[at] : v3d_CUtilTranslQuat<float>{});
}

void v3d_CEngPosGenStdSelectFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    m_handler = env.msgHandler;
}

void v3d_CEngPosGenStdSelectFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& /*resBase*/, const v3d_CUtilStr& name,
                                               v3d_CCompObj* /*arg0*/, v3d_CCompObj* /*arg1*/) {
    result = nullptr;
    if (name.IsEmpty()) return;
    int index = 0;
    // The length is tested before any digit is added up, so index cannot overflow: the largest
    // accepted name, "999999999", is below the int limit of 2147483647.
    bool valid = name.GetLength() <= kMaxDigits;
    for (const char c : name.View()) {
        if (c < '0' || c > '9') valid = false;
        // "12" gives 1, then 1 * 10 + 2 = 12; leading zeros are accepted, so "007" selects 7.
        if (valid) index = index * 10 + (c - '0');
    }
    if (!valid) {
        v3d_UtilMsgError(m_handler, kIndexSyntax, info, name);
        return;
    }
    result = new v3d_CEngPosGenStdSelectDef(index);
}
