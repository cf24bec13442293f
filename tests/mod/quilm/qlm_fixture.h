// What the mod_qlm tests share: an environment whose reports are recorded, the module admitted as
// "mod_qlm" beside a small test module, a resource manager over texts in memory, and Quilm text
// parsed into trees.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/quilm/data.h"
#include "mod/quilm/module.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

v3d_CUtilPtr<v3d_CUtilMemStream> MemStreamOf(std::string_view name, std::string_view bytes) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, v3d_CUtilStr(name), v3d_CUtilStr(name));
    stream->Write(static_cast<int>(bytes.size()), bytes.data());
    stream->SetPos(0);
    return stream;
}

/// The tree of a Quilm text, with positions under the name "cfg.qlm"; parse errors are thrown.
v3d_CUtilQlmChunkPtr ParseQlm(std::string_view text) {
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, {}, MemStreamOf("cfg.qlm", text).Get(), true, encoding, chunk);
    return chunk;
}

/// Serves texts by name; a missing name is reported as an error when asked to.
class MemResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr& info,
                     const v3d_CUtilStr& name, bool missingIsError, v3d_DrvResGenerosity) override {
        stream = nullptr;
        final = true;
        requests.emplace_back(name.View());
        const auto found = resources.find(std::string(name.View()));
        if (found != resources.end()) {
            stream = MemStreamOf(found->first, found->second);
        } else if (missingIsError) {
            v3d_UtilMsgError(handler, v3d_CUtilMsg({"test.res_missing", "[0:]Resource \"[1]\" missing."}, info, name));
        }
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    v3d_CUtilMsgHandler* handler = nullptr;
    std::map<std::string, std::string> resources;
    std::vector<std::string> requests;
};

/// Registers under "name" and answers chunkCall "tree" with its "tree" chunk.
class TreeSource final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name();
        cfg.Get("tree", tree).Finish();
        cfg.Register(entry);
    }
    v3d_CUtilQlmChunkPtr chunkCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "tree") return tree;
        return v3d_CFrmActor::chunkCall(info, sender, cmd);
    }

    v3d_CFrmAdminEntry entry;
    v3d_CUtilQlmChunkPtr tree;
};

/// Remembers what it was told, in order, in a log the test reads.
class LoggingChild final : public v3d_CFrmActor {
public:
    static inline std::vector<std::string> log;

    ~LoggingChild() override { log.emplace_back("destroyed"); }
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk* param) override {
        log.emplace_back("init " + std::to_string(param != nullptr ? param->m_Fields.GetCount() : -1));
    }
    void DoneActor() override { log.emplace_back("done"); }
    void Action(float frameTime) override { log.emplace_back("action " + std::to_string(frameTime)); }
    void SetActive(bool active) override { log.emplace_back(active ? "active" : "inactive"); }
};

constexpr v3d_CompTableEntry kQlmTestActors[] = {
    v3d_CompEntry<TreeSource>("source"),
    v3d_CompEntry<LoggingChild>("child"),
};

v3d_CCompModuleEntry* QlmTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kQlmTestActors);
    return module.Admit(buildTag);
}

class QlmTest : public ::testing::Test {
protected:
    QlmTest() {
        LoggingChild::log.clear();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", QlmTestModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        resMgr = new MemResMgr;
        resMgr->handler = rec.Handler();
        env->SetResMgr(resMgr.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
    }

    /// An actor of the type set up from the Quilm text of its parameter chunk.
    v3d_FrmActorPtr Create(const char* type, std::string_view param) {
        return v3d_FrmCreateActor(env.Get(), "cfg.qlm|1,1", type, scope.Get(), ParseQlm(param).Get());
    }

    /// A data actor without a source, named "data" in the scope.
    v3d_CUtilPtr<v3d_CModQlmData> MakeData(std::string_view param = "name \"data\"") {
        return v3d_CompCast<v3d_CModQlmData>(Create("mod_qlm.data", param));
    }

    /// A sender whose name is the location text of the data actor's reports.
    v3d_CUtilPtr<v3d_CFrmActor> user = [] {
        v3d_CUtilPtr<v3d_CFrmActor> actor = new v3d_CFrmActor;
        actor->SetName("user");
        return actor;
    }();

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
};

}  // namespace
