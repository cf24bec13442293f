/// Admitting a module: asking its entry function for the entry, the entry for a factory, and
/// expanding the directory placeholders of the module environment in a text.
///
/// Failures are reported as errors to the given handler (thrown without one) and answer null; a null
/// entry function answers null without a report.
#pragma once

#include "comp/core/factory.h"
#include "comp/core/module.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The module's entry, or null after "comp/util/comp_moduleaccess.wrong_comp_version" when the entry
/// function refuses the build tag.
v3d_CCompModuleEntry* v3d_CompGetModuleEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& moduleName, v3d_CompModuleEntryFn entryFn);

/// The entry's new factory, or null after the entry's refusal or after
/// "comp/util/comp_moduleaccess.no_factory" when the entry makes none.
v3d_CUtilPtr<v3d_CCompFactory> v3d_CompCreateModuleFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                           const v3d_CUtilStr& moduleName,
                                                           v3d_CompModuleEntryFn entryFn, v3d_CCompModuleEnv* env,
                                                           int reserved = 0);
/// The same, under the name other code knows it by.
inline v3d_CUtilPtr<v3d_CCompFactory> v3d_CompModuleAccess(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                           const v3d_CUtilStr& moduleName,
                                                           v3d_CompModuleEntryFn entryFn, v3d_CCompModuleEnv* env,
                                                           int reserved = 0) {
    return v3d_CompCreateModuleFactory(handler, info, moduleName, entryFn, env, reserved);
}

/// The text with every "[homedir]", then every "[appdir]", then every "[dllbasedir]" replaced by the
/// environment's directory (left to right, replacements not searched again; exact letter case). An
/// unset directory, or a null environment, gives the empty text.
v3d_CUtilStr v3d_CompExpandDirs(const v3d_CCompModuleEnv* env, const v3d_CUtilStr& text);
