/*
 * Keeps a set of requested modes and one current mode, and tells groups of actors to activate or
 * deactivate as the current one changes. Set-up fills the priority list and the actor groups, then
 * sends itself the default mode by the same text command that scripts use. SetMode and ClearMode
 * change the requests, ask FirstRequested which mode ranks highest, and pass any switch to Notify,
 * the old group before the new one. m_current is written after the notifications, so an actor that
 * asks during a switch still sees the former mode.
 */
#include "game/story/activator.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace story {

void Activator::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilQlmChunkArray entries;
    v3d_CUtilStr defaultMode;
    cfg.Name().Require("entries", entries).Require("default_mode", defaultMode, v3d_CUtilStr());
    cfg.Finish();
    cfg.Register(m_entry);
    for (const v3d_CUtilQlmChunkPtr& chunk : entries) {
        v3d_CUtilQlmExtract fields(cfg.GetMsgHandler(), chunk);
        v3d_CUtilStr mode;
        v3d_CUtilArray<v3d_CUtilStr> names;
        fields.Require("mode", mode, v3d_CUtilStr());
        v3d_CUtilStr namesInfo;
        fields.ExtractStrArray(names, namesInfo, "actors", true);
        const std::string key(mode.View());
        // A mode with two entries gets its name twice here. The earlier place decides its rank,
        // since FirstRequested stops at the first match.
        m_priority.push_back(key);
        std::vector<v3d_CUtilEye<v3d_CFrmActor>>& actors = m_actors[key];
        for (const v3d_CUtilStr& name : names)
            if (v3d_CFrmActor* found = v3d_FrmFindActorReq(scope, namesInfo, name)) actors.emplace_back(found);
    }
    m_current.clear();
    // Must follow the loop: the switch reads m_priority and m_actors, and actors added later would
    // miss their "activate".
    callStr(GetName(), this, "set_mode", defaultMode);
}

void Activator::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<Activator, const v3d_CUtilStr&> kRows[] = {
        {"set_mode",
         [](Activator& self, v3d_FrmCaller, const v3d_CUtilStr& mode) { self.SetMode(std::string(mode.View())); }},
        {"clear_mode",
         [](Activator& self, v3d_FrmCaller, const v3d_CUtilStr& mode) { self.ClearMode(std::string(mode.View())); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

const std::string* Activator::FirstRequested() const {
    for (const std::string& mode : m_priority)
        if (m_requested.contains(mode)) return &mode;
    return nullptr;
}

void Activator::Notify(const std::string& mode, const char* command) {
    const auto found = m_actors.find(mode);
    if (found == m_actors.end()) return;
    // The actors may change the list while they are told: walk a copy.
    const std::vector<v3d_CUtilEye<v3d_CFrmActor>> actors = found->second;
    for (const v3d_CUtilEye<v3d_CFrmActor>& eye : actors) {
        v3d_CFrmActor* actor = eye.Get();
        // Tested right before each call, because an actor told earlier in this walk may have
        // caused a later one to go.
        if (actor == nullptr) continue;
        const v3d_CFrmActorHold hold(actor);
        actor->call(actor->GetName(), this, command);
    }
}

void Activator::SetMode(const std::string& mode) {
    if (mode == m_current) return;
    m_requested.insert(mode);
    const std::string* first = FirstRequested();
    // A listed mode with a higher rank wins, but the request stays noted. With "day" listed before
    // "night" and "day" current, "set_mode" "night" ends here; a later "clear_mode" "day" then
    // finds "night" and activates it.
    if (first != nullptr && *first != mode) return;
    const std::string old = m_current;
    Notify(old, "deactivate");
    Notify(mode, "activate");
    m_current = mode;
}

void Activator::ClearMode(const std::string& mode) {
    m_requested.erase(mode);
    // Withdrawing a mode that is only waiting changes the requests and tells no actor.
    if (mode != m_current) return;
    Notify(m_current, "deactivate");
    const std::string* first = FirstRequested();
    if (first == nullptr) {
        m_current.clear();
        return;
    }
    const std::string next = *first;
    Notify(next, "activate");
    m_current = next;
}

}  // namespace story
