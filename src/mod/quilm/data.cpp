/*
 * Keeps one tree of chunks and fields and lets other actors walk, read, edit, load and store it by
 * commands. The typed call methods look a command up in static tables of rows and leave what no
 * row matches to the base class. The rows share a cursor: a selected field or a selected chunk,
 * and an index. A select command replaces the selection and puts the index back to 0, so
 * "select_idx" belongs after the select and before the "_at" command that uses it. Loading drops
 * the old tree together with the cursor before it reads the new one.
 */
#include "mod/quilm/data.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "comp/core/res_mgr.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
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

/// Where a command came from, for its reports: the sender's name.
v3d_CUtilStr Loc(v3d_FrmCaller caller) {
    return v3d_FrmGetActorName(caller.sender);
}

template <class T>
int Count(const v3d_CUtilArray<T>& values) {
    return values.GetCount();
}

/// A value row of the int answers that depend on the selected field alone.
template <auto answer>
int FieldQuery(v3d_CModQlmData& self, v3d_FrmCaller) {
    // The field pointer is null when nothing is selected, which is why the count rows test it
    // before they look at an array. `answer` is a template argument, so each query becomes a plain
    // function that fits a value row.
    return answer(self.GetMsgHandler(), self.GetSelectedField().Get());
}

// The int answers that depend on the selected field alone.
constexpr v3d_FrmValueRow<v3d_CModQlmData, int> kFieldIntQueries[] = {
    {"field_is_single_int", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleInt(f)}; }>},
    {"field_is_single_float", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleFloat(f)}; }>},
    {"field_is_single_str", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleStr(f)}; }>},
    {"field_is_single_chunk", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsSingleChunk(f)}; }>},
    {"field_is_only_int", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyInt(f)}; }>},
    {"field_is_only_float", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyFloat(f)}; }>},
    {"field_is_only_str", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyStr(f)}; }>},
    {"field_is_only_chunk", FieldQuery<[](Handler, Field f) { return int{v3d_CUtilQlmAccess::IsOnlyChunk(f)}; }>},
    {"field_get_int_count", FieldQuery<[](Handler, Field f) { return f != nullptr ? Count(f->m_Ints) : 0; }>},
    {"field_get_float_count", FieldQuery<[](Handler, Field f) { return f != nullptr ? Count(f->m_Floats) : 0; }>},
    {"field_get_str_count", FieldQuery<[](Handler, Field f) { return f != nullptr ? Count(f->m_Strs) : 0; }>},
    {"field_get_chunk_count", FieldQuery<[](Handler, Field f) { return f != nullptr ? Count(f->m_Chunks) : 0; }>},
    // The count follows also when the check has reported other kinds.
    {"field_access_int_count", FieldQuery<[](Handler h, Field f) {
         // The check is there for its report and does not change the answer: a field with 2 ints
         // and 1 string still counts 2. The "field_get_int_count" row gives the same number
         // without the check.
         v3d_CUtilQlmAccess::CheckOnlyInt(h, f);
         return f != nullptr ? Count(f->m_Ints) : 0;
     }>},
    {"field_access_float_count", FieldQuery<[](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyFloat(h, f);
         return f != nullptr ? Count(f->m_Floats) : 0;
     }>},
    {"field_access_str_count", FieldQuery<[](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyStr(h, f);
         return f != nullptr ? Count(f->m_Strs) : 0;
     }>},
    {"field_access_chunk_count", FieldQuery<[](Handler h, Field f) {
         v3d_CUtilQlmAccess::CheckOnlyChunk(h, f);
         return f != nullptr ? Count(f->m_Chunks) : 0;
     }>},
};

/// The set-at commands: the array grows to index + 1 values, the new ones neutral, then the value at
/// the index is replaced. A negative index, the largest int (whose count no int holds) and, since the
/// index comes from data, one more than a creating path's reach past the end do nothing.
template <class A, class T>
void SetAtGrowing(A& values, int index, const T& value) {
    if (index < 0 || index == std::numeric_limits<int>::max()) return;
    // With 3 values, index 3 lies at distance 0 and appends one value, and the highest index let
    // through is 3 + `v3d_UtilQlmCreateReach`. Without this limit a single large index from data
    // would make the array allocate up to that size.
    if ((long long)index - values.GetCount() > v3d_UtilQlmCreateReach) return;
    values.SetAtGrow(index, value);
}

/// Puts the value at the index, the later ones moving up; the index must lie within 0 to the count.
template <class A, class T>
void InsertAt(A& values, int index, T value) {
    // `value` is taken by copy, so it stays valid when appending moves the array's storage. The
    // iterators below are fetched after this line for the same reason.
    values.PushBack(std::move(value));
    // Turns the appended value into its place: inserting x at 1 into a, b, c gives a, b, c, x
    // after the append and a, x, b, c after the rotation. With the index equal to the old count
    // the first range is empty and x stays last.
    std::rotate(values.begin() + index, values.end() - 1, values.end());
}

}  // namespace

v3d_CModQlmData::v3d_CModQlmData() noexcept = default;

v3d_CModQlmData::~v3d_CModQlmData() = default;

void v3d_CModQlmData::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    // The selection and the index are stored along with the tree, because a select and the
    // commands that depend on it arrive as separate calls.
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

    // The sources are taken in the order actor, resource, file, and both loads begin with `Reset`,
    // so the last one named decides the tree, even when it cannot be loaded. With "res" and "file"
    // both given, the count is 2 and the resource's tree is already gone when the report is made.
    int sources = 0;
    v3d_CFrmActor* source = v3d_FrmFindActorReq(scope, GetName(), srcActor);
    // An actor without a command is no source: it is neither asked nor counted.
    if (source != nullptr && !srcCmd.IsEmpty()) {
        const v3d_CFrmActorHold hold(source);
        // The source hands over a pointer. If it is an actor of this same class and the command is
        // "get_root", both actors hold one tree, and an edit through either shows in the other.
        m_root = source->chunkCall(GetName(), this, srcCmd);
        // What counts is that the source was asked, not that it delivered a tree.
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
    // The report does not stop the set-up; the actor is registered all the same and keeps the tree
    // of the last source.
    if (sources > 1) ReportError(kMultipleInit, GetName());

    cfg.Register(m_entry);
    m_index = 0;
    // Zero replaces whatever format the loading above left behind, so a "store_file" sent right
    // after set-up passes 0 on to the writer.
    m_format = 0;
}

// `Reset` and "set_root" need this as well as the selects: a field or chunk pointer kept from the
// replaced tree would let later commands edit nodes that `m_root` no longer reaches.
void v3d_CModQlmData::ClearSelection() noexcept {
    m_field = nullptr;
    m_chunk = nullptr;
    m_index = 0;
}

// Both loads start here, before they know whether their source can be opened. A failed load
// therefore leaves the actor empty and not with its earlier tree.
void v3d_CModQlmData::Reset() noexcept {
    m_format = 0;
    m_root = nullptr;
    ClearSelection();
}

// The index has to be sent after the select. Selecting a field, then "select_idx" with 2, then
// "field_get_int_at" asks for the third int; with the first two commands swapped, the index is
// back at 0 and the first int is read.
void v3d_CModQlmData::SelectField(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create) {
    // Clearing before the lookup means that a path which is not found leaves nothing selected, not
    // the previous node.
    ClearSelection();
    m_field = v3d_UtilQlmPathFieldTree(GetMsgHandler(), loc, m_root, path, required, create);
}

// The counterpart for chunks. It clears `m_field` too, so after it "field_is_existing" answers 0
// even though a chunk was found.
void v3d_CModQlmData::SelectChunk(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create) {
    ClearSelection();
    m_chunk = v3d_UtilQlmPathChunkTree(GetMsgHandler(), loc, m_root, path, required, create);
}

// The common end of both loads. Nothing is returned or tested here: the tree arrives in `m_root`,
// and the callers have already set that to null and `m_format` to 0.
void v3d_CModQlmData::LoadStream(const v3d_CUtilStr& loc, v3d_CUtilStream* stream) {
    v3d_UtilQlmLoadChunk(GetMsgHandler(), loc, stream, true, m_format, m_root);
}

void v3d_CModQlmData::LoadRes(const v3d_CUtilStr& loc, const v3d_CUtilStr& name) {
    Reset();
    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    // An empty name works as a plain reset, since the old tree has been dropped by now. The same
    // holds when there is no environment or no resource manager.
    if (name.IsEmpty() || resMgr == nullptr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    resMgr->GetResource(stream, final, nullptr, loc, name, true, v3d_DrvResGenerosity::WantFinal);
    // A null stream is the one sign of failure looked at; the root then stays null.
    if (!stream) return;
    LoadStream(loc, stream.Get());
    stream->Close();
}

void v3d_CModQlmData::LoadFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path) {
    Reset();
    // As with resources, "load_file" with an empty path just empties the actor.
    if (path.IsEmpty()) return;
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file = new v3d_CUtilCachedFile(GetMsgHandler(), loc, {}, path, kLoadFlags);
    // If the file did not open, the root stays null from `Reset`. `Close` is called in both cases.
    if (file->IsOpen()) LoadStream(loc, file.Get());
    file->Close();
}

// Storing changes neither the tree nor the cursor, so it can be sent in the middle of a series of
// edits. `loc` is the place used for reports, the sender's name when the request came as a
// command.
void v3d_CModQlmData::StoreFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path) {
    const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
        new v3d_CUtilCachedVolatileFile(GetMsgHandler(), loc, {}, path, kStoreFlags);
    // The format passed on is the current `m_format`, so "set_qlmformat" has to come before the
    // store, and after any load, because loads reset it.
    if (file->IsOpen()) v3d_UtilQlmStoreChunk(GetMsgHandler(), loc, file.Get(), true, m_format, m_root.Get());
    file->Close();
}

int v3d_CModQlmData::intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModQlmData;
    static constexpr v3d_FrmValueRow<Self, int> kField[] = {
        {"field_is_existing", [](Self& self, v3d_FrmCaller) { return self.m_field ? 1 : 0; }},
        {"field_access_int",
         [](Self& self, v3d_FrmCaller) {
             // The "access" rows hand over the message handler, so a field that does not fit can
             // be reported. The "get" rows have no handler and answer quietly.
             return v3d_CUtilQlmAccess::GetInt(self.GetMsgHandler(), self.m_field.Get(), 0);
         }},
        {"field_get_int_at",
         [](Self& self, v3d_FrmCaller) {
             // An answer of 0 may be a stored 0 or may mean that no field is selected;
             // "field_is_existing" and "field_get_int_count" tell these apart.
             return self.m_field ? v3d_UtilQlmGetAt(self.m_field->m_Ints, self.m_index, 0) : 0;
         }},
    };
    static constexpr v3d_FrmValueRow<Self, int> kChunk[] = {
        {"chunk_is_existing", [](Self& self, v3d_FrmCaller) { return self.m_chunk ? 1 : 0; }},
        {"chunk_get_field_count",
         [](Self& self, v3d_FrmCaller) { return self.m_chunk ? self.m_chunk->m_Fields.GetCount() : 0; }},
    };
    const v3d_FrmCaller caller{info, sender};
    int answer = 0;
    // The tables are tried from left to right and the first match ends the search. No command
    // appears in two of them, so their order does not affect an answer.
    if (v3d_FrmRunValue(kField, *this, caller, cmd, answer) ||
        v3d_FrmRunValue(kFieldIntQueries, *this, caller, cmd, answer) ||
        v3d_FrmRunValue(kChunk, *this, caller, cmd, answer))
        return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModQlmData::floatCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModQlmData;
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"field_access_float",
         [](Self& self, v3d_FrmCaller) {
             // 0.0f is the fallback handed to the access function and also what the row below
             // answers without a selected field.
             return v3d_CUtilQlmAccess::GetFloat(self.GetMsgHandler(), self.m_field.Get(), 0.0f);
         }},
        {"field_get_float_at",
         [](Self& self, v3d_FrmCaller) {
             return self.m_field ? v3d_UtilQlmGetAt(self.m_field->m_Floats, self.m_index, 0.0f) : 0.0f;
         }},
    };
    float answer = 0.0f;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModQlmData::strCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModQlmData;
    using Str = v3d_CUtilStr;
    static constexpr v3d_FrmValueRow<Self, Str> kRows[] = {
        {"get_qlmformat", [](Self& self, v3d_FrmCaller) { return v3d_UtilQlmFormatToStr(self.m_format); }},
        {"field_access_str",
         [](Self& self, v3d_FrmCaller) {
             return v3d_CUtilQlmAccess::GetStr(self.GetMsgHandler(), self.m_field.Get(), {});
         }},
        {"field_get_str_at",
         [](Self& self, v3d_FrmCaller) {
             return self.m_field ? v3d_UtilQlmGetAt(self.m_field->m_Strs, self.m_index, {}) : Str();
         }},
        {"field_get_info", [](Self& self, v3d_FrmCaller) { return v3d_UtilQlmGetInfo(self.m_field.Get()); }},
        {"field_get_name", [](Self& self, v3d_FrmCaller) { return self.m_field ? self.m_field->m_Name : Str(); }},
        {"chunk_get_info", [](Self& self, v3d_FrmCaller) { return v3d_UtilQlmGetInfo(self.m_chunk.Get()); }},
        {"chunk_get_field_name_at",
         [](Self& self, v3d_FrmCaller) {
             // The null pointer stands for two cases here, no selected chunk and no field from
             // `GetAt`, and both end in an empty name.
             const v3d_CUtilQlmField* field = self.m_chunk ? self.m_chunk->m_Fields.GetAt(self.m_index) : nullptr;
             return field != nullptr ? field->m_Name : Str();
         }},
    };
    Str answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_CUtilQlmChunkPtr v3d_CModQlmData::chunkCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModQlmData;
    using Chunk = v3d_CUtilQlmChunkPtr;
    // These rows answer pointers, not copies. A chunk from "chunk_get_selected" or "get_root" is
    // the very one held here, so a change made through it shows in this tree.
    static constexpr v3d_FrmValueRow<Self, Chunk> kRows[] = {
        {"field_access_chunk",
         [](Self& self, v3d_FrmCaller) -> Chunk {
             return v3d_CUtilQlmAccess::GetChunk(self.GetMsgHandler(), self.m_field.Get());
         }},
        {"field_get_chunk_at",
         [](Self& self, v3d_FrmCaller) -> Chunk {
             return self.m_field ? self.m_field->m_Chunks.GetAt(self.m_index) : nullptr;
         }},
        {"chunk_get_selected", [](Self& self, v3d_FrmCaller) -> Chunk { return self.m_chunk; }},
        {"get_root", [](Self& self, v3d_FrmCaller) -> Chunk { return self.m_root; }},
    };
    Chunk answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::chunkCall(info, sender, cmd);
}

void v3d_CModQlmData::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModQlmData;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset", [](Self& self, v3d_FrmCaller) { self.m_root = nullptr; }},
        {"field_reset", [](Self& self, v3d_FrmCaller) { v3d_CUtilQlmAccess::Clear(self.m_field.Get()); }},
        {"field_insert_chunk_empty_at",
         [](Self& self, v3d_FrmCaller) {
             v3d_CUtilQlmField* field = self.m_field.Get();
             // The index may equal the count, which appends: with 2 chunks, index 2 puts the new
             // one last, while 3 or a negative index does nothing. The test also keeps the range
             // that `InsertAt` requires.
             if (field != nullptr && self.m_index >= 0 && self.m_index <= field->m_Chunks.GetCount())
                 InsertAt(field->m_Chunks, self.m_index, QlmChunk_New());
         }},
        {"field_delete_chunk_at",
         [](Self& self, v3d_FrmCaller) {
             v3d_CUtilQlmField* field = self.m_field.Get();
             // Here the count itself is out of range: with 2 chunks, index 2 removes nothing.
             if (field != nullptr && field->m_Chunks.IsValidIdx(self.m_index)) field->m_Chunks.RemoveAt(self.m_index);
         }},
        {"reset_field",
         [](Self& self, v3d_FrmCaller) {
             // Despite the command's name, this empties the selected chunk of all its fields. The
             // command that clears a selected field is "field_reset".
             if (v3d_CUtilQlmChunk* chunk = self.m_chunk.Get()) chunk->m_Fields.RemoveAll();
         }},
        {"chunk_insert_field_at",
         [](Self& self, v3d_FrmCaller) {
             v3d_CUtilQlmChunk* chunk = self.m_chunk.Get();
             if (chunk == nullptr) return;
             // Unlike the insertion of chunks, an index out of range is moved to the nearest end:
             // with 3 fields, -5 inserts at 0 and 9 inserts at 3.
             const int at = std::clamp(self.m_index, 0, chunk->m_Fields.GetCount());
             // The new field does not become the selected one; the chunk stays selected and the
             // index keeps its value.
             InsertAt(chunk->m_Fields, at, v3d_CUtilQlmFieldPtr(new v3d_CUtilQlmField));
         }},
        {"chunk_delete_field_at",
         [](Self& self, v3d_FrmCaller) {
             v3d_CUtilQlmChunk* chunk = self.m_chunk.Get();
             // A negative index counts as 0, so -1 removes the first field. One that is too large
             // is not pulled back: with 3 fields, index 3 removes nothing.
             const int at = std::max(self.m_index, 0);
             if (chunk != nullptr && chunk->m_Fields.IsValidIdx(at)) chunk->m_Fields.RemoveAt(at);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModQlmData::callInt(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, int param) {
    using Self = v3d_CModQlmData;
    // "select_idx" stores any int unchecked, so each row that uses the index has to deal with its
    // range itself. Some ignore a bad index, some clamp it, and the set commands grow the array.
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"select_idx", [](Self& self, v3d_FrmCaller, int index) { self.m_index = index; }},
        {"field_assign_int",
         [](Self& self, v3d_FrmCaller, int v) { v3d_CUtilQlmAccess::SetInt(self.m_field.Get(), v); }},
        {"field_set_int_at",
         [](Self& self, v3d_FrmCaller, int v) {
             // The test is needed because the array is reached through the field.
             // "field_assign_int" does without the index and passes the pointer on even when it is
             // null.
             if (self.m_field) SetAtGrowing(self.m_field->m_Ints, self.m_index, v);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void v3d_CModQlmData::callFloat(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, float param) {
    using Self = v3d_CModQlmData;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"field_assign_float",
         [](Self& self, v3d_FrmCaller, float v) { v3d_CUtilQlmAccess::SetFloat(self.m_field.Get(), v); }},
        {"field_set_float_at",
         [](Self& self, v3d_FrmCaller, float v) {
             // Setting 1.5 at index 2 of an empty array leaves 0, 0, 1.5.
             if (self.m_field) SetAtGrowing(self.m_field->m_Floats, self.m_index, v);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModQlmData::callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                              const v3d_CUtilStr& param) {
    using Self = v3d_CModQlmData;
    using Text = const v3d_CUtilStr&;
    using Caller = v3d_FrmCaller;
    // Each select names the chunk or the field at a path, required or not, made when missing or not.
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"select_field_opt",        [](Self& self, Caller c, Text p) { self.SelectField(Loc(c), p, false, false); }},
        {"select_field_req",        [](Self& self, Caller c, Text p) { self.SelectField(Loc(c), p, true, false); }},
        {"select_field_opt_create", [](Self& self, Caller c, Text p) { self.SelectField(Loc(c), p, false, true); }},
        {"select_field_req_create", [](Self& self, Caller c, Text p) { self.SelectField(Loc(c), p, true, true); }},
        {"select_chunk_opt",        [](Self& self, Caller c, Text p) { self.SelectChunk(Loc(c), p, false, false); }},
        {"select_chunk_req",        [](Self& self, Caller c, Text p) { self.SelectChunk(Loc(c), p, true, false); }},
        {"select_chunk_opt_create", [](Self& self, Caller c, Text p) { self.SelectChunk(Loc(c), p, false, true); }},
        {"select_chunk_req_create", [](Self& self, Caller c, Text p) { self.SelectChunk(Loc(c), p, true, true); }},
        {"field_assign_str",        [](Self& self, Caller, Text p) { v3d_CUtilQlmAccess::SetStr(self.m_field.Get(), p); }},
        {"field_set_str_at",        [](Self& self, Caller, Text p) { if (self.m_field) SetAtGrowing(self.m_field->m_Strs, self.m_index, p); }},
        {"field_set_name",          [](Self& self, Caller, Text p) { if (self.m_field) self.m_field->m_Name = p; }},
        {"field_set_info",          [](Self& self, Caller, Text p) { if (self.m_field) self.m_field->m_Info = p; }},
        {"chunk_set_info",          [](Self& self, Caller, Text p) { if (self.m_chunk) self.m_chunk->m_Info = p; }},
        {"load_res",                [](Self& self, Caller c, Text p) { self.LoadRes(Loc(c), p); }},
        {"load_file",               [](Self& self, Caller c, Text p) { self.LoadFile(Loc(c), p); }},
        {"store_file",              [](Self& self, Caller c, Text p) { self.StoreFile(Loc(c), p); }},
        {"set_qlmformat",           [](Self& self, Caller c, Text p) {
            // Zero stands for an unknown name and is stored before the test, so a wrong name also
            // discards the format that was set before.
            self.m_format = v3d_UtilQlmStrToFormat(p);
            if (self.m_format == 0) self.ReportError(kUnknownFormat, Loc(c), p);
        }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModQlmData::callChunk(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                v3d_CUtilQlmChunk* param) {
    using Self = v3d_CModQlmData;
    static constexpr v3d_FrmCmdRow<Self, v3d_CUtilQlmChunk*> kRows[] = {
        {"field_assign_chunk",
         [](Self& self, v3d_FrmCaller, v3d_CUtilQlmChunk* chunk) {
             v3d_CUtilQlmAccess::SetChunk(self.m_field.Get(), chunk);
         }},
        {"field_set_chunk_at",
         [](Self& self, v3d_FrmCaller, v3d_CUtilQlmChunk* chunk) {
             // The array stores counted pointers, so the raw pointer is wrapped first. The given
             // chunk itself goes in, not a copy, and may belong to another tree at the same time.
             if (self.m_field) SetAtGrowing(self.m_field->m_Chunks, self.m_index, v3d_CUtilQlmChunkPtr(chunk));
         }},
        {"set_root",
         [](Self& self, v3d_FrmCaller, v3d_CUtilQlmChunk* chunk) {
             // The new root is shared with whoever sent it. In contrast to a load, `m_format` is
             // kept, so a later store still uses the format set earlier.
             self.m_root = chunk;
             self.ClearSelection();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callChunk(info, sender, cmd, param);
}
