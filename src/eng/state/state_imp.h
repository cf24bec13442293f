/// The engine state: the server-side scene state, built from the stages of the state pipeline, with
/// the ten handle managers and the query interface of its access part.
///
/// Pipeline: head fan-out -> dependency tracker, position-generator and model definitions, simulation;
/// the simulation -> second fan-out -> store, wave data, texture definitions, model instances, shader
/// definitions, instance kinds, the instance, box and sound registries, watch (last, so that watchers
/// hear of a change after every other stage took it). The scene query object takes no commands.
/// Every handle sends its commands into the head and reads the store and the simulation.
///
/// Ownership: the state holds counted references to every stage and its managers; a manager refers
/// back to the state without counting, every handle holds a counted reference to it, so the state
/// lives as long as its creator or any handle. Its owner is watched through an eye. Handle
/// serialization (the `Write*`, `Read*` and `Serialize*` operations) throws the context's errors and
/// the wrong-type message; a cycle or a handle of another state throws from the handle setters.
/// Main thread only.
#pragma once

#include <cstdint>

#include "eng/emp/def_mgr.h"
#include "eng/emp/fan_out.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/state_pre_ser.h"
#include "eng/state/access_imp.h"
#include "eng/state/handle_mgr.h"
#include "util/base/msg.h"

class v3d_CEngImpMode;
class v3d_CEngImpPos;
class v3d_CEngImpInst;
class v3d_CEngImpBox;
class v3d_CEngImpSound;

using v3d_CEngImpModeMgr = v3d_CEngImpObjMgr<v3d_CEngImpMode>;
using v3d_CEngImpPosMgr = v3d_CEngImpObjMgr<v3d_CEngImpPos>;
using v3d_CEngImpInstMgr = v3d_CEngImpObjMgr<v3d_CEngImpInst>;
using v3d_CEngImpBoxMgr = v3d_CEngImpObjMgr<v3d_CEngImpBox>;
using v3d_CEngImpSoundMgr = v3d_CEngImpObjMgr<v3d_CEngImpSound>;
using v3d_CEngImpTexMgr = v3d_CEngImpResMgr<v3d_CEngTex>;
using v3d_CEngImpShaderMgr = v3d_CEngImpResMgr<v3d_CEngShader>;
using v3d_CEngImpModelMgr = v3d_CEngImpResMgr<v3d_CEngModel>;
using v3d_CEngImpWaveMgr = v3d_CEngImpResMgr<v3d_CEngWave>;
using v3d_CEngImpPosGenMgr = v3d_CEngImpResMgr<v3d_CEngPosGen>;

/// The four serialization operations of one handle kind, as overrides.
#define V3D_ENG_STATE_DECLARE_SER_OVERRIDE(kind, H)                                                           \
    void Write##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, H* handle, bool strong) override;        \
    H* Read##kind(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;                                   \
    void Serialize##kind##Ptr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<H>& ref) override; \
    void Serialize##kind##Eye(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilEye<H>& ref) override;

class v3d_CEngImpState final : public v3d_CEngState, public v3d_CEngImpAccess {
public:
    static constexpr v3d_UtilMsgDef kStateMismatch{"eng/user_imp/eng_state_imp.state_mismatch", "[0:]State mismatch."};

    /// handler, memStack and resMgr may be null; so may every factory.
    v3d_CEngImpState(v3d_CUtilMsgHandler* handler, v3d_CUtilMemStack* memStack, v3d_CDrvResMgr* resMgr,
                     const v3d_CEngDefFactories& factories);
    ~v3d_CEngImpState() override;

    void SetOwnerEye(v3d_CEngStatePreSer* owner) override;
    v3d_CEngStatePreSer* GetOwner() override;
    bool CheckSameState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CEngState* other) override;
    v3d_CDrvResMgr* GetResMgr() override;
    void AdvanceTime(float step) override;
    void WriteStateBlock(v3d_CUtilStream& stream) override;
    void SetRefStateRes(const v3d_CUtilStr& info, const v3d_CUtilStr& name) override;
    void GetRefStateRes(v3d_CUtilStr& info, v3d_CUtilStr& name) const override;

    v3d_CUtilPtr<v3d_CEngTex> GetTex(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngTex> GetTexWithDef(const v3d_CUtilStr& source, const v3d_CUtilStr& name,
                                            v3d_CEngTexDef* def) override;
    v3d_CUtilPtr<v3d_CEngTex> NewTexFromDef(const v3d_CUtilStr& source, v3d_CEngTexDef* def) override;
    v3d_CUtilPtr<v3d_CEngShader> GetShader(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngShader> NewShaderFromDef(const v3d_CUtilStr& source, v3d_CEngShaderDef* def) override;
    v3d_CUtilPtr<v3d_CEngModel> GetModel(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngModel> NewModelFromDef(const v3d_CUtilStr& source, v3d_CEngModelDef* def) override;
    v3d_CUtilPtr<v3d_CEngWave> GetWave(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngWave> NewWaveFromData(const v3d_CUtilStr& source, v3d_CEngWaveData* data) override;
    v3d_CUtilPtr<v3d_CEngPosGen> GetPosGen(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngMode> NewMode(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngPos> NewPos(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngInst> NewInst(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngBox> NewBox(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngSound> NewSound(const v3d_CUtilStr& source, const v3d_CUtilStr& name) override;
    v3d_CEngPos* FindPos(int id) override;
    v3d_CEngPos* FindPosIncarn(int id, int incarn) override;
    v3d_CEngInst* FindInst(int id) override;
    v3d_CEngBox* FindBox(int id) override;
    int GetAnswer() override { return 42; }

    V3D_ENG_STATE_HANDLE_KINDS(V3D_ENG_STATE_DECLARE_SER_OVERRIDE)

    void FreeSpareNodes() override;

    // Inside the module: the server image and the handles.

    const v3d_CUtilStr& GetRefStateInfo() const noexcept { return m_refInfo; }
    const v3d_CUtilStr& GetRefStateName() const noexcept { return m_refName; }
    std::uint32_t GetRefStateChecksum() const noexcept { return m_refChecksum; }

    v3d_CEngEmpBase& GetHead() noexcept { return *m_head; }
    v3d_CEngEmpStore& GetStore() noexcept { return *m_store; }
    v3d_CEngEmpSim& GetSim() noexcept { return *m_sim; }
    v3d_CEngEmpTexDefMgr& GetTexDefs() noexcept { return *m_texDefs; }
    v3d_CEngEmpModelDefMgr& GetModelDefs() noexcept { return *m_modelDefs; }
    v3d_CEngEmpWaveDataMgr& GetWaveDefs() noexcept { return *m_waveDefs; }
    v3d_CEngEmpPosGenDefMgr& GetPosGenDefs() noexcept { return *m_posGenDefs; }

    v3d_CEngImpModeMgr& GetModeMgr() noexcept { return m_modeMgr; }
    v3d_CEngImpPosMgr& GetPosMgr() noexcept { return m_posMgr; }
    v3d_CEngImpInstMgr& GetInstMgr() noexcept { return m_instMgr; }
    v3d_CEngImpBoxMgr& GetBoxMgr() noexcept { return m_boxMgr; }
    v3d_CEngImpSoundMgr& GetSoundMgr() noexcept { return m_soundMgr; }
    v3d_CEngImpTexMgr& GetTexMgr() noexcept { return m_texMgr; }
    v3d_CEngImpShaderMgr& GetShaderMgr() noexcept { return m_shaderMgr; }
    v3d_CEngImpModelMgr& GetModelMgr() noexcept { return m_modelMgr; }
    v3d_CEngImpWaveMgr& GetWaveMgr() noexcept { return m_waveMgr; }
    v3d_CEngImpPosGenMgr& GetPosGenMgr() noexcept { return m_posGenMgr; }

private:
    void BuildPipeline(const v3d_CEngDefFactories& factories);

    v3d_CUtilEye<v3d_CEngStatePreSer> m_owner;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_refInfo;
    v3d_CUtilStr m_refName;
    std::uint32_t m_refChecksum = 0;
    v3d_CUtilPtr<v3d_CEngEmpDistrib> m_head;
    v3d_CUtilPtr<v3d_CEngEmpDistrib> m_second;
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> m_posGenDefs;
    v3d_CEngImpModeMgr m_modeMgr;
    v3d_CEngImpPosMgr m_posMgr;
    v3d_CEngImpInstMgr m_instMgr;
    v3d_CEngImpBoxMgr m_boxMgr;
    v3d_CEngImpTexMgr m_texMgr;
    v3d_CEngImpShaderMgr m_shaderMgr;
    v3d_CEngImpModelMgr m_modelMgr;
    v3d_CEngImpWaveMgr m_waveMgr;
    v3d_CEngImpPosGenMgr m_posGenMgr;
    v3d_CEngImpSoundMgr m_soundMgr;
};
