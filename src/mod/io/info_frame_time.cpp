/*
 * Measures frame times and passes each one along up to three ways: into running sums, into the
 * shared information text and into an optional log file. Set-up reads the switch and the log path
 * from the data actor, fetches the collector and starts the timer. After that each "update" takes
 * one reading and sends it through these stages in a fixed order, where a missing collector or a
 * switched-off display ends the pass early.
 */
#include "mod/io/info_frame_time.h"

#include <cmath>

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/ext_config.h"
#include "util/stream/cached_file.h"
#include "util/stream/file_stream.h"

namespace {

constexpr int kLogCacheSize = 4096;
constexpr int kLogFlags =
    v3d_UtilFileFlag::Create | v3d_UtilFileFlag::Read | v3d_UtilFileFlag::Write | v3d_UtilFileFlag::ShareRead;

}  // namespace

// Keeps sums instead of single times, which is enough for mean and deviation. Frames of 0.01 and
// 0.03 seconds give a total of 0.04 and a sum of squares of 0.001.
void v3d_CModIoFrameStats::Add(float seconds) {
    total += seconds;
    sumSquares += seconds * seconds;
    ++count;
    if (seconds < minimum) minimum = seconds;
    if (seconds > maximum) maximum = seconds;
}

void v3d_CModIoFrameStats::AppendText(v3d_CUtilStrBuf& text) const {
    if (count <= 0) {
        text.Append("no average frametime calculated yet");
        return;
    }
    const float n = static_cast<float>(count);
    const float mean = total / n;
    // The mean of the squares less the square of the mean: for 0.01 and 0.03 seconds, 0.0005 -
    // 0.0004 = 0.0001, whose root is shown as 10.00 ms.
    float variance = sumSquares / n - mean * mean;
    // With nearly equal frames, rounding can push the difference just below 0, and its root would
    // be no number. The negated test catches a NaN too.
    if (!(variance > 0)) variance = 0;
    // Every frame measured as 0 has no rate to speak of.
    const float fps = mean > 0 ? 1.0f / mean : 0.0f;
    text.AppendInt(count);
    text.Append(" frms, ");
    text.AppendFloat(total, 0, 0, 1);
    text.Append(" secs: ");
    text.AppendFloat(mean * 1000.0f, 0, 0, 2);
    text.Append(" +- ");
    text.AppendFloat(std::sqrt(variance) * 1000.0f, 0, 0, 2);
    text.Append(" ms, ");
    text.AppendFloat(minimum * 1000.0f, 0, 0, 1);
    text.Append(" to ");
    text.AppendFloat(maximum * 1000.0f, 0, 0, 1);
    text.Append(" ms, ");
    text.AppendFloat(fps, 0, 0, 2);
    text.Append(" fps");
}

v3d_CModIoInfoFrameTime::~v3d_CModIoInfoFrameTime() {
    if (m_log) m_log->Close();
}

void v3d_CModIoInfoFrameTime::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr collectName, collectInfo, configName, configInfo, showEntry, logEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(collectName, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_info", showEntry).Require("extconfig_entry_logfile", logEntry).Finish();
    m_show = false;

    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    if (ext.Exists()) {
        m_show = ext.Int(showEntry) != 0;
        v3d_CUtilStr logInfo;
        const v3d_CUtilStr logPath = ext.Str(logEntry, logInfo);
        // An empty path means that no log is wanted, so no file is opened.
        if (!logPath.IsEmpty()) {
            const v3d_CUtilPtr<v3d_CUtilCachedFile> log =
                new v3d_CUtilCachedFile(GetMsgHandler(), logInfo, {}, logPath, kLogFlags, kLogCacheSize);
            // The file layer has reported the failure; writing on would only repeat it every frame.
            if (log->IsOpen()) m_log = log.Get();
        }
    }
    cfg.Register(m_entry);

    v3d_CFrmActor* collectActor = v3d_FrmFindActorReq(scope, collectInfo, collectName.View());
    m_collector =
        FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(GetMsgHandler(), GetName(), collectActor, this, "get_infocollectobj");
    // Restarted at the end, so that the lookups and the file opening above do not count into the
    // first frame.
    m_timer.Restart();
    m_runTime = 0;
}

void v3d_CModIoInfoFrameTime::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInfoFrameTime;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"set_info_off", [](Self& self, v3d_FrmCaller) { self.m_show = false; }},
        {"set_info_on", [](Self& self, v3d_FrmCaller) { self.m_show = true; }},
        {"toggle_info", [](Self& self, v3d_FrmCaller) { self.m_show = !self.m_show; }},
        {"reset_stat", [](Self& self, v3d_FrmCaller) { self.m_stats = {}; }},
        {"set_stat_off", [](Self& self, v3d_FrmCaller) { self.SetStat(false); }},
        {"set_stat_on", [](Self& self, v3d_FrmCaller) { self.SetStat(true); }},
        {"toggle_stat", [](Self& self, v3d_FrmCaller) { self.SetStat(!self.m_statOn); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModIoInfoFrameTime::Update() {
    // Read before any early return, so that a reading spans one update even while nothing is
    // shown.
    const float t = m_clock ? m_clock() : m_timer.GetElapsed();
    if (m_statOn) m_stats.Add(t);
    const v3d_CUtilPtr<v3d_CFrmInfoCollect> collector = m_collector;
    if (!collector) return;
    v3d_CUtilStrBuf& text = collector->m_Text;
    // Tests the count and not m_statOn: after "set_stat_off" the last figures stay on display
    // until "reset_stat".
    if (m_stats.count > 0) {
        m_stats.AppendText(text);
        text.Append("\n");
    }
    if (!m_show) return;
    text.AppendFloat(t * 1000.0f, 0, 0, 1);
    text.Append(" ms\n");
    if (const v3d_CUtilPtr<v3d_CUtilStream> log = m_log) {
        v3d_CUtilStrBuf line;
        // Written before this frame is added: shown frames of 20 and 30 ms log "0.000 20.0" and
        // then "0.020 30.0".
        line.AppendFloat(m_runTime, 0, 0, 3);
        line.Append(" ");
        line.AppendFloat(t * 1000.0f, 0, 0, 1);
        line.Append("\r\n");
        log->Write(line.GetLength(), line.View().data());
    }
    m_runTime += t;
}

// Leaves the sums alone, so switching on again continues the old figures unless "reset_stat" came
// between.
void v3d_CModIoInfoFrameTime::SetStat(bool on) {
    if (m_statOn) {
        v3d_CUtilStrBuf text;
        m_stats.AppendText(text);
        ReportInfo(kModIoFrameTimeStat, GetName(), text.View());
    }
    m_statOn = on;
}
