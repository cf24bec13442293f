/// The external configuration of the I/O module's actors: each actor's own chunk holds only its name,
/// its links and the name of a configuration data actor ("extconfig_actor", a "mod_qlm.data"), and the
/// settings proper are fetched from that actor by entry names, as
///
///     v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
///     v3d_CUtilQlmChunkPtr settings = ext.Chunk(paramEntry);   // null without the actor
///     v3d_CUtilQlmExtract(GetMsgHandler(), settings).Require("type", type) ...
///
/// Each fetch first selects the entry ("select_field_req", which the data actor reports when the entry
/// is missing) and then reads it with the value call of its kind, with the owning actor as sender and
/// its name as info. Without the data actor every fetch answers its neutral value silently, so that
/// every setting takes its default; the extractor given no chunk stays silent too.
///
/// The data actor is looked up once, at construction, with the scope's reporting lookup (an empty
/// name finds nothing silently), and held counted for the life of this object, which lives on the
/// stack of `InitActor`.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CModIoExtConfig {
public:
    /// info is the position of the "extconfig_actor" field, for the lookup's report.
    v3d_CModIoExtConfig(v3d_CFrmActor& owner, v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                        const v3d_CUtilStr& actorName);

    bool Exists() const noexcept { return m_config != nullptr; }

    /// The entry's one chunk; null without the actor or when the entry holds none.
    v3d_CUtilQlmChunkPtr Chunk(const v3d_CUtilStr& entry) const;
    /// The entry's one int; 0 without the actor.
    int Int(const v3d_CUtilStr& entry) const;
    /// The entry's one text, and the position of its field in info; both empty without the actor.
    v3d_CUtilStr Str(const v3d_CUtilStr& entry, v3d_CUtilStr& info) const;
    /// The entry's chunks in order; empty without the actor. A chunk the actor answers as null is kept
    /// as null.
    std::vector<v3d_CUtilQlmChunkPtr> ChunkList(const v3d_CUtilStr& entry) const;

private:
    void Select(const v3d_CUtilStr& entry) const;

    v3d_CFrmActor& m_owner;
    v3d_FrmActorPtr m_config;
};
