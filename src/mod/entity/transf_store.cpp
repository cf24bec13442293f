/*
 * Keeps transformations in a map by name, next to a separate selected name that the other
 * operations use as their key. The select commands change the name and leave the map alone;
 * writing a transformation, deleting and reading saved state change the map. The name may
 * therefore point at no entry, and each user of it has to cope with that. Commands that a slot
 * method's own table doesn't know go on to the transformation base.
 */
#include "mod/entity/transf_store.h"

#include "comp/state/ser_ctx.h"
#include "frm/actor/cmd_table.h"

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
    using Self = v3d_CModEntityTransfStore;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_existing",
         [](Self& self, v3d_FrmCaller) {
             return self.m_entries.contains(std::string(self.m_selected.View())) ? 1 : 0;
         }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::intCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEntityTransfStore::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityTransfStore;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_selected", [](Self& self, v3d_FrmCaller) { return self.m_selected; }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilTransfBase::strCall(info, sender, cmd);
}

void v3d_CModEntityTransfStore::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEntityTransfStore;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"delete_transf", [](Self& self, v3d_FrmCaller) { self.m_entries.erase(std::string(self.m_selected.View())); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEntityTransfStore::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEntityTransfStore;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"select_transf_check",
         [](Self& self, v3d_FrmCaller caller, Text name) {
             // The name is taken over before the check, so a failed check still leaves the missing
             // name selected. A transformation written next is then stored under that name.
             self.m_selected = name;
             if (!self.m_entries.contains(std::string(name.View())))
                 self.ReportError(kTransfNotFound, v3d_FrmGetActorName(caller.sender), name, self.GetName());
         }},
        {"select_transf_silent", [](Self& self, v3d_FrmCaller, Text name) { self.m_selected = name; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callStr(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEntityTransfStore::GetTransf(v3d_CFrmActor*) {
    // Looks up with find, since operator[] would create an entry on a mere read and make
    // "is_existing" answer 1 afterwards.
    const auto found = m_entries.find(std::string(m_selected.View()));
    return found != m_entries.end() ? found->second : v3d_FrmTranslQuatf{};
}

void v3d_CModEntityTransfStore::UpdateTransf(v3d_CFrmActor*, const v3d_FrmTranslQuatf& transf) {
    // Here operator[] is wanted: it creates a missing entry and overwrites an existing one.
    m_entries[std::string(m_selected.View())] = transf;
}

void v3d_CModEntityTransfStore::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeShape(ctx, info);
    int count = static_cast<int>(m_entries.size());
    v3d_CompSerCount(ctx, GetName(), count);
    if (ctx.IsWriting()) {
        for (auto& [name, transf] : m_entries) {
            // The map's key is a constant std::string, so the name goes through a string of the
            // type that the reading branch uses too.
            v3d_CUtilStr text{std::string_view(name)};
            v3d_CompSer(ctx, GetName(), text, transf);
        }
    } else {
        // The map isn't emptied first: a store holding "a" and "b" that reads "b" and "c" ends
        // with all three.
        for (int i = 0; i < count; ++i) {
            v3d_CUtilStr name;
            v3d_FrmTranslQuatf transf{};
            v3d_CompSer(ctx, GetName(), name, transf);
            m_entries[std::string(name.View())] = transf;
        }
    }
    // Stored as a plain name, not as a reference to an entry, so a selection without entry
    // survives saving.
    v3d_CompSer(ctx, GetName(), m_selected);
}
