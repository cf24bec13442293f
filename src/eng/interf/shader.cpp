/*
 * Reports an unknown shader type as an error, passing the caller's info first and the type name
 * second.
 */
#include "eng/interf/shader.h"

#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownShader{"eng/interf/eng_shader.unknown_shader", "[0:]Unknown shader \"[1]\"."};

}  // namespace

void v3d_EngReportUnknownShader(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName) {
    v3d_UtilMsgError(handler, kUnknownShader, info, typeName);
}
