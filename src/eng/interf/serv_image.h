/// The server image: how one engine state is shown to one client image. The server link makes one
/// for each client image its client creates and hands it once to the link's evaluator, which gives
/// it a state and its update settings.
///
/// The server link and the evaluator hold it; it watches its link and its state weakly, and a state
/// that dies is detached. On a pair joined in one process the image hands the state itself to its
/// client image, which reads the state's own stores; otherwise each `Send` writes the state commands
/// that bring the client up to date into one message of the link. An image whose client closed it
/// is no longer connected and sends nothing, but keeps its state. Settings given while no state is
/// attached are kept for the next one; `Preload` and the requests are then ignored. Nothing is
/// reported. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngState;

class v3d_CEngServImage : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngServImage() override = default;

    /// True while the image is on its link.
    virtual bool IsConnected() = 0;
    /// Attaches state (borrowed; watched weakly), detaching the one before. Null, or a state that the
    /// engine did not make, only detaches; the same state again does nothing.
    virtual void SetState(v3d_CEngState* state) = 0;
    /// With smart update only what `Preload` and the requests queued is sent.
    virtual void SetSmartUpdate(bool on) = 0;
    virtual void SetCompactUpdate(bool on) = 0;
    /// Seconds.
    virtual void SetRelaxTimeLimit(float seconds) = 0;
    /// With smart update: queues every object of the state.
    virtual void Preload() = 0;
    /// With smart update: queue the object of that id when the state has it.
    virtual void RequestPos(int id) = 0;
    virtual void RequestInst(int id) = 0;
    virtual void RequestBox(int id) = 0;
    virtual void RequestSound(int id) = 0;
    /// One update step, once per frame; a step with nothing to send still sends an empty message.
    /// Does nothing on a joined pair, when not connected or without a state.
    virtual void Send() = 0;
};
