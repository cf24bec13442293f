/*
 * Checks creation requests and words the two errors they can end in; a factory's `Create` uses the
 * version check and the reports, while callers enter through `v3d_CompCreate`.
 */
#include "comp/core/factory.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownType{"comp/core/comp_obj.factory.unknown_type", "[0:]Unknown class type \"[1]\"."};
constexpr v3d_UtilMsgDef kVersionError{
    "comp/core/comp_obj.version_error",
    "[0:]Version error for creating component \"[1]\". Needing version \"[2]\", but having version \"[3]\"."};

}  // namespace

v3d_CUtilPtr<v3d_CCompObj> v3d_CompCreate(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CCompFactory* factory, const v3d_CUtilStr& typeName,
                                          const v3d_CUtilStr& buildKey) {
    // These two cases give null without a report, so a caller can't count on a message for every
    // null.
    if (factory == nullptr || typeName.IsEmpty()) return nullptr;
    return factory->Create(handler, info, typeName, buildKey);
}

bool v3d_CompCheckVersion(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                          const v3d_CUtilStr& requested, const v3d_CUtilStr& own) {
    // Exact text equality decides; a newer or older key is not accepted as compatible.
    if (requested == own) return true;
    v3d_CompReportVersionError(handler, info, typeName, requested, own);
    return false;
}

void v3d_CompReportUnknownType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName) {
    v3d_UtilMsgError(handler, kUnknownType, info, typeName);
}

void v3d_CompReportVersionError(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                                const v3d_CUtilStr& requested, const v3d_CUtilStr& own) {
    // Requested "a" against own "b" reads: Needing version "a", but having version "b". Swapping
    // the two would still compile.
    v3d_UtilMsgError(handler, kVersionError, info, typeName, requested, own);
}
