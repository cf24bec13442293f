#include "eng/model/model_factory.h"

#include "eng/model/model_def.h"
#include "eng/model/model_res.h"
#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kNoDelim{"eng/posgen/std/eng_posgen_std_model.no_delim",
                                  "[0:]Model name \"[1]\" contains no delimiter '##'."};

}  // namespace

v3d_CEngModelStdModelFactory::~v3d_CEngModelStdModelFactory() {
    for (const auto& [name, res] : m_resources) res->ForgetFactory();
}

void v3d_CEngModelStdModelFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

void v3d_CEngModelStdModelFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& resBase, const v3d_CUtilStr& name,
                                             v3d_CCompObj* /*arg0*/, v3d_CCompObj* /*arg1*/) {
    result = nullptr;
    if (name.IsEmpty()) return;
    const int delim = name.FindCharRev('#');
    if (delim < 0) {
        v3d_UtilMsgError(m_handler, kNoDelim, info, name);
        return;
    }
    const v3d_CUtilStr fullName = resBase + name.GetLeft(delim);
    if (fullName.IsEmpty()) return;
    v3d_CUtilPtr<v3d_CEngModelStdModelRes> res;
    const auto found = m_resources.find(fullName);
    if (found != m_resources.end()) {
        res = found->second;
    } else {
        res = new v3d_CEngModelStdModelRes(this, m_handler.Get(), m_resMgr.Get(), info, fullName);
        m_resources.emplace(fullName, res.Get());
    }
    result = res->GetDef(name.GetSubFrom(delim + 1));
}

void v3d_CEngModelStdModelFactory::ForgetRes(const v3d_CUtilStr& fullName) noexcept {
    m_resources.erase(fullName);
}
