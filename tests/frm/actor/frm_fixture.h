// What the actor tests share: an environment whose reports are recorded, a factory dispatcher with a
// small module of test actors, and actors that count their lives and remember the calls they get.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

struct ActorLives {
    static inline int made = 0;
    static inline int destroyed = 0;
    static void Reset() { made = destroyed = 0; }
};

/// Counts its life and keeps what set-up and the owner told it.
class TestActor : public v3d_CFrmActor {
public:
    TestActor() { ++ActorLives::made; }
    ~TestActor() override { ++ActorLives::destroyed; }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        initScope = scope;
        initParam = param;
        refCountInInit = GetRefCount();
        ++initCount;
    }
    void OnOwnerSet() override { events.push_back("owner_set"); }

    v3d_CFrmAdmin* initScope = nullptr;
    v3d_CUtilQlmChunk* initParam = nullptr;
    int refCountInInit = -1;
    int initCount = 0;
    std::vector<std::string> events;
};

/// Makes a `TestActor` named "made by factory" in place of itself.
class TestActorFactory : public v3d_CFrmActorFactory {
public:
    v3d_FrmActorPtr CreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr& info, v3d_CFrmAdmin* scope,
                                v3d_CUtilQlmChunk* param) override {
        v3d_CUtilPtr<TestActor> actor = new TestActor;
        actor->SetEnv(env);
        actor->SetName(v3d_CUtilStr("made by factory: ") + info);
        actor->InitActor(scope, param);
        return actor;
    }
};

class TestNotActor : public v3d_CCompObj {
public:
    TestNotActor() { ++ActorLives::made; }
    ~TestNotActor() override { ++ActorLives::destroyed; }
};

inline constexpr v3d_CompTableEntry kTestActors[] = {
    v3d_CompEntry<TestActor>("actor"),
    v3d_CompEntry<TestActorFactory>("factory"),
    v3d_CompEntry<TestNotActor>("not_actor"),
};

inline v3d_CCompModuleEntry* TestActorModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kTestActors);
    return module.Admit(buildTag);
}

/// An environment with a recorded handler and the test module registered as "test".
class FrmTest : public ::testing::Test {
protected:
    FrmTest() {
        ActorLives::Reset();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "test", TestActorModule, nullptr);
        env->SetFactoryDisp(disp.Get());
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
};

/// Stores state into a memory stream, with the environment known to both sides, and loads the same
/// bytes back.
class FrmStateTest : public FrmTest {
protected:
    void Write(const std::function<void(v3d_CCompSerCtx&)>& body) {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        body(ctx);
        ctx.CheckDone();
    }
    void Read(const std::function<void(v3d_CCompSerCtx&)>& body) {
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        body(ctx);
    }

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
};

}  // namespace
