/*
 * Keeps a listener transformation and passes it to a sound port made from a client image. Setting
 * the transformation changes only the stored value; the commands bring it to the port through
 * `Update`. The sound driver is fetched at set-up, so an image handed over earlier yields no port.
 */
#include "mod/engbase/sound_port_actor.h"

#include "eng/interf/client_image.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace {

// The same turn as a view port's camera: +z onto +y.
constexpr v3d_FrmTranslQuatf kInitialListener{{0, 0, 0}, {-0.70710678F, 0, 0, 0.70710678F}};

}  // namespace

// The turn's parts -0.7071 and 0.7071 are the sine and cosine of -45 degrees, which makes a turn
// of -90 degrees about x: (0, 0, 1) becomes (0, 1, 0).
v3d_CModEngBaseSoundPort::v3d_CModEngBaseSoundPort() noexcept : m_listener(kInitialListener) {}

v3d_CModEngBaseSoundPort::~v3d_CModEngBaseSoundPort() = default;

void v3d_CModEngBaseSoundPort::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr engName, engInfo;
    cfg.Name().ExtractStr(engName, engInfo, "soundeng", true, {});
    cfg.Get("exclude_mask", m_excludeMask, 0).Finish();
    cfg.Register(m_entry);
    v3d_CFrmActor* engActor = v3d_FrmFindActorReq(scope, engInfo, engName);
    m_soundEng =
        FrmActorUtil_CallObj<v3d_CDrvSoundEng>(cfg.GetMsgHandler(), engInfo, engActor, this, "get_soundengobj");
    // Puts back the start value in case the listener was moved before set-up.
    m_listener = kInitialListener;
}

void v3d_CModEngBaseSoundPort::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseSoundPort;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"flush",
         [](Self& self, v3d_FrmCaller) {
             self.Update();
             if (self.m_soundEng) self.m_soundEng->Flush();
         }},
        {"suspend",
         [](Self& self, v3d_FrmCaller) {
             self.Update();
             // The flush depends on the port here, so "suspend" without a port leaves the driver
             // alone, whereas "flush" still reaches it. The voices are stopped first so that the
             // flush covers their end.
             if (self.m_port) {
                 self.m_port->StopAll();
                 if (self.m_soundEng) self.m_soundEng->Flush();
             }
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBaseSoundPort::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBaseSoundPort;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             // The old port is dropped before the new object is examined, so null or an object of
             // another class leaves the actor without a port.
             self.m_port = nullptr;
             auto* image = dynamic_cast<v3d_CEngClientImage*>(obj);
             if (image != nullptr && self.m_soundEng)
                 self.m_port = image->CreateSoundPort(self.GetName(), self.m_soundEng.Get(), self.m_excludeMask);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEngBaseSoundPort::GetTransf(v3d_CFrmActor* /*requester*/) {
    return m_listener;
}

void v3d_CModEngBaseSoundPort::UpdateTransf(v3d_CFrmActor* /*requester*/, const v3d_FrmTranslQuatf& transf) {
    m_listener = transf;
}

void v3d_CModEngBaseSoundPort::Update() {
    if (m_port) m_port->Update(m_listener, 0);
}
