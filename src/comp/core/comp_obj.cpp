/*
 * Holds the untemplated parts of the component base: the default type strings, the class names
 * used in messages and the wrong-type report that the cast templates share.
 */
#include "comp/core/comp_obj.h"

#include "util/cont/range_error.h"

namespace {

constexpr v3d_UtilMsgDef kWrongType{"comp/core/comp_obj.factory.wrong_type",
                                    "[0:]Class \"[1]\" has runtime type \"[2]\" which cannot be casted to \"[3]\"."};

}  // namespace

void v3d_CCompSerObj::SetCompType(const v3d_CUtilStr&, const v3d_CUtilStr&) {}

// Both results are overwritten, so strings the caller held before never pass for a type.
void v3d_CCompSerObj::GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const {
    typeName = {};
    typeVersion = {};
}

v3d_CUtilStr v3d_CompTypeName(const std::type_info& type) {
    return v3d_UtilElementTypeName(type);
}

v3d_CUtilStr v3d_CompNullTypeName() {
    return "<null-pointer>";
}

void v3d_CompReportWrongType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                             const v3d_CUtilStr& runtimeName, const v3d_CUtilStr& wantedName) {
    v3d_UtilMsgError(handler, kWrongType, info, typeName, runtimeName, wantedName);
}
