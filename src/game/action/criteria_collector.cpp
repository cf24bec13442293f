/*
 * Builds a criteria map from configuration and keeps its collected parts up to date. `InitActor`
 * reads three lists of chunks into a new `zt_CUtilCritMap`; entries read from an actor's chunk
 * also get a poll, which `Action` uses each frame to ask the target whether to refresh. Other
 * components fetch the map through `objCall`, and `callFloat` sets manual values at run time.
 * Functions that can run without a map check `m_map` first.
 */
#include "game/action/criteria_collector.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace {

// The three empty names (manual entry, collect entry, direct set) share one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kManualEmpty{"vorak_ext/mod/action/criteriacollect.manual_entry_error",
                                      "[0:]Collection Name and Key Name cannot be empty."};
constexpr v3d_UtilMsgDef kCollectEmpty{"vorak_ext/mod/action/criteriacollect.manual_entry_error",
                                       "[0:]Collection name cannot be empty."};
constexpr v3d_UtilMsgDef kDirectEmpty{"vorak_ext/mod/action/criteriacollect.manual_entry_error",
                                      "[0:]Collection Name cannot be empty."};
constexpr v3d_UtilMsgDef kMissingActor{"vorak_ext/mod/action/criteriacollect.missing_actor",
                                       "[0:]Could not find actor \"[1]\"."};

}  // namespace

void zt_CModCriteriaCollector::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilQlmChunkArray manual, collect, direct;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Get("manualmaps", manual).Get("collectmaps", collect).Get("collectmapsdirect", direct).Finish();
    cfg.Register(m_entry);
    // Must exist before the three loops, which write into it. A repeated initialization makes a
    // new map and drops the old polls, while whoever fetched the earlier map keeps that one.
    m_map = new zt_CUtilCritMap(this, GetMsgHandler());
    m_polls.Clear();
    // The order decides clashes of names: a collected or direct collection replaces a manual one
    // entered before it. Were the manual entries read last, they would be reported as restricted
    // instead.
    for (const v3d_CUtilQlmChunkPtr& chunk : manual) ReadManual(chunk.Get());
    for (const v3d_CUtilQlmChunkPtr& chunk : collect) ReadCollect(chunk.Get());
    for (const v3d_CUtilQlmChunkPtr& chunk : direct) ReadDirect(chunk.Get());
    SetActorState(v3d_FrmActorState::Active);
}

void zt_CModCriteriaCollector::ReadManual(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilStr collection, key;
    int value = 0;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.Require("collection", collection).Require("key", key).Require("val", value, 0).Finish();
    // Checked after `Finish`, so the chunk's own mistakes are reported as well; the entry is then
    // passed over and the following ones are still read.
    if (collection.IsEmpty() || key.IsEmpty()) return ReportError(kManualEmpty, cfg.GetInfo());
    m_map->SetManual(collection, key, value);
}

// Both checks come before anything is stored, so an entry without a collection name or with an
// unknown actor leaves neither a collection nor a poll. The new collection is not refreshed here:
// it stays empty, with 0 for every key, until a check is answered with 1.
void zt_CModCriteriaCollector::ReadCollect(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilStr actor, actorInfo, cmd, checkCmd, collection;
    float interval = -1;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.ExtractStr(actor, actorInfo, "actor", true, {});
    cfg.Require("cmd", cmd).Require("cmd_check", checkCmd).Require("collection", collection);
    cfg.Get("checkinterval", interval, -1.0f).Finish();
    if (collection.IsEmpty()) return ReportError(kCollectEmpty, cfg.GetInfo());
    v3d_CFrmActor* target = FindEntryActor(actor, actorInfo);
    if (target == nullptr) return;
    m_map->SetCollection(collection, new zt_CUtilCriteriaLookupMap(this, target, cmd, checkCmd));
    Poll poll;
    poll.target = target;
    poll.checkCmd = checkCmd;
    poll.collection = collection;
    // An interval of 0 or less, such as the default of -1, means a check on every `Action`.
    poll.interval = interval;
    m_polls.PushBack(std::move(poll));
}

// Makes no poll, since a direct collection asks its target at each look-up and keeps no values
// that could grow old.
void zt_CModCriteriaCollector::ReadDirect(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilStr actor, actorInfo, initCmd, queryCmd, collection;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.ExtractStr(actor, actorInfo, "actor", true, {});
    cfg.Require("init_cmd", initCmd).Require("query_cmd", queryCmd).Require("collection", collection).Finish();
    if (collection.IsEmpty()) return ReportError(kDirectEmpty, cfg.GetInfo());
    v3d_CFrmActor* target = FindEntryActor(actor, actorInfo);
    if (target == nullptr) return;
    m_map->SetCollection(collection, new zt_CUtilCriteriaLookupDirect(this, target, initCmd, queryCmd));
}

// A missing scope counts as an actor not found, so callers have a single null case, already
// reported.
v3d_CFrmActor* zt_CModCriteriaCollector::FindEntryActor(const v3d_CUtilStr& name, const v3d_CUtilStr& info) {
    v3d_CFrmActor* found = m_scope ? m_scope->FindActor(name) : nullptr;
    if (found == nullptr) ReportError(kMissingActor, info, name);
    return found;
}

void zt_CModCriteriaCollector::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack("Criteria collections:");
    lines.PushBack("Not implemented!");
}

void zt_CModCriteriaCollector::Action(float frameTime) {
    // By index: a check may reach back into this collector.
    for (int i = 0; i < m_polls.GetCount(); ++i) {
        Poll& poll = m_polls.GetData()[i];
        if (poll.checkCmd.IsEmpty()) continue;
        if (poll.interval > 0) {
            poll.elapsed += frameTime;
            if (poll.elapsed < poll.interval) continue;
            // Starts again from 0, not from the surplus: with an interval of 0.5 and frames of 0.2
            // the sum reaches 0.6 on the third frame, the check is due, and the extra 0.1 is
            // dropped.
            poll.elapsed = 0;
        }
        const v3d_CFrmActorHold target(poll.target.Get());
        if (!target) continue;
        // Copied before the call, because the check may change the poll list and leave `poll`
        // dangling.
        const v3d_CUtilStr collection = poll.collection;
        // The map is tested after the check has been answered, since the check may have replaced
        // it. Answers other than 1 leave the values as they are.
        if (target->intCall(GetName(), this, poll.checkCmd) == 1 && m_map) m_map->Refresh(collection);
    }
}

void zt_CModCriteriaCollector::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CModCriteriaCollector> kRows[] = {
        {"clear_dirty", [](zt_CModCriteriaCollector& self, v3d_FrmCaller) { self.m_dirty = false; }},
        {"do_complete_update", [](zt_CModCriteriaCollector& self, v3d_FrmCaller) { self.m_dirty = true; }},
    };
    // Commands that are not in the table go on to the base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// A command with a colon is itself the address of a manual value: "stance:armed" with 1.7 sets the
// key "armed" of "stance" to 1. It splits at the first colon, as condition operands do, so both
// reach the same value. For a collection that is not manual, the map reports the attempt and sets
// nothing.
void zt_CModCriteriaCollector::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    const std::string_view name = cmd.View();
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || !m_map) return v3d_CFrmActor::callFloat(info, sender, cmd, param);
    m_map->SetManual(v3d_CUtilStr(name.substr(0, colon)), v3d_CUtilStr(name.substr(colon + 1)), zt_CritTruncate(param));
}

v3d_FrmObjPtr zt_CModCriteriaCollector::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModCriteriaCollector;
    // Hands out the shared map, not a copy, so later refreshes and manual values are seen by
    // everyone who fetched it.
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_criteria_map", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_map.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

// Adds only `m_entry` to the base state; the map and the polls are built by `InitActor`.
void zt_CModCriteriaCollector::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}
