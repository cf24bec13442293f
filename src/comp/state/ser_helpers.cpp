/*
 * Moves values, strings and object references between components and a stream, through one context
 * that holds the stream, the direction and the table of object ids. Plain numbers go out as bare
 * bytes with no tag, so a reader must ask for the same values in the same order as the writer gave
 * them. The two-way functions choose the direction by IsWriting and pass on to a one-way function
 * or straight to the context. The object functions share the id table, and a reader's steps must
 * mirror its writer's one by one.
 */
#include "comp/state/ser_helpers.h"

#include <cstdint>

#include "comp/core/factory.h"
#include "util/stream/stream_value.h"

namespace {

constexpr v3d_UtilMsgDef kNoObjType{"comp/state/comp_ser.no_obj_type",
                                    "[0:]Serialization write: Referenced object of type \"[1]\" has no type string."};

// A string element is at least its marker and its id.
constexpr int kMinStrBytes = 5;

}  // namespace

void v3d_CompSerWriteBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, bool value) {
    v3d_UtilStreamWriteU8(*ctx.GetWriteStream(), value ? 1 : 0);
}

bool v3d_CompSerReadBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    return v3d_UtilStreamReadU8(*ctx.GetReadStream()) != 0;
}

// The bit pattern travels as four bytes, high byte first, so negative values survive the trip: -1
// goes out as FF FF FF FF and the cast in v3d_CompSerReadInt turns it back into -1.
void v3d_CompSerWriteInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, int value) {
    v3d_UtilStreamWriteU32BE(*ctx.GetWriteStream(), static_cast<std::uint32_t>(value));
}

int v3d_CompSerReadInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    return static_cast<int>(v3d_UtilStreamReadU32BE(*ctx.GetReadStream()));
}

void v3d_CompSerWriteFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, float value) {
    v3d_UtilStreamWriteF32BE(*ctx.GetWriteStream(), value);
}

float v3d_CompSerReadFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    return v3d_UtilStreamReadF32BE(*ctx.GetReadStream());
}

void v3d_CompSerWriteStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, const v3d_CUtilStr& value) {
    ctx.WriteStr(value);
}

v3d_CUtilStr v3d_CompSerReadStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    return ctx.ReadStr();
}

void v3d_CompSerReadChunk(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CUtilQlmChunk>& chunk) {
    chunk = ctx.ReadChunk();
}

void v3d_CompSerReadField(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CUtilQlmField>& field) {
    field = ctx.ReadField();
}

void v3d_CompSerWriteStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_CUtilSet<v3d_CUtilStr>& set) {
    ctx.WriteCount(info, set.GetCount());
    for (const v3d_CUtilStr& s : set) ctx.WriteStr(s);
}

void v3d_CompSerReadStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilSet<v3d_CUtilStr>& set) {
    // Emptied before the count is read, so a count that is refused with an exception leaves the
    // set empty and not with its old strings.
    set.RemoveAll();
    // The minimum size lets the context refuse an impossible count before the loop starts: a count
    // of 1000 needs at least 5000 bytes still in the stream.
    const int count = ctx.ReadCount(info, kMinStrBytes);
    // A string that occurs twice is still taken from the stream, which keeps the position right
    // for what follows; the set holds it once.
    for (int i = 0; i < count; ++i) set.InsertUnique(ctx.ReadStr());
}

// Registering gives the object its id, which the reader pairs with its own object in
// v3d_CompSerReadKnownObj. No content is written here, so the object is marked as written to keep
// the final check from waiting for a strong occurrence.
void v3d_CompSerWriteKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object) {
    ctx.WriteId(ctx.RegisterNewObj(info, object));
    ctx.MarkWritten(info, object);
}

// The id comes from the stream but the object from the caller. A different order of calls than on
// the writing side would therefore tie ids to the wrong objects.
void v3d_CompSerReadKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object) {
    ctx.RegisterObjId(info, ctx.ReadId(), object);
}

void v3d_CompSerWriteObjRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object) {
    ctx.WriteId(ctx.GetObjId(info, object));
    ctx.MarkWritten(info, object);
}

// Hands out the context's object as a plain pointer of the base class; v3d_CompSerObjRef checks
// the class and takes the counted reference.
v3d_CCompObj* v3d_CompSerReadObjRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return ctx.GetObjById(info, ctx.ReadId());
}

void v3d_CompSerWriteObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompSerObj* object, bool strong) {
    ctx.WriteMarker(info, v3d_CompSerMark::ObjBegin);
    // True for an object that occurs for the first time, and then the type strings must follow.
    // The reader makes the same choice with IsIdKnown, so the two answers have to agree or the
    // strings would be taken for the tag.
    if (ctx.BeginObj(info, object)) {
        v3d_CUtilStr typeName, typeVersion;
        object->GetCompType(typeName, typeVersion);
        // The reader could create nothing from an empty name, so the write ends here. The begin
        // marker is already in the stream by then, which leaves an incomplete element behind.
        if (typeName.IsEmpty()) v3d_CompSerThrow(kNoObjType, info, v3d_CompGetTypeName(object));
        ctx.WriteStr(typeName);
        ctx.WriteStr(typeVersion);
    }
    // Puts the tag into the stream and answers whether the content follows it. An object first
    // named weakly gets its type strings then and its content at a later strong occurrence.
    if (ctx.MustWriteContent(info, object, strong)) {
        // The nesting level lasts for the Serialize call alone; its scope closes before the end
        // marker, and also when Serialize throws.
        const v3d_CCompSerCtx::NestLevel level(ctx, v3d_CCompSerCtx::NestLevel::Kind::Obj);
        object->Serialize(ctx, info);
    }
    ctx.WriteMarker(info, v3d_CompSerMark::ObjEnd);
}

// Finds or creates the object first and fills it afterwards. With id 7 first read as weak, the
// object is created and stays unfilled; a later strong element with id 7 finds the same object and
// reads the content into it.
v3d_CUtilPtr<v3d_CCompSerObj> v3d_CompSerReadObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    ctx.ReadMarker(info, v3d_CompSerMark::ObjBegin);
    const int id = ctx.ReadId();
    v3d_CUtilPtr<v3d_CCompSerObj> object;
    if (ctx.IsIdKnown(info, id)) {
        // The cast throws when the id belongs to an object that cannot be serialized, such as a
        // known object of another class.
        object = v3d_CompObjCast<v3d_CCompSerObj>(nullptr, info, ctx.GetObjById(info, id));
    } else {
        const v3d_CUtilStr typeName = ctx.ReadStr();
        const v3d_CUtilStr typeVersion = ctx.ReadStr();
        // Without a handler every creation failure is thrown and ends the load.
        object = v3d_CompCreateTyped<v3d_CCompSerObj>(nullptr, info, ctx.GetFactory(), typeName, typeVersion);
        // Registered before the content is read, because the content may refer back to this object
        // by its id. A null result is registered as well.
        ctx.RegisterObjId(info, id, object.Get());
        // Gives the object the strings it was created from, the pair that v3d_CompSerWriteObj asks
        // for through GetCompType.
        if (object) object->SetCompType(typeName, typeVersion);
    }
    if (ctx.ReadStrongTag(info)) {
        // Without an object nobody can read the content, and the element holds no length by which
        // to skip it.
        if (!object) v3d_CompSerThrowStrongTag(info);
        const v3d_CCompSerCtx::NestLevel level(ctx, v3d_CCompSerCtx::NestLevel::Kind::Obj);
        object->Serialize(ctx, info);
    }
    ctx.ReadMarker(info, v3d_CompSerMark::ObjEnd);
    return object;
}

// Keeps the stream untouched in both directions, so a call may stand anywhere in a Serialize body
// without changing the format.
void v3d_CompSerMsgHandler(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CUtilMsgHandler>& held) {
    if (!ctx.IsWriting()) held = ctx.GetMsgHandler();
}

void v3d_CompSerBool(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, bool& value) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteBool(ctx, info, value);
    } else {
        value = v3d_CompSerReadBool(ctx, info);
    }
}

void v3d_CompSerInt(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int& value) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteInt(ctx, info, value);
    } else {
        value = v3d_CompSerReadInt(ctx, info);
    }
}

void v3d_CompSerFloat(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, float& value) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteFloat(ctx, info, value);
    } else {
        value = v3d_CompSerReadFloat(ctx, info);
    }
}

void v3d_CompSerStr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilStr& value) {
    if (ctx.IsWriting()) {
        ctx.WriteStr(value);
    } else {
        value = ctx.ReadStr();
    }
}

void v3d_CompSerChunk(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CUtilQlmChunk>& chunk) {
    if (ctx.IsWriting()) {
        ctx.WriteChunk(chunk.Get());
    } else {
        chunk = ctx.ReadChunk();
    }
}

void v3d_CompSerField(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CUtilQlmField>& field) {
    if (ctx.IsWriting()) {
        ctx.WriteField(field.Get());
    } else {
        field = ctx.ReadField();
    }
}

void v3d_CompSerStrSet(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilSet<v3d_CUtilStr>& set) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteStrSet(ctx, info, set);
    } else {
        v3d_CompSerReadStrSet(ctx, info, set);
    }
}

// When writing, count is left as it is and minBytesEach plays no part. When reading, a count of
// 300 with 4 bytes each needs 1200 bytes left; give the true minimum, as a larger one would refuse
// valid data.
void v3d_CompSerCount(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int& count, int minBytesEach) {
    if (ctx.IsWriting()) {
        ctx.WriteCount(info, count);
    } else {
        count = ctx.ReadCount(info, minBytesEach);
    }
}

void v3d_CompSerKnownObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* object) {
    if (ctx.IsWriting()) {
        v3d_CompSerWriteKnownObj(ctx, info, object);
    } else {
        v3d_CompSerReadKnownObj(ctx, info, object);
    }
}
