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
