// A level script as a script object loads it from its resource and runs it: the program never holds
// more commands than the script lists, a file that does not read holds none, and running it a few
// frames keeps the runner within its limits.
#include <cstdlib>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_res.h"
#include "game/base/reset.h"
#include "game/story/script_object.h"
#include "util/quilm/load_store.h"

namespace {

/// The command chunks the file lists, read as the loader reads them.
int ListedCommands(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz.qlm", stream.Get(), true);
    const v3d_CUtilQlmChunk* script =
        root ? root->FindField("script") != nullptr && root->FindField("script")->m_Chunks.GetCount() > 0
                   ? root->FindField("script")->m_Chunks.GetAt(0)
                   : nullptr
             : nullptr;
    int count = 0;
    if (script != nullptr)
        for (const v3d_CUtilQlmFieldPtr& field : script->m_Fields)
            if (field != nullptr && field->m_Name == "commands") count += field->m_Chunks.GetCount();
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    base::ResetGameBase();
    const int listed = ListedCommands(data, size);
    {
        MsgRecorder rec;
        const v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "fuzz", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        const v3d_CUtilPtr<FuzzResMgr> resources = new FuzzResMgr("fuzz.qlm", FuzzBytes(data, size));
        env->SetResMgr(resources.Get());
        const v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        v3d_CUtilQlmChunkPtr param = QlmChunk_New();
        v3d_UtilQlmAddIntField(param.Get(), "id", 100200);
        v3d_UtilQlmAddStrField(param.Get(), "res", "fuzz.qlm");
        v3d_UtilQlmAddStrField(param.Get(), "runflag", "firstframe");
        const v3d_FrmActorPtr manager =
            v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.objectmanager", scope.Get(), nullptr);
        v3d_FrmActorPtr made;
        // The streams of this resource manager have no handler of their own, so a read past the end throws
        // its report, which the game's managers send to theirs.
        try {
            made = v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.scriptobject", scope.Get(), param.Get());
        } catch (const v3d_CUtilMsg&) {
            base::ResetGameBase();
            return 0;
        }
        auto* object = dynamic_cast<story::ScriptObject*>(made.Get());
        if (object == nullptr) std::abort();
        if (object->GetProgram().GetCommandCount() > listed) std::abort();
        for (int frame = 0; frame < 8; ++frame) {
            object->Update(0.1f);
            if (object->GetRunner().GetForkedCount() > 2 * story::ScriptRunner::kMaxForked) std::abort();
        }
        if (object->GetProgram().GetCommandCount() == 0 && object->GetRunner().HasContexts()) std::abort();
    }
    base::ResetGameBase();
    return 0;
}
