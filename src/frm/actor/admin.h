/// Name scopes: how actors find each other by name.
///
/// A scope (`v3d_CFrmAdmin`) maps names to actors. Scopes form a tree through a weak link from each
/// scope to its parent; a scope whose parent has died behaves as a topmost scope. Each leading "^" of a
/// looked-up name moves the lookup one scope up, so "^^door" is looked up in the grandparent.
///
/// An actor registers itself through a registration record (`v3d_CFrmAdminEntry`) that it owns, normally
/// a member beside a counted pointer to the scope it received in `InitActor`. The scope does not own
/// the records: a record that dies unlinks itself, and a scope that dies unlinks all its records, which
/// then read as unregistered. The record watches its actor through an eye, so a lookup never answers a
/// dead actor. Lookups take no reference.
///
/// Reports (an illegal or doubled name, a failed reporting lookup) go as errors to the message handler
/// of the scope's environment, and are thrown without environment or handler. Main thread only.
#pragma once

#include <string_view>

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/tree.h"

class v3d_CCompSerCtx;
class v3d_CFrmAdmin;
class v3d_CFrmEnv;

/// The record by which one actor is registered under one name in at most one scope.
class v3d_CFrmAdminEntry : private v3d_CUtilTreeNode {
public:
    v3d_CFrmAdminEntry() noexcept = default;
    v3d_CFrmAdminEntry(const v3d_CFrmAdminEntry&) = delete;
    v3d_CFrmAdminEntry& operator=(const v3d_CFrmAdminEntry&) = delete;
    ~v3d_CFrmAdminEntry() { Unregister(); }

    /// The scope it is registered in, or null.
    v3d_CFrmAdmin* GetAdmin() const noexcept { return m_admin; }
    bool IsRegistered() const noexcept { return m_admin != nullptr; }
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    /// The registered actor, or null once it has died.
    v3d_CFrmActor* GetActor() const noexcept { return m_actor.Get(); }
    /// Leaves the scope; the record keeps its name and actor but reads as unregistered.
    void Unregister() noexcept;

    /// Both ways: the name, the actor as a weak reference and the scope as a sub-object. Reading
    /// registers the record again in the scope read, with every rule and report of `Register`.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    friend class v3d_CFrmAdmin;

    v3d_CUtilStr m_name;
    v3d_CUtilEye<v3d_CFrmActor> m_actor;
    v3d_CFrmAdmin* m_admin = nullptr;
};

class v3d_CFrmAdmin : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    v3d_CFrmAdmin() noexcept;
    v3d_CFrmAdmin(const v3d_CFrmAdmin&) = delete;
    v3d_CFrmAdmin& operator=(const v3d_CFrmAdmin&) = delete;
    /// Every record reads as unregistered afterwards.
    ~v3d_CFrmAdmin() override;

    v3d_CFrmEnv* GetEnv() const noexcept { return m_env.Get(); }
    void SetEnv(v3d_CFrmEnv* env);
    /// Used only in messages and dumps.
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    void SetName(const v3d_CUtilStr& name) { m_name = name; }
    /// The parent is watched, not counted; null makes this a topmost scope.
    v3d_CFrmAdmin* GetParent() const noexcept { return m_parent.Get(); }
    void SetParent(v3d_CFrmAdmin* parent) noexcept { m_parent = parent; }
    /// The topmost scope above this one, or this one.
    v3d_CFrmAdmin* GetTop() noexcept;

    /// Registers the actor under the name through the record, taking the record out of any scope first.
    /// A name holding "^" is reported as illegal and registered all the same; an empty name or a null
    /// actor only unregisters the record; a name this scope already holds is reported and leaves the
    /// record unregistered, the earlier registration keeping the name. info locates the reports.
    void Register(const v3d_CUtilStr& info, v3d_CFrmAdminEntry& entry, const v3d_CUtilStr& name, v3d_CFrmActor* actor);

    /// The actor registered under the name, after each leading "^" has moved one scope up; null when a
    /// scope on the way has no parent, the name is empty or missing, or its actor has died. Silent.
    v3d_CFrmActor* FindActor(std::string_view name) const;
    v3d_CFrmActor* FindActor(const char* name) const;
    v3d_CFrmActor* FindActor(const v3d_CUtilStr& name) const { return FindActor(name.View()); }
    /// As `FindActor`, but a "^" in a topmost scope and a name not found are reported (at info); an
    /// empty name answers null silently.
    v3d_CFrmActor* FindActorReq(const v3d_CUtilStr& info, std::string_view name) const;
    v3d_CFrmActor* FindActorReq(const v3d_CUtilStr& info, const char* name) const;
    v3d_CFrmActor* FindActorReq(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const {
        return FindActorReq(info, name.View());
    }

    /// Appends the dump of the ancestors (topmost first) and of this scope: per scope its name, its
    /// entry count and each name as reached from this scope ("^" per level up).
    void DumpInfo(v3d_FrmLines& lines) const;
    /// Appends the names registered here (not in the ancestors), in sorted order.
    void GetNames(v3d_FrmLines& lines) const;
    int GetCount() const noexcept { return m_names.GetCount(); }

    /// Both ways: the environment as a known object, the name, the parent as a weak sub-object.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    friend class v3d_CFrmAdminEntry;

    v3d_CFrmAdminEntry* FindEntry(std::string_view name) const;
    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept;
    void DumpWithPrefix(v3d_FrmLines& lines, const v3d_CUtilStr& prefix) const;

    v3d_CUtilPtr<v3d_CFrmEnv> m_env;
    v3d_CUtilStr m_name;
    v3d_CUtilTree m_names;
    v3d_CUtilEye<v3d_CFrmAdmin> m_parent;
};

/// The scope's reporting look-up (`FindActorReq`), or null without a scope: how an actor reaches the
/// actors that its configuration names.
inline v3d_CFrmActor* v3d_FrmFindActorReq(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, std::string_view name) {
    return scope != nullptr ? scope->FindActorReq(info, name) : nullptr;
}
inline v3d_CFrmActor* v3d_FrmFindActorReq(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                                          const v3d_CUtilStr& name) {
    return v3d_FrmFindActorReq(scope, info, name.View());
}
inline v3d_CFrmActor* v3d_FrmFindActorReq(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const char* name) {
    return scope != nullptr ? scope->FindActorReq(info, name) : nullptr;
}
