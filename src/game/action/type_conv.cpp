/*
 * Tests the field for one lone value of each kind in turn and wraps the first match; the last
 * return takes everything else, so callers always get a converter, never null.
 */
#include "game/action/type_conv.h"

#include "util/quilm/access.h"

namespace action {

zt_UtilTypeConvPtr CreateTypeConv(const v3d_CUtilQlmField* field, v3d_CUtilSet<v3d_CUtilStr>* stringPool) {
    if (v3d_CUtilQlmAccess::IsSingleInt(field)) return new zt_CUtilTypeConvInt(field->m_Ints[0]);
    if (v3d_CUtilQlmAccess::IsSingleFloat(field)) return new zt_CUtilTypeConvFloat(field->m_Floats[0]);
    if (v3d_CUtilQlmAccess::IsSingleStr(field) && stringPool != nullptr)
        return new zt_CUtilTypeConvStr(stringPool->GetShared(field->m_Strs[0]));
    return new zt_CUtilTypeConvVoid;
}

}  // namespace action
