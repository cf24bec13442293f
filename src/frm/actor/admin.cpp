/*
 * Keeps each scope's names in a sorted tree whose nodes are the registration records themselves,
 * so registering links a record and unregistering takes it out. Register depends on FindEntry to
 * keep names unique, and both order names by the same string comparison. Lookups first climb the
 * parent links for each leading "^", then search one tree; the reporting variant follows the same
 * route but tells which step failed.
 */
#include "frm/actor/admin.h"

#include "frm/actor/env.h"
#include "util/base/number_text.h"

namespace {

// In these texts [0] is the caller's info, [1] the scope name and [2] the actor name, so the
// arguments of each report must come in that order.
constexpr v3d_UtilMsgDef kIllegalName{"frm/actor/frm_admin.illegal_name",
                                      "[0:]Illegal actor name \"[2]\" registered in scope \"[1]\"."};
constexpr v3d_UtilMsgDef kNameTwice{"frm/actor/frm_admin.name_twice",
                                    "[0:]Actor name \"[2]\" registered twice in scope \"[1]\"."};
constexpr v3d_UtilMsgDef kNoParentAdmin{"frm/actor/frm_admin.no_parent_admin",
                                        "[0:]Namespace \"[1]\" has no parent namespace."};
constexpr v3d_UtilMsgDef kNameNotFound{"frm/actor/frm_admin.name_not_found",
                                       "[0:]Actor \"[2]\" not found in scope \"[1]\"."};

}  // namespace

// May be called repeatedly, since a null m_admin ends it at once. The record must leave the tree
// before m_admin is cleared, as that pointer is the only way to the tree.
void v3d_CFrmAdminEntry::Unregister() noexcept {
    if (m_admin == nullptr) return;
    m_admin->m_names.Remove(this);
    m_admin = nullptr;
}

v3d_CFrmAdmin::v3d_CFrmAdmin() noexcept = default;

// Unregister takes the first node out of the tree, so the loop asks for the first one again
// instead of stepping on from a removed node. Without this, surviving records would keep pointing
// to a dead scope.
v3d_CFrmAdmin::~v3d_CFrmAdmin() {
    while (v3d_CUtilTreeNode* node = m_names.GetFirst()) static_cast<v3d_CFrmAdminEntry*>(node)->Unregister();
}

void v3d_CFrmAdmin::SetEnv(v3d_CFrmEnv* env) {
    m_env = env;
}

// Ends at the first scope without a living parent, so the parent links must not form a ring.
v3d_CFrmAdmin* v3d_CFrmAdmin::GetTop() noexcept {
    v3d_CFrmAdmin* top = this;
    while (v3d_CFrmAdmin* parent = top->GetParent()) top = parent;
    return top;
}

v3d_CUtilMsgHandler* v3d_CFrmAdmin::GetMsgHandler() const noexcept {
    return m_env ? m_env->GetMsgHandler() : nullptr;
}

v3d_CFrmAdminEntry* v3d_CFrmAdmin::FindEntry(std::string_view name) const {
    // Binary search down the tree; names are unique within a scope.
    for (v3d_CUtilTreeNode* node = m_names.GetRoot(); node != nullptr;) {
        auto* entry = static_cast<v3d_CFrmAdminEntry*>(node);
        const int order = name.compare(entry->m_name.View());
        if (order == 0) return entry;
        node = order < 0 ? node->GetLeft() : node->GetRight();
    }
    return nullptr;
}

void v3d_CFrmAdmin::Register(const v3d_CUtilStr& info, v3d_CFrmAdminEntry& entry, const v3d_CUtilStr& name,
                             v3d_CFrmActor* actor) {
    // A name such as "^door" is stored with its caret, yet FindActor("^door") strips it and asks
    // the parent for "door". If the report throws, the record's previous registration is still
    // untouched.
    if (name.FindChar('^') >= 0) v3d_UtilMsgError(GetMsgHandler(), kIllegalName, info, m_name, name);
    // Leaving first lets a record register again under its own name without colliding with itself.
    // It also means that a duplicate name costs the record its earlier registration.
    entry.Unregister();
    if (name.IsEmpty() || actor == nullptr) return;
    // A record whose actor has died still holds its name here until it unregisters.
    if (FindEntry(name.View()) != nullptr) {
        v3d_UtilMsgError(GetMsgHandler(), kNameTwice, info, m_name, name);
        return;
    }
    entry.m_name = name;
    entry.m_actor = actor;
    // The first entry ordered after the name is the insertion place.
    v3d_CUtilTreeNode* next = nullptr;
    // With "a" and "c" present, "b" goes right at "a" or left at "c" and ends with next at "c".
    // For "d" next stays null, as no entry follows it.
    for (v3d_CUtilTreeNode* node = m_names.GetRoot(); node != nullptr;) {
        if (name.View() < static_cast<v3d_CFrmAdminEntry*>(node)->m_name.View()) {
            next = node;
            node = node->GetLeft();
        } else {
            node = node->GetRight();
        }
    }
    m_names.InsertBefore(next, &entry);
    entry.m_admin = this;
}

v3d_CFrmActor* v3d_CFrmAdmin::FindActor(std::string_view name) const {
    const v3d_CFrmAdmin* scope = this;
    // For "^^door" two rounds reach the grandparent and leave "door". Only leading carets count; a
    // later one belongs to the name.
    while (!name.empty() && name.front() == '^') {
        scope = scope->GetParent();
        if (scope == nullptr) return nullptr;
        name.remove_prefix(1);
    }
    if (name.empty()) return nullptr;
    const v3d_CFrmAdminEntry* entry = scope->FindEntry(name);
    return entry != nullptr ? entry->GetActor() : nullptr;
}

v3d_CFrmActor* v3d_CFrmAdmin::FindActor(const char* name) const {
    // A string_view must not be built from a null pointer, so null is answered beforehand.
    return name != nullptr ? FindActor(std::string_view(name)) : nullptr;
}

v3d_CFrmActor* v3d_CFrmAdmin::FindActorReq(const v3d_CUtilStr& info, std::string_view name) const {
    const v3d_CFrmAdmin* scope = this;
    while (!name.empty() && name.front() == '^') {
        const v3d_CFrmAdmin* parent = scope->GetParent();
        if (parent == nullptr) {
            // Reports name the scope the climb has reached, not the one first asked, and use that
            // scope's handler.
            v3d_UtilMsgError(scope->GetMsgHandler(), kNoParentAdmin, info, scope->m_name);
            return nullptr;
        }
        scope = parent;
        name.remove_prefix(1);
    }
    if (name.empty()) return nullptr;
    const v3d_CFrmAdminEntry* entry = scope->FindEntry(name);
    v3d_CFrmActor* actor = entry != nullptr ? entry->GetActor() : nullptr;
    // A registered name whose actor has died is reported in the same way as an unknown one.
    if (actor == nullptr) v3d_UtilMsgError(scope->GetMsgHandler(), kNameNotFound, info, scope->m_name, name);
    return actor;
}

v3d_CFrmActor* v3d_CFrmAdmin::FindActorReq(const v3d_CUtilStr& info, const char* name) const {
    return name != nullptr ? FindActorReq(info, std::string_view(name)) : nullptr;
}

void v3d_CFrmAdmin::DumpInfo(v3d_FrmLines& lines) const {
    DumpWithPrefix(lines, {});
}

void v3d_CFrmAdmin::DumpWithPrefix(v3d_FrmLines& lines, const v3d_CUtilStr& prefix) const {
    // The parent is dumped first with one more caret, so from a grandchild scope the topmost
    // scope's "door" is listed as "- ^^door".
    if (const v3d_CFrmAdmin* parent = GetParent()) parent->DumpWithPrefix(lines, v3d_CUtilStr("^") + prefix);
    lines.PushBack(v3d_CUtilStr("Scope=\"") + m_name + "\"");
    lines.PushBack(v3d_CUtilStr("EntryCount=") + v3d_UtilIntToStr(m_names.GetCount()));
    for (const v3d_CUtilTreeNode* node = m_names.GetFirst(); node != nullptr; node = node->GetNext()) {
        lines.PushBack(v3d_CUtilStr("- ") + prefix + static_cast<const v3d_CFrmAdminEntry*>(node)->m_name);
    }
}

void v3d_CFrmAdmin::GetNames(v3d_FrmLines& lines) const {
    // Walking the tree from its first node gives the sorted order; names of dead actors are
    // included while their records stay registered.
    for (const v3d_CUtilTreeNode* node = m_names.GetFirst(); node != nullptr; node = node->GetNext()) {
        lines.PushBack(static_cast<const v3d_CFrmAdminEntry*>(node)->m_name);
    }
}
