#include "mod/io/input_cfg.h"

#include "drv/interf/input_dev.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/ext_config.h"
#include "util/pattern/wildcard.h"

namespace {

constexpr const char* kModes[] = {"button", "trigger", "motion", "position"};

}  // namespace

void v3d_CModIoInputCfg::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr inputName, inputInfo, targetName, targetInfo, configName, configInfo, mappingEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(inputName, inputInfo, "input", true, {});
    cfg.ExtractStr(targetName, targetInfo, "target", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_mapping", mappingEntry).Finish();
    cfg.Register(m_entry);

    if (scope != nullptr) {
        m_input = scope->FindActorReq(inputInfo, inputName.View());
        m_target = scope->FindActorReq(targetInfo, targetName.View());
    }
    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    if (const v3d_CUtilQlmChunkPtr mapping = ext.Chunk(mappingEntry)) ReadRows(mapping.Get());
}

void v3d_CModIoInputCfg::ReadRows(v3d_CUtilQlmChunk* mapping) {
    for (const v3d_CUtilQlmFieldPtr& field : mapping->m_Fields) {
        if (!field) continue;
        if (field->m_Strs.GetCount() != 3) v3d_UtilMsgThrow(kModIoInputCfgWrongSyntax, field->m_Info, field->m_Name);
        v3d_CModIoInputCfgEntry row{field->m_Info, field->m_Strs[0], {}, field->m_Strs[1], field->m_Strs[2]};
        for (const char* mode : kModes) {
            if (field->m_Name == mode) row.mode = field->m_Name;
        }
        if (row.mode.IsEmpty()) ReportError(kModIoInputCfgUnexpectedField, field->m_Info, field->m_Name);
        m_rows.PushBack(std::move(row));
    }
}

void v3d_CModIoInputCfg::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModIoInputCfg;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"configure_dev", [](Self& self, v3d_FrmCaller, v3d_CCompObj* device) { self.ConfigureDevice(device); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void v3d_CModIoInputCfg::ConfigureDevice(v3d_CCompObj* object) {
    auto* device = dynamic_cast<v3d_CDrvInputDev*>(object);
    if (device == nullptr) return;
    const v3d_CFrmActorHold input(m_input.Get());
    if (!input) return;
    v3d_CUtilStr name;
    device->GetName(name);
    for (const v3d_CModIoInputCfgEntry& row : m_rows) {
        if (!v3d_UtilWildcardMatch(GetMsgHandler(), row.info, row.devicePattern.View(), name.View())) continue;
        ReportInfo(kModIoInputCfgBind, name, row.mode, row.event, row.command);
        input->callStr(GetName(), this, "select_info", row.info);
        input->callStr(GetName(), this, "select_dev", name);
        input->callStr(GetName(), this, "select_mode", row.mode);
        input->callStr(GetName(), this, "select_evt", row.event);
        input->callStr(GetName(), this, "select_cmd", row.command);
        input->callActor(GetName(), this, "select_target", m_target.Get());
        input->call(GetName(), this, "register_soft");
    }
}
