#include "mod/core/dispatch_conv.h"

#include "frm/actor/env.h"
#include "util/base/escape.h"
#include "util/base/number_text.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownConv{"mod/core/mod_core_dispatch.unknown_conv",
                                      "[0:]Unknown conversion argument type. "};

}  // namespace

void v3d_CModCoreDispatchConvVoid::SerializeValue(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}

void v3d_CModCoreDispatchConvVoid::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                        v3d_CFrmCmd cmd) {
    target.call(info, sender, cmd);
}

v3d_CUtilStr v3d_CModCoreDispatchConvVoid::GetValueText() const {
    return "void";
}

void v3d_CModCoreDispatchConvInt::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_Value);
}

void v3d_CModCoreDispatchConvInt::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                       v3d_CFrmCmd cmd) {
    target.callInt(info, sender, cmd, m_Value);
}

v3d_CUtilStr v3d_CModCoreDispatchConvInt::GetValueText() const {
    return v3d_UtilIntToStr(m_Value, 0, 0);
}

void v3d_CModCoreDispatchConvFloat::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_Value);
}

void v3d_CModCoreDispatchConvFloat::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                         v3d_CFrmCmd cmd) {
    target.callFloat(info, sender, cmd, m_Value);
}

v3d_CUtilStr v3d_CModCoreDispatchConvFloat::GetValueText() const {
    return v3d_UtilFloatToStr(m_Value, 0, 0, -1);
}

void v3d_CModCoreDispatchConvStr::SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSer(ctx, info, m_Value);
}

void v3d_CModCoreDispatchConvStr::Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                       v3d_CFrmCmd cmd) {
    // A copy, so that the target may replace the converter's value while it handles the call.
    const v3d_CUtilStr value = m_Value;
    target.callStr(info, sender, cmd, value);
}

v3d_CUtilStr v3d_CModCoreDispatchConvStr::GetValueText() const {
    return v3d_UtilStrQuote(m_Value, false);
}

v3d_ModCoreConvPtr v3d_ModCoreMakeConv(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, v3d_CFrmEnv* env) {
    if (field == nullptr) return nullptr;
    const int ints = field->m_Ints.GetCount();
    const int floats = field->m_Floats.GetCount();
    const int strs = field->m_Strs.GetCount();
    const int chunks = field->m_Chunks.GetCount();
    const int total = ints + floats + strs + chunks;
    if (total == 0) return new v3d_CModCoreDispatchConvVoid;
    if (total == 1 && ints == 1) return new v3d_CModCoreDispatchConvInt(field->m_Ints[0]);
    if (total == 1 && floats == 1) return new v3d_CModCoreDispatchConvFloat(field->m_Floats[0]);
    if (total == 1 && strs == 1) {
        const v3d_CUtilStr& value = field->m_Strs[0];
        return new v3d_CModCoreDispatchConvStr(env != nullptr ? env->GetShared(value) : value);
    }
    v3d_UtilMsgError(handler, kUnknownConv, field->m_Info);
    return nullptr;
}

v3d_ModCoreConvPtr v3d_ModCoreMakeConv(int typeCode) {
    switch (static_cast<v3d_ModCoreConvType>(typeCode)) {
        case v3d_ModCoreConvType::Void: return new v3d_CModCoreDispatchConvVoid;
        case v3d_ModCoreConvType::Int: return new v3d_CModCoreDispatchConvInt;
        case v3d_ModCoreConvType::Float: return new v3d_CModCoreDispatchConvFloat;
        case v3d_ModCoreConvType::Str: return new v3d_CModCoreDispatchConvStr;
        case v3d_ModCoreConvType::None: break;
    }
    return nullptr;
}

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_ModCoreConvPtr& conv) {
    int typeCode = conv ? static_cast<int>(conv->GetType()) : 0;
    v3d_CompSerInt(ctx, info, typeCode);
    if (!ctx.IsWriting()) conv = v3d_ModCoreMakeConv(typeCode);
    if (conv) conv->SerializeValue(ctx, info);
}
