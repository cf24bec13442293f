/*
 * Gets from a module's entry function to its factory in two steps, each with its own error report,
 * and separately fills directory placeholders in texts. The entry function receives the build tag
 * of this code and answers null if it does not support it.
 */
#include "comp/util/module_access.h"

#include "util/base/str_buf.h"

namespace {

constexpr v3d_UtilMsgDef kWrongCompVersion{
    "comp/util/comp_moduleaccess.wrong_comp_version",
    "[0:]Entry function of module \"[1]\" does not support code version \"[2]\"."};
constexpr v3d_UtilMsgDef kNoFactory{"comp/util/comp_moduleaccess.no_factory",
                                    "[0:]Module \"[1]\" provides no object factory."};

}  // namespace

v3d_CCompModuleEntry* v3d_CompGetModuleEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& moduleName, v3d_CompModuleEntryFn entryFn) {
    if (entryFn == nullptr) return nullptr;
    v3d_CCompModuleEntry* entry = entryFn(v3d_CompBuildTag);
    if (entry == nullptr) v3d_UtilMsgError(handler, kWrongCompVersion, info, moduleName, v3d_CompBuildTag);
    return entry;
}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CompCreateModuleFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                           const v3d_CUtilStr& moduleName,
                                                           v3d_CompModuleEntryFn entryFn, v3d_CCompModuleEnv* env,
                                                           int reserved) {
    v3d_CCompModuleEntry* entry = v3d_CompGetModuleEntry(handler, info, moduleName, entryFn);
    // No report here: a refusal was already reported by v3d_CompGetModuleEntry, and a missing
    // entry function is passed over silently.
    if (entry == nullptr) return nullptr;
    v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(handler, info, env, reserved);
    if (!factory) v3d_UtilMsgError(handler, kNoFactory, info, moduleName);
    return factory;
}

v3d_CUtilStr v3d_CompExpandDirs(const v3d_CCompModuleEnv* env, const v3d_CUtilStr& text) {
    v3d_CUtilStrBuf buf(text);
    // Stands in for all three directories when there is no environment: "[appdir]/a.txt" becomes
    // "/a.txt".
    const v3d_CUtilStr none;
    // The order of the three passes matters, since a later pass also sees what an earlier one put
    // in. A home directory of "[appdir]/h" is expanded further by the next line, while an
    // application directory holding "[homedir]" keeps it as text.
    buf.ReplaceAll("[homedir]", env != nullptr ? env->m_HomeDir : none);
    buf.ReplaceAll("[appdir]", env != nullptr ? env->m_AppDir : none);
    buf.ReplaceAll("[dllbasedir]", env != nullptr ? env->m_ModuleBaseDir : none);
    return buf;
}
