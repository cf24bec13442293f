/*
 * Stores criterion values and answers look-ups for them. `zt_CUtilCritMap` finds a collection by
 * name and passes the key to its virtual `Lookup`, so the collection decides whether the answer is
 * a stored int or comes from calls to an actor. A look-up never starts a refresh: a map collection
 * shows what its last `Refresh` left. Actors and collections are held while actors are called,
 * because such a call may release them.
 */
#include "game/action/crit_map.h"

#include <cmath>

#include "util/quilm/extract.h"

namespace {

constexpr v3d_UtilMsgDef kRestricted{"util/util.critmap.restricted_collection",
                                     "[0:]Collection \"[1]\" cannot accomodate \"[2]\" only class "
                                     "zt_CUtilCriteriaManual. \"[3]:[4]\" not added."};

// What a map collection stores for a sub-chunk without "value".
constexpr float kMissingValue = -99.0f;

// Searches without inserting, so asking for unknown keys does not add them to the collection.
int ValueOr0(const zt_CritValues& values, const v3d_CUtilStr& key) {
    const int* found = values.FindValue(key);
    return found != nullptr ? *found : 0;
}

}  // namespace

int zt_CritTruncate(float value) noexcept {
    // Not-a-number is the one value unequal to itself; it must be caught here because it passes
    // both range checks below, and casting it is undefined.
    if (!(value == value)) return 0;
    // 2147483648 is the first float past the int range, as 2147483647 has no float of its own. The
    // checks keep the cast in range, where 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483648.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

int zt_CUtilCriteriaManual::Lookup(const v3d_CUtilStr& key) {
    return ValueOr0(m_values, key);
}

zt_CUtilCriteriaLookupMap::zt_CUtilCriteriaLookupMap(v3d_CFrmActor* owner, v3d_CFrmActor* target, v3d_CUtilStr cmd,
                                                     v3d_CUtilStr checkCmd)
    : m_owner(owner), m_target(target), m_cmd(std::move(cmd)), m_checkCmd(std::move(checkCmd)) {}

int zt_CUtilCriteriaLookupMap::Lookup(const v3d_CUtilStr& key) {
    return ValueOr0(m_values, key);
}

void zt_CUtilCriteriaLookupMap::Refresh() {
    // Cleared before the call, so each early return below leaves the collection empty instead of
    // stale.
    m_values.Clear();
    const v3d_CFrmActorHold owner(m_owner.Get());
    const v3d_CFrmActorHold target(m_target.Get());
    if (!target) return;
    const v3d_CUtilStr info = v3d_FrmGetActorName(owner.Get());
    const v3d_CUtilQlmChunkPtr answer = target->chunkCall(info, owner.Get(), m_cmd);
    v3d_CUtilMsgHandler* handler = owner ? owner->GetMsgHandler() : nullptr;
    if (!answer || handler == nullptr) return;

    v3d_CUtilStr name;
    v3d_CUtilQlmChunkArray chunks;
    v3d_CUtilQlmExtract top(handler, answer);
    top.Require("name", name).Require("chunks", chunks).Finish();
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilStr key;
        float value = kMissingValue;
        v3d_CUtilQlmExtract(handler, chunk).Require("key", key).Require("value", value, kMissingValue).Finish();
        // When a key occurs twice in the answer, the later value wins.
        if (!key.IsEmpty()) m_values[key] = zt_CritTruncate(value);
    }
}

zt_CUtilCriteriaLookupDirect::zt_CUtilCriteriaLookupDirect(v3d_CFrmActor* owner, v3d_CFrmActor* target,
                                                           v3d_CUtilStr initCmd, v3d_CUtilStr queryCmd)
    : m_owner(owner), m_target(target), m_initCmd(std::move(initCmd)), m_queryCmd(std::move(queryCmd)) {}

// The two calls belong together: the first hands the target the key, the second asks about it
// without naming it again. Answers such as 2 or -1 become 0, so a direct collection never looks
// like a failed look-up.
int zt_CUtilCriteriaLookupDirect::Ask(const v3d_CUtilStr& key) {
    const v3d_CFrmActorHold owner(m_owner.Get());
    const v3d_CFrmActorHold target(m_target.Get());
    if (!owner || !target) return 0;
    const v3d_CUtilStr info = owner->GetName();
    target->callStr(info, owner.Get(), m_initCmd, key);
    return target->intCall(info, owner.Get(), m_queryCmd) == 1 ? 1 : 0;
}

zt_CUtilCritMap::zt_CUtilCritMap(v3d_CFrmActor* owner, v3d_CUtilMsgHandler* handler)
    : m_owner(owner), m_handler(handler) {}

void zt_CUtilCritMap::SetManual(const v3d_CUtilStr& collection, const v3d_CUtilStr& key, int value) {
    zt_CUtilCriteriaLookupEntry* found = Find(collection);
    if (found == nullptr) {
        v3d_CUtilPtr<zt_CUtilCriteriaManual> manual = new zt_CUtilCriteriaManual;
        manual->Set(key, value);
        m_collections[collection] = manual;
        return;
    }
    // The cast tells manual collections from those an actor fills, which must not be changed by
    // hand.
    if (auto* manual = dynamic_cast<zt_CUtilCriteriaManual*>(found)) return manual->Set(key, value);
    v3d_UtilMsgError(m_handler, kRestricted, v3d_FrmGetActorName(m_owner.Get()), collection, v3d_CompGetTypeName(found),
                     collection, key);
}

void zt_CUtilCritMap::SetCollection(const v3d_CUtilStr& name, zt_CritEntryPtr collection) {
    m_collections[name] = std::move(collection);
}

int zt_CUtilCritMap::LookupValue(const v3d_CUtilStr& collection, const v3d_CUtilStr& key) const {
    // Held, so that a direct collection's calls cannot free it while it asks.
    const zt_CritEntryPtr found = Find(collection);
    return found ? found->Lookup(key) : -1;
}

void zt_CUtilCritMap::Refresh(const v3d_CUtilStr& collection) const {
    // Held like in `LookupValue`: a map collection calls its target while refreshing, and that may
    // replace the collection in this map.
    const zt_CritEntryPtr found = Find(collection);
    if (found) found->Refresh();
}

// The pointer is not counted and is good only while the map keeps the collection; take a counted
// one before calling actors.
zt_CUtilCriteriaLookupEntry* zt_CUtilCritMap::Find(const v3d_CUtilStr& collection) const {
    const zt_CritEntryPtr* found = m_collections.FindValue(collection);
    return found != nullptr ? found->Get() : nullptr;
}
