#include "mod/engbase/render_stat_actor.h"

#include <cstdint>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engbase/ext_config.h"
#include "util/base/number_text.h"

namespace {

/// The low 32 bits, as the report prints them.
int Low32(std::int64_t value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int64_t Quotient(std::int64_t dividend, std::int64_t divisor) {
    return divisor > 0 ? dividend / divisor : 0;
}

void AppendCount(v3d_CUtilStrBuf& text, const char* label, std::int64_t value, int digits = 0) {
    text.Append(label);
    text.AppendInt(Low32(value), digits, digits > 0 ? v3d_UtilNumFlag::ZeroPad : 0);
}

}  // namespace

void v3d_CModEngBaseRenderStat::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr collectPath, collectInfo, extName, extInfo, infoEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(collectPath, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(extName, extInfo, "extconfig_actor", true, {});
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extName);
    cfg.Require("extconfig_entry_info", infoEntry).Finish();
    m_infoOn = ext.Exists() && ext.Int(infoEntry) != 0;
    cfg.Register(m_entry);
    m_collect =
        v3d_ModEngBaseFetchObj<v3d_CFrmInfoCollect>(*this, scope, collectInfo, collectPath, "get_infocollectobj");
    m_obj = new v3d_CEngRenderStat;
}

void v3d_CModEngBaseRenderStat::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseRenderStat;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"set_info_off", [](Self& self, v3d_FrmCaller) { self.m_infoOn = false; }},
        {"set_info_on", [](Self& self, v3d_FrmCaller) { self.m_infoOn = true; }},
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseRenderStat::Update() {
    if (!m_obj) return;
    v3d_CEngRenderStat::Counters& c = m_obj->counters;
    if (m_collect && m_infoOn) {
        v3d_CUtilStrBuf& text = m_collect->m_Text;
        AppendCount(text, " visct=", c.visct, 3);
        AppendCount(text, " visavail=", c.visavail, 3);
        AppendCount(text, " visfail=", c.visfail, 3);
        AppendCount(text, " visexamine=", c.visexamine, 5);
        text.AppendChar('\n');
        const std::int64_t tri = c.indices / 3;
        AppendCount(text, " inst=", c.inst);
        AppendCount(text, " vtx=", c.vtx);
        AppendCount(text, " fam=", c.fam);
        AppendCount(text, " tri=", tri);
        AppendCount(text, " tri/inst=", Quotient(tri, c.inst));
        AppendCount(text, " tri/fam=", Quotient(tri, c.fam));
        AppendCount(text, " effect=", c.effect);
        text.AppendChar('\n');
    }
    m_obj->Clear();
}
