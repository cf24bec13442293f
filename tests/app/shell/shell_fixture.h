// What the shell's tests share: a resource manager over files held in memory, a probe actor that logs
// its steps and calls and answers what its configuration says, a test program with those two in place
// of the game's modules, a clock the test moves by hand, and a player set up from a root file.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/app_player.h"
#include "app/shell/app_setup.h"
#include "comp/core/comp_table.h"
#include "frm/actor/config.h"
#include "mod/core/module.h"
#include "mod/quilm/module.h"
#include "platform/clock.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// What happened, in order: probe steps and calls, resource-manager events, hook calls.
std::vector<std::string>& EventLog() {
    static std::vector<std::string> log;
    return log;
}

/// The files the memory resource manager serves, by exact name.
std::map<std::string, std::string>& MemFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

class MemResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {
        EventLog().push_back("resmgr init");
    }
    void Done() override { EventLog().push_back("resmgr done"); }
    void Step() override { EventLog().push_back("resmgr step"); }
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        stream = nullptr;
        const auto found = MemFiles().find(std::string(name.View()));
        if (found == MemFiles().end()) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
        final = true;
    }
    void RefreshAll() override { EventLog().push_back("resmgr refresh all"); }
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr& name) override {
        EventLog().push_back("resmgr refresh " + std::string(name.View()));
    }
};

/// Registers under "name"; logs its steps and tear-down; answers "float_answer" to `floatCall`,
/// "int_answer" to `intCall` and, when "has_obj" is set, itself to `objCall`, logging each call.
class Probe final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Get("float_answer", m_float, 0.0f).Get("int_answer", m_int, 0).Get("has_obj", m_hasObj, false);
        cfg.Finish();
        cfg.Register(m_entry);
        SetActorState(v3d_FrmActorState::Active);
    }
    void DoneActor() override { Log("done"); }
    void Action(float frameTime) override {
        std::ostringstream text;
        text << "action " << frameTime;
        Log(text.str());
    }
    float floatCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        Log("floatCall " + std::string(cmd.View()));
        return m_float;
    }
    int intCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        Log("intCall " + std::string(cmd.View()));
        return m_int;
    }
    v3d_FrmObjPtr objCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        Log("objCall " + std::string(cmd.View()));
        return m_hasObj ? v3d_FrmObjPtr(this) : nullptr;
    }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        Log("call " + std::string(cmd.View()) + " " + std::string(info.View()));
    }

private:
    void Log(const std::string& what) { EventLog().push_back(std::string(m_entry.GetName().View()) + " " + what); }

    v3d_CFrmAdminEntry m_entry;
    float m_float = 0;
    int m_int = 0;
    bool m_hasObj = false;
};

constexpr v3d_CompTableEntry kTestGame[] = {
    v3d_CompEntry<MemResMgr>("packfilemgr"),
};
constexpr v3d_CompTableEntry kTestActors[] = {
    v3d_CompEntry<Probe>("probe"),
};

v3d_CCompModuleEntry* TestGameModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj_zantor", kTestGame);
    return module.Admit(buildTag);
}
v3d_CCompModuleEntry* TestActorModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_test", kTestActors);
    return module.Admit(buildTag);
}

constexpr v3d_AppModule kTestModules[] = {
    {"mod_core", v3d_ModCoreEntry},
    {"mod_qlm", v3d_ModQlmEntry},
    {"mod_test", TestActorModule},
    {"mod_engobj_zantor", TestGameModule},
};

/// The millisecond clock the frame reads.
std::uint32_t g_clock = 0;
std::uint32_t FakeClock() {
    return g_clock;
}

/// A root file whose tree is a group of the given children in the root scope, with "client" an alias
/// of the root, as the game's paths expect.
std::string RootFile(const std::string& children) {
    return "scope \"root_scope\"\nname \"root\"\ndeleg_target \"root\"\nchild_type \"mod_core.group\"\n"
           "child_param { children\n"
           "  { type \"mod_core.deleg\" param { name \"client_alias\" deleg_name \"client\" deleg_target \"root\" } "
           "}\n" +
           children + "\n}\n";
}

/// A probe child of the root file's group.
std::string ProbeChild(const std::string& name, const std::string& settings = "") {
    return "  { type \"mod_test.probe\" param { name \"" + name + "\" " + settings + " } }\n";
}

/// A player of the test program, its messages recorded and its console captured.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        App_ResetGlobals();
        EventLog().clear();
        MemFiles().clear();
        g_clock = 1000;
        platform::SetTickSource(FakeClock);
        program.modules = kTestModules;
    }
    ~ShellTest() override {
        player.reset();
        App_ResetGlobals();
        platform::SetTickSource(nullptr);
        PackFile_SetLoadingHook(nullptr);
    }

    /// What `App_Init` does, without the crash report and the revision, which belong to the process.
    void Start(const std::string& rootFile) {
        MemFiles()["data/config/client/main.cdr"] = rootFile;
        StartWithoutRootFile();
    }
    void StartWithoutRootFile() {
        player = std::make_unique<v3d_CAppPlayer>(program);
        player->m_msgHandler = rec.Handler();
        AppLogger = new v3d_CUtilStdIo;
        AppLogger->SetConsole(&out, &err);
        player->m_logger = AppLogger.Get();
        player->m_msgHandler->AddEval(player->m_logger);
        SetupAppConfig(*player);
    }
    /// One frame, the clock moved on by the milliseconds first.
    void Frame(std::uint32_t ms) {
        g_clock += ms;
        App_MainLoopFrame(*player);
    }
    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }
    std::vector<std::string> ErrorCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }
    /// The events that begin with the prefix, in order.
    static std::vector<std::string> Events(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& e : EventLog()) {
            if (e.starts_with(prefix)) found.push_back(e);
        }
        return found;
    }

    v3d_AppProgram program;
    MsgRecorder rec;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<v3d_CAppPlayer> player;
};

}  // namespace
