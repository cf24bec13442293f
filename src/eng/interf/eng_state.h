/// The engine state: the server-side scene state of the process, with the head of its command
/// pipeline, the handle managers and the query interface it answers through its access part.
///
/// Handles are made and found here. `Get*` of a resource kind answers the shared handle of a name
/// (null for an empty name); `New*` always makes a new handle. Both answer a counted reference of the
/// caller's own; the `Find*` operations answer a borrowed pointer to a live handle or null (also for a
/// negative or unknown id, and for a stale incarnation). The simulation clock is read through the
/// query interface's `GetSimTime`.
///
/// The state holds counted references to its stages and managers; every handle holds one to the
/// state. Its owner, a serializable object, is referred to weakly. Main thread only.
///
/// The serialization operations write and read handle references for state files: `Write*` writes
/// one reference (its content too when strong and not yet written in that stream), `Read*` reads one
/// and answers the handle, borrowed from the context, and `Serialize*Ptr` / `Serialize*Eye` do either
/// for a counted or a weak reference as the context's direction says. Failures are the context's
/// errors, thrown.
#pragma once

#include <cstdint>

#include "eng/interf/access_int.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompSerCtx;
class v3d_CDrvResMgr;
class v3d_CEngStatePreSer;
class v3d_CUtilMsgHandler;
class v3d_CUtilStream;
class v3d_CEngBox;
class v3d_CEngInst;
class v3d_CEngMode;
class v3d_CEngModel;
class v3d_CEngPos;
class v3d_CEngPosGen;
class v3d_CEngShader;
class v3d_CEngSound;
class v3d_CEngTex;
class v3d_CEngWave;

/// The ten handle kinds in the order of the serialization operations: X(kind name, handle class).
#define V3D_ENG_STATE_HANDLE_KINDS(X) \
    X(Tex, v3d_CEngTex)               \
    X(Shader, v3d_CEngShader)         \
    X(Model, v3d_CEngModel)           \
    X(Wave, v3d_CEngWave)             \
    X(PosGen, v3d_CEngPosGen)         \
    X(Mode, v3d_CEngMode)             \
    X(Pos, v3d_CEngPos)               \
    X(Inst, v3d_CEngInst)             \
    X(Box, v3d_CEngBox)               \
    X(Sound, v3d_CEngSound)

class v3d_CEngState : public v3d_CEngAccessObj {
public:
    /// Points the owner reference at owner, or clears it for null.
    virtual void SetOwnerEye(v3d_CEngStatePreSer* owner) = 0;
    virtual v3d_CEngStatePreSer* GetOwner() = 0;
    /// True when other is this state. Otherwise reports "[0:]State mismatch." (key
    /// "eng/user_imp/eng_state_imp.state_mismatch", argument 0 info) as an error to handler (thrown
    /// without one) and answers false.
    virtual bool CheckSameState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CEngState* other) = 0;
    /// Borrowed; the one given at creation.
    virtual v3d_CDrvResMgr* GetResMgr() = 0;
    /// Advances the simulation clock, then the local clock, by step seconds.
    virtual void AdvanceTime(float step) = 0;
    /// Writes the whole current state as a checksummed state block; the stream is left at its end.
    virtual void WriteStateBlock(v3d_CUtilStream& stream) = 0;
    /// The reference state resource that clients replay instead of receiving the objects; its checksum
    /// is read from the resource, 0 for an empty name or a resource that is not delivered.
    virtual void SetRefStateRes(const v3d_CUtilStr& info, const v3d_CUtilStr& name) = 0;
    virtual void GetRefStateRes(v3d_CUtilStr& info, v3d_CUtilStr& name) const = 0;

    virtual v3d_CUtilPtr<v3d_CEngTex> GetTex(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    /// As `GetTex`; a handle made now uses def (borrowed) instead of one made from the name.
    virtual v3d_CUtilPtr<v3d_CEngTex> GetTexWithDef(const v3d_CUtilStr& source, const v3d_CUtilStr& name,
                                                    v3d_CEngTexDef* def) = 0;
    virtual v3d_CUtilPtr<v3d_CEngTex> NewTexFromDef(const v3d_CUtilStr& source, v3d_CEngTexDef* def) = 0;
    virtual v3d_CUtilPtr<v3d_CEngShader> GetShader(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngShader> NewShaderFromDef(const v3d_CUtilStr& source, v3d_CEngShaderDef* def) = 0;
    virtual v3d_CUtilPtr<v3d_CEngModel> GetModel(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngModel> NewModelFromDef(const v3d_CUtilStr& source, v3d_CEngModelDef* def) = 0;
    virtual v3d_CUtilPtr<v3d_CEngWave> GetWave(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngWave> NewWaveFromData(const v3d_CUtilStr& source, v3d_CEngWaveData* data) = 0;
    virtual v3d_CUtilPtr<v3d_CEngPosGen> GetPosGen(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngMode> NewMode(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngPos> NewPos(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngInst> NewInst(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngBox> NewBox(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CUtilPtr<v3d_CEngSound> NewSound(const v3d_CUtilStr& source, const v3d_CUtilStr& name) = 0;
    virtual v3d_CEngPos* FindPos(int id) = 0;
    virtual v3d_CEngPos* FindPosIncarn(int id, int incarn) = 0;
    virtual v3d_CEngInst* FindInst(int id) = 0;
    virtual v3d_CEngBox* FindBox(int id) = 0;
    /// 42.
    virtual int GetAnswer() = 0;

#define V3D_ENG_STATE_DECLARE_SER(kind, H)                                                                       \
    virtual void Write##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, H* handle, bool strong) = 0;        \
    virtual H* Read##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) = 0;                                   \
    virtual void Serialize##kind##Ptr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<H>& ref) = 0; \
    virtual void Serialize##kind##Eye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<H>& ref) = 0;
    V3D_ENG_STATE_HANDLE_KINDS(V3D_ENG_STATE_DECLARE_SER)
#undef V3D_ENG_STATE_DECLARE_SER

    /// Frees the spatial nodes of the scene's trees that no entry uses, keeping the trees intact; the
    /// game calls it between levels. Nodes are held so that this is safe at any time outside a query.
    virtual void FreeSpareNodes() = 0;
};
