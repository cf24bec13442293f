/*
 * Joins an engine state to a client image inside one process and hands that image to a receiver.
 * Set-up creates both link ends, installs an evaluator on the server end, lets the client end
 * create an image, and picks up the matching server image from the evaluator to attach the state.
 * Afterwards `Action` advances the image's local time and `call` sends the image, or none, again.
 */
#include "mod/engbase/local_image.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/engbase/link_factories.h"
#include "mod/engbase/obj_actor.h"

namespace {

constexpr v3d_UtilMsgDef kNoLocalServer{"mod/eng/mod_engbase_localimage.no_local_server",
                                        "[0:]No local server image received."};
constexpr v3d_UtilMsgDef kNoEngFactory{"mod/eng/mod_engbase_localimage.no_engfactory",
                                       "[0:]No engine factory to make the local link with."};
constexpr v3d_UtilMsgDef kNoLink{"mod/eng/mod_engbase_localimage.no_link",
                                 "[0:]The engine factory made no local link."};

}  // namespace

v3d_CModEngBaseLocalImage::~v3d_CModEngBaseLocalImage() {
    // The image holds its link; the server end reports to the evaluator until it goes.
    m_clientImage = nullptr;
    if (m_servLink) m_servLink->SetEval(nullptr);
}

void v3d_CModEngBaseLocalImage::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr engPath, engInfo, statePath, stateInfo, targetPath, targetInfo, cmdInfo;
    v3d_CModEngBaseLinkFactories factories;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(engPath, engInfo, "engfactory", true, {});
    // Fetched while extraction is still going on, whereas the state and the resource factories
    // wait until `Finish`.
    const v3d_CUtilPtr<v3d_CEngFactory> engFactory =
        v3d_ModEngBaseFetchObj<v3d_CEngFactory>(*this, scope, engInfo, engPath, "get_engfactoryobj");
    cfg.ExtractStr(statePath, stateInfo, "state", true, {});
    factories.Read(cfg);
    cfg.ExtractStr(targetPath, targetInfo, "clientimage_target", true, {});
    cfg.ExtractStr(m_imageCmd, cmdInfo, "clientimage_cmd", true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngBaseFetchObj<v3d_CEngState>(*this, scope, stateInfo, statePath, "get_stateobj");
    factories.Fetch(*this, scope);

    const v3d_CFrmEnv* env = GetEnv();
    if (!engFactory || env == nullptr) {
        // Without the factory no link can be made; the receiver then never gets an image.
        ReportError(kNoEngFactory, GetName());
    } else {
        engFactory->CreateServAndClient(env->GetMsgHandler(), GetName(), env->GetMemStack(), env->GetStorageMgr(), {},
                                        m_servLink, m_clientLink);
    }
    // Both ends are needed: the client end makes the image and the server end reports its
    // counterpart.
    if (m_servLink && m_clientLink) {
        m_eval = new v3d_CModEngBaseLocalImageServLinkEval;
        // Must be set before `CreateImage`. The server image is known here only through
        // `OnImageCreated`, and `GetImage` is read straight after the creation, so a later
        // evaluator would have missed the report.
        m_servLink->SetEval(m_eval.Get());
        m_clientImage = m_clientLink->CreateImage(GetName(), env->GetResMgr(), v3d_EngImageFlag::None, factories.Get());
        m_servImage = m_eval->GetImage();
        // The throw leaves `InitActor`, so the next line can rely on a server image, and neither
        // the target look-up nor the switch to the active state is reached.
        if (!m_servImage) v3d_UtilMsgThrow(kNoLocalServer, GetName());
        m_servImage->SetState(state.Get());
    } else if (engFactory) {
        // A missing engine factory has already been reported above, so this message is kept for a
        // factory that was there but did not deliver both ends.
        ReportError(kNoLink, GetName());
        // One end may have been made without the other; both are dropped so that no lone link
        // stays with the actor.
        m_servLink = nullptr;
        m_clientLink = nullptr;
    }

    m_target = v3d_FrmFindActorReq(scope, targetInfo, targetPath);
    // Runs even when no links were made; the target then gets the command with a null image.
    SendImage(m_clientImage.Get());
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEngBaseLocalImage::Action(float frameTime) {
    if (m_clientImage) m_clientImage->AdvanceLocalTime(frameTime);
}

void v3d_CModEngBaseLocalImage::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseLocalImage;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"send_image", [](Self& self, v3d_FrmCaller) { self.SendImage(self.m_clientImage.Get()); }},
        {"send_no_image", [](Self& self, v3d_FrmCaller) { self.SendImage(nullptr); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// The target is watched weakly, so it is looked up at each send and held during the call. If it
// has gone, or the command name is empty, nothing is sent.
void v3d_CModEngBaseLocalImage::SendImage(v3d_CEngClientImage* image) {
    const v3d_CFrmActorHold target(m_target.Get());
    if (!target || m_imageCmd.IsEmpty()) return;
    target->callObj(GetName(), this, m_imageCmd, image);
}
