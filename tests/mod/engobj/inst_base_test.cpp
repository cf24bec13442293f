/*
 * Drives an instance-bound actor base through its text commands and checks the effect on the
 * engine instance itself, not only on what the actor answers. HeldInst supplies the binding that
 * the base works on, and Answers plays the actors that are asked for a mode, a position or an
 * instance. The fixture creates both in the engine environment of EngBaseTest, whose instance is
 * placed at its position. The "_at" commands act on the slot chosen last with select_slot, so that
 * call has to come first. Reports are collected in rec, and most tests end by checking that there
 * were none.
 */
#include "mod/engobj/inst_base.h"

#include <string>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "mod/engbase/engbase_fixture.h"

namespace {

/// Bound to a held instance; binding from outside is allowed unless `fixed`.
class HeldInst : public v3d_CModEngUtilInstBase {
public:
    // The requester plays no part here. A null result stands for an unbound actor, as the tests
    // with an empty HeldInst use it.
    v3d_CUtilPtr<v3d_CEngInst> GetInst(v3d_CFrmActor*) override { return inst; }
    // With `fixed` set, the base version handles the request: it reports it as unsupported and
    // leaves `inst` alone. Otherwise a null instance is accepted too and clears the binding.
    void SetInst(v3d_CFrmActor* requester, v3d_CEngInst* i) override {
        if (fixed) return v3d_CModEngUtilInstBase::SetInst(requester, i);
        inst = i;
    }
    void DumpInfo(v3d_FrmLines& lines) override { DumpInstInfo(lines); }

    v3d_CUtilPtr<v3d_CEngInst> inst;
    bool fixed = false;
};

/// Answers every object call with the object it holds and ignores texts.
class Answers : public v3d_CFrmActor {
public:
    // Notes the command before answering, so a test can check which question was asked and how
    // often. The answer does not depend on the command, which lets a test hand out an object of
    // the wrong type.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        asked.emplace_back(cmd.GetChars());
        return answer;
    }
    v3d_FrmObjPtr answer;
    std::vector<std::string> asked;
};

// Offers a bound "subject" to send commands to and a "caller" to act as the sender.
class InstBaseTest : public EngBaseTest {
protected:
    // Creates the actor directly with new, so no config text is parsed and InitActor does not run.
    // Environment and name are therefore set by hand.
    template <class T>
    v3d_CUtilPtr<T> Actor(const char* name) {
        v3d_CUtilPtr<T> actor = new T;
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }

    // Runs after the EngBaseTest constructor, so env and inst must be set up by then.
    v3d_CUtilPtr<HeldInst> subject = [this] {
        v3d_CUtilPtr<HeldInst> a = Actor<HeldInst>("subject");
        a->inst = inst;
        return a;
    }();
    // Has no instance of its own. Its name is what shows up as the source of a model and as the
    // requester in reports.
    v3d_CUtilPtr<HeldInst> caller = Actor<HeldInst>("caller");
};

TEST_F(InstBaseTest, ValuesAndResourcesOfTheInstance) {
    EXPECT_EQ(subject->intCall("i", nullptr, "is_inst_present"), 1);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_instid"), inst->GetId());
    EXPECT_EQ(subject->strCall("i", nullptr, "get_inst_descname"), "i");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_instobj").Get(), inst.Get());
    // The seven values all differ, so a getter wired to the wrong field would be noticed. The -4
    // also shows that the sign survives.
    const struct {
        const char* set;
        const char* get;
        int value;
    } ints[] = {
        {"set_inst_kindbase", "get_inst_kindbase", 0x18}, {"set_inst_ilkint", "get_inst_ilkint", -4},
        {"set_inst_property", "get_inst_property", 7},    {"set_tex_count", "get_tex_count", 3},
        {"set_texmode_count", "get_texmode_count", 2},    {"set_animmode_count", "get_animmode_count", 1},
        {"set_animpos_count", "get_animpos_count", 5},
    };
    for (const auto& c : ints) {
        subject->callInt("i", nullptr, c.set, c.value);
        EXPECT_EQ(subject->intCall("i", nullptr, c.get), c.value) << c.set;
    }
    // Read from the instance, to show that the command wrote there and not just into the actor.
    EXPECT_EQ(inst->GetKindBase(), 0x18);
    subject->callStr("i", nullptr, "set_inst_ilkstr", "door");
    EXPECT_EQ(inst->GetIlkStr(), "door");
    EXPECT_EQ(subject->strCall("i", nullptr, "get_inst_ilkstr"), "door");

    // The sender matters here: the model records the caller's name as its source.
    subject->callStr("i", caller.Get(), "set_model", "m_box");
    ASSERT_NE(inst->GetModel(), nullptr);
    EXPECT_EQ(inst->GetModel()->GetSource(), "caller");
    EXPECT_EQ(subject->strCall("i", nullptr, "get_model"), "m_box");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_modelobj").Get(), inst->GetModel());
    EXPECT_EQ(subject->intCall("i", nullptr, "get_texslot_count"), 0);
    subject->callStr("i", caller.Get(), "set_shader", "plain");
    EXPECT_EQ(subject->strCall("i", nullptr, "get_shader"), "plain");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_shaderobj").Get(), inst->GetShader());
    // This command replaces the model as well: "m_crate" takes the place of "m_box".
    subject->callStr("i", caller.Get(), "set_model_tex", "m_crate");
    EXPECT_EQ(inst->GetModel()->GetName(), "m_crate");
    subject->callObj("i", nullptr, "set_modelobj", nullptr);
    EXPECT_EQ(inst->GetModel(), nullptr);

    // Slot 2 is the last of the three texture slots, 0 to 2, that set_tex_count asked for above.
    subject->callInt("i", nullptr, "select_slot", 2);
    subject->callStr("i", caller.Get(), "set_tex_at", "wood");
    ASSERT_NE(inst->GetTexAt(2), nullptr);
    EXPECT_EQ(inst->GetTexAt(2)->GetName(), "wood");
    EXPECT_EQ(subject->strCall("i", nullptr, "get_tex_at"), "wood");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_texobj_at").Get(), inst->GetTexAt(2));
    // Moving the texture to 0.5 does not start it, so is_playing stays 0. The value 0.5 is exact
    // in binary, which makes the plain comparison reliable.
    subject->callFloat("i", nullptr, "tex_at_goto", 0.5F);
    EXPECT_EQ(subject->floatCall("i", nullptr, "tex_at_get_pos"), 0.5F);
    EXPECT_EQ(subject->intCall("i", nullptr, "tex_at_is_playing"), 0);
    subject->call("i", nullptr, "tex_at_goto_start");
    EXPECT_EQ(inst->GetTexAt(2)->GetPos(), 0.0F);
    // Slot 5 lies beyond the three texture slots. Reading or playing there gives neutral values
    // and no report.
    subject->callInt("i", nullptr, "select_slot", 5);
    for (const char* cmd : {"tex_at_get_width", "tex_at_get_height", "tex_at_get_depth", "tex_at_is_playing"})
        EXPECT_EQ(subject->intCall("i", nullptr, cmd), 0) << cmd << " without a texture at the slot";
    EXPECT_EQ(subject->strCall("i", nullptr, "get_tex_at"), "");
    subject->call("i", nullptr, "tex_at_play");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Each slot can be filled in two ways: from an actor, which is asked for its object, or from the
// object directly. No count is set beforehand, so writing slot 1 has to make room for itself.
TEST_F(InstBaseTest, SlotsTakeModesAndPositionsFromActorsAndObjects) {
    const v3d_CUtilPtr<v3d_CEngMode> walk = state->NewMode("t", "walk");
    const v3d_CUtilPtr<v3d_CEngMode> glow = state->NewMode("t", "glow");
    const v3d_CUtilPtr<v3d_CEngPos> bone = state->NewPos("t", "bone");
    const v3d_CUtilPtr<Answers> modeActor = Actor<Answers>("mode");
    modeActor->answer = walk.Get();
    const v3d_CUtilPtr<Answers> posActor = Actor<Answers>("bone");
    posActor->answer = bone.Get();
    subject->callInt("i", nullptr, "select_slot", 1);
    subject->callActor("i", nullptr, "set_animmode_at", modeActor.Get());
    subject->callActor("i", nullptr, "set_texmode_at", modeActor.Get());
    subject->callActor("i", nullptr, "set_animpos_at", posActor.Get());
    // Animation and texture modes use the same question, hence two equal entries: one for each
    // command.
    EXPECT_EQ(modeActor->asked, (std::vector<std::string>{"get_modeobj", "get_modeobj"}));
    EXPECT_EQ(posActor->asked, std::vector<std::string>{"get_posobj"});
    EXPECT_EQ(inst->GetAnimModeAt(1), walk.Get());
    EXPECT_EQ(inst->GetTexModeAt(1), walk.Get());
    EXPECT_EQ(inst->GetAnimPosAt(1), bone.Get());
    EXPECT_EQ(subject->objCall("i", nullptr, "get_animmodeobj_at").Get(), walk.Get());
    EXPECT_EQ(subject->objCall("i", nullptr, "get_texmodeobj_at").Get(), walk.Get());
    EXPECT_EQ(subject->objCall("i", nullptr, "get_animposobj_at").Get(), bone.Get());
    // The object forms overwrite what the actors supplied, and a null object empties the slot.
    subject->callObj("i", nullptr, "set_texmodeobj_at", glow.Get());
    subject->callObj("i", nullptr, "set_animmodeobj_at", glow.Get());
    subject->callObj("i", nullptr, "set_animposobj_at", nullptr);
    EXPECT_EQ(inst->GetTexModeAt(1), glow.Get());
    EXPECT_EQ(inst->GetAnimModeAt(1), glow.Get());
    EXPECT_EQ(inst->GetAnimPosAt(1), nullptr);
    // A null actor empties the slot in the same way and is not reported.
    subject->callActor("i", nullptr, "set_animmode_at", nullptr);
    EXPECT_EQ(inst->GetAnimModeAt(1), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InstBaseTest, ThePositionVocabularyActsOnThePositionTheInstanceIsPlacedAt) {
    // The count is compared with its value before the call, because the fixture may have caused
    // jumps already.
    const int jumps = pos->GetJumpCount();
    subject->call("i", nullptr, "jump_transf");
    EXPECT_EQ(pos->GetJumpCount(), jumps + 1);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posid"), pos->GetId());
    subject->callTranslquatf("i", nullptr, "update_transf", {{1, 2, 3}, {0, 0, 0, 1}});
    EXPECT_EQ(pos->GetTransf(), (EngTransf{{1, 2, 3}, {0, 0, 0, 1}}));
    const v3d_CUtilPtr<v3d_CEngPos> other = state->NewPos("t", "other");
    // Places the instance at another position; the position it was at before is not altered by
    // this command.
    subject->callObj("i", nullptr, "set_posobj", other.Get());
    EXPECT_EQ(inst->GetPos(), other.Get());
    subject->callObj("i", nullptr, "set_posobj", nullptr);
    // Without a position the instance itself stays bound, and is_pos_present answers 0 with no
    // report.
    EXPECT_EQ(inst->GetPos(), nullptr);
    EXPECT_EQ(subject->intCall("i", nullptr, "is_pos_present"), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// "empty" never gets an instance. Numbers come back as 0, texts as "", objects as null, and
// nothing is reported, so callers need not check for an instance first.
TEST_F(InstBaseTest, WithoutAnInstanceCommandsDoNothingAndQueriesAnswerNeutralValues) {
    const v3d_CUtilPtr<HeldInst> empty = Actor<HeldInst>("empty");
    for (const char* cmd : {"is_inst_present", "get_instid", "get_inst_kindbase", "get_texslot_count", "get_tex_count",
                            "tex_at_get_width", "tex_at_is_playing", "is_pos_present", "get_posid"})
        EXPECT_EQ(empty->intCall("i", nullptr, cmd), 0) << cmd;
    for (const char* cmd : {"tex_at_get_len", "tex_at_get_pos", "get_model_param_float_at"})
        EXPECT_EQ(empty->floatCall("i", nullptr, cmd), 0.0F) << cmd;
    for (const char* cmd : {"get_inst_descname", "get_inst_ilkstr", "get_model", "get_shader", "get_texslot_at"})
        EXPECT_EQ(empty->strCall("i", nullptr, cmd), "") << cmd;
    for (const char* cmd : {"get_instobj", "get_modelobj", "get_texobj_at", "get_animposobj_at", "get_posobj"})
        EXPECT_FALSE(empty->objCall("i", nullptr, cmd)) << cmd;
    empty->callStr("i", nullptr, "set_model", "m_box");
    empty->callInt("i", nullptr, "set_inst_property", 1);
    empty->call("i", nullptr, "tex_at_play");
    empty->callFloat("i", nullptr, "tex_at_play_from", 1);
    // The position exists, but there is no instance to place at it.
    empty->callObj("i", nullptr, "set_posobj", pos.Get());
    empty->call("i", nullptr, "jump_transf");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InstBaseTest, UnsupportedBindingAndWrongObjectsAreReportedAndTheBindingStays) {
    subject->fixed = true;
    // An empty name selects nothing and so is not reported, even though the binding is fixed.
    subject->callStr("i", caller.Get(), "select_inst", "");
    EXPECT_EQ(rec.ErrorCount(), 0);
    subject->callStr("i", caller.Get(), "select_inst", "lamp");
    const v3d_CUtilPtr<v3d_CEngInst> other = state->NewInst("t", "other");
    const v3d_CUtilPtr<Answers> holder = Actor<Answers>("holder");
    holder->answer = other.Get();
    // The holder's answer is a proper instance, so this request fails only because the binding is
    // fixed.
    subject->callActor("i", caller.Get(), "set_inst", holder.Get());
    ASSERT_EQ(Codes(), (std::vector<std::string>{"mod/engutil/mod_engv3d_Utilinstbase.select_inst",
                                                 "mod/engutil/mod_engv3d_Utilinstbase.set_inst"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "subject: Selecting a instance object having an non-empty name as requested by 'caller' is not "
              "supported.");
    EXPECT_EQ(rec.errors[1].msg.FormatText(),
              "subject: Setting an instance object as requested by 'caller' is not supported.");
    EXPECT_EQ(subject->inst.Get(), inst.Get());

    rec.errors.clear();
    subject->fixed = false;
    // Passed as the info of the calls below; the loop further down expects it as the first
    // argument of each report, which ties the report to the place of the call.
    const char* at = "room.cdr|8,3";
    holder->answer = pos.Get();
    subject->callObj(at, caller.Get(), "set_shaderobj", pos.Get());
    // The types match here, so this call adds no report.
    subject->callActor(at, caller.Get(), "set_animpos_at", holder.Get());
    holder->answer = inst.Get();
    subject->callActor(at, caller.Get(), "set_animpos_at", holder.Get());
    subject->callActor(at, caller.Get(), "set_texmode_at", holder.Get());
    subject->callActor(at, caller.Get(), "set_inst", holder.Get());
    EXPECT_EQ(subject->inst.Get(), inst.Get());
    holder->answer = pos.Get();
    subject->callActor(at, caller.Get(), "set_inst", holder.Get());
    // Four mismatches, four reports: a position as shader, an instance as animation position, an
    // instance as texture mode, and a position as instance.
    EXPECT_EQ(Codes(), (std::vector<std::string>{
                           "comp/core/comp_obj.factory.wrong_type", "frm/actor/frm_actor_util.call_obj_assert_type",
                           "comp/core/comp_obj.factory.wrong_type", "frm/actor/frm_actor_util.call_obj_assert_type"}));
    for (const auto& e : rec.errors) EXPECT_EQ(e.msg.GetArg(0), at);
    // This differs from the fixed case, where the binding stayed: here the mismatch arrives at
    // SetInst as null and clears it.
    EXPECT_EQ(subject->inst.Get(), nullptr) << "a wrong answer binds none";
    subject->callObj("i", nullptr, "set_instobj", other.Get());
    EXPECT_EQ(subject->inst.Get(), other.Get());
    // Cleared so that the final count covers only the two ExerciseActor runs, one with an instance
    // and one without.
    rec.errors.clear();
    ExerciseActor(*subject);
    ExerciseActor(*Actor<HeldInst>("unbound"));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The number 1 << 30 is 1073741824. Writing to a slot can lengthen the list up to that slot, so
// the limit has to be checked before the list grows.
TEST_F(InstBaseTest, SlotSettersRefuseSlotsBeyondTheLimit) {
    subject->callInt("i", nullptr, "select_slot", 1 << 30);
    subject->callStr("at", caller.Get(), "set_tex_at", "wood");
    subject->callObj("at", nullptr, "set_animposobj_at", pos.Get());
    // A null object is refused as well, although it would only empty the slot.
    subject->callObj("at", nullptr, "set_texmodeobj_at", nullptr);
    for (const char* cmd : {"set_tex_count", "set_texmode_count", "set_animmode_count", "set_animpos_count"})
        subject->callInt("at", nullptr, cmd, 1 << 30);
    EXPECT_EQ(inst->GetTexCount(), 0);
    EXPECT_EQ(inst->GetAnimPosCount(), 0);
    EXPECT_EQ(inst->GetTexModeCount(), 0);
    // Three slot setters and four count setters make seven reports; select_slot itself accepts the
    // number without one.
    EXPECT_EQ(Codes(), (std::vector<std::string>(7, "mod/engutil/mod_engv3d_Utilposbase.slot_limit")));
}

// The slots of the instance come after its own values, and the position it is placed at comes
// last.
TEST_F(InstBaseTest, DumpDescribesTheInstanceThenItsPosition) {
    inst->SetProperty(3);
    inst->SetIlkStr("crate");
    inst->SetIlkInt(9);
    const v3d_CUtilPtr<v3d_CEngMode> spin = state->NewMode("m|1,1", "spin");
    inst->SetAnimModeAt(0, spin.Get());
    // Filling slot 1 first makes the list two entries long, so the dump shows slot 0 as null.
    inst->SetAnimPosAt(1, pos.Get());
    v3d_FrmLines lines;
    subject->DumpInfo(lines);
    std::vector<std::string> got;
    for (const v3d_CUtilStr& line : lines) got.emplace_back(line.GetChars());
    ASSERT_GE(got.size(), 10U);
    // Lines after the position's heading are cut off, so the test does not depend on how a
    // position describes itself.
    got.resize(10);
    EXPECT_EQ(got,
              (std::vector<std::string>{"Inst=\"i\" \"scene.tre|3,1\"", "Inst.Property=3", "Inst.IlkStr=\"crate\"",
                                        "Inst.IlkInt=9", "Inst.Model=null", "Inst.Shader=null",
                                        "Inst.AnimMode[0]=\"spin\" \"m|1,1\"", "Inst.AnimPos[0]=null",
                                        "Inst.AnimPos[1]=\"p\" \"scene.tre|3,1\"", "Pos=\"p\" \"scene.tre|3,1\""}));
    // Without an instance the values read null, not 0 or an empty text. There are no slot lines,
    // so the position follows directly after the shader.
    v3d_FrmLines none;
    Actor<HeldInst>("none")->DumpInfo(none);
    ASSERT_GE(none.GetCount(), 6);
    EXPECT_EQ(none[1], "Inst.Property=null");
    EXPECT_EQ(none[2], "Inst.IlkStr=null");
    EXPECT_EQ(none[5], "Inst.Shader=null");
    EXPECT_EQ(none[6], "Pos=null");
}

}  // namespace
