/// The client image (eng/interf/client_image.h): the copy of an engine state that a client reads
/// through the query interface, and on which its view contexts and sound ports hang.
///
/// Direct (its link is joined to the server link in one process): it builds no pipeline and answers
/// from the stages of the state that its server image attaches (`AttachState`), so it always shows the
/// current state and copies nothing per frame. Received (a link made alone): it runs its own pipeline
/// on the state commands that arrive (`Receive`): a reference-state checker, optionally a filter that
/// makes the local clock follow the simulation clock, a first fan-out with the position-generator and
/// model definitions and the simulation of the received commands, then (unless interpolation is off)
/// the interpolation stage with a display simulation, and behind it a fan-out with the store, the
/// dependency tracker, the model instances, the shader, texture and wave definitions, the instance
/// kinds, the three spatial registries and the watch stage; the scene query object reads the
/// registries.
///
/// Ownership: the image holds its link and its stages (counted); view contexts and sound ports hold
/// the image and enter themselves in its lists, and are told, in list order, whenever the stages that
/// answer for the image change. It enters itself in its link before the server side learns of it, so
/// that a state attached while the server image is being made arrives. Destruction closes its id.
///
/// Failure: a command stream that cannot be read throws the reader's message (eng/emp/cmd_stream.h);
/// the commands before the bad one stay applied. Queries without a state answer their empty results.
/// Main thread only.
#pragma once

#include <cstdint>

#include "eng/emp/interp_stage.h"
#include "eng/emp/ref_state.h"
#include "eng/emp/sim_time_filter.h"
#include "eng/interf/client_image.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_state.h"
#include "eng/state/access_imp.h"
#include "eng/view/scene_stages.h"
#include "util/base/eye.h"
#include "util/cont/array.h"

class v3d_CEngImpClientLink;

class v3d_CEngImpClientImage final : public v3d_CEngClientImage, public v3d_CEngImpAccess, public v3d_CEngViewHost {
public:
    /// Takes an id of the link and enters itself there; the link's server side exists when this
    /// returns. physics in factories is not used: a client image simulates no physics.
    v3d_CEngImpClientImage(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilMemStack* memStack,
                           v3d_CDrvResMgr* resMgr, v3d_CEngImpClientLink* link, v3d_EngImageFlag flags,
                           const v3d_CEngDefFactories& factories, bool direct);
    /// Closes the id at the link first.
    ~v3d_CEngImpClientImage() override;

    void AdvanceLocalTime(float dt) override;
    void Snap() override;
    float GetDelay() override;
    v3d_CUtilPtr<v3d_CEngViewCtx> CreateViewCtx(const v3d_CUtilStr& info, v3d_CEngGfxEnv* gfxEnv) override;
    v3d_CUtilPtr<v3d_CEngSoundPort> CreateSoundPort(const v3d_CUtilStr& info, v3d_CDrvSoundEng* driver,
                                                    int excludeMask) override;
    v3d_EngTranslQuatf GetNewestPosTransf(int posId) override;
    v3d_EngTranslQuatf GetPosOffset(int posId) override;
    void SetPosOffset(int posId, const v3d_EngTranslQuatf& offset) override;
    void CorrectPos(int posId, const v3d_EngTranslQuatf& correction) override;
    void SetModeCtrl(int modeId, int flag) override;
    void SetModeEnable(int modeId, bool on) override;
    void SetModePhase(int modeId, float phase) override;
    void SetModeVel(int modeId, float vel) override;
    void SetModeTarget(int modeId, float target) override;
    void SetModeTargetShortest(int modeId, float unused) override;

    /// Received mode: performs the state commands of the stream, from its start to its end.
    void Receive(v3d_CUtilStream& commands);
    /// Direct mode: answers from the stages of the state from now on (null: from none), and has every
    /// view context and sound port follow.
    void AttachState(v3d_CEngState* state);
    v3d_CEngState* GetAttachedState() const noexcept { return m_state.Get(); }
    int GetId() const noexcept { return m_id; }
    bool IsDirect() const noexcept { return m_direct; }

    v3d_CEngClientImage& GetHostImage() override { return *this; }
    const v3d_CEngSceneStages& GetHostStages() override { return m_stages; }
    v3d_EngImageFlag GetHostFlags() override { return m_flags; }
    v3d_CUtilDList& GetViewCtxList() override { return m_viewCtxs; }
    v3d_CUtilDList& GetSoundPortList() override { return m_soundPorts; }

private:
    void BuildPipeline(v3d_CDrvResMgr* resMgr, const v3d_CEngDefFactories& factories);
    /// Points the query members at the current stages.
    void TakeStages();
    void TellViews();
    /// The simulation that takes client-side steering of the mode: null unless the mode is marked and
    /// has a record.
    v3d_CEngEmpSim* SteeredSim(int modeId);

    v3d_CUtilPtr<v3d_CEngImpClientLink> m_link;
    int m_id = 0;
    v3d_CUtilStr m_info;
    v3d_EngImageFlag m_flags;
    bool m_direct;
    v3d_CUtilEye<v3d_CEngState> m_state;

    // The received pipeline.
    v3d_CUtilPtr<v3d_CEngEmpExecBlock> m_entry;
    v3d_CUtilPtr<v3d_CEngEmpOnlySimTime> m_simTimeOnly;
    v3d_CUtilPtr<v3d_CEngEmpDistrib> m_received;
    v3d_CUtilPtr<v3d_CEngEmpSim> m_receivedSim;
    v3d_CUtilPtr<v3d_CEngEmpInterp> m_interp;

    /// What answers for the image now: the received pipeline's stages, or the attached state's.
    v3d_CEngSceneStages m_stages;
    v3d_CUtilDList m_viewCtxs;
    v3d_CUtilDList m_soundPorts;
    /// Per mode id, whether client-side steering is on.
    v3d_CUtilArray<std::uint8_t> m_modeMarks;
};
