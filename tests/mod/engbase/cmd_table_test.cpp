/*
 * Drives an actor whose commands come from constexpr tables instead of hand-written slot
 * overrides. Lamp declares the overrides, kVocabulary gathers a row table per slot together with
 * the function that fetches the bound Bulb, and the macro line after the first namespace defines
 * the slots from them. The tests call the slots by command name and watch the lamp's fields, the
 * bulb and the recorded errors to see whether a row ran, was skipped or went to the parent.
 */
#include "mod/engbase/cmd_table.h"

#include <gtest/gtest.h>

#include "mod/core/mod_fixture.h"

namespace {

/// What a lamp actor is bound to.
class Bulb : public v3d_CUtilPtrBase {
public:
    int level = 0;
};

/// An actor base with a handle vocabulary of four slots, defined the way the engine's bases are.
class Lamp : public v3d_CFrmActor {
public:
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)

    v3d_CUtilPtr<Bulb> GetBulb(v3d_CFrmActor*) { return bulb; }

    v3d_CUtilPtr<Bulb> bulb;
    int presses = 0;
    int heldCount = 0;
};

using Base = Lamp;
using Parent = v3d_CFrmActor;

constexpr v3d_UtilMsgDef kBurnt{"test/lamp.burnt", "[0:]The bulb is burnt."};

// The first function needs the bulb; a row with nullptr there uses the second, which gets the lamp
// alone and so runs unbound.
constexpr v3d_ModEngQueryRow<Lamp, Bulb, int> kIntCalls[] = {
    {"get_level", [](Lamp&, Bulb& b) { return b.level; }},
    {"get_presses", nullptr, [](Lamp& self) { return self.presses; }},
};

constexpr v3d_ModEngCmdRow<Lamp, Bulb> kCalls[] = {
    {"press", nullptr, [](Lamp& self, const v3d_CUtilStr&, v3d_CFrmActor*) { ++self.presses; }},
    {"burn", [](Lamp&, const v3d_CUtilStr&, v3d_CFrmActor*, Bulb&) { throw v3d_CUtilMsg(kBurnt); }},
};

// Storing the difference makes swapped arguments visible: 2 and 9 must give 7, not -7.
constexpr v3d_ModEngCmdRow<Lamp, Bulb, int, int> kIntIntCmds[] = {
    {"set_range", [](Lamp&, const v3d_CUtilStr&, v3d_CFrmActor*, Bulb& b, int low, int high) { b.level = high - low; }},
};

constexpr v3d_ModEngCmdRow<Lamp, Bulb, v3d_CFrmActor*> kActorCmds[] = {
    {"copy_from", [](Lamp& self, const v3d_CUtilStr&, v3d_CFrmActor*, Bulb&,
                     v3d_CFrmActor* other) { self.heldCount = other->GetRefCount(); }},
};

constexpr v3d_ModEngVocabulary<Lamp, Bulb> kVocabulary{
    .handle = &Lamp::GetBulb,
    .intCall = kIntCalls,
    .call = kCalls,
    .callIntInt = kIntIntCmds,
    .callActor = kActorCmds,
};

}  // namespace

V3D_FRM_CALLS(V3D_MOD_ENG_HANDLE_SLOT)

namespace {

class CmdTableTest : public ModTest {
protected:
    CmdTableTest() {
        lamp->SetEnv(env.Get());
        lamp->SetName("lamp");
    }
    v3d_CUtilPtr<Lamp> lamp = new Lamp;
};

TEST_F(CmdTableTest, RowsActOnTheBoundHandleAndAnswerZeroWithoutIt) {
    EXPECT_EQ(lamp->intCall("t", nullptr, "get_level"), 0);
    lamp->callIntInt("t", nullptr, "set_range", 2, 9);  // nothing to set
    lamp->call("t", nullptr, "press");                  // runs in any case
    EXPECT_EQ(lamp->intCall("t", nullptr, "get_presses"), 1);

    lamp->bulb = new Bulb;
    lamp->callIntInt("t", nullptr, "set_range", 2, 9);
    EXPECT_EQ(lamp->intCall("t", nullptr, "get_level"), 7);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(CmdTableTest, OtherNamesAndSlotsWithoutRowsGoToTheParent) {
    lamp->bulb = new Bulb;
    // The framework's actor reports each command it does not know.
    EXPECT_EQ(lamp->intCall("t", nullptr, "get_Level"), 0);
    lamp->call("t", nullptr, "pres");
    // set_range has a row only in the two-int table, so the one-int slot does not know it.
    lamp->callInt("t", nullptr, "set_range", 1);
    EXPECT_EQ(lamp->vec3fCall("t", nullptr, "get_level"), v3d_FrmVec3f{});
    ASSERT_EQ(rec.ErrorCount(), 4);
    for (const auto& e : rec.errors) EXPECT_EQ(e.msg.m_Code, "frm/actor/frm_actor_.unknown_cmd");
    EXPECT_EQ(lamp->bulb->level, 0);
    EXPECT_EQ(lamp->presses, 0);
}

TEST_F(CmdTableTest, AHandleThatRefusesIsReportedAndAnActorParameterIsHeld) {
    lamp->bulb = new Bulb;
    // The row's throw must end as a recorded report and not leave the call.
    lamp->call("t", nullptr, "burn");
    EXPECT_EQ(rec.LastCode(), "test/lamp.burnt");

    const v3d_CUtilPtr<Lamp> other = new Lamp;
    // The count read inside the row is 2, one for the local pointer and one held for the call,
    // which is dropped again on return.
    lamp->callActor("t", nullptr, "copy_from", other.Get());
    EXPECT_EQ(lamp->heldCount, 2);
    EXPECT_EQ(other->GetRefCount(), 1);
}

}  // namespace
