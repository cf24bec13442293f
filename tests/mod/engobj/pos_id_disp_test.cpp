/*
 * Checks that a dispatcher given a position's id and incarnation sends its command to the
 * responders registered for that position. Responders are entered in the fixture's registry under
 * the position, and the dispatcher reaches that registry through the "world" actor. Each one
 * answers to a single kind and notes what it hears, so a test can tell both who was called and
 * with what.
 */
#include "mod/engobj/pos_id_disp.h"

#include <string>
#include <vector>

#include "mod/engobj/engobj_fixture.h"

namespace {

/// Knows one kind and records the calls it receives.
class Responder final : public v3d_CFrmActor {
public:
    bool HasCmd(v3d_CFrmCmd cmd) override { return cmd == kind.c_str(); }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        // One note holds the info text, the sender's name and the command, in that order, as in
        // "disp player open".
        heard.push_back(std::string(info.View()) + " " + std::string(v3d_FrmGetActorName(sender).View()) + " " +
                        std::string(cmd.GetChars()));
    }
    std::string kind;
    std::vector<std::string> heard;
};

class PosIdDispTest : public EngObjTest {
protected:
    v3d_CUtilPtr<Responder> Resp(const char* name, const char* kind) {
        v3d_CUtilPtr<Responder> r = new Responder;
        r->SetEnv(env.Get());
        r->SetName(name);
        r->kind = kind;
        // Both responders are entered under the same position, so the kind alone decides between
        // them.
        resp->AddEntry(rec.Handler(), "t", pos.Get(), r.Get());
        return r;
    }
};

TEST_F(PosIdDispTest, OnlyResponderesOfThePositionThatKnowTheKindHearTheCommand) {
    const v3d_CUtilPtr<Responder> door = Resp("door", "door");
    const v3d_CUtilPtr<Responder> lamp = Resp("lamp", "lamp");
    AddProbe("player");
    const auto disp = Make("mod_engobj.posiddisp",
                           R"(name "disp" state "world" target_kind "door" target_cmd "open" sender "player")", "disp");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("disp"), disp.Get());
    disp->callIntInt("t", nullptr, "dispatch", pos->GetId(), pos->GetIncarn());
    EXPECT_EQ(door->heard, std::vector<std::string>{"disp player open"});
    EXPECT_TRUE(lamp->heard.empty());

    // A freed and reused id has another incarnation: nothing is sent.
    const int id = pos->GetId(), incarn = pos->GetIncarn();
    // The instance refers to the position too, so both references must go before the id is freed.
    inst->SetPos(nullptr);
    pos = nullptr;
    const v3d_CUtilPtr<v3d_CEngPos> reused = state->NewPos("t", "reused");
    // Without this reuse the next call would test an unknown id and not a stale incarnation.
    ASSERT_EQ(reused->GetId(), id);
    disp->callIntInt("t", nullptr, "dispatch", id, incarn);
    // An id that no position has is passed over without a report, like the stale one.
    disp->callIntInt("t", nullptr, "dispatch", 999, 0);
    EXPECT_EQ(door->heard.size(), 1U);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PosIdDispTest, WithoutRegistryNothingIsSent) {
    // The registry object itself still exists and the door is entered in it; what is cut is the
    // dispatcher's way to it through "world".
    world->resp = nullptr;
    const v3d_CUtilPtr<Responder> door = Resp("door", "door");
    const auto disp = Make("mod_engobj.posiddisp",
                           R"(name "disp" state "world" target_kind "door" target_cmd "open" sender "")", "disp");
    disp->callIntInt("t", nullptr, "dispatch", pos->GetId(), pos->GetIncarn());
    EXPECT_TRUE(door->heard.empty());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
