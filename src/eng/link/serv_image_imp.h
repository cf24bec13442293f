/// The server image (eng/interf/serv_image.h): how one engine state is shown to the client image of
/// the same id.
///
/// A direct image (on a pair joined in one process) hands the state itself to its client image, which
/// then reads the state's own stages. Any other image keeps a copy of what its client was sent (a
/// store and a dependency tracker behind a reference-state checker) and, per `Send`, has a change
/// delta compare the state with that copy; the commands that bring the copy up to date are written to
/// its command buffer and go out as one message of the link.
///
/// Ownership: the server link and the evaluator hold the image; it watches its link and its state
/// weakly, and holds counted references to the stages of the state it shows (so they outlive the
/// delta that reads them). A state that dies is detached. Settings are kept for the next state while
/// none is attached; `Preload` and the requests are then ignored. The checker throws when the state's
/// reference resource is missing or does not match (eng/emp/ref_state.h); nothing else is reported.
/// Main thread only.
#pragma once

#include "eng/emp/cmd_stream.h"
#include "eng/emp/delta.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/ref_state.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/serv_image.h"
#include "eng/state/state_imp.h"
#include "eng/view/scene_stages.h"
#include "util/base/eye.h"
#include "util/mem/mem_stack.h"

class v3d_CEngImpServLink;

class v3d_CEngImpServImage final : public v3d_CEngServImage {
public:
    v3d_CEngImpServImage(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilMemStack* memStack,
                         v3d_CEngImpServLink* link, int id, bool direct);
    ~v3d_CEngImpServImage() override;

    bool IsConnected() override { return static_cast<bool>(m_link); }
    void SetState(v3d_CEngState* state) override;
    void SetSmartUpdate(bool on) override;
    void SetCompactUpdate(bool on) override;
    void SetRelaxTimeLimit(float seconds) override;
    void Preload() override;
    void RequestPos(int id) override;
    void RequestInst(int id) override;
    void RequestBox(int id) override;
    void RequestSound(int id) override;
    void Send() override;

    /// Detaches the state; a direct image's client image drops it too.
    void Disconnect();
    /// Leaves the link; an image that is not direct tells its client that it is closed. The state stays.
    void Unlink();
    bool IsDirect() const noexcept { return m_direct; }
    int GetId() const noexcept { return m_id; }
    v3d_CEngState* GetState() const noexcept { return m_state.Get(); }

private:
    /// The image's own pipeline and the delta, for a state that is not shown directly.
    void BuildSending(v3d_CEngImpState& state);
    void AttachToClient(v3d_CEngState* state);
    /// The delta in selective mode, or null.
    v3d_CEngEmpUpdate* SelectiveUpdate() const;

    v3d_CUtilEyeNotify<v3d_CEngState, v3d_CEngImpServImage> m_state;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilEye<v3d_CEngImpServLink> m_link;
    int m_id;
    bool m_direct;
    bool m_smartUpdate = false;
    bool m_compactUpdate = false;
    float m_relaxTimeLimit = 0;
    /// Set from `SetState` to `Disconnect`: the eye alone cannot tell, since it is already empty when
    /// a dying state makes it call `Disconnect`.
    bool m_attached = false;

    /// The state's stages, held while it is attached to an image that is not direct.
    v3d_CEngSceneStages m_stateStages;
    v3d_CUtilPtr<v3d_CUtilStream> m_commands;
    v3d_CUtilPtr<v3d_CEngEmpDistrib> m_distrib;
    v3d_CUtilPtr<v3d_CEngEmpExecBlock> m_execBlock;
    v3d_CUtilPtr<v3d_CEngEmpDistrib> m_sentDistrib;
    v3d_CUtilPtr<v3d_CEngEmpStore> m_sentStore;
    v3d_CUtilPtr<v3d_CEngEmpDep> m_sentDep;
    v3d_CUtilPtr<v3d_CEngEmpSend> m_sender;
    v3d_CUtilPtr<v3d_CEngEmpUpdate> m_update;
};
