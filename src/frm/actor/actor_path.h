/// Actor paths: how configuration and game code reach an actor through scopes and children, as in
/// "/client/io/gfx/viewport_world" or "../door/lock".
///
/// Lookups take no reference and report nothing; a path that does not resolve answers null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/base/str.h"

class v3d_CFrmActor;
class v3d_CFrmAdmin;

/// The actor at a slash path: a leading "/" starts at the topmost scope, each leading ".." segment
/// moves to the parent scope, the first other segment is looked up in the scope reached (so it may
/// begin with "^"), and every further segment is a child name asked of the actor found so far through
/// `FindChild`. Null when any step fails; nothing is reported.
v3d_CFrmActor* Actor_FindByPath(std::string_view path, v3d_CFrmAdmin* scope);
/// The rest of a path below an actor, segment by segment through `FindChild`; null for a null actor.
v3d_CFrmActor* Actor_FindSubActorByPath(v3d_CFrmActor* actor, std::string_view rest);

/// A path split into its steps once, for a lookup repeated every frame: `Find` answers what
/// `Actor_FindByPath` answers for the same text, and takes no heap memory.
class v3d_CFrmActorPath {
public:
    explicit v3d_CFrmActorPath(std::string_view path);

    v3d_CFrmActor* Find(v3d_CFrmAdmin* scope) const;

private:
    enum class Step : char { Top, Parent };
    std::vector<Step> m_steps;
    std::string m_first;
    std::vector<v3d_CUtilStr> m_children;
};
