/*
 * Resolves a slash path in three phases: moves between scopes, one name lookup in the scope
 * reached, then child lookups below the actor found. The free functions do this straight from the
 * text, while the class splits the text once in its constructor and replays the result in Find.
 * Both splitters have to treat slashes, ".." and empty segments alike, or they would answer
 * differently for the same path.
 */
#include "frm/actor/actor_path.h"

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

v3d_CFrmActor* Actor_FindByPath(std::string_view path, v3d_CFrmAdmin* scope) {
    if (scope == nullptr) return nullptr;
    for (;;) {
        if (!path.empty() && path.front() == '/') {
            scope = scope->GetTop();
            path.remove_prefix(1);
        }
        // Only a segment followed by a slash can move to the parent: "../door" does, but a final
        // ".." is looked up as an actor name.
        const std::size_t slash = path.find('/');
        if (slash == std::string_view::npos) return scope->FindActor(path);
        const std::string_view first = path.substr(0, slash);
        const std::string_view rest = path.substr(slash + 1);
        if (first != "..") return Actor_FindSubActorByPath(scope->FindActor(first), rest);
        scope = scope->GetParent();
        if (scope == nullptr) return nullptr;
        path = rest;
    }
}

v3d_CFrmActor* Actor_FindSubActorByPath(v3d_CFrmActor* actor, std::string_view rest) {
    while (actor != nullptr) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return actor->FindChild(v3d_CUtilStr(rest));
        actor = actor->FindChild(v3d_CUtilStr(rest.substr(0, slash)));
        rest.remove_prefix(slash + 1);
    }
    return nullptr;
}

v3d_CFrmActorPath::v3d_CFrmActorPath(std::string_view path) {
    for (;;) {
        // Tested on every round, so "..//door" records Parent, then Top, and leaves "door" as the
        // first name.
        if (!path.empty() && path.front() == '/') {
            m_steps.push_back(Step::Top);
            path.remove_prefix(1);
        }
        const std::size_t slash = path.find('/');
        if (slash == std::string_view::npos) {
            m_first = path;
            return;
        }
        const std::string_view first = path.substr(0, slash);
        std::string_view rest = path.substr(slash + 1);
        if (first != "..") {
            m_first = first;
            for (std::size_t next = rest.find('/'); next != std::string_view::npos; next = rest.find('/')) {
                m_children.emplace_back(rest.substr(0, next));
                rest.remove_prefix(next + 1);
            }
            m_children.emplace_back(rest);
            return;
        }
        m_steps.push_back(Step::Parent);
        path = rest;
    }
}

v3d_CFrmActor* v3d_CFrmActorPath::Find(v3d_CFrmAdmin* scope) const {
    if (scope == nullptr) return nullptr;
    for (const Step step : m_steps) {
        scope = step == Step::Top ? scope->GetTop() : scope->GetParent();
        // A Parent step can run out of scopes, and the next step must not be called on null.
        if (scope == nullptr) return nullptr;
    }
    v3d_CFrmActor* actor = scope->FindActor(std::string_view(m_first));
    for (const v3d_CUtilStr& child : m_children) {
        if (actor == nullptr) return nullptr;
        actor = actor->FindChild(child);
    }
    return actor;
}
