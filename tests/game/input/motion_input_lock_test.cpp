/*
 * Checks an actor that passes motions on to a motion actor and, once locked, sends its stored
 * motion again on every frame. Tests send motions with a command, run frames with Action() and
 * read what arrived through Received(), which also empties the log. Each log entry holds command,
 * motion and sender, so one comparison covers order, renaming and sender.
 */
#include "game/input/motion_input_lock.h"

#include <limits>

#include "game/input/input_fixture.h"

namespace {

/// Logs each motion it receives with the sender's name.
class MotionActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        v3d_FrmUnused(info);
        received.push_back(std::string(cmd.View()) + " " + Text(param) + " from " +
                           std::string(v3d_FrmGetActorName(sender).View()));
    }

    std::vector<std::string> received;

private:
    v3d_CFrmAdminEntry m_entry;
};

class MotionInputLockTest : public InputTest {
protected:
    MotionInputLockTest() {
        // The motion actor has to be registered in the scope before the lock is made, because the
        // lock looks up its target by name; an unknown name leaves it inactive.
        motion = new MotionActor;
        motion->SetEnv(env.Get());
        motion->InitActor(scope.Get(), Chunk("name \"motion\"").Get());
        walker = AddProbe("walker");
        lock = MakeAs<input::MotionInputLock>("mod_action_zantor.motioninputlock",
                                              "name \"lock\" motionactor \"motion\"", "lock");
    }
    void Send(const char* cmd, const v3d_FrmTranslQuatf& m) { lock->callTranslquatf("input", walker, cmd, m); }
    std::vector<std::string> Received() {
        // A moved-from vector is valid but its content is unspecified, so clear() is what
        // guarantees an empty log.
        std::vector<std::string> got = std::move(motion->received);
        motion->received.clear();
        return got;
    }

    v3d_CUtilPtr<MotionActor> motion;
    Probe* walker = nullptr;
    v3d_CUtilPtr<input::MotionInputLock> lock;
};

const v3d_FrmTranslQuatf kStep{{0, 0.5f, 0}, {0, 0, 0, 1}};
// A pure rotation about z; 0.6 and 0.8 make a unit quaternion, as 0.36 + 0.64 = 1.
const v3d_FrmTranslQuatf kTurn{{0, 0, 0}, {0, 0, 0.6f, 0.8f}};

TEST_F(MotionInputLockTest, MotionsPassAtOnceAndALockRepeatsTheLastEveryFrame) {
    ASSERT_TRUE(lock->IsActive());
    Send("add_motion", kStep);
    lock->Action(0.02f);
    EXPECT_EQ(Received(), std::vector<std::string>{"add_motion 0,0.5,0|0,0,0,1 from walker"});
    lock->call("t", nullptr, "lock_inputmotion");
    for (int frame = 0; frame < 3; ++frame) lock->Action(0.02f);
    EXPECT_EQ(Received().size(), 3u);
    // A direct motion goes out at once under another command name and is not stored: the next
    // locked frame still repeats kStep.
    Send("add_motion_direct", kTurn);
    lock->Action(0.02f);
    EXPECT_EQ(Received(), (std::vector<std::string>{"add_direct_motion 0,0,0|0,0,0.6,0.8 from walker",
                                                    "add_motion 0,0.5,0|0,0,0,1 from walker"}));
    lock->call("t", nullptr, "unlock_inputmotion");
    lock->Action(0.02f);
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

TEST_F(MotionInputLockTest, LockMotionStoresAndLocksButKeepsTheSenderOfTheLastMotion) {
    Send("add_motion", kStep);
    // lock_motion passes kTurn on at once and stores it, and the frame then repeats it, which
    // makes two entries after kStep. The null sender is not taken over, so both still name walker.
    lock->callTranslquatf("script", nullptr, "lock_motion", kTurn);
    lock->Action(0.02f);
    EXPECT_TRUE(lock->IsLocked());
    EXPECT_EQ(Received(), (std::vector<std::string>{"add_motion 0,0.5,0|0,0,0,1 from walker",
                                                    "add_motion 0,0,0|0,0,0.6,0.8 from walker",
                                                    "add_motion 0,0,0|0,0,0.6,0.8 from walker"}));
}

TEST_F(MotionInputLockTest, NothingMovesWithoutAMotionOrWithTheIdentityZerosOrNonFiniteNumbers) {
    // The lock stays on through the loop below, so a bad motion would show up twice: when passed
    // on and when repeated by the frame.
    lock->call("t", nullptr, "lock_inputmotion");
    lock->Action(0.02f);
    // Before the first motion the store is all zeros, with w = 0 too, which differs from the
    // identity.
    EXPECT_EQ(lock->GetStoredMotion(), (v3d_FrmTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const v3d_FrmTranslQuatf& m :
         {v3d_FrmTranslQuatf::Identity(), v3d_FrmTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}},
          v3d_FrmTranslQuatf{{nan, 0, 0}, {0, 0, 0, 1}},
          v3d_FrmTranslQuatf{{0, 1, 0}, {0, 0, 0, std::numeric_limits<float>::infinity()}}}) {
        Send("add_motion", m);
        lock->Action(0.02f);
    }
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

TEST_F(MotionInputLockTest, TheConfiguredCommandIsTakenAndSentAndAMissingMotionActorLeavesTheLockInactive) {
    const auto custom = MakeAs<input::MotionInputLock>(
        "mod_action_zantor.motioninputlock", "name \"custom\" motionactor \"motion\" motioncommand \"walk\"", "custom");
    // The configured command is sent for add_motion as well, so two different inputs arrive as the
    // same "walk" entry.
    custom->callTranslquatf("t", walker, "walk", kStep);
    custom->callTranslquatf("t", walker, "add_motion", kStep);
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"walk 0,0.5,0|0,0,0,1 from walker", "walk 0,0.5,0|0,0,0,1 from walker"}));
    const auto lost = MakeAs<input::MotionInputLock>("mod_action_zantor.motioninputlock",
                                                     "name \"lost\" motionactor \"nobody\"", "lost");
    EXPECT_FALSE(lost->IsActive());
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    lost->callTranslquatf("t", walker, "add_motion", kStep);
    lost->call("t", nullptr, "lock_inputmotion");
    lost->Action(0.02f);
}

}  // namespace
