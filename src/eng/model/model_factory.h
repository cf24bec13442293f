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

#include "comp/core/res_mgr.h"
#include "eng/interf/file_res.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"

class v3d_CEngModelStdModelRes;
extern template class v3d_TEngFileFactory<v3d_CEngModelStdModelRes>;

class v3d_CEngModelStdModelFactory final : public v3d_TEngFileFactory<v3d_CEngModelStdModelRes> {
public:
    v3d_CEngModelStdModelFactory() noexcept;

private:
    v3d_CEngModelStdModelRes* NewRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                                     const v3d_CUtilStr& fullName) override;
};
