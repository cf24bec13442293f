/*
 * Sorts texture names into kinds in a fixed order: the special prefix first, then the animation
 * pattern, then the cube pattern, with the static texture as the fallback. The three
 * pattern-driven kinds receive the same load environment and option bits; the prefixed kind gets
 * only the identifier.
 */
#include "frm/eng/res/std_tex_factory.h"

#include "frm/eng/render/tex_anim.h"
#include "frm/eng/render/tex_create.h"
#include "frm/eng/render/tex_static.h"
#include "util/pattern/wildcard.h"

v3d_CEngFrmStdTexFactory::v3d_CEngFrmStdTexFactory(v3d_CEngFrmStdTexFactoryEnv* env,
                                                   const v3d_CEngFrmCubeTexEnv& cubeEnv)
    : m_env(env), m_cubeEnv(cubeEnv) {}

void v3d_CEngFrmStdTexFactory::SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) {}

bool v3d_CEngFrmStdTexFactory::Matches(const v3d_CUtilStr& info, const v3d_CUtilStr& pattern,
                                       const v3d_CUtilStr& name) const {
    // m_env must be set here; CreateTexDef checks it before it gets this far, and a direct caller
    // of GetProps has to know it.
    return v3d_UtilWildcardMatch(m_env->msgHandler.Get(), info, pattern.View(), name.View());
}

int v3d_CEngFrmStdTexFactory::GetProps(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const {
    using Opt = v3d_EngFrmTexOption;
    const std::pair<const v3d_CUtilStr*, Opt> table[] = {
        {&m_env->patexpAllowScale, Opt::Scalable}, {&m_env->patexpRect, Opt::Rect},
        {&m_env->patexpCube, Opt::Cube},           {&m_env->patexpMipmap, Opt::Mipmap},
        {&m_env->patexpCompress, Opt::Compress},   {&m_env->patexpDynamic, Opt::Dynamic},
        {&m_env->patexpSigned, Opt::Signed},       {&m_env->patexpComp1, Opt::OneComp},
        {&m_env->patexpComp2, Opt::TwoComp},       {&m_env->patexpComp3, Opt::ThreeComp},
        {&m_env->patexpComp4, Opt::FourComp}};
    int props = 0;
    // The patterns are tested independently and the bits add up: a name matching both patexpRect
    // and patexpMipmap carries both.
    for (const auto& [pattern, bit] : table)
        if (Matches(info, *pattern, name)) props |= static_cast<int>(bit);
    return props;
}

void v3d_CEngFrmStdTexFactory::CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info,
                                            const v3d_CUtilStr&, const v3d_CUtilStr& name) {
    result = nullptr;
    if (!m_env || name.IsEmpty()) return;
    const v3d_CUtilStr& prefix = m_env->prefixSpecial;
    // The emptiness test is needed because each string starts with the empty string, which would
    // turn all names into identifiers. With the prefix "x:" the name "x:abc" gives the identifier
    // "abc".
    if (!prefix.IsEmpty() && name.View().starts_with(prefix.View())) {
        result = new v3d_CFrmTexIdentDef(info, name.GetSubFrom(prefix.GetLength()));
        return;
    }
    const int props = GetProps(info, name);
    v3d_CEngFrmTexLoadEnv load;
    load.msgHandler = m_env->msgHandler;
    load.resMgr = m_env->resMgr;
    load.bitmapParser = m_env->bitmapParser;
    // The order decides for names that match both patterns: such a name becomes an animation,
    // though its props still carry the Cube bit.
    if (Matches(info, m_env->patexpAnim, name))
        result = new v3d_CEngFrmTexAnimDef(load, name, info, props);
    else if (Matches(info, m_env->patexpCube, name))
        result = new v3d_CEngFrmTexCubeDef(load, m_cubeEnv, name, info, props);
    else
        result = new v3d_CEngFrmTexStaticDef(load, name, info, props);
}
