// Fake drivers for the I/O module's tests, in a module "iotest": a window context, a network and a
// sound driver, a graphics manager over the recording driver and an input driver that offers scripted
// devices, each writing what it is asked into one log; and fixed memory statistics.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "drv/interf/ctx.h"
#include "drv/interf/gfx_mgr.h"
#include "drv/interf/input_mgr.h"
#include "drv/interf/net_eng.h"
#include "drv/support/gfx_recorder.h"
#include "eng/interf/sound_eng.h"
#include "frm/actor/admin.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/tree.h"
#include "util/stream/storage.h"

namespace {

/// What the fake drivers were asked, in order, across all of them.
std::vector<std::string>& DriverLog() {
    // Built at the first call and shared by the fakes below, so calls to different drivers stay in
    // the order they were made. The fakes only append, so a test clears the log right before the
    // step whose lines it compares.
    static std::vector<std::string> log;
    return log;
}

// Turns a settings chunk into one word for the log. A null pointer gives "none"; a chunk whose
// "tag" is absent, or does not hold exactly one string, gives "untagged". With `param { tag
// "net_param" }` the result is "net_param", with `param { }` it is "untagged".
std::string ChunkText(const v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return "none";
    const v3d_CUtilQlmField* tag = chunk->FindField("tag");
    // The count is tested before element 0 is read, so a tag without strings is never indexed.
    return tag != nullptr && tag->m_Strs.GetCount() == 1 ? std::string(tag->m_Strs[0].View()) : "untagged";
}

/// "Init info scope=<name> param=<tag>", the part of a driver's `Init` that the holders choose.
std::string InitText(const char* driver, const v3d_CUtilStr& info, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param,
                     v3d_CDrvCtx* ctx = nullptr, bool withCtx = false) {
    // The tests compare the whole line, so the order and spacing of the parts matter. The network
    // driver with info "cfg.qlm", an admin named "level" and a chunk tagged "net_param" gives "net
    // Init cfg.qlm scope=level param=net_param".
    std::string text = std::string(driver) + " Init " + std::string(info.View()) +
                       " scope=" + (scope != nullptr ? std::string(scope->GetName().View()) : "none") +
                       " param=" + ChunkText(param);
    // Separates a driver whose `Init` takes no context, which gets no such part, from one that
    // takes a context and was handed null, which gets " ctx=none".
    if (withCtx) text += std::string(" ctx=") + (ctx != nullptr ? "yes" : "none");
    return text;
}

// Records set-up and message pumping; `Done` leaves no line, so its call cannot be checked through
// the log.
class FakeCtx final : public v3d_CDrvCtx {
public:
    // Shared by all instances and read at each `GetKind`, so a test can change the answer without
    // reaching the context object. A changed value stays until it is set again.
    static inline std::string kind = "fake";

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override {
        DriverLog().push_back(InitText("ctx", info, scope, settings));
    }
    void Done() override {}
    // One line per call, which lets a test count how many holders pump the same context.
    int PumpMessages() override {
        DriverLog().push_back("ctx PumpMessages");
        return 0;
    }
    void GetKind(v3d_CUtilStr& out) override { out = v3d_CUtilStr(std::string_view(kind)); }
};

// Records `Init` and otherwise behaves as an engine on which nothing connects: the handles are 0,
// no link or listener is valid, and no packet arrives.
class FakeNetEng final : public v3d_CDrvNetEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) override {
        DriverLog().push_back(InitText("net", info, scope, settings));
    }
    int Listen(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    bool IsListenValid(int) override { return false; }
    v3d_CUtilMsg GetListenError(int) override { return {}; }
    void CloseListen(int) override {}
    int Accept(int, const v3d_CUtilStr&) override { return 0; }
    int Connect(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    bool IsLinkValid(int) override { return false; }
    v3d_CUtilMsg GetLinkError(int) override { return {}; }
    void CloseLink(int) override {}
    v3d_CUtilStr GetLocalAddr(int) override { return {}; }
    v3d_CUtilStr GetPeerAddr(int) override { return {}; }
    void SendPacket(int, v3d_CUtilStream&) override {}
    // Null means that no packet is waiting, so a loop that reads until null ends at once.
    v3d_CUtilPtr<v3d_CUtilStream> ReceivePacket(int) override { return nullptr; }
    v3d_CDrvNetLinkStats GetLinkStats(int) override { return {}; }
    bool IsSendBusy(int) override { return false; }
};

// Records `Init` and `Update`. Samples and voices all get the handle 0 and no voice is ever
// active, so it cannot serve a test that has to tell two voices apart.
class FakeSoundEng final : public v3d_CDrvSoundEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope,
              v3d_CUtilQlmChunk* settings) override {
        // The context is reported here because the holder has to fetch it from another actor:
        // "ctx=yes" shows that the fetch worked, "ctx=none" that the driver was still set up
        // without one.
        DriverLog().push_back(InitText("sound", info, scope, settings, ctx, true));
    }
    void Update() override { DriverLog().push_back("sound Update"); }
    void Flush() override {}
    void EndUpdate() override {}
    void EndStopAll() override {}
    int CreateSampleFromWave(const v3d_CUtilStr&, v3d_CEngWaveData*) override { return 0; }
    int CreateSampleById(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    void DestroySample(int) override {}
    float GetSampleDuration(int) override { return 0; }
    int CreateVoice() override { return 0; }
    void DestroyVoice(int) override {}
    void ResetVoice(int) override {}
    void SetVoiceSample(int, int) override {}
    void SetVoiceEffect(int, const v3d_CUtilStr&) override {}
    void StartVoice(int, float, bool) override {}
    bool IsVoiceActive(int) override { return false; }
    void UpdateVoice(int, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&, float, float, float,
                     std::span<const float>) override {}
};

/// A graphics manager whose driver is the recording driver; with "make_window" set in its settings it
/// opens a window of the requested size through the window context first, as a real driver does.
class FakeGfxMgr final : public v3d_CDrvGfxMgr {
public:
    // Keeps a reference to the newest recorder, so a test can inspect it without going through the
    // holder, even after the manager is gone. A creation refused by `answerNoEngine` leaves the
    // earlier recorder here.
    static inline v3d_CUtilPtr<GfxRecorder> lastEngine;
    // The two switches are static because the holder creates the manager from its type name, and
    // by the time a test could reach the instance its set-up calls are over. Set them before the
    // holder is made; they apply to later managers too until changed back.
    static inline bool answerNoEngine = false;
    static inline bool enumFails = false;

    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope,
              v3d_CUtilQlmChunk* settings) override {
        // Logged first, so the line comes before those of the other manager calls, which the tests
        // rely on when they compare the order.
        DriverLog().push_back(InitText("gfxmgr", info, scope, settings, ctx, true));
        m_handler = handler;
        m_ctx = ctx;
        // The presence of the key decides and its value is not read, so "make_window 0" also asks
        // for a window. The answer is stored because `CreateGfxEng` does not receive the settings.
        m_makeWindow = settings != nullptr && settings->FindField("make_window") != nullptr;
    }
    bool EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) override {
        DriverLog().push_back("gfxmgr EnumModes");
        // The failed attempt is already in the log at this point, and `out` is left as it came in.
        if (enumFails) return false;
        // The two modes share the device name but differ in every number, so a mixed-up field
        // shows in the report: the second one must read "800x600x16x60", with the frequency last.
        out.PushBack({"Adapter A", 640, 480, 32, 0, 2});
        out.PushBack({"Adapter A", 800, 600, 16, 60, 0});
        return true;
    }
    v3d_CUtilPtr<v3d_CDrvGfxEng> CreateGfxEng(const v3d_CUtilStr& info, v3d_DrvGfxFlag flags, int width, int height,
                                              int depth, int frequency, int multisample) override {
        // Written before the refusal below, so a request that yields no driver is still visible
        // with its arguments. Flags appear as a decimal sum, and size and depth are joined, as in
        // "flags=290 320x200x32 f=60 ms=2".
        DriverLog().push_back("gfxmgr CreateGfxEng " + std::string(info.View()) +
                              " flags=" + std::to_string(int(flags)) + " " + std::to_string(width) + "x" +
                              std::to_string(height) + "x" + std::to_string(depth) + " f=" + std::to_string(frequency) +
                              " ms=" + std::to_string(multisample));
        if (answerNoEngine) return nullptr;
        // The cast gives null both for a missing context and for one without the window interface.
        // In either case the window is skipped and the recorder is still made, so "make_window"
        // has no effect with such a context.
        if (auto* window = dynamic_cast<v3d_CDrvWin32CtxInterf*>(m_ctx.Get()); window != nullptr && m_makeWindow) {
            // The window is made and announced before the driver exists, so whatever reacts to the
            // announcement runs while `lastEngine` still holds the previous recorder or null.
            window->CreateWnd(m_handler.Get(), info, v3d_DrvGfxHas(flags, v3d_DrvGfxFlag::Fullscreen),
                              v3d_DrvMonitor::Primary, width, height, depth, frequency);
            window->NotifyWndCreated();
        }
        // A new recorder for each creation, so recorded calls and counters never carry over from
        // an earlier driver.
        lastEngine = new GfxRecorder;
        return lastEngine;
    }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    bool m_makeWindow = false;
};

/// A device whose controls and events a test scripts.
class FakeDevice final : public v3d_CDrvInputDev {
public:
    // The last two lists default to empty, so a device with buttons alone needs two arguments. A
    // control's index is its place in its own list.
    FakeDevice(std::string name, std::vector<std::string> buttons, std::vector<std::string> motions = {},
               std::vector<std::string> positions = {})
        : m_name(std::move(name)),
          m_buttons(std::move(buttons)),
          m_motions(std::move(motions)),
          m_positions(std::move(positions)) {}

    // Appends at the back while `NextEvt` takes from the front, so events come out in the order
    // pushed. The index is not checked against the control lists, which allows events for controls
    // the device does not have.
    void Push(v3d_DrvInputKind kind, int index, int state, float value = 0) {
        events.push_back({kind, index, state, value});
    }

    // Reports the public flag and nothing more: a lost device still hands out the events queued in
    // it.
    bool IsLost() override { return lost; }
    void GetName(v3d_CUtilStr& out) override { out = v3d_CUtilStr(std::string_view(m_name)); }
    int GetButtonCount() override { return int(m_buttons.size()); }
    void GetButtonName(int i, v3d_CUtilStr& out) override { out = Name(m_buttons, i); }
    int GetMotionCount() override { return int(m_motions.size()); }
    void GetMotionName(int i, v3d_CUtilStr& out) override { out = Name(m_motions, i); }
    int GetPosCount() override { return int(m_positions.size()); }
    void GetPosName(int i, v3d_CUtilStr& out) override { out = Name(m_positions, i); }
    bool HasEvtKind(v3d_DrvInputKind) override { return true; }
    void Update() override {}
    // When the queue is empty `out` stays unchanged, so a caller must look at the result before
    // using it.
    bool NextEvt(v3d_CDrvInputEvt& out) override {
        if (events.empty()) return false;
        out = events.front();
        events.pop_front();
        return true;
    }
    // The device's name leads the line, so text sent to several devices can be told apart in the
    // shared log.
    void UserFunc(std::string_view text) override { DriverLog().push_back(m_name + " UserFunc " + std::string(text)); }

    std::deque<v3d_CDrvInputEvt> events;
    bool lost = false;

private:
    // An index below 0 or past the end gives an empty string instead of reading outside the
    // vector; with two buttons, index 2 is already empty.
    static v3d_CUtilStr Name(const std::vector<std::string>& names, int i) {
        return i >= 0 && i < int(names.size()) ? v3d_CUtilStr(std::string_view(names[std::size_t(i)])) : v3d_CUtilStr();
    }

    std::string m_name;
    std::vector<std::string> m_buttons;
    std::vector<std::string> m_motions;
    std::vector<std::string> m_positions;
};

/// Offers the devices a test puts into `pending`, each once, at the next `NextDevice`.
class FakeInputMgr final : public v3d_CDrvInputMgr {
public:
    // Static, so a test can queue devices before the manager exists or while a holder owns it.
    // Devices nobody fetched stay queued for the next manager.
    static std::deque<v3d_CUtilPtr<FakeDevice>>& Pending() {
        static std::deque<v3d_CUtilPtr<FakeDevice>> pending;
        return pending;
    }

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope,
              v3d_CUtilQlmChunk* settings) override {
        DriverLog().push_back(InitText("input", info, scope, settings, ctx, true));
    }
    void ReleaseCtx() override {}
    v3d_CUtilPtr<v3d_CDrvInputDev> NextDevice() override {
        if (Pending().empty()) return nullptr;
        // The device is held by the local pointer before `pop_front` drops the queue's reference,
        // which may be the last one; popping first would leave nothing valid to return.
        v3d_CUtilPtr<v3d_CDrvInputDev> device = Pending().front().Get();
        Pending().pop_front();
        return device;
    }
};

/// Fixed statistics, for the memory line of the overlay.
class FakeMemStack final : public v3d_CUtilMemStack {
public:
    // No memory is ever handed out, so this stack suits code that reads statistics, not code that
    // allocates from it.
    void* Alloc(int, int) override { return nullptr; }
    void FreeUnused() override {}
    void SnapshotStats() override {}
    void GetStats(int& total, int& inUse, int& allocated) override {
        // Three different values, so outputs taken in the wrong order change the text a test
        // compares.
        total = 4096;
        inUse = 1024;
        allocated = 100;
    }
    void* BeginFrame() override { return nullptr; }
    int EndFrame() override { return 0; }
};

// Counterpart of `FakeMemStack` for storage: no stream can be created, and its numbers differ from
// those of the stack, so the two sources cannot be confused in one line.
class FakeStorage final : public v3d_CUtilStorageMgr {
public:
    v3d_CUtilPtr<v3d_CUtilStream> CreateStream(v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                                               const v3d_CUtilStr&) override {
        return nullptr;
    }
    void FreeUnused() override {}
    void SnapshotStats() override {}
    void GetStats(int& allocated, int& inUse, int& data) override {
        allocated = 8192;
        inUse = 2048;
        data = 7;
    }
};

// The names follow the module's name in a type setting, so "iotest.gfxmgr" makes a `FakeGfxMgr`.
// `FakeDevice` has no entry because it needs constructor arguments and reaches its user through
// `FakeInputMgr::NextDevice`.
constexpr v3d_CompTableEntry kFakeDrivers[] = {
    v3d_CompEntry<FakeCtx>("ctx"),           v3d_CompEntry<FakeNetEng>("neteng"),
    v3d_CompEntry<FakeSoundEng>("soundeng"), v3d_CompEntry<FakeGfxMgr>("gfxmgr"),
    v3d_CompEntry<FakeInputMgr>("inputmgr"),
};

// The module is built once, at the first call, and lives until the program ends; the build tag is
// handed to `Admit` on every call.
v3d_CCompModuleEntry* FakeDriverModule(const char* buildTag) {
    static v3d_CCompTableModule module("iotest", kFakeDrivers);
    return module.Admit(buildTag);
}

}  // namespace
