// What the core-module tests share: an environment whose reports are recorded, the core module and a
// small module of test actors ("test") registered with its factory dispatcher, a top scope, and reading
// configuration from Quilm text.
#pragma once

#include <functional>
#include <map>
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
#include "mod/core/bounce.h"
#include "mod/core/capsule.h"
#include "mod/core/create.h"
#include "mod/core/deleg_ctrl.h"
#include "mod/core/evt_mgr_actor.h"
#include "mod/core/extern.h"
#include "mod/core/group.h"
#include "mod/core/module.h"
#include "mod/core/producer.h"
#include "util/cont/notify.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Registers under "name", takes the "state" it is given, and keeps what it is told: every command as "cmd", "cmd param"
// or "cmd <actor name>", with the info and the sender of the latest call. "is_probe" answers "answer".
class Probe : public v3d_CFrmActor {
public:
    Probe() { ++alive; }
    ~Probe() override { --alive; }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        int state = 0;
        cfg.Name(false).Get("answer", answer, 0).Get("state", state, 0).Finish();
        cfg.Register(m_entry);
        SetActorState(static_cast<v3d_FrmActorState>(state));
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
    /// Called with each command noted, after it is noted.
    std::function<void(const std::string&)> onCall;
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
        received.push_back(text);
        lastInfo = info;
        lastSender = sender;
        if (onCall) onCall(text);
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

// "test.extern" and "test.deleg" give their delegates type names under which the test module
// creates the other one's delegate, which stores the same state: reading meets a delegate of the
// wrong class.
constexpr v3d_CompTableEntry kProbeActors[] = {
    v3d_CompEntry<Probe>("probe"),
    v3d_CompEntry<ProbeFactory>("factory"),
    v3d_CompEntry<v3d_CModCoreExtern>("extern"),
    v3d_CompEntry<v3d_CModCoreDelegDel>("extern_del"),
    v3d_CompEntry<v3d_CModCoreDeleg>("deleg"),
    v3d_CompEntry<v3d_CModCoreExternDel>("deleg_del"),
};

// A resource manager over texts in memory. Each resource has its own change list, to which the
// watcher of every request is attached; `Change` tells them. Every request is recorded.
class TextResMgr final : public v3d_CDrvResMgr {
public:
    struct Request {
        std::string info;
        std::string name;
        v3d_CUtilNotify* watcher;
        bool missingIsError;
        v3d_DrvResGenerosity generosity;
    };

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                     const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                     v3d_DrvResGenerosity generosity) override {
        stream = nullptr;
        final = true;
        requests.push_back({std::string(info.View()), std::string(name.View()), watcher, missingIsError, generosity});
        const auto found = texts.find(std::string(name.View()));
        if (found == texts.end()) return;
        if (watcher != nullptr) changes[found->first].Attach(watcher);
        const v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
    }

    void Change(const std::string& name) { changes[name].NotifyAll(); }
    int Watching(const std::string& name) { return changes[name].GetCount(); }

    std::map<std::string, std::string> texts;
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
    std::vector<Request> requests;
};

v3d_CCompModuleEntry* ProbeModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kProbeActors);
    return module.Admit(buildTag);
}

class ModCoreTest : public ::testing::Test {
protected:
    ModCoreTest() {
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", ProbeModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        resMgr = new TextResMgr;
        env->SetResMgr(resMgr.Get());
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

    /// Stores the top scope and the actors, with the environment known to both sides, and reads them
    /// back as new objects: the scope into `restoredScope`, the actors as the answer.
    std::vector<v3d_FrmActorPtr> RoundTrip(std::vector<v3d_FrmActorPtr> actors) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
        {
            v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
            v3d_CompSerKnownObj(ctx, "store", env.Get());
            v3d_CompSerSubAdmin(ctx, "store", scope, true);
            for (v3d_FrmActorPtr& actor : actors) v3d_FrmSerActor(ctx, "store", actor);
            ctx.CheckDone();
        }
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_CompSerSubAdmin(ctx, "load", restoredScope, true);
        for (v3d_FrmActorPtr& actor : actors) v3d_FrmSerActor(ctx, "load", actor);
        return actors;
    }
    v3d_FrmActorPtr RoundTrip(v3d_FrmActorPtr actor) { return RoundTrip(std::vector{actor}).front(); }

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

    /// The texts of the information reports so far, in order.
    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<TextResMgr> resMgr;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<v3d_CFrmAdmin> restoredScope;
};

}  // namespace
