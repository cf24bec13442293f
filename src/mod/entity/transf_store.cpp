#include "mod/entity/transf_store.h"

#include "comp/state/ser_ctx.h"

namespace {

constexpr v3d_UtilMsgDef kTransfNotFound{"mod/entity/mod_entity_transfstore.transf_not_found",
                                         "[0:]Transformation '[1]' not found in '[2]'."};

}  // namespace

void v3d_CModEntityTransfStore::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    Register(cfg);
    cfg.Finish();
}

int v3d_CModEntityTransfStore::intCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "is_existing") return m_entries.contains(std::string(m_selected.View())) ? 1 : 0;
    return v3d_CModEngUtilTransfBase::intCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEntityTransfStore::strCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_selected") return m_selected;
    return v3d_CModEngUtilTransfBase::strCall(info, sender, cmd);
}

void v3d_CModEntityTransfStore::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "delete_transf") {
        m_entries.erase(std::string(m_selected.View()));
        return;
    }
    v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEntityTransfStore::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    if (cmd == "select_transf_check") {
        m_selected = param;
        if (!m_entries.contains(std::string(param.View())))
            ReportError(kTransfNotFound, v3d_FrmGetActorName(sender), param, GetName());
        return;
    }
    if (cmd == "select_transf_silent") {
        m_selected = param;
        return;
    }
    v3d_CModEngUtilTransfBase::callStr(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEntityTransfStore::GetTransf(v3d_CFrmActor*) {
    const auto found = m_entries.find(std::string(m_selected.View()));
    return found != m_entries.end() ? found->second : v3d_FrmTranslQuatf{};
}

void v3d_CModEntityTransfStore::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    m_entries[std::string(m_selected.View())] = transf;
}

void v3d_CModEntityTransfStore::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    int count = static_cast<int>(m_entries.size());
    v3d_CompSerCount(ctx, GetName(), count);
    if (ctx.IsWriting()) {
        for (auto& [name, transf] : m_entries) {
            v3d_CUtilStr text{std::string_view(name)};
            v3d_CompSer(ctx, GetName(), text, transf);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            v3d_CUtilStr name;
            v3d_FrmTranslQuatf transf{};
            v3d_CompSer(ctx, GetName(), name, transf);
            m_entries[std::string(name.View())] = transf;
        }
    }
    v3d_CompSer(ctx, GetName(), m_selected);
}
