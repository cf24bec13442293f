#include "mod/quilm/data.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "comp/core/res_mgr.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "util/quilm/access.h"
#include "util/quilm/access_path.h"
#include "util/quilm/load_store.h"
#include "util/stream/cached_file.h"
#include "util/stream/file_stream.h"

namespace {

constexpr v3d_UtilMsgDef kMultipleInit{"mod/quilm/mod_qlm_data.multiple_init",
                                       "[0:]More than one data source specified."};
constexpr v3d_UtilMsgDef kUnknownFormat{"mod/quilm/mod_qlm_data.unknown_qlmformat",
                                        "[0:]Unknown quilm format \"[1]\"."};

constexpr int kLoadFlags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::ShareRead;
constexpr int kStoreFlags = v3d_UtilFileFlag::Output;

using Field = const v3d_CUtilQlmField*;
using Handler = v3d_CUtilMsgHandler*;

// The int answers that depend on the selected field alone.
struct FieldIntQuery {
    const char* cmd;
    int (*answer)(Handler handler, Field field);
};

template <class T>
int Count(const v3d_CUtilArray<T>& values) {
    return values.GetCount();
}

constexpr FieldIntQuery kFieldIntQueries[] = {
    {"field_is_single_int", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleInt(f)}; }},
    {"field_is_single_float", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleFloat(f)}; }},
    {"field_is_single_str", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleStr(f)}; }},
    {"field_is_single_chunk", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleChunk(f)}; }},
    {"field_is_only_int", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyInt(f)}; }},
    {"field_is_only_float", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyFloat(f)}; }},
    {"field_is_only_str", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyStr(f)}; }},
    {"field_is_only_chunk", [](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyChunk(f)}; }},
    {"field_get_int_count", [](Handler, Field f) { return f != nullptr ? Count(f->m_Ints) : 0; }},
    {"field_get_float_count", [](Handler, Field f) { return f != nullptr ? Count(f->m_Floats) : 0; }},
    {"field_get_str_count", [](Handler, Field f) { return f != nullptr ? Count(f->m_Strs) : 0; }},
    {"field_get_chunk_count", [](Handler, Field f) { return f != nullptr ? Count(f->m_Chunks) : 0; }},
    // The count follows also when the check has reported other kinds.
    {"field_access_int_count",
     [](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyInt(h, f);
         return f != nullptr ? Count(f->m_Ints) : 0;
     }},
    {"field_access_float_count",
     [](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyFloat(h, f);
         return f != nullptr ? Count(f->m_Floats) : 0;
     }},
    {"field_access_str_count",
     [](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyStr(h, f);
         return f != nullptr ? Count(f->m_Strs) : 0;
     }},
    {"field_access_chunk_count",
     [](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyChunk(h, f);
         return f != nullptr ? Count(f->m_Chunks) : 0;
     }},
};

/// The set-at commands: the array grows to index + 1 values, the new ones neutral, then the value at
/// the index is replaced. A negative index, the largest int (whose count no int holds) and, since the
/// index comes from data, one more than a creating path's reach past the end do nothing.
template <class A, class T>
void SetAtGrowing(A& values, int index, const T& value) {
    if (index < 0 || index == std::numeric_limits<int>::max()) return;
    if ((long long)index - values.GetCount() > v3d_UtilQlmCreateReach) return;
    values.SetAtGrow(index, value);
}

/// Puts the value at the index, the later ones moving up; the index must lie within 0 to the count.
template <class A, class T>
void InsertAt(A& values, int index, T value) {
    values.PushBack(std::move(value));
    std::rotate(values.begin() + index, values.end() - 1, values.end());
}

}  // namespace

v3d_CModQlmData::v3d_CModQlmData() noexcept = default;

v3d_CModQlmData::~v3d_CModQlmData() = default;

void v3d_CModQlmData::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_format, m_root, m_field, m_chunk, m_index);
}

void v3d_CModQlmData::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr srcActor;
    v3d_CUtilStr srcCmd;
    v3d_CUtilStr res;
    v3d_CUtilStr resInfo;
    v3d_CUtilStr file;
    v3d_CUtilStr fileInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Get("src_actor", srcActor).Get("src_cmd", srcCmd);
    cfg.ExtractStr(res, resInfo, "res", false, {});
    cfg.ExtractStr(file, fileInfo, "file", false, {});
    cfg.Finish();

    int sources = 0;
    v3d_CFrmActor* source = v3d_FrmFindActorReq(scope, GetName(), srcActor);
    if (source != nullptr && !srcCmd.IsEmpty()) {
        const v3d_CFrmActorHold hold(source);
        m_root = source->chunkCall(GetName(), this, srcCmd);
        ++sources;
    }
    if (!res.IsEmpty()) {
        LoadRes(resInfo, res);
        ++sources;
    }
    if (!file.IsEmpty()) {
        LoadFile(fileInfo, file);
        ++sources;
    }
    if (sources > 1) ReportError(kMultipleInit, GetName());

    cfg.Register(m_entry);
    m_index = 0;
    m_format = 0;
}

void v3d_CModQlmData::ClearSelection() noexcept {
    m_field = nullptr;
    m_chunk = nullptr;
    m_index = 0;
}

void v3d_CModQlmData::Reset() noexcept {
    m_format = 0;
    m_root = nullptr;
    ClearSelection();
}

void v3d_CModQlmData::SelectField(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create) {
    ClearSelection();
    m_field = v3d_UtilQlmPathFieldTree(GetMsgHandler(), loc, m_root, path, required, create);
}

void v3d_CModQlmData::SelectChunk(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create) {
    ClearSelection();
    m_chunk = v3d_UtilQlmPathChunkTree(GetMsgHandler(), loc, m_root, path, required, create);
}

void v3d_CModQlmData::LoadStream(const v3d_CUtilStr& loc, v3d_CUtilStream* stream) {
    v3d_UtilQlmLoadChunk(GetMsgHandler(), loc, stream, true, m_format, m_root);
}

void v3d_CModQlmData::LoadRes(const v3d_CUtilStr& loc, const v3d_CUtilStr& name) {
    Reset();
    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    if (name.IsEmpty() || resMgr == nullptr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    resMgr->GetResource(stream, final, nullptr, loc, name, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) return;
    LoadStream(loc, stream.Get());
    stream->Close();
}

void v3d_CModQlmData::LoadFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path) {
    Reset();
    if (path.IsEmpty()) return;
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file = new v3d_CUtilCachedFile(GetMsgHandler(), loc, {}, path, kLoadFlags);
    if (file->IsOpen()) LoadStream(loc, file.Get());
    file->Close();
}

void v3d_CModQlmData::StoreFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path) {
    const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
        new v3d_CUtilCachedVolatileFile(GetMsgHandler(), loc, {}, path, kStoreFlags);
    if (file->IsOpen()) v3d_UtilQlmStoreChunk(GetMsgHandler(), loc, file.Get(), true, m_format, m_root.Get());
    file->Close();
}

int v3d_CModQlmData::intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    const v3d_CUtilQlmField* field = m_field.Get();
    if (cmd == "field_is_existing") return field != nullptr ? 1 : 0;
    if (cmd == "field_access_int") return v3d_CUtilQlmAccess::GetInt(GetMsgHandler(), field, 0);
    if (cmd == "field_get_int_at") return field != nullptr ? v3d_UtilQlmGetAt(field->m_Ints, m_index, 0) : 0;
    for (const FieldIntQuery& query : kFieldIntQueries) {
        if (cmd == query.cmd) return query.answer(GetMsgHandler(), field);
    }
    if (cmd == "chunk_is_existing") return m_chunk ? 1 : 0;
    if (cmd == "chunk_get_field_count") return m_chunk ? m_chunk->m_Fields.GetCount() : 0;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModQlmData::floatCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    if (cmd == "field_access_float") return v3d_CUtilQlmAccess::GetFloat(GetMsgHandler(), m_field.Get(), 0.0f);
    if (cmd == "field_get_float_at") return m_field ? v3d_UtilQlmGetAt(m_field->m_Floats, m_index, 0.0f) : 0.0f;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModQlmData::strCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    if (cmd == "get_qlmformat") return v3d_UtilQlmFormatToStr(m_format);
    if (cmd == "field_access_str") return v3d_CUtilQlmAccess::GetStr(GetMsgHandler(), m_field.Get(), {});
    if (cmd == "field_get_str_at") return m_field ? v3d_UtilQlmGetAt(m_field->m_Strs, m_index, {}) : v3d_CUtilStr();
    if (cmd == "field_get_info") return v3d_UtilQlmGetInfo(m_field.Get());
    if (cmd == "field_get_name") return m_field ? m_field->m_Name : v3d_CUtilStr();
    if (cmd == "chunk_get_info") return v3d_UtilQlmGetInfo(m_chunk.Get());
    if (cmd == "chunk_get_field_name_at") {
        const v3d_CUtilQlmField* field = m_chunk ? m_chunk->m_Fields.GetAt(m_index) : nullptr;
        return field != nullptr ? field->m_Name : v3d_CUtilStr();
    }
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_CUtilQlmChunkPtr v3d_CModQlmData::chunkCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    if (cmd == "field_access_chunk") return v3d_CUtilQlmAccess::GetChunk(GetMsgHandler(), m_field.Get());
    if (cmd == "field_get_chunk_at") return m_field ? m_field->m_Chunks.GetAt(m_index) : nullptr;
    if (cmd == "chunk_get_selected") return m_chunk;
    if (cmd == "get_root") return m_root;
    return v3d_CFrmActor::chunkCall(info, sender, cmd);
}

void v3d_CModQlmData::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    v3d_CUtilQlmField* field = m_field.Get();
    v3d_CUtilQlmChunk* chunk = m_chunk.Get();
    if (cmd == "reset") {
        m_root = nullptr;
    } else if (cmd == "field_reset") {
        v3d_CUtilQlmAccess::Clear(field);
    } else if (cmd == "field_insert_chunk_empty_at") {
        if (field != nullptr && m_index >= 0 && m_index <= field->m_Chunks.GetCount()) {
            InsertAt(field->m_Chunks, m_index, QlmChunk_New());
        }
    } else if (cmd == "field_delete_chunk_at") {
        if (field != nullptr && field->m_Chunks.IsValidIdx(m_index)) field->m_Chunks.RemoveAt(m_index);
    } else if (cmd == "reset_field") {
        if (chunk != nullptr) chunk->m_Fields.RemoveAll();
    } else if (cmd == "chunk_insert_field_at") {
        if (chunk != nullptr) {
            const int at = std::clamp(m_index, 0, chunk->m_Fields.GetCount());
            InsertAt(chunk->m_Fields, at, v3d_CUtilQlmFieldPtr(new v3d_CUtilQlmField));
        }
    } else if (cmd == "chunk_delete_field_at") {
        const int at = std::max(m_index, 0);
        if (chunk != nullptr && chunk->m_Fields.IsValidIdx(at)) chunk->m_Fields.RemoveAt(at);
    } else {
        v3d_CFrmActor::call(info, sender, cmd);
    }
}

void v3d_CModQlmData::callInt(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, int param) {
    if (cmd == "select_idx") {
        m_index = param;
    } else if (cmd == "field_assign_int") {
        v3d_CUtilQlmAccess::SetInt(m_field.Get(), param);
    } else if (cmd == "field_set_int_at") {
        if (m_field) SetAtGrowing(m_field->m_Ints, m_index, param);
    } else {
        v3d_CFrmActor::callInt(info, sender, cmd, param);
    }
}

void v3d_CModQlmData::callFloat(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, float param) {
    if (cmd == "field_assign_float") {
        v3d_CUtilQlmAccess::SetFloat(m_field.Get(), param);
    } else if (cmd == "field_set_float_at") {
        if (m_field) SetAtGrowing(m_field->m_Floats, m_index, param);
    } else {
        v3d_CFrmActor::callFloat(info, sender, cmd, param);
    }
}

void v3d_CModQlmData::callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                              const v3d_CUtilStr& param) {
    const v3d_CUtilStr loc = v3d_FrmGetActorName(sender);
    struct Select {
        const char* cmd;
        bool chunk;
        bool required;
        bool create;
    };
    static constexpr Select kSelects[] = {
        {"select_field_opt", false, false, false},       {"select_field_req", false, true, false},
        {"select_field_opt_create", false, false, true}, {"select_field_req_create", false, true, true},
        {"select_chunk_opt", true, false, false},        {"select_chunk_req", true, true, false},
        {"select_chunk_opt_create", true, false, true},  {"select_chunk_req_create", true, true, true},
    };
    for (const Select& select : kSelects) {
        if (cmd != select.cmd) continue;
        if (select.chunk) {
            SelectChunk(loc, param, select.required, select.create);
        } else {
            SelectField(loc, param, select.required, select.create);
        }
        return;
    }
    if (cmd == "field_assign_str") {
        v3d_CUtilQlmAccess::SetStr(m_field.Get(), param);
    } else if (cmd == "field_set_str_at") {
        if (m_field) SetAtGrowing(m_field->m_Strs, m_index, param);
    } else if (cmd == "field_set_name") {
        if (m_field) m_field->m_Name = param;
    } else if (cmd == "field_set_info") {
        if (m_field) m_field->m_Info = param;
    } else if (cmd == "chunk_set_info") {
        if (m_chunk) m_chunk->m_Info = param;
    } else if (cmd == "load_res") {
        LoadRes(loc, param);
    } else if (cmd == "load_file") {
        LoadFile(loc, param);
    } else if (cmd == "store_file") {
        StoreFile(loc, param);
    } else if (cmd == "set_qlmformat") {
        m_format = v3d_UtilQlmStrToFormat(param);
        if (m_format == 0) ReportError(kUnknownFormat, loc, param);
    } else {
        v3d_CFrmActor::callStr(info, sender, cmd, param);
    }
}

void v3d_CModQlmData::callChunk(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                v3d_CUtilQlmChunk* param) {
    if (cmd == "field_assign_chunk") {
        v3d_CUtilQlmAccess::SetChunk(m_field.Get(), param);
    } else if (cmd == "field_set_chunk_at") {
        if (m_field) SetAtGrowing(m_field->m_Chunks, m_index, v3d_CUtilQlmChunkPtr(param));
    } else if (cmd == "set_root") {
        m_root = param;
        ClearSelection();
    } else {
        v3d_CFrmActor::callChunk(info, sender, cmd, param);
    }
}
