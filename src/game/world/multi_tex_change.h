/// The multiple texture change ("mod_engobj_zantor.multitexchange"): a set-up actor that, once when it
/// is initialised, puts new textures into texture slots of engine instances that other actors own.
///
///     type "mod_engobj_zantor.multitexchange"
///     param { entries { actor "^/room" inst "window" tex "glass" new_tex "t/glass_broken.dds" } }
///
/// Each entry names the owning actor (a path from the changer's scope), the instance within it
/// (selected with "select_inst", fetched with "get_instobj"), a texture slot of the instance's model and
/// the texture to make for it (with the changer's name as source text). Entries apply in order, so a
/// later entry for the same slot wins. An actor that does not resolve or yields no instance skips its
/// entry without a report; a slot name the model lacks is reported by the slot look-up, and the
/// texture, made all the same, is not set. Missing entry fields are reported and read as empty; other
/// fields of an entry are not reported. It keeps nothing after set-up and answers no commands. Main
/// thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace world {

class MultiTexChange final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

}  // namespace world
