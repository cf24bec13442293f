/// Criteria: named integer facts about a character or the world, grouped in named collections and
/// addressed by collection and key, against which condition expressions are evaluated.
///
/// A `zt_CUtilCritMap` holds its collections by name in a sorted `StrFlatMap`, and so does each collection
/// its values. Three kinds of collection:
/// manual values (set in configuration or by command), values read from an actor as a chunk of
/// key/value pairs whenever the collection is refreshed, and values that an actor answers on each
/// look-up. Maps and collections are counted; the components that fetched a map share it with the
/// collector that made it (criteria_collector.h). The owner is watched: its name is the caller info
/// of every call a collection makes, and once it has died the direct collections answer 0.
///
/// Look-ups never report: an unknown collection answers -1, an unknown key 0. The one report of the
/// map itself is a manual value aimed at a collection of another kind; it goes to the handler that
/// the map was given, and the value is not set.
#pragma once

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "game/world/flat_map.h"
#include "util/base/eye.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The int a criterion stores for a float: truncated toward zero, saturated at the int range, 0 for
/// not-a-number.
int zt_CritTruncate(float value) noexcept;

class zt_CUtilCriteriaLookupEntry : public v3d_CCompObj {
public:
    virtual bool Contains(const v3d_CUtilStr& key) = 0;
    virtual int Lookup(const v3d_CUtilStr& key) = 0;
    virtual void Refresh() = 0;
};

using zt_CritValues = world::StrFlatMap<int>;

/// Values set by hand; refreshing does nothing.
class zt_CUtilCriteriaManual final : public zt_CUtilCriteriaLookupEntry {
public:
    bool Contains(const v3d_CUtilStr& key) override { return m_values.Contains(key); }
    /// 0 for a key that is not there.
    int Lookup(const v3d_CUtilStr& key) override;
    void Refresh() override {}

    void Set(const v3d_CUtilStr& key, int value) { m_values[key] = value; }

private:
    zt_CritValues m_values;
};

/// Values that the target answers as a chunk to `chunkCall` with the command, read again on each
/// refresh: { name "..." chunks { key "..." value 1.0 } ... }. The check command is what the
/// collector's polling asks the target before it refreshes.
class zt_CUtilCriteriaLookupMap final : public zt_CUtilCriteriaLookupEntry {
public:
    zt_CUtilCriteriaLookupMap(v3d_CFrmActor* owner, v3d_CFrmActor* target, v3d_CUtilStr cmd, v3d_CUtilStr checkCmd);

    bool Contains(const v3d_CUtilStr& key) override { return m_values.Contains(key); }
    int Lookup(const v3d_CUtilStr& key) override;
    /// Drops every value, then reads the target's answer; keys that are empty are passed over, a
    /// missing "value" stores -99. The chunk's mistakes are reported at their positions through the
    /// owner's handler. A target that has died leaves the collection empty.
    void Refresh() override;

    const v3d_CUtilStr& GetCheckCmd() const noexcept { return m_checkCmd; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_owner;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_cmd;
    v3d_CUtilStr m_checkCmd;
    zt_CritValues m_values;
};

/// Values that the target answers at each look-up: `callStr` with the init command and the key, then
/// `intCall` with the query command; an answer of 1 is 1 (true), anything else 0.
class zt_CUtilCriteriaLookupDirect final : public zt_CUtilCriteriaLookupEntry {
public:
    zt_CUtilCriteriaLookupDirect(v3d_CFrmActor* owner, v3d_CFrmActor* target, v3d_CUtilStr initCmd,
                                 v3d_CUtilStr queryCmd);

    /// Both false (0) once the target or the owner has died.
    bool Contains(const v3d_CUtilStr& key) override { return Ask(key) != 0; }
    int Lookup(const v3d_CUtilStr& key) override { return Ask(key); }
    void Refresh() override {}

private:
    int Ask(const v3d_CUtilStr& key);

    v3d_CUtilEye<v3d_CFrmActor> m_owner;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_initCmd;
    v3d_CUtilStr m_queryCmd;
};

using zt_CritEntryPtr = v3d_CUtilPtr<zt_CUtilCriteriaLookupEntry>;

class zt_CUtilCritMap final : public v3d_CCompObj {
public:
    /// The owner is watched; its name and the handler (kept counted, may be null: then the report is
    /// thrown) serve the reports.
    zt_CUtilCritMap(v3d_CFrmActor* owner, v3d_CUtilMsgHandler* handler);

    /// Sets the key of a manual collection, making the collection when there is none of that name; a
    /// collection of another kind is reported as restricted and keeps its values.
    void SetManual(const v3d_CUtilStr& collection, const v3d_CUtilStr& key, int value);
    /// Enters the collection under the name, replacing any collection of that name.
    void SetCollection(const v3d_CUtilStr& name, zt_CritEntryPtr collection);
    /// -1 when no collection has that name, else the collection's value for the key.
    int LookupValue(const v3d_CUtilStr& collection, const v3d_CUtilStr& key) const;
    /// The collection's refresh; nothing for an unknown name.
    void Refresh(const v3d_CUtilStr& collection) const;
    /// The collection of that name, or null.
    zt_CUtilCriteriaLookupEntry* Find(const v3d_CUtilStr& collection) const;

private:
    v3d_CUtilEye<v3d_CFrmActor> m_owner;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    world::StrFlatMap<zt_CritEntryPtr> m_collections;
};
