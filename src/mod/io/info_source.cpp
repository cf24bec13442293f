/*
 * Lets several kinds of actor each contribute one line to the overlay's shared text. The base
 * class does the set-up, keeps the on/off flag and answers the commands; on "update" it passes the
 * collector's buffer to the virtual AppendLine, where a derived class writes its content. The
 * lines stand in the text in the order in which the sources are updated.
 */
#include "mod/io/info_source.h"

#include "comp/core/module.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/io/ext_config.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

namespace {

// Joins the numbers without spaces, so 3, 0 and 12 give "3/0/12".
void AppendStats(v3d_CUtilStrBuf& text, int a, int b, int c) {
    text.AppendInt(a);
    text.Append("/");
    text.AppendInt(b);
    text.Append("/");
    text.AppendInt(c);
}

}  // namespace

void v3d_CModIoInfoSource::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr collectName, collectInfo, configName, configInfo, flagEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(collectName, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_info", flagEntry).Finish();
    cfg.Register(m_entry);

    v3d_CFrmActor* collectActor = v3d_FrmFindActorReq(scope, collectInfo, collectName.View());
    m_collector =
        FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(GetMsgHandler(), GetName(), collectActor, this, "get_infocollectobj");
    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    // Any value other than 0 switches the source on, a negative one included.
    m_on = ext.Int(flagEntry) != 0;
}

void v3d_CModIoInfoSource::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInfoSource;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"set_info_off", [](Self& self, v3d_FrmCaller) { self.m_on = false; }},
        {"set_info_on", [](Self& self, v3d_FrmCaller) { self.m_on = true; }},
        {"toggle_info", [](Self& self, v3d_FrmCaller) { self.m_on = !self.m_on; }},
        {"update",
         [](Self& self, v3d_FrmCaller) {
             const v3d_CUtilPtr<v3d_CFrmInfoCollect> collector = self.m_collector;
             // Both conditions are tested here, so an AppendLine need not check the flag or look
             // for the collector.
             if (collector && self.m_on) self.AppendLine(collector->m_Text);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModIoInfoGeneral::AppendLine(v3d_CUtilStrBuf& text) {
    text.Append(v3d_CompBuildId);
    // The line break is part of the contract: without it the next source's text would run on in
    // the same line.
    text.Append("\n");
}

void v3d_CModIoInfoMem::AppendLine(v3d_CUtilStrBuf& text) {
    const v3d_CFrmEnv* env = GetEnv();
    // Zeroed first because either query below may be skipped; the line then keeps its shape with
    // "0/0/0" in that place.
    int stack[3] = {};
    int storage[3] = {};
    if (env != nullptr && env->GetMemStack() != nullptr) env->GetMemStack()->GetStats(stack[0], stack[1], stack[2]);
    if (env != nullptr && env->GetStorageMgr() != nullptr) {
        env->GetStorageMgr()->GetStats(storage[0], storage[1], storage[2]);
    }
    text.Append(" MemStack=");
    AppendStats(text, stack[0], stack[1], stack[2]);
    // The layout breaks long lines after a space, and the only spaces here stand before the
    // labels, so a wrap keeps each label with its numbers.
    text.Append(" Storage=");
    AppendStats(text, storage[0], storage[1], storage[2]);
    text.Append("\n");
}
