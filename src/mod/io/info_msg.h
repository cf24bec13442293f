/// The message overlay ("mod_io.infomsg"): shows the program's latest reports as lines of the
/// information overlay. At set-up it attaches its evaluator to the environment's message handler, so
/// that every error, and on request every information, becomes one time-stamped, coloured line
/// ("#r2026-04-18T17:05:09,250 E text" for an error, " F " for a fatal message, "#y" and " I " for
/// an information) in a queue that keeps the newest "limit" lines.
///
///     own chunk: name "info_msg" infocollect "info" extconfig_actor "config"
///                extconfig_entry_info "info.msg" extconfig_entry_limit "info.msg_limit"
///                extconfig_entry_alsoinfo "info.msg_alsoinfo"
///
/// Commands (`call`): "update" appends every queued line, oldest first, to the collector while
/// display is on (the queue keeps them); "reset" empties the queue; "set_info_enable_on" and
/// "_off" set display, "toggle_info_enable" inverts it. Without the configuration actor display and
/// information are off and the limit is 0, which keeps nothing; a negative limit counts as 0.
///
/// The handler refers to the evaluator without owning it; the actor holds it, and it leaves the
/// handler's list when the actor dies. Lines are queued on the reporting thread, without a lock.
#pragma once

#include <deque>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/base/str_buf.h"
#include "util/mem/hooks.h"

class v3d_CModIoInfoMsgEval final : public v3d_CUtilMsgEvalObj {
public:
    v3d_CModIoInfoMsgEval(bool showInfo, int limit) noexcept : m_showInfo(showInfo), m_limit(limit < 0 ? 0 : limit) {}

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override;
    void Error(const v3d_CUtilMsg& msg) override;
    void Fatal(const v3d_CUtilMsg& msg) override;
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return false; }

    /// Appends the queued lines, oldest first.
    void AppendLines(v3d_CUtilStrBuf& text) const;
    /// Empties the queue and frees its storage.
    void Reset();
    int GetCount() const noexcept { return static_cast<int>(m_lines.size()); }
    int GetLimit() const noexcept { return m_limit; }
    bool ShowsInfo() const noexcept { return m_showInfo; }

private:
    /// Appends the line and drops the oldest beyond the limit.
    void Queue(const char* colour, const char* kind, const v3d_CUtilMsg& msg);

    std::deque<v3d_CUtilStr, v3d_CUtilMemAllocator<v3d_CUtilStr>> m_lines;
    bool m_showInfo;
    int m_limit;
};

class v3d_CModIoInfoMsg final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    bool IsDisplayOn() const noexcept { return m_display; }
    v3d_CModIoInfoMsgEval* GetEval() const noexcept { return m_eval.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
    v3d_CUtilPtr<v3d_CModIoInfoMsgEval> m_eval;
    bool m_display = false;
};
