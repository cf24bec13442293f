// Component state streams as a state load reads them: the environment and the scope known to the
// reader, then actors rebuilt through the factory (the Quilm data and core modules), each with the
// strings, chunks, fields and references its state holds. Damage must be thrown as the context's
// own error or a creation report.
#include "comp/state/ser_ctx_read.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "mod/core/module.h"
#include "mod/quilm/module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    env->SetMsgHandler(rec.Handler());
    const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
    disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
    env->SetFactoryDisp(disp.Get());
    const v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    scope->SetEnv(env.Get());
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
