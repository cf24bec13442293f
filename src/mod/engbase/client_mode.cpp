/*
 * Turns actor commands into mode calls on a client image, with one static command table for each
 * parameter kind. The steering entries reach the image through Steer, which drops the command when
 * Steered gives null, so the image and the mode id must both be set first; nothing is queued for
 * later. A command that v3d_FrmRunCmd does not take goes on to the base class. The id and the
 * image are kept independently: "reset" clears the id alone, and a new image leaves the id as it
 * was.
 */
#include "mod/engbase/client_mode.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace {

// The largest finite float, used as a target that no finite phase lies beyond: "play_forw" aims at
// it, "play_back" at its negative.
constexpr float kLargest = 3.4028235e38F;

using Image = v3d_CEngClientImage;

/// The end that "set_phase_other" and "set_target_other" pick: past the middle the other end is the
/// start.
float OtherEnd(Image& image, int id) {
    // The comparison is strict: a phase of 0.75 gives 0, while 0.25 and exactly 0.5 give 1.
    return image.GetModePhase(id) > 0.5F ? 0.0F : 1.0F;
}

}  // namespace

void v3d_CModEngBaseClientMode::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    // With id 0 the steering commands do nothing until a "set_modeid" command chooses a mode.
    m_modeId = 0;
}

v3d_CEngClientImage* v3d_CModEngBaseClientMode::Steered() const {
    // Id 0 means that no mode is chosen, so an attached image alone is not enough. The watched
    // image is asked for anew at each command and never kept, since it can go away between two
    // commands.
    return m_modeId != 0 ? m_image.Get() : nullptr;
}

void v3d_CModEngBaseClientMode::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseClientMode;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset",                     [](Self& self, v3d_FrmCaller) { self.m_modeId = 0; }},
        {"set_ctrl_on",               [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeCtrl(id, 1); }); }},
        {"set_ctrl_off",              [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeCtrl(id, 0); }); }},
        {"set_enable_on",             [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeEnable(id, true); }); }},
        {"set_enable_off",            [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeEnable(id, false); }); }},
        {"set_phase_start",           [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModePhase(id, 0); }); }},
        {"set_phase_end",             [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModePhase(id, 1); }); }},
        {"set_phase_other",           [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModePhase(id, OtherEnd(m, id)); }); }},
        {"play_forw",                 [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, kLargest); }); }},
        {"play_back",                 [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, -kLargest); }); }},
        {"set_target_start",          [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, 0); }); }},
        {"set_target_end",            [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, 1); }); }},
        {"set_target_back",           [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, -1); }); }},
        {"set_target_other",          [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTarget(id, OtherEnd(m, id)); }); }},
        {"set_target_shortest_start", [](Self& self, v3d_FrmCaller) { self.Steer([](Image& m, int id) { m.SetModeTargetShortest(id, 0); }); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBaseClientMode::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngBaseClientMode;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_modeid", [](Self& self, v3d_FrmCaller, int id) { self.m_modeId = id; }},
        {"set_modeid_ctrl_on",
         [](Self& self, v3d_FrmCaller, int id) {
             // The id is stored first because Steer reads m_modeId: with mode 5 chosen and 12
             // arriving, the other order would change mode 5. The mode chosen before is left as it
             // is, and an id of 0 is stored but steers nothing.
             self.m_modeId = id;
             self.Steer([](Image& m, int steered) { m.SetModeCtrl(steered, 1); });
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

// The values reach the image as they come, without a clamp to the range from 0 to 1 that the start
// and end commands use.
void v3d_CModEngBaseClientMode::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEngBaseClientMode;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_phase",           [](Self& self, v3d_FrmCaller, float v) { self.Steer([v](Image& m, int id) { m.SetModePhase(id, v); }); }},
        {"set_vel",             [](Self& self, v3d_FrmCaller, float v) { self.Steer([v](Image& m, int id) { m.SetModeVel(id, v); }); }},
        {"set_target",          [](Self& self, v3d_FrmCaller, float v) { self.Steer([v](Image& m, int id) { m.SetModeTarget(id, v); }); }},
        {"set_target_shortest", [](Self& self, v3d_FrmCaller, float v) { self.Steer([v](Image& m, int id) { m.SetModeTargetShortest(id, v); }); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngBaseClientMode::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBaseClientMode;
    // For null or an object of another class the cast gives null, so such a command detaches the
    // image and steering stops until the next one arrives.
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* image) { self.m_image.Set(dynamic_cast<Image*>(image)); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEngBaseClientMode::GetTransf(v3d_CFrmActor* requester) {
    return GetTransfUnsupported(requester);
}

void v3d_CModEngBaseClientMode::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    UpdateTransfUnsupported(requester, transf);
}
