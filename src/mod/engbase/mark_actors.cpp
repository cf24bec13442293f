/*
 * Requests parts of an engine state on a server image when a link actor sends "perform_mark". The
 * sender is itself the source: it is told which state to select and then asked for its image and,
 * for the region variant, its state. One actor requests just a position; the other also enumerates
 * what lies around that position and requests each find. The position id and the region's size and
 * precision are kept between marks and can be changed by commands.
 */
#include "mod/engbase/mark_actors.h"

#include "eng/interf/bound_test_std.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/serv_image.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "util/mem/mem_stack.h"

namespace {

// The image call does not name a state, so it depends on the selection made just before it. That
// selection stays in the link afterwards, and `Mark` uses it for its second question.
v3d_CUtilPtr<v3d_CEngServImage> SelectImage(v3d_CFrmActor& self, v3d_CFrmActor& link, const v3d_CUtilStr& state) {
    link.callStr(self.GetName(), &self, "select_state", state);
    return FrmActorUtil_CallObj<v3d_CEngServImage>(self.GetMsgHandler(), self.GetName(), &link, &self,
                                                   "state_get_servimageobj");
}

}  // namespace

void v3d_CModEngBaseMarkPos::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr info;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(m_stateName, info, "state_name", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
}

void v3d_CModEngBaseMarkPos::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseMarkPos;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"perform_mark",
         [](Self& self, v3d_FrmCaller caller) {
             if (caller.sender == nullptr) return;
             // Keeps the link alive through the selection and the image call, both of which run
             // code of that actor.
             const v3d_CFrmActorHold link(caller.sender);
             const v3d_CUtilPtr<v3d_CEngServImage> image = SelectImage(self, *caller.sender, self.m_stateName);
             // Ids start at 1 here; with 0 or a negative id the link is still asked, but nothing
             // is requested.
             if (image && self.m_posId >= 1) image->RequestPos(self.m_posId);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseMarkPos::callInt(V3D_FRM_SLOT_PARAMS(, int value)) {
    using Self = v3d_CModEngBaseMarkPos;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_posid", [](Self& self, v3d_FrmCaller, int posId) { self.m_posId = posId; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, value)) v3d_CFrmActor::callInt(info, sender, cmd, value);
}

void v3d_CModEngBaseMarkPosRegion::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr info;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(m_stateName, info, "state_name", true, {});
    cfg.ExtractFloat(m_range, info, "range", true, 0.0F);
    cfg.ExtractFloat(m_prec, info, "prec", true, 0.0F);
    cfg.Finish();
    cfg.Register(m_entry);
}

// Works in stages that can each end the mark: no sender or no image requests nothing, an image
// without a usable placement gets the position alone, and only with both does the search for
// instances, boxes and sounds run.
void v3d_CModEngBaseMarkPosRegion::Mark(v3d_CFrmActor* sender) {
    if (sender == nullptr) return;
    const v3d_CFrmActorHold link(sender);
    const v3d_CUtilPtr<v3d_CEngServImage> image = SelectImage(*this, *sender, m_stateName);
    // Answers for the state that `SelectImage` selected, so this call has to come after it.
    const v3d_CUtilPtr<v3d_CEngState> state =
        FrmActorUtil_CallObj<v3d_CEngState>(GetMsgHandler(), GetName(), sender, this, "state_get_stateobj");
    // An all-zero transform stands for "no placement". Its quaternion is no rotation, as a
    // rotation has length 1, so even an unrotated position at the origin differs from it.
    v3d_EngTranslQuatf transf{{0, 0, 0}, {0, 0, 0, 0}};
    if (state) transf = state->GetPosTotalTransf(m_posId);
    if (!image) return;
    // Comes before the placement test, so the position is requested even when its surroundings
    // cannot be searched.
    if (m_posId > 0) image->RequestPos(m_posId);
    if (transf == v3d_EngTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}} || !state) return;

    v3d_CUtilMemStack* stack = state->GetMemStack();
    if (stack == nullptr) return;
    // Marks the stack level for the lists and jobs below, so their memory is given back on leaving
    // the function. It must be declared before them.
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngUtilBoundTestBox box;
    box.centre = transf.t;
    // The range is a half extent on each axis, giving a cube: with a centre at x = 10 and a range
    // of 5 it spans x from 5 to 15.
    box.halfExtents = {m_range, m_range, m_range};
    box.minSize = 0.0F;
    box.sizeRatio = m_prec;
    v3d_CEngUtilBoundTestPoint point;
    // Sounds are tested against the centre alone, so `m_range` and `m_prec` have no influence on
    // which sounds are requested.
    point.point = transf.t;
    v3d_CEngBoundTest* boxTests[] = {&box};
    v3d_CEngBoundTest* pointTests[] = {&point};

    v3d_CUtilMemStackArray<int> found;
    v3d_CEngUtilEnumJobStd insts(*stack, boxTests, &found);
    state->EnumInsts(insts, -1);
    for (int i = 0; i < found.GetCount(); ++i) image->RequestInst(found[i]);
    // One list serves three kinds of ids. Emptying it between the jobs keeps an instance id from
    // being passed to `RequestBox`, and below a box id from being passed to `RequestSound`.
    found.Resize(*stack, 0);
    v3d_CEngUtilEnumJobStd boxes(*stack, boxTests, &found);
    state->EnumBoxes(boxes, -1);
    for (int i = 0; i < found.GetCount(); ++i) image->RequestBox(found[i]);
    found.Resize(*stack, 0);
    v3d_CEngUtilEnumJobStd sounds(*stack, pointTests, &found);
    state->EnumSounds(sounds, -1);
    for (int i = 0; i < found.GetCount(); ++i) image->RequestSound(found[i]);
}

void v3d_CModEngBaseMarkPosRegion::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseMarkPosRegion;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"perform_mark", [](Self& self, v3d_FrmCaller caller) { self.Mark(caller.sender); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseMarkPosRegion::callInt(V3D_FRM_SLOT_PARAMS(, int value)) {
    using Self = v3d_CModEngBaseMarkPosRegion;
    // Only stores the id; the next "perform_mark" looks at its value.
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_posid", [](Self& self, v3d_FrmCaller, int posId) { self.m_posId = posId; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, value)) v3d_CFrmActor::callInt(info, sender, cmd, value);
}

void v3d_CModEngBaseMarkPosRegion::callFloat(V3D_FRM_SLOT_PARAMS(, float value)) {
    using Self = v3d_CModEngBaseMarkPosRegion;
    // Both values replace what the configuration gave and take effect at the next mark, since
    // `Mark` builds its box anew each time.
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_range", [](Self& self, v3d_FrmCaller, float range) { self.m_range = range; }},
        {"set_prec", [](Self& self, v3d_FrmCaller, float prec) { self.m_prec = prec; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, value)) v3d_CFrmActor::callFloat(info, sender, cmd, value);
}
