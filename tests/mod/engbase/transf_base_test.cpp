/*
 * Checks how the transformation base turns named commands into calls of a few virtual methods: it
 * reads through GetTransf, GetTotalTransf and GetMotionTransf, and writes through UpdateTransf and
 * JumpTransf. StoredTransf implements these over plain fields and logs the calls, so a test sets
 * the fields, sends a command and compares the result; NoTransf covers the unsupported case.
 * Quaternions here are not normalised: the squared length is the scale, so {0,0,1,1} is a quarter
 * turn about z with scale 2. The expected values rest on that convention.
 */
#include "mod/engbase/transf_base.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "mod/engbase/engbase_fixture.h"

namespace {

using Vec = v3d_FrmVec3f;
using Quat = v3d_FrmQuatf;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();

/// Keeps a transformation of its own and logs every operation the base reaches.
class StoredTransf : public v3d_CModEngUtilTransfBase {
public:
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor*) override { return transf; }
    // A total set by a test counts only once hasTotal is set as well; until then the base class
    // decides what the total is.
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override {
        return hasTotal ? total : v3d_CModEngUtilTransfBase::GetTotalTransf(requester);
    }
    // Logs the requester's name, which shows whether a command passes its sender on. Updates and
    // jumps share one log, so their order can be checked too.
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& t) override {
        log.push_back("update by " + std::string(v3d_FrmGetActorName(requester).GetChars()));
        transf = t;
    }
    void JumpTransf(v3d_CFrmActor*) override { log.push_back("jump"); }
    // Works like the total: without hasFrame the base class supplies the frame for motions.
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override {
        return hasFrame ? frame : v3d_CModEngUtilTransfBase::GetMotionTransf(requester);
    }
    // Records info, sender and command before the base handles them, so a test can see what
    // another actor asked of this one.
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        asked.push_back(std::string(info.GetChars()) + " " + v3d_FrmGetActorName(sender).GetChars() + " " +
                        cmd.GetChars());
        return v3d_CModEngUtilTransfBase::translquatfCall(info, sender, cmd);
    }

    EngTransf transf;
    EngTransf total;
    bool hasTotal = false;
    EngTransf frame;
    bool hasFrame = false;
    std::vector<std::string> log;
    std::vector<std::string> asked;
};

/// Gives and takes no transformation.
class NoTransf : public v3d_CModEngUtilTransfBase {
public:
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override { return GetTransfUnsupported(requester); }
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& t) override {
        UpdateTransfUnsupported(requester, t);
    }
};

// The result has unit length, so multiplying it by the square root of s gives the same rotation
// with scale s.
Quat AxisAngle(const Vec& axis, float angle) {
    return Quat::FromAxisAngle(axis, angle);
}

class TransfBaseTest : public EngBaseTest {
protected:
    // Gives the actor just an environment and a name. No configuration is read and no scope is
    // involved, so the tests pass actors to each other by pointer.
    template <class T>
    v3d_CUtilPtr<T> Make(const char* name) {
        v3d_CUtilPtr<T> actor = new T;
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }

    v3d_CUtilPtr<StoredTransf> subject = Make<StoredTransf>("subject");
    // Serves as the sender, so that its name turns up in logs and error messages.
    v3d_CUtilPtr<StoredTransf> caller = Make<StoredTransf>("caller");
};

TEST_F(TransfBaseTest, ValueCallsReadTheOwnAndTheTotalTransformation) {
    // Own: 90 degrees about z with scale 2. Total: a full turn (w = -1), which is not the identity.
    subject->transf = {{1, 2, 3}, {0, 0, 1, 1}};
    subject->total = {{4, 5, 6}, {0, 0, 0, -1}};
    subject->hasTotal = true;
    // The own quaternion {0,0,1,1} has the squared length 2, the scale, and the angle 2 * atan2(1,
    // 1) = pi / 2. The total's w of -1 squares to the scale 1, and its full turn has to be
    // reported as the angle 0.
    const struct {
        const char* cmd;
        float want;
    } floats[] = {
        {"get_transf_transl_x", 1},       {"get_transf_transl_y", 2},        {"get_transf_transl_z", 3},
        {"get_transf_quat_x", 0},         {"get_transf_quat_z", 1},          {"get_transf_quat_w", 1},
        {"get_transf_scale", 2},          {"get_transf_rot_angle", kPi / 2}, {"get_totaltransf_transl_x", 4},
        {"get_totaltransf_transl_z", 6},  {"get_totaltransf_quat_w", -1},    {"get_totaltransf_scale", 1},
        {"get_totaltransf_rot_angle", 0},
    };
    for (const auto& c : floats) EXPECT_NEAR(subject->floatCall("i", caller.Get(), c.cmd), c.want, 1e-6F) << c.cmd;
    // The total rotates like the identity but has w = -1, so the identity query has to answer 0.
    const struct {
        const char* cmd;
        int want;
    } ints[] = {
        {"is_transf_null", 0}, {"is_transf_identity", 0}, {"is_totaltransf_null", 0}, {"is_totaltransf_identity", 0}};
    for (const auto& c : ints) EXPECT_EQ(subject->intCall("i", caller.Get(), c.cmd), c.want) << c.cmd;
    EXPECT_EQ(subject->vec3fCall("i", caller.Get(), "get_totaltransf_transl"), (Vec{4, 5, 6}));
    EXPECT_EQ(subject->quatfCall("i", caller.Get(), "get_transf_quat"), (Quat{0, 0, 1, 1}));
    EXPECT_EQ(subject->translquatfCall("i", caller.Get(), "get_totaltransf"), subject->total);

    // Now each query meets the value it looks for: the exact identity, and the transformation with
    // all components zero.
    subject->transf = EngTransf::Identity();
    subject->total = {};
    EXPECT_EQ(subject->intCall("i", nullptr, "is_transf_identity"), 1);
    EXPECT_EQ(subject->intCall("i", nullptr, "is_totaltransf_null"), 1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(TransfBaseTest, TheNullTransformationHasTheRotationAngleZero) {
    subject->transf = {};
    // A zero quaternion has no direction to take an angle from; the answer has to be exactly 0 and
    // not a NaN, hence the exact comparison.
    for (const char* cmd : {"get_transf_rot_angle", "get_totaltransf_rot_angle"}) {
        const float angle = subject->floatCall("i", nullptr, cmd);
        EXPECT_EQ(angle, 0.0F) << cmd;
    }
    // A quaternion of a pure half turn is pi, a tiny one still has its angle.
    subject->transf.q = {1, 0, 0, 0};
    EXPECT_NEAR(subject->floatCall("i", nullptr, "get_transf_rot_angle"), kPi, 1e-6F);
    // The components square to 1e-40, below the smallest normal float, so this catches an angle
    // computed by way of a squared length that has lost its precision. Equal y and w still mean a
    // quarter turn.
    subject->transf.q = {0, 1e-20F, 0, 1e-20F};
    EXPECT_NEAR(subject->floatCall("i", nullptr, "get_transf_rot_angle"), kPi / 2, 1e-6F);
}

// Every case starts from the same transformation and lists the whole expected result, so a command
// that also changes a part it does not name fails.
TEST_F(TransfBaseTest, UpdateCommandsReplaceWhatTheyName) {
    const EngTransf start{{1, 2, 3}, {0, 0, 1, 1}};  // scale 2
    // Sine and cosine of 45 degrees, the half angle of a quarter turn; the rot_y case expects it
    // in y and w.
    const float h = std::sqrt(0.5F);
    const struct {
        const char* what;
        std::function<void(v3d_CFrmActor&)> send;
        EngTransf want;
    } cases[] = {
        {"transl_y",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_transl_y", 7); },
         {{1, 7, 3}, {0, 0, 1, 1}}},
        {"quat_w",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_quat_w", 0.5F); },
         {{1, 2, 3}, {0, 0, 1, 0.5F}}},
        {"rot_y drops the scale",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_rot_y", kPi / 2); },
         {{1, 2, 3}, {0, h, 0, h}}},
        {"rot_x",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_rot_x", kPi); },
         {{1, 2, 3}, {1, 0, 0, 0}}},
        {"scale 8 from 2",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_scale", 8); },
         {{1, 2, 3}, {0, 0, 2, 2}}},
        {"scale 0", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_scale", 0); }, {{1, 2, 3}, {}}},
        {"scale -1", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "update_transf_scale", -1); }, {{1, 2, 3}, {}}},
        {"null", [](v3d_CFrmActor& a) { a.call("i", nullptr, "update_transf_null"); }, {}},
        {"identity", [](v3d_CFrmActor& a) { a.call("i", nullptr, "update_transf_identity"); }, EngTransf::Identity()},
        {"vector only",
         [](v3d_CFrmActor& a) {
             // The "only" form resets the rest to the identity rotation with scale 1, while the
             // plain form below keeps the old quaternion.
             a.callVec3f("i", nullptr, "update_transf_transl_only", {5, 6, 7});
         },
         {{5, 6, 7}, {0, 0, 0, 1}}},
        {"vector",
         [](v3d_CFrmActor& a) {
             a.callVec3f("i", nullptr, "update_transf_transl", {5, 6, 7});
         },
         {{5, 6, 7}, {0, 0, 1, 1}}},
        {"quat only",
         [](v3d_CFrmActor& a) {
             // Here the "only" form zeroes the translation. The quaternion is stored as given,
             // without normalising, so its scale becomes 1 + 4 + 9 + 16 = 30.
             a.callQuatf("i", nullptr, "update_transf_quat_only", {1, 2, 3, 4});
         },
         {{}, {1, 2, 3, 4}}},
        {"quat",
         [](v3d_CFrmActor& a) {
             a.callQuatf("i", nullptr, "update_transf_quat", {1, 2, 3, 4});
         },
         {{1, 2, 3}, {1, 2, 3, 4}}},
        {"whole",
         [](v3d_CFrmActor& a) {
             a.callTranslquatf("i", nullptr, "update_transf", {{9, 8, 7}, {1, 0, 0, 0}});
         },
         {{9, 8, 7}, {1, 0, 0, 0}}},
        {"whole's translation",
         [](v3d_CFrmActor& a) {
             // Given a whole transformation, the command takes its translation and ignores its
             // quaternion.
             a.callTranslquatf("i", nullptr, "update_transf_transl_only", {{9, 8, 7}, {1, 0, 0, 0}});
         },
         {{9, 8, 7}, {0, 0, 0, 1}}},
        {"whole's quaternion",
         [](v3d_CFrmActor& a) {
             a.callTranslquatf("i", nullptr, "update_transf_quat_only", {{9, 8, 7}, {1, 0, 0, 0}});
         },
         {{}, {1, 0, 0, 0}}},
    };
    // The quaternion is multiplied by the square root of the ratio of scales: going from 2 to 8
    // gives sqrt(4) = 2, so {0,0,1,1} becomes {0,0,2,2}. Scales of 0 and below give the zero
    // quaternion and keep the translation.
    for (const auto& c : cases) {
        subject->transf = start;
        c.send(*subject);
        EXPECT_TRUE(TransfNear(subject->transf, c.want)) << c.what;
    }
    // There is no length to take a ratio from here, so the scale goes into w alone: sqrt(9) = 3.
    subject->transf = {{1, 2, 3}, {}};
    subject->callFloat("i", nullptr, "update_transf_scale", 9);
    EXPECT_EQ(subject->transf, (EngTransf{{1, 2, 3}, {0, 0, 0, 3}})) << "a zero quaternion becomes a pure scale";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(TransfBaseTest, MotionsComposeInTheLocalFrameAndDropNullAndNonFiniteOnes) {
    // A unit quarter turn times sqrt(2) is {0,0,1,1}. Local x therefore points along world y,
    // local y along negative world x, and local lengths double.
    const EngTransf start{{1, 2, 3}, AxisAngle({0, 0, 1}, kPi / 2) * std::sqrt(2.0F)};  // scale 2
    const struct {
        const char* what;
        std::function<void(v3d_CFrmActor&)> send;
        bool moves;
    } cases[] = {
        {"scale 0", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_scale", 0); }, false},
        {"scale -2", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_scale", -2); }, false},
        {"null motion", [](v3d_CFrmActor& a) { a.callTranslquatf("i", nullptr, "add_motion", {}); }, false},
        {"infinite",
         [](v3d_CFrmActor& a) {
             // Turning an infinite vector would mix infinity with zero factors and spread NaN over
             // the translation, so the motion has to be dropped before the update.
             a.callVec3f("i", nullptr, "add_motion_transl", {0, kInf, 0});
         },
         false},
        {"nan angle", [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_rot_x", std::nanf("")); }, false},
        {"nan quaternion",
         [](v3d_CFrmActor& a) {
             a.callQuatf("i", nullptr, "add_motion_quat", {0, 0, 0, std::nanf("")});
         },
         false},
        {"identity", [](v3d_CFrmActor& a) { a.callTranslquatf("i", nullptr, "add_motion", EngTransf::Identity()); },
         true},
    };
    // The log tells a dropped motion from one without effect: the identity leaves the
    // transformation as it was but still goes through one update, while the dropped ones never
    // reach UpdateTransf.
    for (const auto& c : cases) {
        subject->transf = start;
        subject->log.clear();
        c.send(*subject);
        EXPECT_EQ(subject->log.size(), c.moves ? 1U : 0U) << c.what;
        EXPECT_TRUE(TransfNear(subject->transf, start)) << c.what;
    }

    // Local motions: along the own axes, whose lengths carry the scale.
    const float r = std::sqrt(2.0F);
    // One unit along local x arrives as 2 along world y, so {1,2,3} becomes {1,4,3}. Scaling by 4
    // doubles the quaternion, as lengths go with the square root.
    const struct {
        const char* what;
        std::function<void(v3d_CFrmActor&)> send;
        EngTransf want;
    } moves[] = {
        {"transl_x",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_transl_x", 1); },
         {{1, 4, 3}, start.q}},
        {"transl",
         [](v3d_CFrmActor& a) {
             // Local y turns to negative world x and both parts double: {1,2,3} plus {-2,0,2} is
             // {-1,2,5}.
             a.callVec3f("i", nullptr, "add_motion_transl", {0, 1, 1});
         },
         {{-1, 2, 5}, start.q}},
        {"scale 4",
         [](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_scale", 4); },
         {start.t, start.q * 2.0F}},
        {"rot_z",
         [&](v3d_CFrmActor& a) { a.callFloat("i", nullptr, "add_motion_rot_z", kPi / 2); },
         {start.t, Quat{0, 0, r, 0}}},
        {"quat",
         [&](v3d_CFrmActor& a) {
             // The motion is multiplied on the right: z = 1 * 1 + 1 * 0 = 1 and w = 1 * 0 - 1 * 1
             // = -1. The result is not brought back to a positive w.
             a.callQuatf("i", nullptr, "add_motion_quat", {0, 0, 1, 0});
         },
         {start.t, Quat{0, 0, 1, -1}}},
        {"whole",
         [&](v3d_CFrmActor& a) {
             a.callTranslquatf("i", nullptr, "add_motion", {{1, 0, 0}, {0, 0, 0, 1}});
         },
         {{1, 4, 3}, start.q}},
    };
    for (const auto& c : moves) {
        subject->transf = start;
        c.send(*subject);
        EXPECT_TRUE(TransfNear(subject->transf, c.want)) << c.what;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(TransfBaseTest, FloatAbsoluteMotionsUseTheMotionFrameAndTheOtherFormsTheTransformation) {
    // The component says its motions are seen from a frame turned 90 degrees about z.
    subject->transf = EngTransf::Identity();
    subject->frame = {{}, AxisAngle({0, 0, 1}, kPi / 2)};
    subject->hasFrame = true;
    // The motion goes through the inverse of the frame: x turned back by 90 degrees about z is
    // negative y.
    subject->callFloat("i", nullptr, "add_motion_abstransl_x", 1);
    EXPECT_TRUE(TransfNear(subject->transf, {{0, -1, 0}, {0, 0, 0, 1}}));
    subject->transf = EngTransf::Identity();
    // The vector form does not ask for the motion frame. It works from the transformation itself,
    // here the identity, so x stays x.
    subject->callVec3f("i", nullptr, "add_motion_abstransl", {1, 0, 0});
    EXPECT_TRUE(TransfNear(subject->transf, {{1, 0, 0}, {0, 0, 0, 1}}));
    subject->transf = EngTransf::Identity();
    // The rotation axis goes through the inverse frame just as the translation did, from x to
    // negative y.
    subject->callFloat("i", nullptr, "add_motion_absrot_x", kPi / 2);
    EXPECT_TRUE(TransfNear(subject->transf, {{}, AxisAngle({0, -1, 0}, kPi / 2)}));
}

// set_transf amounts to an update followed by a jump under the same requester, and sending the two
// commands separately leaves the same log.
TEST_F(TransfBaseTest, SetTransfJumpsAfterTheUpdateAndOtherUpdatesDoNot) {
    const EngTransf x{{1, 2, 3}, {0, 0, 0, 1}};
    subject->callTranslquatf("i", caller.Get(), "set_transf", x);
    EXPECT_EQ(subject->log, (std::vector<std::string>{"update by caller", "jump"}));
    subject->log.clear();
    subject->callTranslquatf("i", caller.Get(), "update_transf", x);
    subject->call("i", caller.Get(), "jump_transf");
    EXPECT_EQ(subject->log, (std::vector<std::string>{"update by caller", "jump"}));
}

TEST_F(TransfBaseTest, ActorCommandsAskAndTellTheOtherActor) {
    const v3d_CUtilPtr<StoredTransf> other = Make<StoredTransf>("other");
    other->transf = {{1, 2, 3}, {0, 0, 0, 1}};
    other->total = {{4, 5, 6}, {0, 0, 0, 2}};
    other->hasTotal = true;
    subject->transf = {{10, 0, 0}, {0, 0, 0, 1}};

    // The other's total is applied as a local motion: 10 + 4 = 14 in x, and its w of 2 brings the
    // scale 4 along.
    subject->callActor("cfg.qlm|2,5", caller.Get(), "add_motion_by_get_totaltransf", other.Get());
    EXPECT_TRUE(TransfNear(subject->transf, {{14, 5, 6}, {0, 0, 0, 2}}));
    subject->callActor("cfg.qlm|2,5", caller.Get(), "update_transf_by_get_transf", other.Get());
    EXPECT_EQ(subject->transf, other->transf);
    // The other actor is asked with the info and sender of the original command, not with the
    // subject as sender, so its reports would name the actor that started it all.
    EXPECT_EQ(other->asked,
              (std::vector<std::string>{"cfg.qlm|2,5 caller get_totaltransf", "cfg.qlm|2,5 caller get_transf"}));

    subject->transf = {{7, 7, 7}, {0, 0, 0, 1}};
    // The opposite direction: the subject sends its own transformation to the other as set_transf,
    // which is why the other logs a jump after the update.
    subject->callActor("i", caller.Get(), "call_set_transf_with_transf", other.Get());
    EXPECT_EQ(other->transf, subject->transf);
    EXPECT_EQ(other->log, (std::vector<std::string>{"update by caller", "jump"}));
    subject->hasTotal = true;
    subject->total = {{1, 1, 1}, {0, 0, 0, 1}};
    subject->callActor("i", caller.Get(), "call_set_transf_with_totaltransf", other.Get());
    EXPECT_EQ(other->transf, subject->total);

    // Without the other actor: the copy sets the null transformation, the motion does nothing.
    subject->log.clear();
    // With no actor to ask, the motion is null and gets dropped like any other null motion, so no
    // update is logged.
    subject->callActor("i", caller.Get(), "add_motion_by_get_transf", nullptr);
    subject->callActor("i", caller.Get(), "call_set_transf_with_transf", nullptr);
    EXPECT_TRUE(subject->log.empty());
    subject->callActor("i", caller.Get(), "update_transf_by_get_totaltransf", nullptr);
    EXPECT_EQ(subject->transf, EngTransf{});
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(TransfBaseTest, UnsupportedDirectionsReportNamingBothActorsAndUnknownNamesGoToTheActorBase) {
    const v3d_CUtilPtr<NoTransf> fixed = Make<NoTransf>("camera");
    // The error is reported and the query goes on with the null transformation, whose scale is 0.
    EXPECT_EQ(fixed->floatCall("i", caller.Get(), "get_transf_scale"), 0.0F);
    fixed->callTranslquatf("i", caller.Get(), "set_transf", EngTransf::Identity());
    // One motion gives two reports, as the failed read does not stop the update. Together with the
    // scale query and set_transf that makes the four codes below; the jump in set_transf adds
    // none.
    fixed->callFloat("i", nullptr, "add_motion_transl_x", 1);  // reads the null transformation, then updates
    ASSERT_EQ(Codes(), (std::vector<std::string>{"mod/engutil/mod_engv3d_Utiltransfbase.get_transf",
                                                 "mod/engutil/mod_engv3d_Utiltransfbase.update_transf",
                                                 "mod/engutil/mod_engv3d_Utiltransfbase.get_transf",
                                                 "mod/engutil/mod_engv3d_Utiltransfbase.update_transf"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "camera: Getting a transformation as requested by 'caller' is not supported.");
    // This command had no sender, so the requester's name is empty in the text.
    EXPECT_EQ(rec.errors[3].msg.FormatText(), "camera: Updating a transformation as requested by '' is not supported.");

    rec.errors.clear();
    // Three ways to miss: a component that does not exist, a known name sent with a string, and a
    // float query asked as an int. Each ends as an unknown command.
    subject->callFloat("i", nullptr, "add_motion_transl_w", 1);
    subject->callStr("i", nullptr, "get_transf", "x");
    EXPECT_EQ(subject->intCall("i", nullptr, "get_transf_transl_x"), 0) << "a float query is no int query";
    EXPECT_EQ(Codes(), (std::vector<std::string>(3, "frm/actor/frm_actor_.unknown_cmd")));
}

TEST_F(TransfBaseTest, DumpWritesBothTransformationsInTheFloatFormat) {
    subject->transf = {{1, -2.5F, 0}, {0, 0, 0.25F, 1}};
    // The tiny x forces the exponent form, which is written with three exponent digits, while
    // whole numbers keep a bare point at the end.
    subject->total = {{1e-7F, 3, 4}, {0, 0, 0, 1}};
    subject->hasTotal = true;
    v3d_FrmLines lines;
    subject->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines[0], "Transf=1./-2.5/0. 0./0./0.25/1.");
    EXPECT_EQ(lines[1], "TotalTransf=1e-007/3./4. 0./0./0./1.");
}

}  // namespace
