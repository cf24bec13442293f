/// Engine-state references in the component state serialization: how an actor saves and restores the
/// engine state it uses and the handles it holds.
///
/// A reference is written as the state's owner object (a `v3d_CEngStatePreSer`, as an object element
/// with its content when strong), then a reference to the state, which the owner's content must have
/// made known to the context, then, for a handle, whatever the state's own operation of the handle's
/// kind writes. Reading consumes the same order, points the state's owner reference at the owner read
/// and hands the handle part to the state read. A null handle writes a null owner and a null state
/// and nothing else.
///
/// Failure: an owner or state of another class is reported as "comp/core/comp_obj.factory.wrong_type"
/// to the context's handler (thrown without one) and read as null, and then no state operation runs;
/// the context and the state throw their own errors. Main thread only.
#pragma once

#include "comp/state/ser_ctx.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/interf/eng_state.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

/// A plain state pointer, either direction; strong asks for the owner's content.
void EngSer_StatePtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngState*& state, bool strong);
/// A counted state reference, either direction, always strong.
void EngSer_State(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngState>& state);

void EngSer_WriteShader(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngShader* handle, bool strong);
void EngSer_WriteModel(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngModel* handle, bool strong);
void EngSer_WritePosGen(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngPosGen* handle, bool strong);
void EngSer_WritePos(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngPos* handle, bool strong);
void EngSer_WriteInst(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngInst* handle, bool strong);

/// Borrowed from the context, which holds every object it read; null without a state.
v3d_CEngShader* EngSer_ReadShader(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
v3d_CEngModel* EngSer_ReadModel(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
v3d_CEngPosGen* EngSer_ReadPosGen(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
v3d_CEngPos* EngSer_ReadPos(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
v3d_CEngInst* EngSer_ReadInst(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

// Counted (strong) and weak references, either direction.
void EngSer_ModePtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngMode>& ref);
void EngSer_ModeEye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CEngMode>& ref);
void EngSer_PosPtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngPos>& ref);
void EngSer_PosEye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CEngPos>& ref);
void EngSer_InstPtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngInst>& ref);
void EngSer_InstEye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<v3d_CEngInst>& ref);
void EngSer_BoxPtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngBox>& ref);
void EngSer_SoundPtr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CEngSound>& ref);
