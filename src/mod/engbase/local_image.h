/// The local image actor ("mod_engbase.localimage"): the shortest road from an engine state to what
/// the view ports draw, in one process, without link actors or a network.
///
///     type "mod_engbase.localimage"
///     param { name "img" engfactory "eng" state "state_world" modelfactory "obj" posgenfactory "obj"
///             physfactory "" shaderfactory "shm" texfactory "tex" wavefactory ""
///             clientimage_target "vc" clientimage_cmd "set_clientimageobj" }
///
/// At set-up it has the engine factory make a joined pair of links, lets the client end make one
/// image, attaches the state to the server image that the server end made for it, and hands the image
/// to "clientimage_target" with the object command "clientimage_cmd" (again on "send_image"; none on
/// "send_no_image"). Such an image reads the state's own stores, so a change shows at once. The per-
/// frame step advances the image's local time, which changes nothing on a joined pair.
///
/// The actor owns the links, the image and the evaluator through which the server end reports; the
/// receiver keeps the image it was given. Every key is required. Missing keys, paths that do not
/// resolve and answers of the wrong class are reported and leave that object null; without an engine
/// factory the missing factory is reported ("no_engfactory") and the actor stays without links and
/// image, handing none over. A server end that made no image stops the set-up with the thrown message
/// "no_local_server". The actor is active after set-up.
#pragma once

#include "eng/interf/client_image.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_factory.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/serv_image.h"
#include "eng/interf/serv_link.h"
#include "eng/interf/serv_link_eval.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// Keeps the last server image the server end made; carries no command streams.
class v3d_CModEngBaseLocalImageServLinkEval final : public v3d_CEngServLinkEval {
public:
    void OnBinaryCreated(v3d_CEngServBinary&) override {}
    void OnImageCreated(v3d_CEngServImage& image) override { m_image = &image; }

    v3d_CEngServImage* GetImage() const noexcept { return m_image.Get(); }

private:
    v3d_CUtilPtr<v3d_CEngServImage> m_image;
};

class v3d_CModEngBaseLocalImage final : public v3d_CFrmActor {
public:
    ~v3d_CModEngBaseLocalImage() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    v3d_CEngClientImage* GetClientImage() const noexcept { return m_clientImage.Get(); }
    v3d_CEngServImage* GetServImage() const noexcept { return m_servImage.Get(); }

private:
    void SendImage(v3d_CEngClientImage* image);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngServLink> m_servLink;
    v3d_CUtilPtr<v3d_CEngServImage> m_servImage;
    v3d_CUtilPtr<v3d_CEngClientLink> m_clientLink;
    v3d_CUtilPtr<v3d_CModEngBaseLocalImageServLinkEval> m_eval;
    v3d_CUtilPtr<v3d_CEngClientImage> m_clientImage;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_imageCmd;
};
