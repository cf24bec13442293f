/// The actors that make the render framework's texture and wave factories from configuration and
/// hand them out by object call, and the physics factory actor, which hands out none:
///
///     type "mod_engbase.stdtexfactory"   param { name "tex" bitmapparser "bitmaps" prefix_special "@"
///                                                patexp_anim "*.anm" ... ext_cube_posz "_pz" }
///     type "mod_engbase.texpoolfactory"  param { name "pool" child_texfactory "tex" }
///     type "mod_engbase.videotexfactory" param { name "video" child_texfactory "pool"
///                                                videoparser "videos" prefix "video:" }
///     type "mod_engbase.stdwavefactory"  param { name "waves" waveparser "wavereaders" }
///     type "mod_engbase.physfactory"     param { name "phys" enable 1 type "" param { } }
///
/// The three texture actors answer "get_texfactoryobj" and chain from the inside out: the standard
/// factory decides by wildcard patterns whether a name is special, animated, a cube or static and
/// which option bits it gets; the pool shares equal requests; the video factory turns names with its
/// prefix into videos. The wave actor answers "get_wavefactoryobj"; the physics actor answers
/// "get_physfactoryobj" with none, whatever its configuration.
///
/// Keys are read in the order listed in the code, all required but "patexp_allowscale",
/// "patexp_rect" (empty: matching only the empty name) and "enable". Each factory is made once in
/// `InitActor`; an actor it names that is missing or answers an object of the wrong class is reported
/// with a key's position and stands as null in the factory made. The actors never change their state
/// and have no per-frame work.
#pragma once

#include "eng/interf/phys_world.h"
#include "frm/eng/res/std_tex_factory.h"
#include "frm/eng/res/tex_pool_factory.h"
#include "frm/eng/res/video_tex.h"
#include "frm/eng/res/wave_factory.h"
#include "mod/engbase/obj_actor.h"

/// The standard texture factory's configuration as the actor reads it, in its order: "name",
/// "bitmapparser" (resolved and asked for "get_bitmapparserobj"), the prefix and patterns, the six face
/// endings; then the extractor is finished and the actor registered under its name. The handler and
/// resource manager come from the actor's environment. For every actor that makes a factory on these
/// settings.
void v3d_ModEngBaseReadStdTexFactory(v3d_CFrmActor& actor, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param,
                                     v3d_CFrmAdminEntry& entry, v3d_CEngFrmStdTexFactoryEnv& env,
                                     v3d_CEngFrmCubeTexEnv& cube);

class v3d_CModEngBaseStdTexFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmStdTexFactory> {
public:
    v3d_CModEngBaseStdTexFactory() noexcept : v3d_CModEngBaseObjActor("get_texfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseTexPoolFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmTexPoolFactory> {
public:
    v3d_CModEngBaseTexPoolFactory() noexcept : v3d_CModEngBaseObjActor("get_texfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseVideoTexFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmVideoTexFactory> {
public:
    v3d_CModEngBaseVideoTexFactory() noexcept : v3d_CModEngBaseObjActor("get_texfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseStdWaveFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmStdWaveFactory> {
public:
    v3d_CModEngBaseStdWaveFactory() noexcept : v3d_CModEngBaseObjActor("get_wavefactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

/// The slot of the engine state's physics factory, which no module of the program fills.
class v3d_CModEngBasePhysFactory final : public v3d_CModEngBaseObjActor<v3d_CEngPhysFactory> {
public:
    v3d_CModEngBasePhysFactory() noexcept : v3d_CModEngBaseObjActor("get_physfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
