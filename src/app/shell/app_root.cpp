/*
 * Grows the actor tree from the root configuration, then steps it once per frame. Requests reach
 * the inner root through its call slots: quitting, refreshing and skipping a frame only leave a
 * flag or a queued name behind, which the next `Action` or the player's quit check picks up, while
 * reports and "compactify" act at once. The outer root runs the inner set-up first and takes its
 * delegation target from the result. An environment has to be assigned before the set-up, and
 * `ReleaseChild` has to run before the root is dropped if the child is to get its `DoneActor`.
 */
#include "app/shell/app_root.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "util/base/number_text.h"
#include "util/quilm/extract.h"
#include "util/quilm/load_store.h"

zt_CAppRootInt::zt_CAppRootInt(const v3d_CUtilStr& name, v3d_CFrmEnv* env) {
    SetName(name);
    SetEnv(env);
}

// Drops the reference without calling `DoneActor`; the regular shutdown has already done that
// through `ReleaseChild`.
zt_CAppRootInt::~zt_CAppRootInt() {
    // The tree goes before the scope it is registered in.
    m_child = nullptr;
}

// A missing resource manager leaves the stream null as well, so it ends in the same "not found"
// report as a missing file.
v3d_CUtilQlmChunkPtr zt_CAppRootInt::LoadRootConfig(const v3d_CUtilStr& path) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    if (v3d_CDrvResMgr* resMgr = GetEnv()->GetResMgr()) {
        resMgr->GetResource(stream, final, nullptr, GetName(), path, true, v3d_DrvResGenerosity::WantFinal);
    }
    if (!stream) {
        ReportError(kAppRootNoConfig, GetName(), path);
        return nullptr;
    }
    return v3d_UtilQlmLoadChunk(GetMsgHandler(), GetName(), stream.Get(), true);
}

// The old tree goes first, so a set-up that then fails leaves no child rather than the previous
// one.
void zt_CAppRootInt::SetupRoot(const v3d_CUtilStr& path) {
    ReleaseChild();
    // `LoadRootConfig` uses the environment without a check of its own, so a missing one has to
    // stop the set-up here.
    if (GetEnv() == nullptr) v3d_UtilMsgThrow(kAppRootNoEnv, GetName());
    const v3d_CUtilQlmChunkPtr chunk = LoadRootConfig(path);
    if (chunk) {
        v3d_CUtilStr scopeName, scopeInfo, name, nameInfo, target, targetInfo, childType, childTypeInfo;
        v3d_CUtilQlmChunkPtr childParam;
        v3d_CUtilStr childParamInfo;
        v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
        // Each value is extracted with an info string, which the calls below hand on beside the
        // value it belongs to.
        cfg.ExtractStr(scopeName, scopeInfo, "scope", true, {});
        cfg.ExtractStr(name, nameInfo, "name", true, {});
        cfg.ExtractStr(target, targetInfo, "deleg_target", true, {});
        cfg.ExtractStr(childType, childTypeInfo, "child_type", true, {});
        cfg.ExtractChunk(childParam, childParamInfo, "child_param", true);
        cfg.Finish();

        // The scope exists and holds this root before the child is created in it, so actors can
        // find the root by its name while the tree is still being built.
        m_scope = new v3d_CFrmAdmin;
        m_scope->SetName(scopeName);
        m_scope->SetEnv(GetEnv());
        m_scope->Register(nameInfo, m_entry, name, this);
        // A set-up that throws its report (a malformed row of a table, say) leaves no tree: the report is
        // logged, and the player is told that nothing runs, as for a tree that was never built.
        try {
            m_child = v3d_FrmCreateActor(GetEnv(), childTypeInfo, childType, m_scope.Get(), childParam.Get());
        } catch (const v3d_CUtilMsg& msg) {
            m_child = nullptr;
            if (GetMsgHandler() != nullptr) GetMsgHandler()->Error(msg);
        }
        if (m_child) m_child->SetActive(true);
        // Cleared after the child is built and activated, so a "quit", "ignore_frame_time" or
        // "res_refresh_all" sent during that time has no effect. Names queued by "res_refresh" are
        // kept for the first frame.
        m_quit = false;
        m_ignoreFrame = false;
        m_refreshAll = false;
        // Looked up last, because the target may be an actor that the child's creation has just
        // registered.
        m_target = m_scope->FindActorReq(targetInfo, target);
    }
    // Reached on every path that does not throw. A missing file therefore gives two reports, first
    // that it was not found and then that there is no tree.
    if (!m_child) ReportError(kAppRootNoChild, GetName(), path);
}

// Does nothing without a child, so repeated calls are harmless. The child is moved out of the
// member before `DoneActor` runs, and the local reference keeps it alive until that call has
// returned.
void zt_CAppRootInt::ReleaseChild() {
    if (!m_child) return;
    const v3d_FrmActorPtr child = std::move(m_child);
    child->DoneActor();
}

void zt_CAppRootInt::DumpInfo(v3d_FrmLines& lines) {
    if (m_scope) m_scope->DumpInfo(lines);
}

void zt_CAppRootInt::GetChildNames(v3d_FrmLines& lines) {
    if (m_scope) m_scope->GetNames(lines);
}

// Answers null until a set-up has created the scope.
v3d_CFrmActor* zt_CAppRootInt::FindChild(const v3d_CUtilStr& name) {
    return m_scope ? m_scope->FindActor(name) : nullptr;
}

// Relies on `Action` having checked the environment. A full refresh comes before the named ones,
// which run in the order they were queued, a name queued twice being refreshed twice. Without a
// resource manager the requests are discarded and the frame is not skipped.
void zt_CAppRootInt::RunRefreshes() {
    v3d_CDrvResMgr* resMgr = GetEnv()->GetResMgr();
    if (m_refreshAll) {
        // Cleared before the call, so that a request made during the refresh stays set for the
        // next frame.
        m_refreshAll = false;
        if (resMgr != nullptr) {
            resMgr->RefreshAll();
            m_ignoreFrame = true;
        }
    }
    while (!m_refreshQueue.empty()) {
        const v3d_CUtilStr name = std::move(m_refreshQueue.front());
        // The name leaves the queue before its refresh runs; one that is queued meanwhile is still
        // handled by this loop.
        m_refreshQueue.pop_front();
        if (resMgr != nullptr) {
            resMgr->Refresh(GetName(), name);
            m_ignoreFrame = true;
        }
    }
}

void zt_CAppRootInt::Action(float frameTime) {
    v3d_CFrmEnv* env = GetEnv();
    if (env == nullptr) return;
    if (v3d_CUtilMemStack* memStack = env->GetMemStack()) memStack->SnapshotStats();
    if (v3d_CUtilStorageMgr* storage = env->GetStorageMgr()) storage->SnapshotStats();
    // Runs before the flag is tested, so that a refresh skips the step of this same frame and the
    // time it took is not mixed with a step.
    RunRefreshes();
    if (m_ignoreFrame) {
        ReportInfo(kAppRootIgnoreFrameTime, v3d_UtilFloatToStr(frameTime));
        m_ignoreFrame = false;
        return;
    }
    // With a fixed time of 0.02 the child is stepped by 0.02 whether the frame passes 0.5 or,
    // while paused, 0; with a fixed time of 0 it gets the frame's own value.
    const float time = m_fixedFrameTime > 0 ? m_fixedFrameTime : frameTime;
    const v3d_CFrmActorHold child(m_child.Get());
    if (child) child->Action(time);
}

// The program gives the root no command line, so its option and argument queries answer empty values.

int zt_CAppRootInt::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    // The table is tried first, and a command without a row in it goes on to the base class; the
    // other slots work the same way. Each result type has its own slot, which is why the same two
    // commands appear again for float and string.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"extract_cmdline_opt", [](Self&, v3d_FrmCaller) { return 0; }},
        {"get_cmdline_arg", [](Self&, v3d_FrmCaller) { return 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float zt_CAppRootInt::floatCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"extract_cmdline_opt", [](Self&, v3d_FrmCaller) { return 0.0f; }},
        {"get_cmdline_arg", [](Self&, v3d_FrmCaller) { return 0.0f; }},
    };
    float answer = 0.0f;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr zt_CAppRootInt::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"extract_cmdline_opt", [](Self&, v3d_FrmCaller) { return v3d_CUtilStr(); }},
        {"get_cmdline_arg", [](Self&, v3d_FrmCaller) { return v3d_CUtilStr(); }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_CUtilQlmChunkPtr zt_CAppRootInt::chunkCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    // Answers the member itself, null until `SetDefaultConfig` has been called.
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilQlmChunkPtr> kRows[] = {
        {"get_config", [](Self& self, v3d_FrmCaller) { return self.m_defaultConfig; }},
    };
    v3d_CUtilQlmChunkPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::chunkCall(info, sender, cmd);
}

v3d_FrmObjPtr zt_CAppRootInt::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_ctxobj", [](Self& self, v3d_FrmCaller) { return self.m_ctxObj; }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void zt_CAppRootInt::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CAppRootInt;
    // A refresh or skip sent from within the child's step comes too late for that frame and takes
    // effect in the next `Action`. "quit" lets the current step finish, as the player reads the
    // flag after it.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"quit", [](Self& self, v3d_FrmCaller) { self.m_quit = true; }},
        {"res_refresh_all", [](Self& self, v3d_FrmCaller) { self.m_refreshAll = true; }},
        {"ignore_frame_time", [](Self& self, v3d_FrmCaller) { self.m_ignoreFrame = true; }},
        {"compactify",
         [](Self& self, v3d_FrmCaller) {
             v3d_CFrmEnv* env = self.GetEnv();
             if (env != nullptr && env->GetMemStack() != nullptr) env->GetMemStack()->FreeUnused();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CAppRootInt::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = zt_CAppRootInt;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"select_cmdline_arg", [](Self& self, v3d_FrmCaller, int arg) { self.m_cmdLineArg = arg; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void zt_CAppRootInt::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = zt_CAppRootInt;
    using Text = const v3d_CUtilStr&;
    // "fatal_error" throws straight through its sender. "res_refresh" stores its own string, since
    // the name is used only when a later `Action` empties the queue.
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"select_cmdline_opt", [](Self& self, v3d_FrmCaller, Text opt) { self.m_cmdLineOpt = opt; }},
        {"report_info", [](Self& self, v3d_FrmCaller, Text text) { self.ReportInfo(kAppRootUserInfo, text); }},
        {"report_error", [](Self& self, v3d_FrmCaller, Text text) { self.ReportError(kAppRootUserError, text); }},
        {"fatal_error", [](Self&, v3d_FrmCaller, Text text) { v3d_UtilMsgThrow(kAppRootFatalUserError, text); }},
        {"res_refresh", [](Self& self, v3d_FrmCaller, Text name) { self.m_refreshQueue.push_back(name); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

zt_CAppRoot::zt_CAppRoot(const v3d_CUtilStr& name, v3d_CFrmEnv* env) : m_inner(new zt_CAppRootInt(name, env)) {
    SetName(name);
    SetEnv(env);
}

// The targets are set after the inner set-up because that is what finds them; if it throws, this
// delegate keeps the targets it had.
void zt_CAppRoot::Setup(const v3d_CUtilStr& path) {
    m_inner->SetupRoot(path);
    SetTarget(m_inner->GetDelegTarget());
    SetLocalTarget(m_inner->GetDelegTarget());
}

void zt_CAppRoot::Action(float frameTime) {
    m_inner->Action(frameTime);
}
