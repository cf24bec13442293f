#include "mod/io/parser_actor.h"

#include <vector>

#include "comp/core/factory.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "util/quilm/extract.h"

namespace {

/// The chunks of the configuration actor's entry, fetched as every I/O actor fetches a list; none
/// without the actor.
std::vector<v3d_CUtilQlmChunkPtr> EntryChunks(v3d_CFrmActor& owner, v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                              const v3d_CUtilStr& actorName, const v3d_CUtilStr& entry) {
    std::vector<v3d_CUtilQlmChunkPtr> chunks;
    const v3d_CFrmActorHold config(v3d_FrmFindActorReq(scope, info, actorName));
    if (!config) return chunks;
    const v3d_CUtilStr& name = owner.GetName();
    config->callStr(name, &owner, "select_field_req", entry);
    const int count = config->intCall(name, &owner, "field_access_chunk_count");
    for (int i = 0; i < count; ++i) {
        config->callInt(name, &owner, "select_idx", i);
        chunks.push_back(config->chunkCall(name, &owner, "field_get_chunk_at"));
    }
    return chunks;
}

}  // namespace

template <class Kind>
void v3d_CModIoParserActor<Kind>::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr configName, configInfo, entry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_formats", entry).Finish();
    cfg.Register(m_entry);

    m_list = new List;
    for (const v3d_CUtilQlmChunkPtr& chunk : EntryChunks(*this, scope, configInfo, configName, entry))
        AddReader(scope, chunk);
}

template <class Kind>
void v3d_CModIoParserActor<Kind>::AddReader(v3d_CFrmAdmin* scope, const v3d_CUtilQlmChunkPtr& chunk) {
    v3d_CUtilMsgHandler* handler = GetMsgHandler();
    v3d_CUtilStr type, typeInfo;
    v3d_CUtilQlmChunkPtr readerParam;
    v3d_CUtilQlmExtract fields(handler, chunk);
    fields.ExtractStr(type, typeInfo, "type", true, {});
    fields.Require("param", readerParam).Finish();

    v3d_CFrmEnv* env = GetEnv();
    if (env == nullptr) return;
    const v3d_CUtilPtr<typename Kind::Reader> reader =
        v3d_CompCreateTyped<typename Kind::Reader>(handler, typeInfo, env->GetFactoryDisp(), type, v3d_CompBuildKey);
    if (!reader) return;
    v3d_CDrvParserEnv readerEnv;
    readerEnv.handler = handler;
    readerEnv.info = v3d_UtilQlmGetInfo(chunk.Get());
    readerEnv.factories = env->GetFactoryDisp();
    readerEnv.resMgr = env->GetResMgr();
    readerEnv.nameScope = scope;
    readerEnv.params = readerParam.Get();
    if constexpr (Kind::kGetsAllocators) {
        readerEnv.memStack = env->GetMemStack();
        readerEnv.storageMgr = env->GetStorageMgr();
    }
    reader->Init(readerEnv);
    m_list->GetReaders().Append(reader.Get());
}

template <class Kind>
v3d_FrmObjPtr v3d_CModIoParserActor<Kind>::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd.View() == Kind::kObjCall) return m_list.Get();
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

template class v3d_CModIoParserActor<v3d_ModIoBitmapReaders>;
template class v3d_CModIoParserActor<v3d_ModIoVideoReaders>;
template class v3d_CModIoParserActor<v3d_ModIoWaveReaders>;
