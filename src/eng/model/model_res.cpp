/*
 * Supplies the model-specific parts of a file resource and leaves the rest to the base template
 * v3d_TEngFileRes. The constructor hands the base its messages, and NewDef makes a definition for
 * an object name. Read passes the stream on to v3d_EngModelStdReadResource, which fills the map of
 * objects.
 */
#include "eng/model/model_res.h"

#include "eng/interf/file_res_impl.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kLoad{"eng/model/std/eng_model_std_model.model_load",
                               "[0:]Loading standard model resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotBinary{"eng/model/std/eng_model_std_model.not_binary",
                                    "[0:]Performance warning: Model stream \"[1]\" is not binary."};
constexpr v3d_UtilMsgDef kDestroy{"eng/model/std/eng_model_std_model.model_destroy",
                                  "[0:]Releasing standard model resource \"[1]\"."};
// A missing object and an object defined twice (model_read.cpp) are reported under the position
// generators' key for a missing object; the texts tell them apart.
constexpr v3d_UtilMsgDef kNotFound{"eng/posgen/std/eng_posgen_std.name_not_found",
                                   "[0:]Object \"[2]\" not found in \"[1]\"."};

constexpr v3d_CEngFileResMsgs kMsgs{&kLoad, &kDestroy, &kNotFound, &kNotBinary};

}  // namespace

// Instantiates the template's members here, where file_res_impl.h is included; the extern
// declaration in the header spares other users from doing so.
template class v3d_TEngFileRes<v3d_CEngModelStdModelData, v3d_CEngModelStdModelDef, v3d_CEngModelStdModelFactory>;

v3d_CEngModelStdModelRes::v3d_CEngModelStdModelRes(v3d_CEngModelStdModelFactory* factory, v3d_CUtilMsgHandler* handler,
                                                   v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                                                   const v3d_CUtilStr& fullName)
    : v3d_TEngFileRes(kMsgs, factory, handler, resMgr, info, fullName) {}

v3d_CEngModelStdModelDef* v3d_CEngModelStdModelRes::NewDef(const v3d_CUtilStr& objectName) {
    if (objectName.IsEmpty()) return nullptr;
    return new v3d_CEngModelStdModelDef(*this, objectName);
}

void v3d_CEngModelStdModelRes::Read(v3d_CUtilQlmSeqRead& reader, DataMap& objects) {
    // The braces make a temporary source that lives until the call returns, which is long enough
    // for the ModelReader that refers to it.
    v3d_EngModelStdReadResource(reader, {GetHandler(), GetInfo(), GetName()}, objects);
}
