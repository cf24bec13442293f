/*
 * Supplies the standard model's parts of the generic file factory: the message for a name without
 * delimiter and the creation of the resource for a file.
 */
#include "eng/model/model_factory.h"

#include "eng/interf/file_res_impl.h"
#include "eng/model/model_def.h"
#include "eng/model/model_res.h"
#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kNoDelim{"eng/posgen/std/eng_posgen_std_model.no_delim",
                                  "[0:]Model name \"[1]\" contains no delimiter '##'."};

}  // namespace

// The one instantiation that the extern template declaration in the header relies on; it needs the
// complete resource type.
template class v3d_TEngFileFactory<v3d_CEngModelStdModelRes>;

v3d_CEngModelStdModelFactory::v3d_CEngModelStdModelFactory() noexcept : v3d_TEngFileFactory(kNoDelim, false) {}

v3d_CEngModelStdModelRes* v3d_CEngModelStdModelFactory::NewRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                               const v3d_CUtilStr& info, const v3d_CUtilStr& fullName) {
    return new v3d_CEngModelStdModelRes(this, handler, resMgr, info, fullName);
}
