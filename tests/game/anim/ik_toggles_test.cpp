/*
 * Checks that script calls on actors flip the process-wide flags behind GetIkToggles and report
 * the new state. Init builds an actor from config text, and a test then clears the recorded
 * messages so that only those of the toggles remain to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/anim/ik_toggles.h"
#include "mod/core/mod_fixture.h"

using anim::GetIkToggles;

namespace {

class IkTogglesTest : public ModTest {
protected:
    // The flags outlive a test, so they are reset on both sides: no test inherits a switched-off
    // flag or leaves one behind.
    IkTogglesTest() { anim::ResetIkToggles(); }
    ~IkTogglesTest() override { anim::ResetIkToggles(); }

    template <class T>
    v3d_CUtilPtr<T> Init(std::string_view config, const char* name) {
        v3d_CUtilPtr<T> actor = new T;
        actor->SetEnv(env.Get());
        actor->SetName(name);
        // The parsed chunk is a temporary that lives only until this call returns.
        actor->InitActor(scope.Get(), Chunk(config).Get());
        return actor;
    }
    std::vector<std::string> TakeInfos() {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        rec.infos.clear();
        return texts;
    }
};

TEST_F(IkTogglesTest, ToggleIkSwitchesTheSharedFlagAndReportsIt) {
    const auto first = Init<anim::IKDebugActor>("name \"ik1\"", "ik1");
    const auto second = Init<anim::IKDebugActor>("name \"ik2\"", "ik2");
    rec.infos.clear();
    first->call("t", nullptr, "toggle_ik");
    EXPECT_FALSE(GetIkToggles().ik);
    // Toggling through the other actor must switch the flag back on; a flag kept per actor would
    // go off here instead.
    second->call("t", nullptr, "toggle_ik");
    EXPECT_TRUE(GetIkToggles().ik);
    EXPECT_EQ(TakeInfos(), (std::vector<std::string>{"ik1:  IK switched off.", "ik2:  IK switched on."}));
    EXPECT_TRUE(GetIkToggles().physicsCollision);
}

TEST_F(IkTogglesTest, PhysicsColliderTogglesItsFlagWithoutAState) {
    const auto collider = Init<zt_CPhysicsCollider>("name \"pc\" state \"nostate\"", "pc");
    EXPECT_FALSE(rec.errors.empty()) << "the missing state actor is reported";
    rec.infos.clear();
    collider->call("t", nullptr, "toggle_physics_collision");
    EXPECT_FALSE(GetIkToggles().physicsCollision);
    EXPECT_TRUE(GetIkToggles().ik);
    EXPECT_EQ(TakeInfos(), (std::vector<std::string>{"pc:  Physics collision switched off."}));
}

}  // namespace
