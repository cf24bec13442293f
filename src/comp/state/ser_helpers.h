/// The helpers through which every `Serialize` body writes and reads its state.
///
/// One body serves both directions: the two-way helpers take a reference to the member and write it
/// or read into it, as the context's `IsWriting` says, so that reading consumes exactly what writing
/// produced. Plain values go through `v3d_CompSer`, which takes any number of them in order:
///
///     void v3d_CModCoreTimer::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
///         SerializeBase(ctx, info);
///         v3d_CompSer(ctx, GetName(), m_Delay, m_Repeat, m_Cmd, m_Params);  // float, bool, string, chunk
///         v3d_CompSerObj(ctx, GetName(), m_Child, true);                   // owns the child's content
///         v3d_CompSerObjRef(ctx, GetName(), m_Env);                        // an object both sides know
///     }
///
/// `v3d_CompSer` knows bool, int, float, enums (as int), strings, Quilm chunks and fields, string sets
/// and arrays of any of these (a count, then the elements). A class with a value type of its own adds
/// an overload `v3d_CompSerValue(ctx, info, T&)` beside that type.
///
/// Objects: a strong reference (`strong` true) stores the object's content with the first strong
/// occurrence; a weak one only names it, and some strong occurrence must write it, which `CheckDone`
/// verifies. Objects read are re-created through the context's factory by their type strings and held
/// by the context; an object of the wrong class is thrown as the wrong-type error. Sub-objects carry no
/// type strings: the reader constructs the class it expects where it stands.
///
/// Every failure throws (comp/state/ser_ctx.h); info names the serializing component in errors.
#pragma once

#include <type_traits>

#include "comp/core/comp_obj.h"
#include "comp/state/ser_ctx.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/set.h"
#include "util/quilm/tree.h"

// One-way helpers.

void v3d_CompSerWriteBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, bool value);
/// Any non-zero byte is true.
bool v3d_CompSerReadBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
void v3d_CompSerWriteInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int value);
int v3d_CompSerReadInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
void v3d_CompSerWriteFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, float value);
float v3d_CompSerReadFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
void v3d_CompSerWriteStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_CUtilStr& value);
v3d_CUtilStr v3d_CompSerReadStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
void v3d_CompSerReadChunk(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmChunk>& chunk);
void v3d_CompSerReadField(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmField>& field);
/// The count, then each string in the set's order.
void v3d_CompSerWriteStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_CUtilSet<v3d_CUtilStr>& set);
/// Empties the set, then inserts what was written.
void v3d_CompSerReadStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilSet<v3d_CUtilStr>& set);

/// An object both sides register before anything else, in the same order: registered, written as
/// its id and counted as written. Reading records the given object under the id read.
void v3d_CompSerWriteKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object);
void v3d_CompSerReadKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object);
/// A reference to an object the context already knows, by id alone; an error for an unknown one.
void v3d_CompSerWriteObjRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object);
v3d_CCompObj* v3d_CompSerReadObjRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

/// An object element: the id, the type strings when the object is new, the tag, the content when the
/// tag says so. An empty type name of a new object is an error.
void v3d_CompSerWriteObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompSerObj* object, bool strong);
/// The object read (null for a null reference, or when the type strings create nothing).
v3d_CUtilPtr<v3d_CCompSerObj> v3d_CompSerReadObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

/// Writes nothing; reading replaces the held handler with the context's.
void v3d_CompSerMsgHandler(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilMsgHandler>& held);

// Two-way values.

void v3d_CompSerBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, bool& value);
void v3d_CompSerInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int& value);
void v3d_CompSerFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, float& value);
void v3d_CompSerStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilStr& value);
void v3d_CompSerChunk(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmChunk>& chunk);
void v3d_CompSerField(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmField>& field);
void v3d_CompSerStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilSet<v3d_CUtilStr>& set);
/// A count of elements that follow, each at least minBytesEach bytes long; reading checks it against
/// the bytes left in the stream.
void v3d_CompSerCount(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int& count, int minBytesEach = 1);
/// Both sides register the object as a known object.
void v3d_CompSerKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object);

inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, bool& v) {
    v3d_CompSerBool(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int& v) {
    v3d_CompSerInt(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, float& v) {
    v3d_CompSerFloat(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilStr& v) {
    v3d_CompSerStr(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmChunk>& v) {
    v3d_CompSerChunk(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CUtilQlmField>& v) {
    v3d_CompSerField(ctx, info, v);
}
inline void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilSet<v3d_CUtilStr>& v) {
    v3d_CompSerStrSet(ctx, info, v);
}
template <class E>
requires std::is_enum_v<E>
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, E& v) {
    int n = static_cast<int>(v);
    v3d_CompSerInt(ctx, info, n);
    v = static_cast<E>(n);
}
/// The count, then each element; reading replaces the array's elements.
template <class T>
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilArray<T>& values) {
    int count = values.GetCount();
    v3d_CompSerCount(ctx, info, count);
    if (!ctx.IsWriting()) {
        values.Clear();
        values.SetCount(count);
    }
    for (T& value : values) v3d_CompSerValue(ctx, info, value);
}

/// Each value in order, both ways.
template <class... V>
void v3d_CompSer(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, V&... values) {
    (v3d_CompSerValue(ctx, info, values), ...);
}

// Two-way objects.

/// An object element for a counted member of a serializable class T; reading checks the class.
template <class T>
void v3d_CompSerObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<T>& held, bool strong) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObj(ctx, info, held.Get(), strong);
    } else {
        const v3d_CUtilPtr<v3d_CCompSerObj> read = v3d_CompSerReadObj(ctx, info);
        held = v3d_CompObjCast<T>(nullptr, info, read.Get());
    }
}

/// A reference to a known object held by a counted member; reading checks the class.
template <class T>
void v3d_CompSerObjRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<T>& held) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObjRef(ctx, info, held.Get());
    } else {
        held = v3d_CompObjCast<T>(nullptr, info, v3d_CompSerReadObjRef(ctx, info));
    }
}

/// A sub-object element of an object the holder owns: the id, the tag and, when the tag says so, the
/// content as the object's own `Serialize(ctx, info)` writes it (T need not be a `v3d_CCompSerObj`).
template <class T>
void v3d_CompSerWriteSubObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, T* object, bool strong) {
    ctx.WriteMarker(info, v3d_CompSerMark::SubObjBegin);
    ctx.BeginObj(info, object);
    if (ctx.MustWriteContent(info, object, strong)) {
        const v3d_CCompSerCtx::NestLevel level(ctx, v3d_CCompSerCtx::NestLevel::Kind::Obj);
        object->Serialize(ctx, info);
    }
    ctx.WriteMarker(info, v3d_CompSerMark::SubObjEnd);
}

/// Reads a sub-object element: a known id gives its object, which must be a T; a new id gives the
/// object make() constructs, registered under the id; the content is read when the tag says so.
template <class T, class Make>
v3d_CUtilPtr<T> v3d_CompSerReadSubObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Make make) {
    ctx.ReadMarker(info, v3d_CompSerMark::SubObjBegin);
    const int id = ctx.ReadId();
    v3d_CUtilPtr<T> object;
    if (ctx.IsIdKnown(info, id)) {
        object = v3d_CompObjCast<T>(nullptr, info, ctx.GetObjById(info, id));
    } else {
        object = make();
        ctx.RegisterObjId(info, id, object.Get());
    }
    if (ctx.ReadStrongTag(info)) {
        if (!object) v3d_CompSerThrowStrongTag(info);
        const v3d_CCompSerCtx::NestLevel level(ctx, v3d_CCompSerCtx::NestLevel::Kind::Obj);
        object->Serialize(ctx, info);
    }
    ctx.ReadMarker(info, v3d_CompSerMark::SubObjEnd);
    return object;
}
template <class T>
v3d_CUtilPtr<T> v3d_CompSerReadSubObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return v3d_CompSerReadSubObj<T>(ctx, info, [] { return new T; });
}

/// Both ways for a counted member held as a sub-object; make() constructs the object when reading.
template <class T, class Make>
void v3d_CompSerSubObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<T>& held, bool strong, Make make) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteSubObj(ctx, info, held.Get(), strong);
    } else {
        held = v3d_CompSerReadSubObj<T>(ctx, info, make);
    }
}
template <class T>
void v3d_CompSerSubObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<T>& held, bool strong) {
    v3d_CompSerSubObj(ctx, info, held, strong, [] { return new T; });
}
