/*
 * Carries engine states and their handles through the component serializer, with both directions
 * built on one pair: WriteStateOf puts out the owner and the state, and ReadState takes them back
 * in the same order. EngSer_StatePtr picks one of the two by the context's direction and serves
 * the reference functions, while the macro-made Write and Read functions use one half each. The
 * handle's own part is left to the state once that is known. Nothing is kept here between calls,
 * so the two directions match only through the order of their calls on the context.
 */
#include "frm/eng/ser/eng_ser.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/state_pre_ser.h"

namespace {

void WriteStateOf(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngState* state, bool strong) {
    // A state without an owner gives a null owner, just as a null state does. Both elements are
    // written in either case, so the reader can take two without asking.
    v3d_CEngStatePreSer* owner = state != nullptr ? state->GetOwner() : nullptr;
    v3d_CompSerWriteObj(ctx, info, owner, strong);
    v3d_CompSerWriteObjRef(ctx, info, state);
}

/// The owner, then the state; a wrong class of either reads as null (after its report).
v3d_CEngState* ReadState(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    const v3d_CUtilPtr<v3d_CCompSerObj> ownerObj = v3d_CompSerReadObj(ctx, info);
    auto* owner = v3d_CompObjCast<v3d_CEngStatePreSer>(ctx.GetMsgHandler(), info, ownerObj.Get());
    // Read even when the owner came back null: the state reference follows it in the data and
    // would otherwise be taken for the next element.
    auto* state = v3d_CompObjCast<v3d_CEngState>(ctx.GetMsgHandler(), info, v3d_CompSerReadObjRef(ctx, info));
    if (state != nullptr) state->SetOwnerEye(owner);
    return state;
}

template <class H, class Write>
void WriteHandle(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, H* handle, bool strong, Write write) {
    v3d_CEngState* state = handle != nullptr ? handle->GetState() : nullptr;
    WriteStateOf(ctx, info, state, strong);
    // Leaving out the handle's part for a null state matches the readers, which run no state
    // operation when ReadState gives null.
    if (state != nullptr) write(*state, handle);
}

/// A reference of either direction: the state of the handle held (none when reading), the state part,
/// then the state's own operation.
template <class Ref, class Serialize>
void SerializeRef(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Ref& ref, bool strong, Serialize serialize) {
    // When reading, EngSer_StatePtr replaces this value, so the operation runs on the state just
    // read and not on that of a handle held before.
    v3d_CEngState* state = ref.Get() != nullptr ? ref->GetState() : nullptr;
    EngSer_StatePtr(ctx, info, state, strong);
    if (state != nullptr) serialize(*state);
}

}  // namespace

void EngSer_StatePtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngState*& state, bool strong) {
    if (ctx.IsWriting()) {
        WriteStateOf(ctx, info, state, strong);
    } else {
        state = ReadState(ctx, info);
    }
}

void EngSer_State(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngState>& state) {
    if (ctx.IsWriting()) {
        WriteStateOf(ctx, info, state.Get(), true);
    } else {
        state = ReadState(ctx, info);
    }
}

#define V3D_FRM_ENG_SER_WRITE_READ(kind)                                                                           \
    void EngSer_Write##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEng##kind* handle, bool strong) { \
        WriteHandle(ctx, info, handle, strong,                                                                     \
                    [&](v3d_CEngState& state, v3d_CEng##kind* h) { state.Write##kind(ctx, info, h, strong); });    \
    }                                                                                                              \
    v3d_CEng##kind* EngSer_Read##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {                            \
        v3d_CEngState* state = ReadState(ctx, info);                                                               \
        return state != nullptr ? state->Read##kind(ctx, info) : nullptr;                                          \
    }
// The kind is pasted into the function names and the state's method names alike: Shader gives
// EngSer_WriteShader, which ends in state.WriteShader, and EngSer_ReadShader, which ends in
// state->ReadShader.
V3D_FRM_ENG_SER_WRITE_READ(Shader)
V3D_FRM_ENG_SER_WRITE_READ(Model)
V3D_FRM_ENG_SER_WRITE_READ(PosGen)
V3D_FRM_ENG_SER_WRITE_READ(Pos)
V3D_FRM_ENG_SER_WRITE_READ(Inst)
#undef V3D_FRM_ENG_SER_WRITE_READ

#define V3D_FRM_ENG_SER_REF(name, kind, Ref, op, strong)                                               \
    void EngSer_##name(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Ref<v3d_CEng##kind>& ref) {     \
        SerializeRef(ctx, info, ref, strong, [&](v3d_CEngState& state) { state.op(ctx, info, ref); }); \
    }
V3D_FRM_ENG_SER_REF(ModePtr, Mode, v3d_CUtilPtr, SerializeModePtr, true)
V3D_FRM_ENG_SER_REF(ModeEye, Mode, v3d_CUtilEye, SerializeModeEye, false)
V3D_FRM_ENG_SER_REF(PosPtr, Pos, v3d_CUtilPtr, SerializePosPtr, true)
V3D_FRM_ENG_SER_REF(PosEye, Pos, v3d_CUtilEye, SerializePosEye, false)
V3D_FRM_ENG_SER_REF(InstPtr, Inst, v3d_CUtilPtr, SerializeInstPtr, true)
V3D_FRM_ENG_SER_REF(InstEye, Inst, v3d_CUtilEye, SerializeInstEye, false)
V3D_FRM_ENG_SER_REF(BoxPtr, Box, v3d_CUtilPtr, SerializeBoxPtr, true)
V3D_FRM_ENG_SER_REF(SoundPtr, Sound, v3d_CUtilPtr, SerializeSoundPtr, true)
#undef V3D_FRM_ENG_SER_REF
