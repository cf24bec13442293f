// Component state streams as a state load reads them: the environment and the scope known to the
// reader, then actors rebuilt through the factory (the Quilm data and core modules), each with the
// strings, chunks, fields and references its state holds. Damage must be thrown as the context's
// own error or a creation report.
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "mod/core/module.h"
#include "mod/quilm/module.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

struct Scene {
    explicit Scene(v3d_CUtilMsgHandler* handler) {
        env->SetMsgHandler(handler);
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(handler, "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(handler, "shell", "mod_core", v3d_ModCoreEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
    }
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
};

v3d_CUtilQlmChunkPtr Param(std::string_view text) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "seed.qlm", "seed.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, {}, stream.Get(), true, encoding, chunk);
    return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A state as a store writes it: a data actor holding a tree, and a group with a child.
    FuzzWriteSeeds([](const auto& put) {
        MsgRecorder rec;
        Scene scene(rec.Handler());
        const v3d_FrmActorPtr data = v3d_FrmCreateActor(scene.env.Get(), "seed.qlm|1,1", "mod_qlm.data",
                                                        scene.scope.Get(), Param("name \"data\"").Get());
        if (data) data->callChunk("", nullptr, "set_root", Param("doors { open 1 } title \"Hall\"").Get());
        const v3d_FrmActorPtr group =
            v3d_FrmCreateActor(scene.env.Get(), "seed.qlm|1,1", "mod_core.group", scene.scope.Get(),
                               Param("name \"rooms\" children { type \"mod_core.actor\" param { name \"a\" } }").Get());
        const v3d_CUtilPtr<ByteStream> stream = new ByteStream;
        try {
            v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
            v3d_CompSerKnownObj(ctx, "store", scene.env.Get());
            v3d_CompSerKnownObj(ctx, "store", scene.scope.Get());
            for (const v3d_FrmActorPtr& actor : {data, group})
                if (actor) v3d_FrmSerWriteActor(ctx, "store", actor.Get(), true);
            ctx.CheckDone();
        } catch (const v3d_CUtilMsg&) {
            return;
        }
        put("data_and_group", stream->Bytes());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const Scene scene(rec.Handler());
    const v3d_CUtilPtr<v3d_CFrmEnv>& env = scene.env;
    const v3d_CUtilPtr<v3d_CFrmAdmin>& scope = scene.scope;
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, nullptr);
    try {
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_CompSerKnownObj(ctx, "load", scope.Get());
        for (int i = 0; i < 16 && stream->GetPos() < stream->GetSize(); ++i) v3d_FrmSerReadActor(ctx, "load");
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
