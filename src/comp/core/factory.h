/// The component factory: the interface through which a module creates its components by name, the
/// version check every creation makes, and the creation helpers every caller uses.
///
/// A factory answers a new component in a counted pointer (the first reference), or null after it has
/// reported why. Reports go as errors to the handler given with the request; with no handler they are
/// thrown, so a caller that passes none learns of a failure by the exception. A failed creation can
/// give several reports: a version mismatch is followed by the unknown-type report for the same name,
/// and the factory dispatcher (comp/util/factory_disp.h) adds its own.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The code version every creation request carries and every factory compares with its own.
inline constexpr const char* v3d_CompBuildKey = "cvsds5o_h82m9b";

class v3d_CCompFactory : public v3d_CCompObj {
public:
    /// info describes the request (as a rule a source position) and is argument 0 of every report.
    virtual v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                              const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) = 0;
};

/// Null for a null factory or an empty type name, otherwise the factory's `Create`.
v3d_CUtilPtr<v3d_CCompObj> v3d_CompCreate(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CCompFactory* factory, const v3d_CUtilStr& typeName,
                                          const v3d_CUtilStr& buildKey);

/// `v3d_CompCreate`, then the component as a T. A component of another class is reported as the wrong
/// type and released (so destroyed when nothing else holds it), and null is answered.
template <class T>
v3d_CUtilPtr<T> v3d_CompCreateTyped(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactory* factory,
                                    const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) {
    v3d_CUtilPtr<v3d_CCompObj> component = v3d_CompCreate(handler, info, factory, typeName, buildKey);
    if (!component) return nullptr;
    if (T* typed = dynamic_cast<T*>(component.Get())) return typed;
    v3d_CompReportWrongType(handler, info, typeName, v3d_CompGetTypeName(component.Get()),
                            v3d_CompGetStaticTypeName<T>());
    return nullptr;
}

/// True when the requested version equals the factory's own (two empty texts are equal, an empty and
/// a non-empty one are not); otherwise reports the version error and answers false.
bool v3d_CompCheckVersion(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                          const v3d_CUtilStr& requested, const v3d_CUtilStr& own);

/// "comp/core/comp_obj.factory.unknown_type": "[0:]Unknown class type "[1]".", with the name as the
/// module sees it.
void v3d_CompReportUnknownType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName);
/// "comp/core/comp_obj.version_error", naming the requested version first and the factory's own second.
void v3d_CompReportVersionError(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                                const v3d_CUtilStr& requested, const v3d_CUtilStr& own);
