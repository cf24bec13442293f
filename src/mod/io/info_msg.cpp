/*
 * Turns the reports of a message handler into coloured, time-stamped lines and copies them to the
 * overlay's collector on request. The evaluator's report methods all end in Queue, which alone
 * applies the length limit, and "update" reads that same queue without changing it, so a line is
 * shown again on each update until newer ones push it out or "reset" drops it. Set-up reads the
 * configuration before it builds the evaluator, because the limit and the information flag are
 * fixed at construction, while display can still be switched by command.
 */
#include "mod/io/info_msg.h"

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/ext_config.h"
#include "util/os/time.h"

void v3d_CModIoInfoMsgEval::Info(const v3d_CUtilMsg& msg) {
    // Information refused here is never queued, so no later command can bring it up.
    if (m_showInfo) Queue("#y", " I ", msg);
}

void v3d_CModIoInfoMsgEval::Error(const v3d_CUtilMsg& msg) {
    Queue("#r", " E ", msg);
}

void v3d_CModIoInfoMsgEval::Fatal(const v3d_CUtilMsg& msg) {
    Queue("#r", " F ", msg);
}

void v3d_CModIoInfoMsgEval::Queue(const char* colour, const char* kind, const v3d_CUtilMsg& msg) {
    v3d_CUtilStrBuf line;
    // The colour code has to open the line, since the layout reads "#" as a code only there.
    line.Append(colour);
    line.Append(v3d_UtilTimeStampIso());
    line.Append(kind);
    line.Append(msg.FormatText());
    line.Append("\n");
    // Trimming follows the append: with limit 2 and lines A and B queued, adding C leaves B and C,
    // and with limit 0 the new line goes again at once.
    m_lines.emplace_back(line.View());
    while (static_cast<int>(m_lines.size()) > m_limit) m_lines.pop_front();
}

void v3d_CModIoInfoMsgEval::AppendLines(v3d_CUtilStrBuf& text) const {
    for (const v3d_CUtilStr& line : m_lines) text.Append(line);
}

void v3d_CModIoInfoMsgEval::Reset() {
    decltype(m_lines)().swap(m_lines);
}

void v3d_CModIoInfoMsg::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr collectName, collectInfo, configName, configInfo, displayEntry, limitEntry, alsoInfoEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(collectName, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_info", displayEntry)
        .Require("extconfig_entry_limit", limitEntry)
        .Require("extconfig_entry_alsoinfo", alsoInfoEntry)
        .Finish();
    m_display = false;
    bool showInfo = false;
    int limit = 0;
    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    if (ext.Exists()) {
        m_display = ext.Int(displayEntry) != 0;
        limit = ext.Int(limitEntry);
        showInfo = ext.Int(alsoInfoEntry) != 0;
    }
    cfg.Register(m_entry);

    v3d_CFrmActor* collectActor = v3d_FrmFindActorReq(scope, collectInfo, collectName.View());
    m_collector =
        FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(GetMsgHandler(), GetName(), collectActor, this, "get_infocollectobj");
    // Attached as the last step, so reports raised earlier in this set-up do not reach the queue.
    m_eval = new v3d_CModIoInfoMsgEval(showInfo, limit);
    if (v3d_CUtilMsgHandler* handler = GetMsgHandler()) handler->AddEval(m_eval.Get());
}

void v3d_CModIoInfoMsg::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInfoMsg;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset",
         [](Self& self, v3d_FrmCaller) {
             if (self.m_eval) self.m_eval->Reset();
         }},
        {"update",
         [](Self& self, v3d_FrmCaller) {
             const v3d_CUtilPtr<v3d_CFrmInfoCollect> collector = self.m_collector;
             // Display gates only this copy. Reports are queued while it is off, so switching it
             // on shows the latest ones at the next update.
             if (collector && self.m_display && self.m_eval) self.m_eval->AppendLines(collector->m_Text);
         }},
        {"set_info_enable_off", [](Self& self, v3d_FrmCaller) { self.m_display = false; }},
        {"set_info_enable_on", [](Self& self, v3d_FrmCaller) { self.m_display = true; }},
        {"toggle_info_enable", [](Self& self, v3d_FrmCaller) { self.m_display = !self.m_display; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}
