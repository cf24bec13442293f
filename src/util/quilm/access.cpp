#include "util/quilm/access.h"

namespace {

constexpr v3d_UtilMsgDef kOnlyInt{"util/quilm/util_qlm_access.field_only_int",
                                  "[0:]Field \"[1]\" has not only integers."};
constexpr v3d_UtilMsgDef kOnlyFloat{"util/quilm/util_qlm_access.field_only_float",
                                    "[0:]Field \"[1]\" has not only floats."};
constexpr v3d_UtilMsgDef kOnlyStr{"util/quilm/util_qlm_access.field_only_str",
                                  "[0:]Field \"[1]\" has not only strings."};
constexpr v3d_UtilMsgDef kOnlyChunk{"util/quilm/util_qlm_access.field_only_chunk",
                                    "[0:]Field \"[1]\" has not only chunks."};
constexpr v3d_UtilMsgDef kSingleInt{"util/quilm/util_qlm_access.field_single_int",
                                    "[0:]Field \"[1]\" has not exacly one integer."};
constexpr v3d_UtilMsgDef kSingleFloat{"util/quilm/util_qlm_access.field_single_float",
                                      "[0:]Field \"[1]\" has not exactly one float."};
constexpr v3d_UtilMsgDef kSingleStr{"util/quilm/util_qlm_access.field_single_str",
                                    "[0:]Field \"[1]\" has not exactly one string."};
constexpr v3d_UtilMsgDef kSingleChunk{"util/quilm/util_qlm_access.field_single_chunk",
                                      "[0:]Field \"[1]\" has not exactly one chunk."};
constexpr v3d_UtilMsgDef kBoolVal{"util/quilm/util_qlm_access.field_boolval",
                                  "[0:]Field \"[1]\" is not valid boolean value 0 or 1."};

// Value counts of one field in kind order: ints, floats, strings, chunks.
enum Kind { kInt, kFloat, kStr, kChunk };

int CountOf(const v3d_CUtilQlmField& field, Kind kind) noexcept {
    switch (kind) {
        case kInt: return field.m_Ints.GetCount();
        case kFloat: return field.m_Floats.GetCount();
        case kStr: return field.m_Strs.GetCount();
        case kChunk: return field.m_Chunks.GetCount();
    }
    return 0;
}

bool HoldsOnly(const v3d_CUtilQlmField* field, Kind kind) noexcept {
    if (field == nullptr) return false;
    for (Kind other : {kInt, kFloat, kStr, kChunk})
        if (other != kind && CountOf(*field, other) != 0) return false;
    return true;
}

bool HoldsSingle(const v3d_CUtilQlmField* field, Kind kind) noexcept {
    return HoldsOnly(field, kind) && CountOf(*field, kind) == 1;
}

bool Check(bool passed, v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, const v3d_UtilMsgDef& def) {
    if (field == nullptr) return false;
    if (!passed) v3d_UtilQlmReportError(handler, def, field->m_Info, field->m_Name);
    return passed;
}

void TakeInfo(v3d_CUtilStr& info, const v3d_CUtilQlmField* field) {
    if (field != nullptr) info = field->m_Info;
}

}  // namespace

void v3d_CUtilQlmAccess::Clear(v3d_CUtilQlmField* field) {
    if (field != nullptr) QlmField_Clear(field);
}

void v3d_CUtilQlmAccess::SetInt(v3d_CUtilQlmField* field, int value) {
    if (field != nullptr) QlmField_SetInt(field, value);
}

void v3d_CUtilQlmAccess::SetFloat(v3d_CUtilQlmField* field, float value) {
    if (field != nullptr) QlmField_SetFloat(field, value);
}

void v3d_CUtilQlmAccess::SetStr(v3d_CUtilQlmField* field, const v3d_CUtilStr& value) {
    if (field == nullptr) return;
    const v3d_CUtilStr kept(value);  // the value may be one of the field's own strings
    QlmField_Clear(field);
    field->m_Strs.PushBack(kept);
}

void v3d_CUtilQlmAccess::SetChunk(v3d_CUtilQlmField* field, v3d_CUtilQlmChunkPtr value) {
    if (field != nullptr) QlmField_SetChunk(field, std::move(value));
}

bool v3d_CUtilQlmAccess::IsEmpty(const v3d_CUtilQlmField* field) noexcept {
    return HoldsOnly(field, kInt) && field->m_Ints.IsEmpty();
}

bool v3d_CUtilQlmAccess::IsOnlyInt(const v3d_CUtilQlmField* field) noexcept {
    return HoldsOnly(field, kInt);
}
bool v3d_CUtilQlmAccess::IsOnlyFloat(const v3d_CUtilQlmField* field) noexcept {
    return HoldsOnly(field, kFloat);
}
bool v3d_CUtilQlmAccess::IsOnlyStr(const v3d_CUtilQlmField* field) noexcept {
    return HoldsOnly(field, kStr);
}
bool v3d_CUtilQlmAccess::IsOnlyChunk(const v3d_CUtilQlmField* field) noexcept {
    return HoldsOnly(field, kChunk);
}
bool v3d_CUtilQlmAccess::IsSingleInt(const v3d_CUtilQlmField* field) noexcept {
    return HoldsSingle(field, kInt);
}
bool v3d_CUtilQlmAccess::IsSingleFloat(const v3d_CUtilQlmField* field) noexcept {
    return HoldsSingle(field, kFloat);
}
bool v3d_CUtilQlmAccess::IsSingleStr(const v3d_CUtilQlmField* field) noexcept {
    return HoldsSingle(field, kStr);
}
bool v3d_CUtilQlmAccess::IsSingleChunk(const v3d_CUtilQlmField* field) noexcept {
    return HoldsSingle(field, kChunk);
}

bool v3d_CUtilQlmAccess::CheckOnlyInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsOnlyInt(field), handler, field, kOnlyInt);
}
bool v3d_CUtilQlmAccess::CheckOnlyFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsOnlyFloat(field), handler, field, kOnlyFloat);
}
bool v3d_CUtilQlmAccess::CheckOnlyStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsOnlyStr(field), handler, field, kOnlyStr);
}
bool v3d_CUtilQlmAccess::CheckOnlyChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsOnlyChunk(field), handler, field, kOnlyChunk);
}
bool v3d_CUtilQlmAccess::CheckSingleInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsSingleInt(field), handler, field, kSingleInt);
}
bool v3d_CUtilQlmAccess::CheckSingleFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsSingleFloat(field), handler, field, kSingleFloat);
}
bool v3d_CUtilQlmAccess::CheckSingleStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsSingleStr(field), handler, field, kSingleStr);
}
bool v3d_CUtilQlmAccess::CheckSingleChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return Check(IsSingleChunk(field), handler, field, kSingleChunk);
}

void v3d_CUtilQlmAccess::GetInt(int& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilQlmField* field, int fallback) {
    value = fallback;
    TakeInfo(info, field);
    if (CheckSingleInt(handler, field)) value = field->m_Ints.GetAt(0);
}

int v3d_CUtilQlmAccess::GetInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, int fallback) {
    return CheckSingleInt(handler, field) ? field->m_Ints.GetAt(0) : fallback;
}

void v3d_CUtilQlmAccess::GetFloat(float& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                  const v3d_CUtilQlmField* field, float fallback) {
    value = fallback;
    TakeInfo(info, field);
    if (CheckSingleFloat(handler, field)) value = field->m_Floats.GetAt(0);
}

float v3d_CUtilQlmAccess::GetFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, float fallback) {
    return CheckSingleFloat(handler, field) ? field->m_Floats.GetAt(0) : fallback;
}

void v3d_CUtilQlmAccess::GetStr(v3d_CUtilStr& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilQlmField* field, const v3d_CUtilStr& fallback) {
    value = fallback;
    TakeInfo(info, field);
    if (CheckSingleStr(handler, field)) value = field->m_Strs.GetAt(0);
}

v3d_CUtilStr v3d_CUtilQlmAccess::GetStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field,
                                        const v3d_CUtilStr& fallback) {
    return CheckSingleStr(handler, field) ? field->m_Strs.GetAt(0) : fallback;
}

void v3d_CUtilQlmAccess::GetBool(bool& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                 const v3d_CUtilQlmField* field, bool fallback) {
    value = fallback;
    TakeInfo(info, field);
    if (!CheckSingleInt(handler, field)) return;
    const int stored = field->m_Ints.GetAt(0);
    value = stored != 0;
    if (stored != 0 && stored != 1) v3d_UtilQlmReportError(handler, kBoolVal, field->m_Info, field->m_Name);
}

bool v3d_CUtilQlmAccess::GetBool(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, bool fallback) {
    bool value = fallback;
    v3d_CUtilStr info;
    GetBool(value, info, handler, field, fallback);
    return value;
}

void v3d_CUtilQlmAccess::GetChunk(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                  const v3d_CUtilQlmField* field) {
    chunk.Reset();
    TakeInfo(info, field);
    if (CheckSingleChunk(handler, field)) chunk = field->m_Chunks.GetAt(0);
}

v3d_CUtilQlmChunkPtr v3d_CUtilQlmAccess::GetChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    return CheckSingleChunk(handler, field) ? v3d_CUtilQlmChunkPtr(field->m_Chunks.GetAt(0)) : v3d_CUtilQlmChunkPtr();
}

void v3d_CUtilQlmAccess::GetIntArray(v3d_CUtilArray<int>& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                     const v3d_CUtilQlmField* field) {
    values.Reset();
    TakeInfo(info, field);
    if (CheckOnlyInt(handler, field)) values.AppendArray(field->m_Ints);
}

void v3d_CUtilQlmAccess::GetFloatArray(v3d_CUtilArray<float>& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                       const v3d_CUtilQlmField* field) {
    values.Reset();
    TakeInfo(info, field);
    if (CheckOnlyFloat(handler, field)) values.AppendArray(field->m_Floats);
}

void v3d_CUtilQlmAccess::GetStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, v3d_CUtilStr& info,
                                     v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field) {
    values.Reset();
    TakeInfo(info, field);
    if (CheckOnlyStr(handler, field)) values.AppendArray(field->m_Strs);
}

void v3d_CUtilQlmAccess::GetChunkArray(v3d_CUtilQlmChunkArray& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                                       const v3d_CUtilQlmField* field) {
    values.Reset();
    TakeInfo(info, field);
    if (CheckOnlyChunk(handler, field)) values.AppendArray(field->m_Chunks);
}
