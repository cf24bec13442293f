/// The graphics environment actor ("mod_engbase.gfxenv"): builds the graphics environment record
/// (eng/interf/gfx_env.h) once at set-up and hands it out counted on "get_gfxenvobj":
///
///     type "mod_engbase.gfxenv"
///     param { name "gfxenv" gfxeng "gfxeng"
///             feature_array { feature "bump" cap_exp "tmucount:2" } { feature "shvol" cap_exp "stencilbits:8" }
///             extconfig_actor "cfg" extconfig_entry_gfxmodepat "view.gfxmodepat"
///             extconfig_entry_texscale "view.texscale" extconfig_entry_texcompress "view.texcompress" }
///
/// The driver comes from the "gfxeng" actor ("get_gfxengobj"); the graphics-mode text (string), the
/// texture scale (float), the compression switch (int, any value but 0 is on) and, when
/// "extconfig_entry_userparam" names one, the user parameter chunk come from the external
/// configuration actor; without that actor they keep their defaults (empty, 0.0, off, none). Each
/// feature is the value of its capability expression against the new record, evaluated in order, so a
/// later expression may test an earlier feature; a later chunk of the same name replaces the flag.
///
/// Failure: missing keys, a missing actor or a driver of the wrong class are reported with their
/// positions; a texture scale that is not a finite number is reported and taken as 0 (no scaling); without a driver no
/// record is built and "get_gfxenvobj" answers none. Capability errors are reported at the "cap_exp" position and make
/// the term false. The actor never changes its state and has no per-frame work.
#pragma once

#include "eng/interf/gfx_env.h"
#include "mod/engbase/obj_actor.h"
#include "util/base/msg.h"

class v3d_CModEngBaseGfxEnv final : public v3d_CModEngBaseObjActor<v3d_CEngGfxEnv> {
public:
    static constexpr v3d_UtilMsgDef kTexScaleNotFinite{
        "mod/engbase/mod_engbase_gfxenv.texscale_not_finite",
        "[0:]Texture scale of entry \"[1]\" is not a finite number; textures keep their size."};

    v3d_CModEngBaseGfxEnv() noexcept : v3d_CModEngBaseObjActor("get_gfxenvobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

private:
    void AddFeature(v3d_CUtilQlmChunk* chunk);
};
