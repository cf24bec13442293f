// What the resource-manager tests share: recorded reports, a factory dispatcher that knows "drv_stdres",
// "drv_resupdate" and a test module whose "test.fake" manager serves texts from memory and logs every
// call, settings read from Quilm text, and a fresh directory tree on disk.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "drv/resupdate/module.h"
#include "drv/stdres/module.h"
#include "platform/temp_dir.h"
#include "util/cont/notify.h"
#include "util/quilm/extract.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Serves the texts of its "texts" setting (name, content, name, content, ...) as streams named
// "<id>:<name>", attaches each request's watcher to that name's change list, and logs every call as
// "<id> <operation> <name>" into the one log of all fakes.
class FakeResMgr final : public v3d_CDrvResMgr {
public:
    FakeResMgr() { ++alive; }
    ~FakeResMgr() override { --alive; }

    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk* settings) override {
        v3d_CUtilArray<v3d_CUtilStr> pairs;
        v3d_CUtilQlmExtract(handler, settings).Get("id", id, v3d_CUtilStr("fake")).Get("texts", pairs).Finish();
        for (int i = 0; i + 1 < pairs.GetCount(); i += 2) {
            texts[std::string(pairs[i].View())] = std::string(pairs[i + 1].View());
        }
    }
    void Done() override { Log("done", ""); }
    void Step() override { Log("step", ""); }
    void RefreshAll() override { Log("refresh_all", ""); }
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr& name) override { Log("refresh", name); }

    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        stream = nullptr;
        final = true;
        Log("get", name);
        lastWatcher = watcher;
        const auto found = texts.find(std::string(name.View()));
        if (found == texts.end()) return;
        changes[found->first].Attach(watcher);
        const std::string streamName = std::string(id.View()) + ":" + found->first;
        const v3d_CUtilPtr<v3d_CUtilMemStream> mem =
            new v3d_CUtilMemStream(nullptr, v3d_CUtilStr(streamName), v3d_CUtilStr(streamName));
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
    }

    /// Tells the watchers of the name once.
    void Change(const std::string& name) { changes[name].NotifyAll(); }

    static inline int alive = 0;
    static inline std::vector<std::string> log;
    v3d_CUtilStr id;
    std::map<std::string, std::string> texts;
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
    v3d_CUtilNotify* lastWatcher = nullptr;

private:
    void Log(const char* what, std::string_view name) {
        log.push_back(std::string(id.View()) + " " + what + (name.empty() ? "" : " ") + std::string(name));
    }
};

constexpr v3d_CompTableEntry kFakeManagers[] = {
    v3d_CompEntry<FakeResMgr>("fake"),
};

v3d_CCompModuleEntry* FakeModule(const char* buildTag) {
    static v3d_CCompTableModule module("test", kFakeManagers);
    return module.Admit(buildTag);
}

// An observer that counts how often it was told, and can do something each time.
class CountingWatcher final : public v3d_CUtilNotify {
public:
    void OnNotify() override {
        ++told;
        if (onNotify) onNotify();
    }

    int told = 0;
    std::function<void()> onNotify;
};

std::string ReadAll(v3d_CUtilStream* stream) {
    if (stream == nullptr) return "<none>";
    std::string bytes(static_cast<std::size_t>(stream->GetRemain()), '\0');
    stream->Read(static_cast<int>(bytes.size()), bytes.data());
    return bytes;
}

class ResMgrTest : public ::testing::Test {
protected:
    struct Answer {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;

        std::string Text() const { return ReadAll(stream.Get()); }
        std::string Name() const { return stream ? std::string(stream->GetName().View()) : "<none>"; }
    };

    ResMgrTest() {
        FakeResMgr::log.clear();
        env = new v3d_CCompModuleEnv;
        env->m_AppDir = v3d_CUtilStr(tree.Root() + "/");
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "drv_stdres", v3d_DrvStdResEntry, env.Get());
        disp->Admit(rec.Handler(), "shell", "drv_resupdate", v3d_DrvResUpdateEntry, env.Get());
        disp->Admit(rec.Handler(), "shell", "test", FakeModule, env.Get());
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

    /// A manager of the type, made through the factory dispatcher and set up with the settings text.
    template <class T = v3d_CDrvResMgr>
    v3d_CUtilPtr<T> Make(const char* type, std::string_view settings) {
        const v3d_CUtilPtr<T> mgr = v3d_CompCreateTyped<T>(rec.Handler(), "made", disp.Get(), type, v3d_CompBuildKey);
        if (mgr) mgr->Init(rec.Handler(), "mgr.qlm", disp.Get(), nullptr, nullptr, nullptr, Parse(settings).Get());
        return mgr;
    }

    Answer Get(v3d_CDrvResMgr& mgr, std::string_view name, bool missingIsError = false,
               v3d_CUtilNotify* watcher = nullptr,
               v3d_DrvResGenerosity generosity = v3d_DrvResGenerosity::AllowMissing) {
        Answer answer;
        mgr.GetResource(answer.stream, answer.final, watcher, "asker", v3d_CUtilStr(name), missingIsError, generosity);
        return answer;
    }

    std::vector<std::string> ErrorCodes() const {
        std::vector<std::string> codes;
        for (const MsgRecorder::Entry& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }
    std::vector<std::string> InfoTexts() const {
        std::vector<std::string> texts;
        for (const MsgRecorder::Entry& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }
    void ClearReports() {
        rec.errors.clear();
        rec.infos.clear();
    }

    TempDir tree;
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompModuleEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
};

}  // namespace
