/*
 * Sends the commands of a position-bound actor by name and compares the engine position behind it
 * with values worked out by hand. HeldPos supplies the binding that the base class asks for
 * through GetPos, and its flag and table switch between the base's refusals and a working binding.
 * Answers plays an actor that returns whatever object a test puts in, so wrong classes can be fed
 * to the same commands. PosBaseTest gives each test a subject bound to the fixture's position and
 * an unbound caller that serves as the sender. Errors collect in one recorder across a test, so
 * the order of calls decides the order of the codes compared.
 */
#include "mod/engbase/pos_base.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_res.h"
#include "mod/engbase/engbase_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"

namespace {

using Vec = v3d_FrmVec3f;
using Quat = v3d_FrmQuatf;

constexpr float kPi = std::numbers::pi_v<float>;

/// Bound to a held position; binding from outside is allowed unless `fixed`; names pick positions
/// from a table (an unknown name unbinds).
class HeldPos : public v3d_CModEngUtilPosBase {
public:
    // The one place where the base class learns the position, so changing pos is enough to
    // redirect the commands.
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor*) override { return pos; }
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* p) override {
        // The base refuses and reports the requester's name, which leaves pos as it was.
        if (fixed) return v3d_CModEngUtilPosBase::SetPos(requester, p);
        pos = p;
    }
    void SelectPos(v3d_CFrmActor* requester, const v3d_CUtilStr& name) override {
        // Without a table the base decides: it accepts an empty name quietly and reports any
        // other.
        if (named.empty()) return v3d_CModEngUtilPosBase::SelectPos(requester, name);
        const auto it = named.find(name.GetChars());
        pos = it != named.end() ? it->second : nullptr;
    }
    // The same code writes and reads, so the base part with name and selected slot must stay in
    // front of the position, or older bytes would be read in the wrong order.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializePosBase(ctx, info);
        EngSer_PosPtr(ctx, info, pos);
    }
    // The base's own DumpInfo writes nothing, so the description has to be asked for here.
    void DumpInfo(v3d_FrmLines& lines) override { DumpPosInfo(lines); }

    v3d_CUtilPtr<v3d_CEngPos> pos;
    bool fixed = false;
    std::map<std::string, v3d_CUtilPtr<v3d_CEngPos>> named;
};

/// Answers every object call with the object it holds.
class Answers : public v3d_CFrmActor {
public:
    // Neither the command nor the sender matters: a request for a position, a mode or an instance
    // gets the same object. That is how a test provokes a wrong class.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        return answer;
    }
    // Swallows commands with a string, so a selection by name is neither followed nor reported as
    // unknown.
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override { v3d_FrmUnused(info, sender, cmd, param); }
    v3d_FrmObjPtr answer;
};

class PosBaseTest : public EngBaseTest {
protected:
    // Makes an actor that can be used without InitActor: it has just the environment and a name.
    // The name matters, since errors quote it and generators record it as their source.
    template <class T>
    v3d_CUtilPtr<T> Actor(const char* name) {
        v3d_CUtilPtr<T> actor = new T;
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }
    // Sets pos directly instead of through set_pos, so the binding does not depend on the commands
    // under test.
    v3d_CUtilPtr<HeldPos> Bound(const char* name, v3d_CEngPos* p) {
        v3d_CUtilPtr<HeldPos> actor = Actor<HeldPos>(name);
        actor->pos = p;
        return actor;
    }

    // Made anew for each test. pos comes from the base fixture, which is complete before these
    // initializers run.
    v3d_CUtilPtr<HeldPos> subject = Bound("subject", pos.Get());
    v3d_CUtilPtr<HeldPos> caller = Actor<HeldPos>("caller");
};

TEST_F(PosBaseTest, AbsoluteMotionsOnARotatedScaledPositionMoveByExactParentUnits) {
    // The parent turns 90 degrees about z and scales by 2; the position itself turns 90 degrees about z
    // and scales by 3, so its own axes are long and point elsewhere.
    const v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("t", "parent");
    parent->SetEnable(true);
    // A quaternion scales by the square of its length, so the factor sqrt(2) gives a scale of 2
    // and sqrt(3) below a scale of 3.
    const EngTransf parentT{{10, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, kPi / 2) * std::sqrt(2.0F)};
    parent->SetTransf(parentT);
    pos->SetParentAt(0, parent.Get());
    const Quat q = Quat::FromAxisAngle({0, 0, 1}, kPi / 2) * std::sqrt(3.0F);
    const EngTransf start{{1, 2, 3}, q};
    const Quat g = Quat::FromAxisAngle({1, 0, 0}, kPi / 3);
    // One row for each command, with the change it must make. std::function is needed because the
    // last row captures g, which a plain function pointer could not do.
    const struct {
        const char* what;
        std::function<void(v3d_CFrmActor&)> send;
        Vec moved;  // change of the translation, in parent units, worked out by hand
        Quat quat;  // the quaternion afterwards
    } cases[] = {
        {"abstransl_x", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_abstransl_x", 1); }, {1, 0, 0}, q},
        {"abstransl_y", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_abstransl_y", 2); }, {0, 2, 0}, q},
        {"abstransl_z",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_abstransl_z", -3); },
         {0, 0, -3},
         q},
        {"abstransl",
         [](v3d_CFrmActor& a) {
             a.callVec3f("i", nullptr, "add_motion_abstransl", {1, -2, 0.5F});
         },
         {1, -2, 0.5F},
         q},
        // The own x axis is the parent's y axis, three units long.
        {"transl_x", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_transl_x", 1); }, {0, 3, 0}, q},
        // About the parent's axes: the rotation is applied after the own one.
        {"absrot_x", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_absrot_x", kPi / 3); }, {}, g * q},
        {"absrot_z",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_absrot_z", kPi / 2); },
         {},
         Quat::FromAxisAngle({0, 0, 1}, kPi / 2) * q},
        {"absquat", [&](v3d_CFrmActor& a) { a.callQuatf("i", nullptr, "add_motion_absquat", g); }, {}, g * q},
    };
    for (const auto& c : cases) {
        // Motions add up, so each case starts from the same transform again.
        pos->SetTransf(start);
        c.send(*subject);
        const EngTransf got = pos->GetTransf();
        // Checks both halves at once: a translation must leave the quaternion alone, and a
        // rotation, with an empty moved, must leave the translation alone.
        EXPECT_TRUE(TransfNear(got, {start.t + c.moved, c.quat}, 1e-5F)) << c.what;
        // In the world the parent's rotation and scale carry the same move: twice as long, turned.
        const Vec worldMove{-2 * c.moved.y, 2 * c.moved.x, 2 * c.moved.z};
        // The parent maps (x, y, z) to twice (-y, x, z). For transl_x the move (0, 3, 0) in parent
        // units therefore becomes (-6, 0, 0) in the world.
        const EngTransf total = pos->GetTotalTransf();
        // The start (1, 2, 3) lies at (10, 0, 0) + 2 * (-2, 1, 3) = (6, 2, 6) in the world.
        const Vec worldStart = parentT.TransformPoint(start.t);
        EXPECT_NEAR(total.t.x, worldStart.x + worldMove.x, 1e-4F) << c.what;
        EXPECT_NEAR(total.t.y, worldStart.y + worldMove.y, 1e-4F) << c.what;
        EXPECT_NEAR(total.t.z, worldStart.z + worldMove.z, 1e-4F) << c.what;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosBaseTest, WithoutAPositionCommandsDoNothingAndQueriesAnswerNeutralValues) {
    const v3d_CUtilPtr<HeldPos> empty = Actor<HeldPos>("empty");
    // Each query answers 0 except is_transf_null, which answers 1: having no position counts as
    // having a null transform.
    for (const char* cmd : {"is_pos_present", "get_pos_enable", "get_posid", "get_posincarn", "get_posparent_count",
                            "get_posmode_count", "get_posswitch_count", "get_posswitch_at", "is_transf_null"})
        EXPECT_EQ(empty->intCall("i", nullptr, cmd), std::string(cmd) == "is_transf_null" ? 1 : 0) << cmd;
    EXPECT_EQ(empty->floatCall("i", nullptr, "get_posgen_param_float_at"), 0.0F);
    EXPECT_EQ(empty->strCall("i", nullptr, "get_pos_descname"), "");
    EXPECT_EQ(empty->strCall("i", nullptr, "get_posgen"), "");
    for (const char* cmd : {"get_posobj", "get_posgenobj", "get_posparentobj_at", "get_posmodeobj_at"})
        EXPECT_FALSE(empty->objCall("i", nullptr, cmd)) << cmd;
    // Setters of each parameter type are dropped without a report, so an actor may receive
    // commands before it is bound.
    empty->call("i", nullptr, "set_pos_enable_on");
    empty->call("i", nullptr, "jump_transf");
    empty->callInt("i", nullptr, "set_posparent_count", 2);
    empty->callStr("i", nullptr, "set_posgen", "gen");
    empty->callActor("i", nullptr, "set_posparent_at", subject.Get());
    empty->callObj("i", nullptr, "set_posmodeobj_at", nullptr);
    empty->callTranslquatf("i", nullptr, "set_transf", EngTransf::Identity());
    // The selected slot belongs to the actor and not to the position, so it is kept even while
    // nothing is bound.
    empty->callInt("i", nullptr, "select_slot", 4);
    EXPECT_EQ(empty->intCall("i", nullptr, "get_selected_slot"), 4);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosBaseTest, TheVocabularyActsOnTheBoundPositionAtTheSelectedSlot) {
    const v3d_CUtilPtr<v3d_CEngPos> other = state->NewPos("t", "other");
    const v3d_CUtilPtr<HeldPos> parentActor = Bound("parent", other.Get());
    EXPECT_EQ(subject->intCall("i", nullptr, "is_pos_present"), 1);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posid"), pos->GetId());
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posincarn"), pos->GetIncarn());
    EXPECT_EQ(subject->strCall("i", nullptr, "get_pos_descname"), "p");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_posobj").Get(), pos.Get());
    subject->call("i", nullptr, "set_pos_enable_off");
    EXPECT_EQ(subject->intCall("i", nullptr, "get_pos_enable"), 0);
    subject->call("i", nullptr, "set_pos_enable_on");
    EXPECT_TRUE(pos->GetEnable());

    subject->callInt("i", nullptr, "select_slot", 3);
    // Takes an actor and asks it for its position, whereas set_posparentobj_at further down takes
    // the object itself.
    subject->callActor("i", caller.Get(), "set_posparent_at", parentActor.Get());
    EXPECT_EQ(pos->GetParentAt(3), other.Get());
    // Setting slot 3 grew the list to 4 entries, slots 0 to 3.
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posparent_count"), 4);
    EXPECT_EQ(subject->objCall("i", nullptr, "get_posparentobj_at").Get(), other.Get());
    // The switch count is set apart from the parents, so the two lists may differ in length: 5
    // here against 4.
    subject->callInt("i", nullptr, "set_posswitch_count", 5);
    subject->callInt("i", nullptr, "set_posswitch_at", 42);
    EXPECT_EQ(pos->GetSwitchAt(3), 42);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posswitch_at"), 42);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posswitch_count"), 5);
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("t", "walk");
    subject->callObj("i", nullptr, "set_posmodeobj_at", mode.Get());
    EXPECT_EQ(pos->GetModeAt(3), mode.Get());
    EXPECT_EQ(subject->objCall("i", nullptr, "get_posmodeobj_at").Get(), mode.Get());
    // Cuts the mode list from 4 entries to 1, which drops the mode in slot 3.
    subject->callInt("i", nullptr, "set_posmode_count", 1);
    EXPECT_EQ(subject->intCall("i", nullptr, "get_posmode_count"), 1);
    // A null object empties the slot; the list itself is shortened by set_posparent_count below.
    subject->callObj("i", nullptr, "set_posparentobj_at", nullptr);
    EXPECT_EQ(pos->GetParentAt(3), nullptr);
    subject->callInt("i", nullptr, "set_posparent_count", 0);
    EXPECT_EQ(pos->GetParentCount(), 0);

    // Compared relative to the present count, since earlier steps may have raised it.
    const int jumps = pos->GetJumpCount();
    subject->call("i", nullptr, "jump_transf");
    EXPECT_EQ(pos->GetJumpCount(), jumps + 1);
    // set_transf counts as a jump just as jump_transf does, which makes two so far.
    subject->callTranslquatf("i", nullptr, "set_transf", {{1, 2, 3}, {0, 0, 0, 1}});
    EXPECT_EQ(pos->GetJumpCount(), jumps + 2);
    EXPECT_EQ(pos->GetTransf(), (EngTransf{{1, 2, 3}, {0, 0, 0, 1}}));
    // update_transf moves the position without a jump, so the count stays at two more than before.
    subject->callTranslquatf("i", nullptr, "update_transf", EngTransf::Identity());
    EXPECT_EQ(pos->GetJumpCount(), jumps + 2);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosBaseTest, GeneratorsAreSharedByNameAndAnEmptyNameClearsThem) {
    const v3d_CUtilPtr<v3d_CEngPos> other = state->NewPos("t", "other");
    const v3d_CUtilPtr<HeldPos> second = Bound("second", other.Get());
    // Two actors with different positions ask for the same name and must end up with one generator
    // object.
    subject->callStr("i", caller.Get(), "set_posgen", "gen_walk");
    second->callStr("i", caller.Get(), "set_posgen", "gen_walk");
    ASSERT_NE(pos->GetPosGen(), nullptr);
    EXPECT_EQ(pos->GetPosGen(), other->GetPosGen());
    // The source is the name of the sender that asked for it.
    EXPECT_EQ(pos->GetPosGen()->GetSource(), "caller");
    EXPECT_EQ(subject->strCall("i", nullptr, "get_posgen"), "gen_walk");
    EXPECT_EQ(subject->objCall("i", nullptr, "get_posgenobj").Get(), pos->GetPosGen());
    // The fake generator's one mode lasts a second.
    EXPECT_EQ(subject->floatCall("i", nullptr, "get_posgen_param_float_at"), 1.0F);
    // Clears the generator of this position only. The second one is cleared on its own below, by a
    // null object instead of an empty name.
    subject->callStr("i", caller.Get(), "set_posgen", "");
    EXPECT_EQ(pos->GetPosGen(), nullptr);
    second->callObj("i", nullptr, "set_posgenobj", nullptr);
    EXPECT_EQ(other->GetPosGen(), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosBaseTest, UnsupportedNamingAndBindingReportBothNamesAndKeepTheBinding) {
    // Sends the binding commands to the base class, which supports neither naming nor binding.
    subject->fixed = true;
    subject->callStr("i", caller.Get(), "select_pos", "");
    EXPECT_EQ(rec.ErrorCount(), 0) << "an empty name is accepted";
    subject->callStr("i", caller.Get(), "select_pos", "door");
    const v3d_CUtilPtr<HeldPos> other = Bound("other", state->NewPos("t", "o").Get());
    subject->callActor("i", caller.Get(), "set_pos", other.Get());
    // Sent without a sender, so the message below names the requester as ''.
    subject->callObj("i", nullptr, "set_posobj", other->pos.Get());
    ASSERT_EQ(Codes(), (std::vector<std::string>{"mod/engutil/mod_engv3d_Utilposbase.select_pos",
                                                 "mod/engutil/mod_engv3d_Utilposbase.set_pos",
                                                 "mod/engutil/mod_engv3d_Utilposbase.set_pos"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "subject: Selecting a position object having an non-empty name as requested by 'caller' is not "
              "supported.");
    EXPECT_EQ(rec.errors[2].msg.FormatText(),
              "subject: Setting a position object as requested by '' is not supported.");
    // Three refused requests later the subject is still bound to the fixture's position.
    EXPECT_EQ(subject->pos.Get(), pos.Get());

    rec.errors.clear();
    subject->fixed = false;
    // With fixed off the same commands go through, and a null actor unbinds without an error.
    subject->callActor("i", caller.Get(), "set_pos", other.Get());
    EXPECT_EQ(subject->pos.Get(), other->pos.Get());
    subject->callActor("i", caller.Get(), "set_pos", nullptr);
    EXPECT_EQ(subject->pos.Get(), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosBaseTest, BadReferencesAreReportedWithTheirPlaceAndTheActorGoesOn) {
    const v3d_CUtilPtr<Answers> liar = Actor<Answers>("liar");
    liar->answer = inst.Get();  // an instance where a position is asked for
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("t", "m");
    subject->callInt("i", nullptr, "select_slot", 1);
    // Puts a valid parent into slot 1 first, so that the wrong answer below visibly replaces it by
    // none.
    subject->callActor("i", nullptr, "set_posparent_at", Bound("q", state->NewPos("t", "q").Get()).Get());
    ASSERT_NE(pos->GetParentAt(1), nullptr);
    const char* at = "level.cdr|12,7";
    // The first argument travels along as the place of the command and returns as argument 0 of
    // the error.
    subject->callActor(at, caller.Get(), "set_posparent_at", liar.Get());
    EXPECT_EQ(pos->GetParentAt(1), nullptr) << "a wrong answer is used as none";
    // The wrong object is handed over directly here, while the next call gets one from an actor.
    // Both end in the wrong_type code.
    subject->callObj(at, caller.Get(), "set_posmodeobj_at", inst.Get());
    // A position is the wrong answer when a mode is asked for, as the instance was when a position
    // was asked for.
    liar->answer = pos.Get();
    subject->callActor(at, caller.Get(), "set_posmode_at", liar.Get());
    // A parent that closes a cycle, and one of another engine state, are refused by the handle.
    subject->callObj(at, caller.Get(), "set_posparentobj_at", pos.Get());
    const v3d_CUtilPtr<v3d_CEngImpState> elsewhere = SharedEngFactories().MakeState(nullptr);
    const v3d_CUtilPtr<v3d_CEngPos> stranger = elsewhere->NewPos("t", "s");
    subject->callObj(at, caller.Get(), "set_posparentobj_at", stranger.Get());
    liar->answer = inst.Get();
    subject->callActor(at, caller.Get(), "set_pos", liar.Get());
    // The codes stand in the order of the six calls above: parent, two modes, cycle, foreign
    // state, binding.
    ASSERT_EQ(Codes(),
              (std::vector<std::string>{
                  "frm/actor/frm_actor_util.call_obj_assert_type", "comp/core/comp_obj.factory.wrong_type",
                  "comp/core/comp_obj.factory.wrong_type", "eng/user_imp/eng_pos.circular",
                  "eng/user_imp/eng_state_imp.state_mismatch", "frm/actor/frm_actor_util.call_obj_assert_type"}));
    // Entries 3 and 4 are left out, as they come from the position handle and not from the check
    // of the reference.
    for (int i : {0, 1, 2, 5}) EXPECT_EQ(rec.errors[i].msg.GetArg(0), at) << i;
    EXPECT_EQ(subject->pos.Get(), nullptr) << "set_pos with a wrong answer binds none";

    // And it survives set-up from an empty chunk, steps, commands and tear-down.
    subject->pos = pos;
    pos->SetTransf(EngTransf::Identity());
    // Set up twice, with an empty chunk and with none at all; the binding must hold, since the
    // motion below still moves the position.
    subject->InitActor(scope.Get(), Chunk("").Get());
    subject->InitActor(scope.Get(), nullptr);
    subject->Action(0.1F);
    subject->callFloat("i", nullptr, "add_motion_transl_x", 1);
    // The own axes match the parent's after the identity was set, so one unit along x is exactly
    // 1.
    EXPECT_EQ(pos->GetTransf().t.x, 1.0F);
    ExerciseActor(*subject);
    subject = nullptr;
    const std::vector<std::string> codes = Codes();
    // Starts at 6, behind the codes already compared, so only what came after them is judged.
    for (std::size_t i = 6; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], "frm/actor/frm_actor_.unknown_cmd") << "only the instance commands are unknown here";
    ExerciseActor(*Actor<HeldPos>("unbound"));
    ExerciseActor(*liar);
}

TEST_F(PosBaseTest, SettersRefuseSlotsBeyondTheLimitSoThatOneNumberCannotClaimGigabytes) {
    const int limit = v3d_CModEngUtilPosBase::kSlotLimit;
    const char* at = "level.cdr|9,1";
    // Slots count from 0, so limit - 1 = 65535 is the last one allowed and grows the list to
    // exactly 65536.
    subject->callInt(at, nullptr, "select_slot", limit - 1);
    subject->callInt(at, nullptr, "set_posswitch_at", 5);
    EXPECT_EQ(pos->GetSwitchCount(), limit) << "the last slot is still allowed";
    EXPECT_EQ(pos->GetSwitchAt(limit - 1), 5);
    EXPECT_EQ(rec.ErrorCount(), 0);
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("t", "m");
    // The first slot beyond the limit, a huge one, and the largest int, for which slot + 1 would
    // no longer fit.
    for (const int slot : {limit, 1 << 30, 0x7fffffff}) {
        // Selecting is not refused; the check comes in the setters that would have to grow a list.
        subject->callInt(at, nullptr, "select_slot", slot);
        subject->callInt(at, nullptr, "set_posswitch_at", 1);
        subject->callObj(at, nullptr, "set_posmodeobj_at", mode.Get());
        // Refused even with a null object, because the slot is checked and not the value.
        subject->callObj(at, nullptr, "set_posparentobj_at", nullptr);
        // Reading beyond the end answers 0 without a report, so it adds nothing to the codes
        // counted below.
        EXPECT_EQ(subject->intCall(at, nullptr, "get_posswitch_at"), 0) << slot;
    }
    // A count may equal the limit but not exceed it.
    for (const char* cmd : {"set_posparent_count", "set_posmode_count", "set_posswitch_count"})
        subject->callInt(at, nullptr, cmd, limit + 1);
    // The list still has the length it got from the one accepted setter.
    EXPECT_EQ(pos->GetSwitchCount(), limit);
    EXPECT_EQ(pos->GetModeCount(), 0);
    EXPECT_EQ(pos->GetParentCount(), 0);
    // Three slots times three setters make 9, and the three counts bring it to 12.
    ASSERT_EQ(Codes(), (std::vector<std::string>(12, "mod/engutil/mod_engv3d_Utilposbase.slot_limit")));
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "level.cdr|9,1: Slot 65536 asked of actor \"subject\" is beyond the limit of 65536 slots.");
}

TEST_F(PosBaseTest, SavingAndLoadingKeepsTheSelectedSlotAndTheBinding) {
    subject->callInt("i", nullptr, "select_slot", 3);
    Write([&](v3d_CCompSerCtx& ctx) { subject->Serialize(ctx, "subject"); });
    const v3d_CUtilPtr<HeldPos> loaded = Actor<HeldPos>("loaded");
    // Loads into an actor with another name, so the checks can tell loaded values from those it
    // started with.
    Read([&](v3d_CCompSerCtx& ctx) { loaded->Serialize(ctx, "loaded"); });
    EXPECT_EQ(loaded->intCall("i", nullptr, "get_selected_slot"), 3);
    // The name is part of the saved data and replaces "loaded".
    EXPECT_EQ(loaded->GetName(), "subject");
    ASSERT_TRUE(loaded->pos);
    EXPECT_EQ(loaded->pos->GetName(), "p");
    // The position belongs to the state loaded with it, not to the one it was saved from.
    EXPECT_EQ(loaded->pos->GetState(), LoadedState());
    EXPECT_EQ(rec.ErrorCount(), 0);

    // Damaged bytes are reported or thrown, never a crash.
    const std::vector<std::uint8_t> image(stream->GetData().begin(), stream->GetData().end());
    const MutationReport report = RunMutations(image, 11, 400, [&](std::span<const std::uint8_t> bytes) {
        // Each damaged copy gets its own stream and its own target, so one run cannot influence
        // the next.
        v3d_CUtilPtr<ByteStream> in(new ByteStream(bytes, rec.Handler()));
        const v3d_CUtilPtr<HeldPos> target = Actor<HeldPos>("target");
        ReadFrom(in.Get(), [&](v3d_CCompSerCtx& ctx) { target->Serialize(ctx, "target"); });
        // Uses what was loaded, a slot of any value and perhaps no position, since damage may show
        // only when the values are used.
        target->callInt("i", nullptr, "select_slot", target->GetSelectedSlot());
        target->call("i", nullptr, "jump_transf");
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

TEST_F(PosBaseTest, FetchHelpersSelectByNameAndCheckTheClass) {
    const v3d_CUtilPtr<v3d_CEngPos> a = state->NewPos("t", "a");
    const v3d_CUtilPtr<v3d_CEngPos> b = state->NewPos("t", "b");
    // With a table set, select_pos works by name, and a name not in it unbinds the subject.
    subject->named = {{"a", a}, {"b", b}};
    const v3d_CUtilStr names[] = {"b", "missing", "a", "b"};
    v3d_CUtilPtrArrayBase<v3d_CEngPos> found;
    // The unknown name leaves the subject unbound and adds no entry, so four names give three
    // positions. Order and repetition are kept: b, a, b.
    v3d_ModEngUtilSelectPosObjArray("cfg|1,1", caller.Get(), subject.Get(), names, found);
    ASSERT_EQ(found.GetCount(), 3);
    EXPECT_EQ(found[0], b.Get());
    EXPECT_EQ(found[1], a.Get());
    EXPECT_EQ(found[2], b.Get());
    // No actor to ask gives null and no error.
    EXPECT_EQ(v3d_ModEngUtilSelectPosObj("cfg", caller.Get(), nullptr, "a"), nullptr);
    EXPECT_EQ(v3d_ModEngUtilGetPosObj("cfg", caller.Get(), nullptr), nullptr);

    const v3d_CUtilPtr<Answers> liar = Actor<Answers>("liar");
    liar->answer = a.Get();
    // The liar holds a position where an instance is asked for: the first of the two wrong_type
    // errors.
    EXPECT_EQ(v3d_ModEngUtilGetInstObj("cfg|2,2", caller.Get(), liar.Get()), nullptr);
    liar->answer = inst.Get();
    EXPECT_EQ(v3d_ModEngUtilGetInstObj("cfg|2,2", caller.Get(), liar.Get()).Get(), inst.Get());
    // The reverse case and the second error, this time without a requester.
    EXPECT_EQ(v3d_ModEngUtilGetPosObj("cfg|2,2", nullptr, liar.Get()), nullptr);
    v3d_CUtilPtrArrayBase<v3d_CEngInst> insts;
    // Each of the four names yields the instance the liar holds, "missing" included, because its
    // callStr does nothing.
    v3d_ModEngUtilSelectInstObjArray("cfg|3,3", caller.Get(), liar.Get(), names, insts);
    EXPECT_EQ(insts.GetCount(), 4) << "the liar ignores the names";
    EXPECT_EQ(Codes(), (std::vector<std::string>(2, "comp/core/comp_obj.factory.wrong_type")));
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "cfg|2,2");
}

TEST_F(PosBaseTest, DumpDescribesThePositionItsGeneratorAndModes) {
    pos->SetTransf({{1, 0, 0}, {0, 0, 0, 1}});
    // Copies the lines into standard strings, so a failed comparison prints them readably.
    const auto dump = [&] {
        v3d_FrmLines lines;
        subject->DumpInfo(lines);
        std::vector<std::string> got;
        for (const v3d_CUtilStr& line : lines) got.emplace_back(line.GetChars());
        return got;
    };
    // With no modes there are four lines: position, generator and the two transforms, which are
    // equal as long as there is no parent.
    EXPECT_EQ(dump(), (std::vector<std::string>{"Pos=\"p\" \"scene.tre|3,1\"", "Pos.PosGen=null",
                                                "Transf=1./0./0. 0./0./0./1.", "TotalTransf=1./0./0. 0./0./0./1."}));
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("modes|1,2", "run");
    // Setting slot 1 makes two slots, with slot 0 left empty. Both get a line, so the dump grows
    // from four lines to six.
    pos->SetModeAt(1, mode.Get());
    subject->callStr("i", caller.Get(), "set_posgen", "gen_a");
    const std::vector<std::string> got = dump();
    ASSERT_EQ(got.size(), 6U);
    // The second text is the generator's source, the name of the caller that asked for it.
    EXPECT_EQ(got[1], "Pos.PosGen=\"gen_a\" \"caller\"");
    EXPECT_EQ(got[2], "Pos.Mode[0]=null");
    EXPECT_EQ(got[3], "Pos.Mode[1]=\"run\" \"modes|1,2\"");

    v3d_FrmLines none;
    Actor<HeldPos>("none")->DumpPosInfo(none);
    // An unbound actor still writes its four lines, so the layout does not depend on the binding.
    ASSERT_EQ(none.GetCount(), 4);
    EXPECT_EQ(none[0], "Pos=null");
    EXPECT_EQ(none[1], "Pos.PosGen=null");
    v3d_FrmLines plain;
    // The qualified call bypasses the override in HeldPos, which would write lines of its own.
    static_cast<v3d_CModEngUtilPosBase&>(*Actor<HeldPos>("plain")).v3d_CModEngUtilPosBase::DumpInfo(plain);
    EXPECT_EQ(plain.GetCount(), 0) << "the base's own dump slot writes nothing";
}

}  // namespace
