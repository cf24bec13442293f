/*
 * Goes through the configured children in order and hands the first match straight to the general
 * actor creation. Each child's fields are read only when its turn comes, so the fields of children
 * after the match are never looked at and mistakes in them are not reported here.
 */
#include "mod/core/alternative.h"

#include "frm/actor/env.h"
#include "util/pattern/wildcard.h"
#include "util/quilm/extract.h"

namespace {

struct Child {
    v3d_CUtilStr pattern;
    v3d_CUtilStr patternInfo;
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    v3d_CUtilQlmChunkPtr param;
};

Child ReadChild(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk) {
    Child child;
    v3d_CUtilQlmExtract cfg(handler, chunk);
    cfg.ExtractStr(child.pattern, child.patternInfo, "plat_pat", false, {});
    cfg.ExtractStr(child.type, child.typeInfo, "type", true, {});
    cfg.Require("param", child.param).Finish();
    return child;
}

// The empty pattern is tested first, so a child without one never reaches the matcher. The pattern
// "win*" covers "win32" and ends the search; "linux*" does not, and the loop goes on to the next
// child.
bool Matches(v3d_CUtilMsgHandler* handler, const Child& child) {
    return child.pattern.IsEmpty() ||
           v3d_UtilWildcardMatch(handler, child.patternInfo, child.pattern.View(), v3d_CModCoreAlternative::kPlatform);
}

}  // namespace

v3d_FrmActorPtr v3d_CModCoreAlternative::CreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr&, v3d_CFrmAdmin* scope,
                                                     v3d_CUtilQlmChunk* param) {
    v3d_CUtilMsgHandler* handler = env != nullptr ? env->GetMsgHandler() : nullptr;
    v3d_CUtilQlmChunkArray children;
    v3d_CUtilQlmExtract(handler, param).Require("children", children).Finish();
    for (const v3d_CUtilQlmChunkPtr& chunk : children) {
        if (!chunk) continue;
        const Child child = ReadChild(handler, chunk.Get());
        if (Matches(handler, child))
            return v3d_FrmCreateActor(env, child.typeInfo, child.type, scope, child.param.Get());
    }
    return nullptr;
}
