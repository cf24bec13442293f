/// Reading and writing one Quilm field: kind predicates, reporting checks, typed getters and setters.
///
/// A field may hold several kinds at once; a reader decides whether that is acceptable through the
/// only-kind tests (nothing of the other three kinds) and the single-value tests (also exactly one
/// value). An int never passes for a float.
///
/// Failure: a null field is never an error: predicates and checks answer false silently and getters
/// give their default. A failed check reports one `v3d_CUtilQlmError` with argument 0 the field's info
/// and argument 1 its name, through `v3d_UtilMsgError` (thrown when the handler is null); the getter
/// then gives its default or an empty array and the caller goes on. Strings and sub-chunks that come
/// out share the tree's, nothing is copied. Setters on a null field do nothing.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/quilm/tree.h"

class v3d_CUtilQlmAccess {
public:
    v3d_CUtilQlmAccess() = delete;

    /// Empties the four arrays.
    static void Clear(v3d_CUtilQlmField* field);
    /// Each leaves exactly the one value in the field, dropping what it held of every kind.
    static void SetInt(v3d_CUtilQlmField* field, int value);
    static void SetFloat(v3d_CUtilQlmField* field, float value);
    static void SetStr(v3d_CUtilQlmField* field, const v3d_CUtilStr& value);
    static void SetChunk(v3d_CUtilQlmField* field, v3d_CUtilQlmChunkPtr value);

    /// All four arrays empty.
    static bool IsEmpty(const v3d_CUtilQlmField* field) noexcept;
    /// Nothing of the other three kinds; any number of this kind, none included.
    static bool IsOnlyInt(const v3d_CUtilQlmField* field) noexcept;
    static bool IsOnlyFloat(const v3d_CUtilQlmField* field) noexcept;
    static bool IsOnlyStr(const v3d_CUtilQlmField* field) noexcept;
    static bool IsOnlyChunk(const v3d_CUtilQlmField* field) noexcept;
    /// Nothing of the other three kinds and exactly one of this kind.
    static bool IsSingleInt(const v3d_CUtilQlmField* field) noexcept;
    static bool IsSingleFloat(const v3d_CUtilQlmField* field) noexcept;
    static bool IsSingleStr(const v3d_CUtilQlmField* field) noexcept;
    static bool IsSingleChunk(const v3d_CUtilQlmField* field) noexcept;

    /// The predicate; when it fails on a field that is there, one report.
    static bool CheckOnlyInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckOnlyFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckOnlyStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckOnlyChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckSingleInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckSingleFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckSingleStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);
    static bool CheckSingleChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);

    // The getters with an info out-parameter set the value to the default first and, when the field
    // is there, the info to the field's info, so that the caller can point later reports at it; for
    // a null field the info keeps what it held.

    static void GetInt(int& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field,
                       int fallback);
    static int GetInt(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, int fallback);
    static void GetFloat(float& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field,
                         float fallback);
    static float GetFloat(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, float fallback);
    static void GetStr(v3d_CUtilStr& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                       const v3d_CUtilQlmField* field, const v3d_CUtilStr& fallback);
    static v3d_CUtilStr GetStr(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field,
                               const v3d_CUtilStr& fallback);
    /// 0 is false, any other int true; an int other than 0 and 1 is reported and stays true.
    static void GetBool(bool& value, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field,
                        bool fallback);
    static bool GetBool(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, bool fallback);
    /// Null unless the field holds exactly one sub-chunk and nothing else.
    static void GetChunk(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                         const v3d_CUtilQlmField* field);
    static v3d_CUtilQlmChunkPtr GetChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field);

    /// The out array is emptied (its block freed), then receives every value of the kind in order when
    /// the field holds only that kind.
    static void GetIntArray(v3d_CUtilArray<int>& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilQlmField* field);
    static void GetFloatArray(v3d_CUtilArray<float>& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                              const v3d_CUtilQlmField* field);
    static void GetStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilQlmField* field);
    static void GetChunkArray(v3d_CUtilQlmChunkArray& values, v3d_CUtilStr& info, v3d_CUtilMsgHandler* handler,
                              const v3d_CUtilQlmField* field);
};
