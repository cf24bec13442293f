// What the core-module tests share: an environment whose reports are recorded, the core module and a
// small module of test actors registered with its factory dispatcher, a top scope, and reading
// configuration from Quilm text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/core/create.h"
#include "mod/core/producer.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Registers under "name" and keeps what it is told: every command as "cmd", "cmd param" or
// "cmd <actor name>", with the info and the sender of the latest call. "is_probe" answers "answer".
class Probe : public v3d_CFrmActor {
public:
    Probe() { ++alive; }
    ~Probe() override { --alive; }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name(false).Get("answer", answer, 0);
        bool active = false;
        cfg.Get("active", active, false).Finish();
        cfg.Register(m_entry);
        if (active) SetActorState(v3d_FrmActorState::Active);
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry, answer, steps);
    }
    void DoneActor() override { events.emplace_back("done"); }
    void Action(float frameTime) override {
        ++steps;
        lastFrameTime = frameTime;
    }
    void SetActive(bool active) override { events.emplace_back(active ? "active" : "inactive"); }
    void DumpInfo(v3d_FrmLines& lines) override { lines.PushBack("probe dump"); }

    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        Note(info, sender, cmd.GetChars());
    }
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& p) override {
        Note(info, sender, std::string(cmd.GetChars()) + " " + std::string(p.View()));
    }
    void callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmActor* p) override {
        Note(info, sender, std::string(cmd.GetChars()) + " <" + std::string(v3d_FrmGetActorName(p).View()) + ">");
        if (cmd == "insert_actor") held.emplace_back(p);
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "is_probe") {
            Note(info, sender, cmd.GetChars());
            return answer;
        }
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }

    static inline int alive = 0;
    std::vector<std::string> received;
    std::vector<std::string> events;
    std::vector<v3d_FrmActorPtr> held;
    v3d_CUtilStr lastInfo;
    v3d_CFrmActor* lastSender = nullptr;
    int answer = 0;
    int steps = 0;
    float lastFrameTime = 0;

private:
    void Note(const v3d_CUtilStr& info, v3d_CFrmActor* sender, std::string text) {
        received.push_back(std::move(text));
        lastInfo = info;
        lastSender = sender;
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

// A factory actor: `actorCallAdmin` "create" makes a new probe named "made <n>" (without set-up)
// and remembers the scope and sender it was asked with.
class ProbeFactory : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    v3d_FrmActorPtr actorCallAdmin(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                   v3d_CFrmAdmin* adm) override {
        if (!(cmd == "create")) return v3d_CFrmActor::actorCallAdmin(info, sender, cmd, adm);
        askedScope = adm;
        askedSender = sender;
        askedInfo = info;
        if (makeNothing) return nullptr;
        v3d_CUtilPtr<Probe> made = new Probe;
        made->SetCompType("test.probe", v3d_CompBuildKey);
        made->SetEnv(GetEnv());
        made->SetName(v3d_CUtilStr("made ") + v3d_CUtilStr(std::to_string(++count).c_str()));
        return made;
    }

    bool makeNothing = false;
    int count = 0;
    v3d_CFrmAdmin* askedScope = nullptr;
    v3d_CFrmActor* askedSender = nullptr;
    v3d_CUtilStr askedInfo;

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kProbeActors[] = {
    v3d_CompEntry<Probe>("probe"),
    v3d_CompEntry<ProbeFactory>("factory"),
};

v3d_CCompModuleEntry* ProbeModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kProbeActors);
    return module.Admit(buildTag);
}

constexpr v3d_CompTableEntry kCoreActors[] = {
    v3d_CompEntry<v3d_CModCoreCreate>("create"),
    v3d_CompEntry<v3d_CModCoreProducer>("producer"),
};

v3d_CCompModuleEntry* CoreModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_core", kCoreActors);
    return module.Admit(buildTag);
}

class ModCoreTest : public ::testing::Test {
protected:
    ModCoreTest() {
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_core", CoreModule, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", ProbeModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("level");
    }

    /// The chunk of the text, with positions "<name>|line,column".
    v3d_CUtilQlmChunkPtr Parse(std::string_view text, const char* name = "cfg.qlm") {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, name, name);
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), name, stream.Get(), true, encoding, chunk);
        return chunk;
    }

    /// Creates the type through the factories in the top scope, with the text as parameters.
    v3d_FrmActorPtr Make(const char* type, std::string_view text, v3d_CFrmAdmin* in = nullptr) {
        return v3d_FrmCreateActor(env.Get(), "made", type, in != nullptr ? in : scope.Get(), Parse(text).Get());
    }

    /// Stores the top scope and the actor, with the environment known to both sides, and reads them
    /// back as new objects: the scope into `restoredScope`, the actor as the answer.
    v3d_FrmActorPtr RoundTrip(v3d_FrmActorPtr actor) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
        {
            v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
            v3d_CompSerKnownObj(ctx, "store", env.Get());
            v3d_CompSerSubAdmin(ctx, "store", scope, true);
            v3d_FrmSerActor(ctx, "store", actor);
            ctx.CheckDone();
        }
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_CompSerSubAdmin(ctx, "load", restoredScope, true);
        v3d_FrmActorPtr read;
        v3d_FrmSerActor(ctx, "load", read);
        return read;
    }

    template <class T>
    T* Find(const char* name, v3d_CFrmAdmin* in = nullptr) const {
        return dynamic_cast<T*>((in != nullptr ? in : scope.Get())->FindActor(name));
    }

    /// The keys of the errors reported so far, in order.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<v3d_CFrmAdmin> restoredScope;
};

}  // namespace
