/// The external configuration entries of the module's actors: an actor whose chunk names an
/// "extconfig_actor" (a "mod_qlm.data" or any actor that speaks its protocol) reads some settings from
/// it by entry names, as
///
///     v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extName);
///     const float scale = ext.Float(texScaleEntry);   // 0.0 without the actor
///
/// Each read first selects the entry (`callStr` "select_field_req", which the data actor reports when
/// the entry is missing) and then asks for it with the value call of its kind; every call carries the
/// position of the "extconfig_actor" field as info and the owning actor as sender. Without the data
/// actor every read answers its neutral value silently, so that the settings keep their defaults.
///
/// The data actor is looked up once, at construction, with the scope's reporting look-up (an empty
/// name finds nothing, silently), and held counted for the life of this object, which lives on the
/// stack of `InitActor`.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CModEngBaseExtConfig {
public:
    /// info is the position of the "extconfig_actor" field.
    v3d_CModEngBaseExtConfig(v3d_CFrmActor& owner, const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info,
                             const v3d_CUtilStr& actorName);

    bool Exists() const noexcept { return m_config != nullptr; }

    v3d_CUtilStr Str(const v3d_CUtilStr& entry) const;
    float Float(const v3d_CUtilStr& entry) const;
    int Int(const v3d_CUtilStr& entry) const;
    /// Null without the actor or when the entry holds no chunk.
    v3d_CUtilQlmChunkPtr Chunk(const v3d_CUtilStr& entry) const;

private:
    void Select(const v3d_CUtilStr& entry) const;

    v3d_CFrmActor& m_owner;
    v3d_CUtilStr m_info;
    v3d_FrmActorPtr m_config;
};
