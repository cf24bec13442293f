// The handle references of an engine state in a component state stream.
//
// A reference is its context id; the first time an id occurs, the handle's source and name follow;
// then the content tag and, for a strong reference met first, the content. Reading makes the object
// again through the state's creation operations and applies the content through the handle setters.
// A box's bound is written as it is stored: centre, then half extents. Data read is not trusted: a
// count is checked against the bytes left before anything grows, and an unnamed resource, which reads
// back as none, keeps its id as none for the rest of the stream, its content read past.

#include <algorithm>
#include <array>
#include <set>
#include <type_traits>

#include "comp/state/ser_ctx.h"
#include "comp/state/ser_helpers.h"
#include "eng/interf/emp_values.h"
#include "eng/state/inst_imp.h"
#include "eng/state/mode_imp.h"
#include "eng/state/pos_imp.h"
#include "eng/state/res_imp.h"
#include "eng/state/sound_imp.h"
#include "eng/state/state_imp.h"
#include "util/stream/stream.h"

namespace {

using Nest = v3d_CCompSerCtx::NestLevel;

/// The parameter block passes through one fixed buffer in either direction.
constexpr int kParamPiece = 4096;
/// Every reference record is at least an id and a tag.
constexpr int kMinRefBytes = 5;

/// The ids of one stream that stand for no handle (unnamed resources), kept with the context.
class NoneIds final : public v3d_CCompObj {
public:
    // Filled by BeginRead when making a handle gives null, and asked there before the context's
    // own table of ids.
    std::set<int> ids;
};

// Finds the set through the context's object data for the state, so all records of one stream
// share it. On the first call there is none yet, and a new one is attached.
NoneIds& NoneIdsOf(v3d_CCompSerCtx& ctx, v3d_CCompObj* state) {
    if (auto* known = dynamic_cast<NoneIds*>(ctx.GetObjData(state))) return *known;
    v3d_CUtilPtr<NoneIds> made(new NoneIds);
    ctx.SetObjData(state, made.Get());
    return *made;
}

// ---- values

void WriteTransf(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_EngTranslQuatf& t) {
    // Seven floats, translation before rotation, with w last. ReadTransf walks the same list, so a
    // change of order here must be made there too.
    for (const float v : {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w}) v3d_CompSerWriteFloat(ctx, info, v);
}
v3d_EngTranslQuatf ReadTransf(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_EngTranslQuatf t{};
    // A braced list is walked from left to right, which ties each float of the stream to its
    // component.
    for (float* v : {&t.t.x, &t.t.y, &t.t.z, &t.q.x, &t.q.y, &t.q.z, &t.q.w}) *v = v3d_CompSerReadFloat(ctx, info);
    return t;
}
void WriteVec(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, const v3d_EngVec3f& v) {
    // Three floats in the order x, y, z, as ReadVec takes them.
    for (const float c : {v.x, v.y, v.z}) v3d_CompSerWriteFloat(ctx, info, c);
}
v3d_EngVec3f ReadVec(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_EngVec3f v{};
    for (float* c : {&v.x, &v.y, &v.z}) *c = v3d_CompSerReadFloat(ctx, info);
    return v;
}

}  // namespace

// ---- the record shared by every kind

namespace {

/// Writes id, strings when new, tag; answers whether the content must follow.
bool BeginRecord(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngHandle* handle, bool strong) {
    // The strings go out only when the context meets the handle for the first time; a later
    // reference is just id and tag. BeginRead makes the same distinction, and if the two
    // disagreed, every read after that would be out of step.
    if (ctx.BeginObj(info, handle)) {
        v3d_CompSerWriteStr(ctx, info, handle->GetSource());
        v3d_CompSerWriteStr(ctx, info, handle->GetName());
    }
    return ctx.MustWriteContent(info, handle, strong);
}

/// Reads id and strings, making the handle with make(source, name) for a new id; answers the handle
/// (null for none) and whether the content follows. Content for no handle is an error, except for
/// the resource kinds, whose unnamed handles read as none: their content is read past.
template <class H, class Make>
H* BeginRead(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CCompObj* state, bool& content, Make make) {
    // The order is fixed by BeginRecord: id, then the strings if the id is new, then the tag.
    const int id = ctx.ReadId();
    NoneIds& none = NoneIdsOf(ctx, state);
    H* handle = nullptr;
    // Has to come before IsIdKnown, because an id in this set was never registered. Say id 7 is an
    // unnamed texture: its first record has id, two strings and tag, its second only id and tag.
    // Without this test the second would look new, and two strings would be read that are not
    // there.
    if (none.ids.contains(id)) {
        handle = nullptr;
    } else if (ctx.IsIdKnown(info, id)) {
        // The id may have been registered by a record of another kind; the cast checks the type
        // instead of assuming it.
        handle = v3d_CompObjCast<H>(nullptr, info, ctx.GetObjById(info, id));
    } else {
        const v3d_CUtilStr source = v3d_CompSerReadStr(ctx, info);
        const v3d_CUtilStr name = v3d_CompSerReadStr(ctx, info);
        const v3d_CUtilPtr<H> made = make(source, name);
        handle = made.Get();
        if (handle != nullptr) {
            // Registered before the caller reads the content, so a record nested in that content
            // that names the same id finds this handle instead of making a second one.
            ctx.RegisterObjId(info, id, handle);
        } else {
            none.ids.insert(id);
        }
    }
    // Read for every record, also when the handle is none, to keep the stream in step.
    content = ctx.ReadStrongTag(info);
    constexpr bool kSceneObject = std::is_same_v<H, v3d_CEngMode> || std::is_same_v<H, v3d_CEngPos> ||
                                  std::is_same_v<H, v3d_CEngInst> || std::is_same_v<H, v3d_CEngBox> ||
                                  std::is_same_v<H, v3d_CEngSound>;
    // The readers of these five kinds call setters on the handle as soon as content follows,
    // without testing for null, so this must throw first.
    if (kSceneObject && content && handle == nullptr) v3d_CompSerThrowStrongTag(info);
    return handle;
}

}  // namespace

// ---- textures and the definition kinds

void v3d_CEngImpState::WriteTex(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngTex* handle, bool strong) {
    // Content is the play position followed by the playing flag, and ReadTex consumes both even
    // when it has no texture to apply them to.
    if (!BeginRecord(ctx, info, handle, strong)) return;
    v3d_CompSerWriteFloat(ctx, info, handle->GetPos());
    v3d_CompSerWriteBool(ctx, info, handle->IsPlaying());
}
v3d_CEngTex* v3d_CEngImpState::ReadTex(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    bool content = false;
    // The source read from the stream is dropped and info is passed in its place. A texture
    // already known by that name is shared rather than made again, and its playback is then
    // changed by the content.
    v3d_CEngTex* tex = BeginRead<v3d_CEngTex>(
        ctx, info, this, content, [&](const v3d_CUtilStr&, const v3d_CUtilStr& name) { return GetTex(info, name); });
    if (!content) return tex;
    const float pos = v3d_CompSerReadFloat(ctx, info);
    const bool playing = v3d_CompSerReadBool(ctx, info);
    // Only after both values have been read: leaving earlier would make the next record start in
    // the middle of this one.
    if (tex == nullptr) return tex;
    // The position is restored either way; PlayFrom also sets the texture running, while Goto is
    // used for one that was not playing.
    if (playing) {
        tex->PlayFrom(pos);
    } else {
        tex->Goto(pos);
    }
    return tex;
}

// These kinds have no content of their own. The writer therefore ignores the answer of
// BeginRecord, and the reader takes the strong tag from the stream but has nothing to read after
// it.
#define V3D_ENG_STATE_DEF_SER(kind)                                                                            \
    void v3d_CEngImpState::Write##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEng##kind* handle, \
                                       bool strong) {                                                          \
        BeginRecord(ctx, info, handle, strong);                                                                \
    }                                                                                                          \
    v3d_CEng##kind* v3d_CEngImpState::Read##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {             \
        bool content = false;                                                                                  \
        return BeginRead<v3d_CEng##kind>(                                                                      \
            ctx, info, this, content,                                                                          \
            [&](const v3d_CUtilStr&, const v3d_CUtilStr& name) { return Get##kind(info, name); });             \
    }
// Each line needs a Get function of the same name in the state, which shares handles by name.
V3D_ENG_STATE_DEF_SER(Shader)
V3D_ENG_STATE_DEF_SER(Model)
V3D_ENG_STATE_DEF_SER(Wave)
V3D_ENG_STATE_DEF_SER(PosGen)
#undef V3D_ENG_STATE_DEF_SER

// ---- modes

void v3d_CEngImpState::WriteMode(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngMode* handle, bool strong) {
    // Five values follow, in the order in which ReadMode takes them back.
    if (!BeginRecord(ctx, info, handle, strong)) return;
    v3d_CompSerWriteBool(ctx, info, handle->GetEnable());
    v3d_CompSerWriteInt(ctx, info, handle->GetProperty());
    v3d_CompSerWriteFloat(ctx, info, handle->GetPhase());
    v3d_CompSerWriteFloat(ctx, info, handle->GetVel());
    v3d_CompSerWriteFloat(ctx, info, handle->GetTarget());
}
v3d_CEngMode* v3d_CEngImpState::ReadMode(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // Lives until the function returns, so it covers everything read for this mode.
    const Nest nest(ctx, Nest::Kind::Obj);
    bool content = false;
    v3d_CEngMode* mode = BeginRead<v3d_CEngMode>(
        ctx, info, this, content,
        [&](const v3d_CUtilStr& source, const v3d_CUtilStr& name) { return NewMode(source, name); });
    if (!content) return mode;
    // All five are read before the first setter runs, so an error in the stream leaves the mode as
    // NewMode made it.
    const bool enable = v3d_CompSerReadBool(ctx, info);
    const int bits = v3d_CompSerReadInt(ctx, info);
    const float phase = v3d_CompSerReadFloat(ctx, info);
    const float vel = v3d_CompSerReadFloat(ctx, info);
    const float target = v3d_CompSerReadFloat(ctx, info);
    mode->SetEnable(enable);
    mode->SetProperty(bits);
    // The phase is set by a jump and marked as one below, and only then do velocity and target
    // follow.
    mode->JumpPhase(phase);
    // Receivers must not interpolate toward a restored phase.
    mode->MarkJump();
    mode->SetVel(vel);
    mode->SetTarget(target);
    return mode;
}

// ---- positions

namespace {

// Writes the count and then the entries by rising index; ref fetches an entry and write stores it.
// A count of 0 writes just the count. The reading side is a ReadCount followed by a loop over that
// many records.
template <class Ref, class Write>
void WriteList(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, int count, Ref ref, Write write) {
    v3d_CompSerWriteInt(ctx, info, count);
    for (int i = 0; i < count; ++i) write(ref(i));
}

}  // namespace

void v3d_CEngImpState::WritePos(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngPos* handle, bool strong) {
    if (!BeginRecord(ctx, info, handle, strong)) return;
    v3d_CompSerWriteBool(ctx, info, handle->GetEnable());
    // The strength of the outer reference is handed down, here and for the parents, modes and
    // model below.
    WritePosGen(ctx, info, handle->GetPosGen(), strong);
    WriteTransf(ctx, info, handle->GetTransf());
    // Recursion climbs the parent chain. A parent reached a second time, say from two children, is
    // written as a bare reference, because the context already has its id and content.
    WriteList(
        ctx, info, handle->GetParentCount(), [&](int i) { return handle->GetParentAt(i); },
        [&](v3d_CEngPos* parent) { WritePos(ctx, info, parent, strong); });
    WriteList(
        ctx, info, handle->GetModeCount(), [&](int i) { return handle->GetModeAt(i); },
        [&](v3d_CEngMode* mode) { WriteMode(ctx, info, mode, strong); });
    WriteModel(ctx, info, handle->GetModel(), strong);
    v3d_CompSerWriteStr(ctx, info, handle->GetPhys());
    v3d_EngTranslQuatf a{};
    v3d_EngTranslQuatf b{};
    // The two transforms are fetched together, then written one after the other; ReadPos reads
    // them back in the same order.
    handle->GetPhysState(a, b);
    WriteTransf(ctx, info, a);
    WriteTransf(ctx, info, b);
}
v3d_CEngPos* v3d_CEngImpState::ReadPos(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // Parents are read by recursion, so a chain of ten positions has ten of these alive at once in
    // the innermost call.
    const Nest nest(ctx, Nest::Kind::Obj);
    bool content = false;
    // Held by a counted reference, unlike the plain pointers of the other readers, while the
    // nested reads below run.
    const v3d_CUtilPtr<v3d_CEngPos> pos = BeginRead<v3d_CEngPos>(
        ctx, info, this, content,
        [&](const v3d_CUtilStr& source, const v3d_CUtilStr& name) { return NewPos(source, name); });
    if (!content) return pos.Get();
    // Values are applied as they are read, one read per statement, so that the order of the
    // statements is the order of the stream. An error further on leaves the position partly
    // filled.
    pos->SetEnable(v3d_CompSerReadBool(ctx, info));
    pos->SetPosGen(ReadPosGen(ctx, info));
    pos->SetTransf(ReadTransf(ctx, info));
    // Marks the transform just set as a jump, as ReadMode does for a restored phase.
    pos->IncJumpCount();
    // The count is held against the smallest possible record: with 100 bytes left, 21 parents
    // would need at least 105, so such a count cannot be right. This must happen before
    // SetParentCount makes room.
    const int parents = ctx.ReadCount(info, kMinRefBytes);
    pos->SetParentCount(parents);
    // A parent that would close a cycle throws from SetParentAt.
    for (int i = 0; i < parents; ++i) pos->SetParentAt(i, ReadPos(ctx, info));
    const int modes = ctx.ReadCount(info, kMinRefBytes);
    pos->SetModeCount(modes);
    for (int i = 0; i < modes; ++i) pos->SetModeAt(i, ReadMode(ctx, info));
    pos->SetModel(ReadModel(ctx, info));
    pos->SetPhys(v3d_CompSerReadStr(ctx, info));
    // Read into locals because C++ does not fix the order in which arguments are evaluated; two
    // reads inside the call could swap the transforms.
    const v3d_EngTranslQuatf a = ReadTransf(ctx, info);
    const v3d_EngTranslQuatf b = ReadTransf(ctx, info);
    pos->SetPhysStateLocal(a, b);
    return pos.Get();
}

// ---- instances

void v3d_CEngImpState::WriteInst(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngInst* handle, bool strong) {
    // The order below is the format: plain values, the parameter block, single references, then
    // four lists. ReadInst has to be changed along with it.
    if (!BeginRecord(ctx, info, handle, strong)) return;
    v3d_CompSerWriteInt(ctx, info, handle->GetKindBase());
    v3d_CompSerWriteInt(ctx, info, handle->GetIlkInt());
    v3d_CompSerWriteStr(ctx, info, handle->GetIlkStr());
    v3d_CompSerWriteInt(ctx, info, handle->GetGroup());
    const int size = handle->GetParamSize();
    v3d_CompSerWriteInt(ctx, info, size);
    std::array<std::byte, kParamPiece> piece{};
    // A block of 10000 bytes goes out in pieces of 4096, 4096 and 1808, taken at offsets 0, 4096
    // and 8192. An empty block writes only its size.
    for (int offset = 0; offset < size; offset += kParamPiece) {
        const int n = std::min(kParamPiece, size - offset);
        handle->GetParamData(offset, std::span(piece).first(static_cast<std::size_t>(n)));
        ctx.GetWriteStream()->Write(n, piece.data());
    }
    WritePos(ctx, info, handle->GetPos(), strong);
    v3d_CompSerWriteInt(ctx, info, handle->GetProperty());
    WriteModel(ctx, info, handle->GetModel(), strong);
    WriteShader(ctx, info, handle->GetShader(), strong);
    // Textures, texture modes, animation modes and animation positions each carry a count of their
    // own, so any of them may be empty.
    WriteList(
        ctx, info, handle->GetTexCount(), [&](int i) { return handle->GetTexAt(i); },
        [&](v3d_CEngTex* tex) { WriteTex(ctx, info, tex, strong); });
    WriteList(
        ctx, info, handle->GetTexModeCount(), [&](int i) { return handle->GetTexModeAt(i); },
        [&](v3d_CEngMode* mode) { WriteMode(ctx, info, mode, strong); });
    WriteList(
        ctx, info, handle->GetAnimModeCount(), [&](int i) { return handle->GetAnimModeAt(i); },
        [&](v3d_CEngMode* mode) { WriteMode(ctx, info, mode, strong); });
    WriteList(
        ctx, info, handle->GetAnimPosCount(), [&](int i) { return handle->GetAnimPosAt(i); },
        [&](v3d_CEngPos* pos) { WritePos(ctx, info, pos, strong); });
}
v3d_CEngInst* v3d_CEngImpState::ReadInst(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    const Nest nest(ctx, Nest::Kind::Obj);
    bool content = false;
    v3d_CEngInst* inst = BeginRead<v3d_CEngInst>(
        ctx, info, this, content,
        [&](const v3d_CUtilStr& source, const v3d_CUtilStr& name) { return NewInst(source, name); });
    if (!content) return inst;
    inst->SetKindBase(v3d_CompSerReadInt(ctx, info));
    inst->SetIlkInt(v3d_CompSerReadInt(ctx, info));
    inst->SetIlkStr(v3d_CompSerReadStr(ctx, info));
    inst->SetGroup(v3d_CompSerReadInt(ctx, info));
    // Each parameter byte takes one byte of the stream, so the size can be no larger than what is
    // left to read.
    const int size = ctx.ReadCount(info, 1);
    std::array<std::byte, kParamPiece> piece{};
    for (int offset = 0; offset < size; offset += kParamPiece) {
        // The last piece is shorter unless the size is a multiple of the buffer; only these n
        // bytes are handed on, so leftovers of the piece before do not reach the instance.
        const int n = std::min(kParamPiece, size - offset);
        ctx.GetReadStream()->Read(n, piece.data());
        inst->SetParamData(offset, std::span(piece).first(static_cast<std::size_t>(n)));
    }
    // The position comes with its parents, modes and model when their content follows in the
    // stream; otherwise this is a lookup by id.
    inst->SetPos(ReadPos(ctx, info));
    inst->SetProperty(v3d_CompSerReadInt(ctx, info));
    inst->SetModel(ReadModel(ctx, info));
    inst->SetShader(ReadShader(ctx, info));
    // The lists from here on share one pattern: check the count, size the list, then fill it by
    // index. A texture without a name fills its slot with null, so the later indices do not shift.
    const int texs = ctx.ReadCount(info, kMinRefBytes);
    inst->SetTexCount(texs);
    for (int i = 0; i < texs; ++i) inst->SetTexAt(i, ReadTex(ctx, info));
    const int texModes = ctx.ReadCount(info, kMinRefBytes);
    inst->SetTexModeCount(texModes);
    for (int i = 0; i < texModes; ++i) inst->SetTexModeAt(i, ReadMode(ctx, info));
    const int animModes = ctx.ReadCount(info, kMinRefBytes);
    inst->SetAnimModeCount(animModes);
    for (int i = 0; i < animModes; ++i) inst->SetAnimModeAt(i, ReadMode(ctx, info));
    const int animPoss = ctx.ReadCount(info, kMinRefBytes);
    inst->SetAnimPosCount(animPoss);
    // An animation position that already occurred, for instance as the instance's own position, is
    // the same handle again and not a copy.
    for (int i = 0; i < animPoss; ++i) inst->SetAnimPosAt(i, ReadPos(ctx, info));
    return inst;
}

// ---- boxes and sounds

void v3d_CEngImpState::WriteBox(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngBox* handle, bool strong) {
    if (!BeginRecord(ctx, info, handle, strong)) return;
    v3d_CompSerWriteInt(ctx, info, handle->GetIlkInt());
    v3d_CompSerWriteStr(ctx, info, handle->GetIlkStr());
    WritePos(ctx, info, handle->GetPos(), strong);
    // Preset to zero and then filled by GetBounds, which takes them as output references.
    v3d_EngVec3f center{};
    v3d_EngVec3f halfExtents{};
    handle->GetBounds(center, halfExtents);
    WriteVec(ctx, info, center);
    WriteVec(ctx, info, halfExtents);
}
v3d_CEngBox* v3d_CEngImpState::ReadBox(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // Covers the position read below, whose parents nest deeper still.
    const Nest nest(ctx, Nest::Kind::Obj);
    bool content = false;
    v3d_CEngBox* box = BeginRead<v3d_CEngBox>(
        ctx, info, this, content,
        [&](const v3d_CUtilStr& source, const v3d_CUtilStr& name) { return NewBox(source, name); });
    if (!content) return box;
    box->SetIlkInt(v3d_CompSerReadInt(ctx, info));
    box->SetIlkStr(v3d_CompSerReadStr(ctx, info));
    // Set from the returned pointer, which is null for a box without a position; SetPos then sends
    // id 0.
    box->SetPos(ReadPos(ctx, info));
    // Two separate statements, since the order of reads inside one call would not be fixed and
    // centre and half extents could change places.
    const v3d_EngVec3f center = ReadVec(ctx, info);
    const v3d_EngVec3f halfExtents = ReadVec(ctx, info);
    box->SetBounds(center, halfExtents);
    return box;
}

void v3d_CEngImpState::WriteSound(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngSound* handle, bool strong) {
    // The property bits come after the wave and ahead of the play position, so that ReadSound has
    // both in place when it starts the sound.
    if (!BeginRecord(ctx, info, handle, strong)) return;
    WritePos(ctx, info, handle->GetPos(), strong);
    WriteWave(ctx, info, handle->GetWave(), strong);
    v3d_CompSerWriteInt(ctx, info, handle->GetProperty());
    WriteList(
        ctx, info, handle->GetModeCount(), [&](int i) { return handle->GetModeAt(i); },
        [&](v3d_CEngMode* mode) { WriteMode(ctx, info, mode, strong); });
    float range = 0;
    float size = 0;
    float volume = 0;
    handle->GetRangeSizeVolume(range, size, volume);
    for (const float v : {range, size, volume}) v3d_CompSerWriteFloat(ctx, info, v);
    // One float carries both facts: a playing sound writes its position, and one that is not
    // playing writes the endless value, which PlayFrom would not accept as a start.
    v3d_CompSerWriteFloat(ctx, info, handle->IsPlaying() ? handle->GetPlayPos() : v3d_EngEmpEndless);
}
v3d_CEngSound* v3d_CEngImpState::ReadSound(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    const Nest nest(ctx, Nest::Kind::Obj);
    bool content = false;
    v3d_CEngSound* sound = BeginRead<v3d_CEngSound>(
        ctx, info, this, content,
        [&](const v3d_CUtilStr& source, const v3d_CUtilStr& name) { return NewSound(source, name); });
    if (!content) return sound;
    // Position, wave and property are applied before the start at the end, because PlayFrom looks
    // at the wave and at the looping bit.
    sound->SetPos(ReadPos(ctx, info));
    sound->SetWave(ReadWave(ctx, info));
    sound->SetProperty(v3d_CompSerReadInt(ctx, info));
    const int modes = ctx.ReadCount(info, kMinRefBytes);
    sound->SetModeCount(modes);
    for (int i = 0; i < modes; ++i) sound->SetModeAt(i, ReadMode(ctx, info));
    // Read one by one into locals to keep range, size and volume in stream order.
    const float range = v3d_CompSerReadFloat(ctx, info);
    const float size = v3d_CompSerReadFloat(ctx, info);
    const float volume = v3d_CompSerReadFloat(ctx, info);
    sound->SetRangeSizeVolume(range, size, volume);
    const float playPos = v3d_CompSerReadFloat(ctx, info);
    // Resumes where the sound was: a wave of length 10 written at position 4 and not looped plays
    // its remaining 6. An endless value leaves the new sound as it is.
    if (playPos != v3d_EngEmpEndless) sound->PlayFrom(playPos);
    return sound;
}

// ---- counted and weak references, either direction

#define V3D_ENG_STATE_REF_SER(kind, H)                                                          \
    void v3d_CEngImpState::Serialize##kind##Ptr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, \
                                                v3d_CUtilPtr<H>& ref) {                         \
        if (ctx.IsWriting()) {                                                                  \
            Write##kind(ctx, info, ref.Get(), true);                                            \
        } else {                                                                                \
            ref = Read##kind(ctx, info);                                                        \
        }                                                                                       \
    }                                                                                           \
    void v3d_CEngImpState::Serialize##kind##Eye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, \
                                                v3d_CUtilEye<H>& ref) {                         \
        if (ctx.IsWriting()) {                                                                  \
            Write##kind(ctx, info, ref.Get(), false);                                           \
        } else {                                                                                \
            ref = Read##kind(ctx, info);                                                        \
        }                                                                                       \
    }
// For each handle kind this makes one function for counted references and one for weak ones. They
// differ in the strength passed when writing; when reading, the tag in the stream tells whether
// content follows, so both call the same reader.
V3D_ENG_STATE_HANDLE_KINDS(V3D_ENG_STATE_REF_SER)
#undef V3D_ENG_STATE_REF_SER
