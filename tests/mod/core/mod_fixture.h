// What the core module's tests share: an environment whose reports are recorded, with the core module
// and a module of probe actors registered; configuration written as Quilm text; one log, in order, of
// every call the probes receive; and storing and loading actor state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_text.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/core/module.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// Every call a probe received, as "probe slot info cmd params", across all probes in order.
std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

/// Registers under its "name", writes every call into the log and answers `CallAnswer`.
class Probe : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry);
    }
    void Action(float frameTime) override {
        CallLog().push_back(Text(m_entry.GetName()) + " Action" + Params(frameTime));
    }

#define PROBE_RECORD(name, R, params, args, sig)                                                          \
    R name(V3D_FRM_SLOT_PARAMS params) override {                                                         \
        v3d_FrmUnused(sender V3D_FRM_EXPAND args);                                                        \
        CallLog().push_back(Text(m_entry.GetName()) + " " #name " " + Text(info) + " " + cmd.GetChars() + \
                            Params(0 V3D_FRM_EXPAND args).substr(2));                                     \
        return CallAnswer<R>();                                                                           \
    }
    V3D_FRM_CALLS(PROBE_RECORD)
#undef PROBE_RECORD

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kProbes[] = {
    v3d_CompEntry<Probe>("probe"),
};

v3d_CCompModuleEntry* ProbeModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kProbes);
    return module.Admit(buildTag);
}

class ModTest : public ::testing::Test {
protected:
    ModTest() {
        CallLog().clear();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", ProbeModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = NewScope("level");
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> NewScope(const char* name) {
        v3d_CUtilPtr<v3d_CFrmAdmin> s = new v3d_CFrmAdmin;
        s->SetEnv(env.Get());
        s->SetName(name);
        return s;
    }

    /// The text read as a chunk with positions "cfg.qlm|line,column"; the text must be well formed.
    v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    /// An actor of the type, named by info and set up in the scope from the configuration text.
    v3d_FrmActorPtr Make(const char* type, std::string_view config, const char* info = "made",
                         v3d_CFrmAdmin* in = nullptr) {
        const v3d_CUtilQlmChunkPtr param = Chunk(config);
        return v3d_FrmCreateActor(env.Get(), info, type, in != nullptr ? in : scope.Get(), param.Get());
    }
    template <class T>
    v3d_CUtilPtr<T> MakeAs(const char* type, std::string_view config, const char* info = "made") {
        v3d_FrmActorPtr actor = Make(type, config, info);
        T* typed = dynamic_cast<T*>(actor.Get());
        EXPECT_NE(typed, nullptr) << type;
        return typed;
    }

    /// A probe registered in the scope under the name, held by the fixture.
    Probe* AddProbe(const char* name) {
        const std::string config = std::string("name \"") + name + "\"";
        v3d_CUtilPtr<Probe> probe = MakeAs<Probe>("test.probe", config, name);
        probes.push_back(probe);
        return probe.Get();
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    /// Writes with the environment known to both sides into the fixture's stream.
    void Write(const std::function<void(v3d_CCompSerCtx&)>& body) {
        stream = new v3d_CUtilMemStream(nullptr, "state", "state");
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        body(ctx);
        ctx.CheckDone();
    }
    /// Reads the bytes written, in the same order.
    void Read(const std::function<void(v3d_CCompSerCtx&)>& body) {
        stream->SetPos(0);
        ReadFrom(stream.Get(), body);
    }
    void ReadFrom(v3d_CUtilStream* from, const std::function<void(v3d_CCompSerCtx&)>& body) {
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, from, &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        body(ctx);
    }

    /// Stores the actors strong, in order, with the scope first, and loads them into a new scope.
    std::vector<v3d_FrmActorPtr> RoundTrip(const std::vector<v3d_FrmActorPtr>& actors) {
        Write([&](v3d_CCompSerCtx& ctx) {
            v3d_CompSerSubAdmin(ctx, "store", scope, true);
            for (v3d_FrmActorPtr actor : actors) v3d_FrmSerActor(ctx, "store", actor);
        });
        std::vector<v3d_FrmActorPtr> loaded(actors.size());
        Read([&](v3d_CCompSerCtx& ctx) {
            v3d_CompSerSubAdmin(ctx, "load", loadedScope, true);
            for (v3d_FrmActorPtr& actor : loaded) v3d_FrmSerActor(ctx, "load", actor);
        });
        return loaded;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<v3d_CFrmAdmin> loadedScope;
    std::vector<v3d_CUtilPtr<Probe>> probes;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream;
};

}  // namespace
