/// The standard texture factory: turns a texture name into one of the framework's texture kinds
/// (identified, animated, cube or static), choosing the kind and the texture option bits by wildcard
/// patterns on the name.
///
/// A name beginning with the special prefix is a texture the driver makes by the identifier after it.
/// Otherwise each option pattern that matches sets its bit (`v3d_EngFrmTexOption`); a name matching the
/// animation pattern is an animation, else one matching the cube pattern a cube, else a static texture.
/// An empty pattern matches only the empty name, which gives no texture anyway.
///
/// Ownership: the configuration is shared, counted, by the factory and holds the message handler,
/// resource manager and bitmap reader counted. Failure: nothing is reported here but the patterns'
/// syntax errors, on every name tested (thrown without a handler). The texture kinds ask the resource
/// manager to report a missing file, which the file resource manager does; the pack manager ignores
/// the request and reports nothing on a miss. Main thread only.
#pragma once

#include "eng/interf/bitmap_parser.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/tex_cube.h"

class v3d_CEngFrmStdTexFactoryEnv final : public v3d_CUtilPtrBase {
public:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr;
    v3d_CUtilPtr<v3d_CDrvBitmapParser> bitmapParser;
    v3d_CUtilStr prefixSpecial;
    v3d_CUtilStr patexpAnim;
    v3d_CUtilStr patexpAllowScale;
    v3d_CUtilStr patexpRect;
    v3d_CUtilStr patexpMipmap;
    v3d_CUtilStr patexpCompress;
    v3d_CUtilStr patexpDynamic;
    v3d_CUtilStr patexpSigned;
    v3d_CUtilStr patexpComp1;
    v3d_CUtilStr patexpComp2;
    v3d_CUtilStr patexpComp3;
    v3d_CUtilStr patexpComp4;
    v3d_CUtilStr patexpCube;
};

class v3d_CEngFrmStdTexFactory final : public v3d_CEngTexFactory {
public:
    v3d_CEngFrmStdTexFactory(v3d_CEngFrmStdTexFactoryEnv* env, const v3d_CEngFrmCubeTexEnv& cubeEnv);

    /// Ignored.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    /// resBase is not used.
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override;

    /// The option bits the patterns give the name.
    int GetProps(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const;

private:
    bool Matches(const v3d_CUtilStr& info, const v3d_CUtilStr& pattern, const v3d_CUtilStr& name) const;

    v3d_CUtilPtr<v3d_CEngFrmStdTexFactoryEnv> m_env;
    v3d_CEngFrmCubeTexEnv m_cubeEnv;
};
