#include "game/action/type_conv.h"

#include "comp/state/ser_helpers.h"
#include "util/base/number_text.h"
#include "util/quilm/access.h"

void zt_CUtilTypeConvVoid::SerializeValue(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}

void zt_CUtilTypeConvVoid::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                v3d_CFrmCmd cmd) {
    target.call(info, sender, cmd);
}

v3d_CUtilStr zt_CUtilTypeConvVoid::GetValueText() const {
    return "void";
}

void zt_CUtilTypeConvInt::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_value);
}

void zt_CUtilTypeConvInt::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                               v3d_CFrmCmd cmd) {
    target.callInt(info, sender, cmd, m_value);
}

v3d_CUtilStr zt_CUtilTypeConvInt::GetValueText() const {
    return v3d_UtilIntToStr(m_value);
}

void zt_CUtilTypeConvFloat::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_value);
}

void zt_CUtilTypeConvFloat::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                 v3d_CFrmCmd cmd) {
    target.callFloat(info, sender, cmd, m_value);
}

v3d_CUtilStr zt_CUtilTypeConvFloat::GetValueText() const {
    return v3d_UtilFloatToStr(m_value);
}

void zt_CUtilTypeConvStr::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_value);
}

void zt_CUtilTypeConvStr::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                               v3d_CFrmCmd cmd) {
    // A copy, so that the target may replace the converter's value while it handles the call.
    const v3d_CUtilStr value = m_value;
    target.callStr(info, sender, cmd, value);
}

v3d_CUtilStr zt_CUtilTypeConvStr::GetValueText() const {
    return m_value;
}

zt_UtilTypeConvPtr CreateTypeConv(const v3d_CUtilQlmField* field, v3d_CUtilSet<v3d_CUtilStr>* stringPool) {
    if (v3d_CUtilQlmAccess::IsSingleInt(field)) return new zt_CUtilTypeConvInt(field->m_Ints[0]);
    if (v3d_CUtilQlmAccess::IsSingleFloat(field)) return new zt_CUtilTypeConvFloat(field->m_Floats[0]);
    if (v3d_CUtilQlmAccess::IsSingleStr(field) && stringPool != nullptr)
        return new zt_CUtilTypeConvStr(stringPool->GetShared(field->m_Strs[0]));
    return new zt_CUtilTypeConvVoid;
}
