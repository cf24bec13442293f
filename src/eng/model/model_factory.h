/// The factory of standard mesh models (`v3d_CEngModelStdModelFactory`, the component "modelfactory" of
/// `eng_model_std`): turns a name "file#object" into the shared definition of that object.
///
/// The text before the last "#", behind the resource base, names the file; the text after it the
/// object. One resource per file name (compared byte for byte) lives while a definition of it lives,
/// so every object of a file shares one load. The factory holds its message handler and resource
/// manager; it may die before its resources, which then go on without it.
///
/// Failure: an empty name, an empty file name or an empty object name give null silently; a name
/// without "#" is reported and gives null. Errors of the file itself are the resource's (model_res.h).
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"

class v3d_CEngModelStdModelRes;

class v3d_CEngModelStdModelFactory final : public v3d_CEngObjFactory {
public:
    v3d_CEngModelStdModelFactory() = default;
    ~v3d_CEngModelStdModelFactory() override;

    /// Keeps the message handler and the resource manager, replacing earlier ones.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

    /// Called by a resource that is being destroyed.
    void ForgetRes(const v3d_CUtilStr& fullName) noexcept;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    std::map<v3d_CUtilStr, v3d_CEngModelStdModelRes*, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CEngModelStdModelRes*>>>
        m_resources;
};
