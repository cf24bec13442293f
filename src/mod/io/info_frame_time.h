/// The frame-time statistics ("mod_io.infoframetime"): measures the real time between two "update"
/// commands, shows it as an information line ("16.7 ms"), keeps running statistics while they are
/// on and can log every shown frame time to a file.
///
///     own chunk: name "info_frametime" infocollect "info" extconfig_actor "config"
///                extconfig_entry_info "info.frametime" extconfig_entry_logfile "info.frametime_log"
///
/// "update" measures; while statistics have counted a frame it appends their line
/// ("2 frms, 0.0 secs: 20.00 +- 10.00 ms, 10.0 to 30.0 ms, 50.00 fps"); while the current time is
/// shown it appends that line, writes "run time (3 decimals) blank milliseconds (1 decimal)" and a
/// carriage return and line feed to the log, and only then advances the run time. So the log has one
/// line per shown frame, and the run time counts shown frames only. Nothing is shown or logged without
/// a collector; statistics are still counted.
///
/// Commands (`call`): "set_info_on"/"_off", "toggle_info" (the current line); "set_stat_on"/"_off",
/// "toggle_stat" (each first reports the statistics as information when they are on); "reset_stat".
/// The log file's path is used as given, relative to the working directory; it is emptied at set-up.
/// One that cannot be opened is reported by the file layer once and then dropped. Main thread only.
#pragma once

#include <functional>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str_buf.h"
#include "util/os/time.h"
#include "util/stream/stream.h"

inline constexpr v3d_UtilMsgDef kModIoFrameTimeStat{"mod/mod_io_frametime.stat", "[0:]Current statistics: \"[1]\"."};

/// Running statistics of frame times in seconds, in single precision.
struct v3d_CModIoFrameStats {
    int count = 0;
    float total = 0;
    float sumSquares = 0;
    float minimum = 3.4028235e38f;
    float maximum = 0;

    void Add(float seconds);
    /// The statistics line without its line end; "no average frametime calculated yet" before the
    /// first frame. A mean of 0 gives 0.00 fps.
    void AppendText(v3d_CUtilStrBuf& text) const;
};

class v3d_CModIoInfoFrameTime final : public v3d_CFrmActor {
public:
    /// Seconds since its previous reading, never negative.
    using Clock = std::function<float()>;

    ~v3d_CModIoInfoFrameTime() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    /// Replaces the high-resolution timer; an empty clock restores it.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    const v3d_CModIoFrameStats& GetStats() const noexcept { return m_stats; }
    bool IsStatOn() const noexcept { return m_statOn; }
    bool IsShowOn() const noexcept { return m_show; }
    float GetRunTime() const noexcept { return m_runTime; }
    bool HasLog() const noexcept { return m_log != nullptr; }

private:
    void Update();
    void SetStat(bool on);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilHiResTimer m_timer;
    Clock m_clock;
    float m_runTime = 0;
    v3d_CUtilPtr<v3d_CUtilStream> m_log;
    bool m_statOn = false;
    v3d_CModIoFrameStats m_stats;
    bool m_show = false;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
};
