/*
 * Drives one engine state through the handles it gives out and checks what its queries, its
 * command log and its written block show afterwards. The fixture supplies the state, the memory
 * stack and a recorder, which logs commands once Record() is called. The tests make named objects,
 * link them, let time pass with AdvanceTime and read totals back; releasing the last handle
 * destroys the object and frees its id. The last two tests go further: one feeds a written state
 * block to a second state and to the reference checker, the other builds a state from the module
 * entry through its factories.
 */
#include "eng/state/state_imp.h"

#include <cmath>

#include "comp/core/module.h"
#include "eng/emp/ref_state.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/state/module.h"
#include "eng/state/state_fixture.h"
#include "support/byte_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

using StateTest = StateFixture;

// Each kind counts its ids from 1, so the mode and the first position both get 1. An id alone can
// therefore come to mean another object; the pair of id and incarnation tells the two apart.
TEST_F(StateTest, IdsArePerKindReusedLastFreedFirstAndIncarnationsNeverRepeat) {
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "m");
    v3d_CUtilPtr<v3d_CEngPos> a = state->NewPos("src", "a");
    v3d_CUtilPtr<v3d_CEngPos> b = state->NewPos("src", "b");
    EXPECT_EQ(mode->GetId(), 1);
    EXPECT_EQ(a->GetId(), 1);
    EXPECT_EQ(b->GetId(), 2);
    const int oldIncarn = a->GetIncarn();
    EXPECT_EQ(state->FindPosIncarn(1, oldIncarn), a.Get());

    // The only handle goes, which destroys the position and frees id 1. The next position takes 1
    // again rather than 3, so a lookup with the old incarnation has to fail while the plain id
    // finds the newcomer.
    a.Reset();
    EXPECT_EQ(state->FindPos(1), nullptr);
    v3d_CUtilPtr<v3d_CEngPos> c = state->NewPos("src", "c");
    EXPECT_EQ(c->GetId(), 1);
    EXPECT_NE(c->GetIncarn(), oldIncarn);
    EXPECT_EQ(state->FindPos(1), c.Get());
    EXPECT_EQ(state->FindPosIncarn(1, oldIncarn), nullptr);
    EXPECT_EQ(state->FindPosIncarn(1, c->GetIncarn()), c.Get());
    // Ids 1 and 2 are in use here: -1 and 0 lie below the range, 3 is the first id not yet given
    // out and 1000 is far past the end. All four must yield null rather than fail.
    for (const int id : {-1, 0, 3, 1000}) EXPECT_EQ(state->FindPos(id), nullptr) << id;
    EXPECT_EQ(state->GetPosIncarn(1), c->GetIncarn()) << "the store holds the incarnation too";
}

TEST_F(StateTest, ResourcesAreSharedByExactNameAndMadeAgainAfterTheLastRelease) {
    Record();
    v3d_CUtilPtr<v3d_CEngTex> a = state->GetTex("src", "wall");
    v3d_CUtilPtr<v3d_CEngTex> same = state->GetTex("other", "wall");
    v3d_CUtilPtr<v3d_CEngTex> upper = state->GetTex("src", "Wall");
    EXPECT_EQ(a.Get(), same.Get());
    EXPECT_NE(a.Get(), upper.Get());
    // An empty name gives no resource for any of the five kinds. The log compared below also shows
    // that it sends no command, as it holds the two texture creations alone.
    EXPECT_EQ(state->GetTex("src", ""), nullptr);
    EXPECT_EQ(state->GetShader("src", ""), nullptr);
    EXPECT_EQ(state->GetModel("src", ""), nullptr);
    EXPECT_EQ(state->GetWave("src", ""), nullptr);
    EXPECT_EQ(state->GetPosGen("src", ""), nullptr);
    EXPECT_EQ(rec.lines,
              (std::vector<std::string>{"CreateTex 1 \"src\" \"wall\" null", "CreateTex 2 \"src\" \"Wall\" null"}));

    // Textures made from a ready definition have no name to be shared by, so the same definition
    // given twice makes two textures with separate ids.
    v3d_CUtilPtr<v3d_CEngTexDef> def(new FakeTexDef);
    v3d_CUtilPtr<v3d_CEngTex> u1 = state->NewTexFromDef("src", def.Get());
    v3d_CUtilPtr<v3d_CEngTex> u2 = state->NewTexFromDef("src", def.Get());
    EXPECT_NE(u1->GetId(), u2->GetId());
    EXPECT_EQ(u1->GetName(), "");
    EXPECT_EQ(state->GetTexDef(u1->GetId()), def.Get()) << "the ready definition is used";

    // Both handles hold texture 1, so both must go before it is destroyed. Its name and id are
    // then free, and asking for "wall" sends a new create command with id 1 while "Wall" keeps id
    // 2.
    rec.lines.clear();
    a.Reset();
    same.Reset();
    v3d_CUtilPtr<v3d_CEngTex> again = state->GetTex("src", "wall");
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"DestroyTex 1", "CreateTex 1 \"src\" \"wall\" null"}));
}

TEST_F(StateTest, ChildFollowsItsParentAndARunningModeThroughAdvanceTime) {
    v3d_CUtilPtr<v3d_CEngPos> parent = state->NewPos("src", "parent");
    parent->SetEnable(true);
    parent->SetTransf(Moved(1, 2, 0));
    v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("src", "walk");
    mode->SetEnable(true);
    mode->SetVel(2);
    mode->SetTarget(10);
    v3d_CUtilPtr<v3d_CEngPos> child = state->NewPos("src", "child");
    child->SetEnable(true);
    child->SetTransf(Moved(0, 0, 3));
    // The fake generator shifts the local transform along x by its first mode's phase.
    v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen("src", "gen");
    child->SetPosGen(gen.Get());
    child->SetModeAt(0, mode.Get());
    child->SetParentAt(0, parent.Get());

    // No time has passed, so the phase is 0 and the total is just parent and child combined: (1,
    // 2, 0) and (0, 0, 3) give (1, 2, 3).
    ExpectTransf(child->GetTotalTransf(), Moved(1, 2, 3));
    // Half a second at velocity 2 brings the phase to 1, and the generator adds it to x: 1 + 1 =
    // 2.
    state->AdvanceTime(0.5F);
    EXPECT_DOUBLE_EQ(state->GetSimTime(), 0.5);
    EXPECT_DOUBLE_EQ(state->GetLocalTime(), 0.5);
    EXPECT_FLOAT_EQ(mode->GetPhase(), 1.0F);
    ExpectTransf(child->GetTotalTransf(), Moved(2, 2, 3));
    // The parent's new place and the mode's progress both show after one step: the phase is now 1
    // + 2 = 3, so x is -4 + 3 = -1, and y falls to the parent's 0.
    parent->SetTransf(Moved(-4, 0, 0));
    state->AdvanceTime(1.0F);
    ExpectTransf(child->GetTotalTransf(), Moved(-1, 0, 3));
    EXPECT_TRUE(mode->IsActive());
    // What is left is 10 - 3 = 7, which at velocity 2 takes 3.5 seconds.
    EXPECT_FLOAT_EQ(mode->GetDist(), 7.0F);
    EXPECT_FLOAT_EQ(mode->GetDuration(), 3.5F);
    // Ten seconds would carry the phase to 23. It is held at the target of 10, the mode turns
    // inactive and x rests at -4 + 10 = 6.
    state->AdvanceTime(10.0F);
    EXPECT_FLOAT_EQ(mode->GetPhase(), 10.0F) << "stops at the target";
    EXPECT_FALSE(mode->IsActive());
    ExpectTransf(child->GetTotalTransf(), Moved(6, 0, 3));
}

TEST_F(StateTest, AliasMinusOneMeansThePositionItself) {
    v3d_CUtilPtr<v3d_CEngPos> a = state->NewPos("src", "a");
    v3d_CUtilPtr<v3d_CEngPos> b = state->NewPos("src", "b");
    for (auto* p : {a.Get(), b.Get()}) p->SetEnable(true);
    a->SetTransf(Moved(1, 0, 0));
    b->SetTransf(Moved(0, 5, 0));
    ExpectTransf(a->GetAliasTotalTransf(), Moved(1, 0, 0));
    // An alias replaces the position's own transform and is not combined with it: the result is
    // (0, 5, 0), not (1, 5, 0). The handle and the lookup by id must agree.
    a->SetAlias(b->GetId());
    ExpectTransf(a->GetAliasTotalTransf(), Moved(0, 5, 0));
    ExpectTransf(state->GetPosAliasTotalTransf(a->GetId()), Moved(0, 5, 0));
    a->SetAlias(-1);
    ExpectTransf(a->GetAliasTotalTransf(), Moved(1, 0, 0));
    ExpectTransf(a->GetAliasLastTotalTransf(), Moved(1, 0, 0));
    ExpectTransf(state->GetPosAliasTotalTransf(a->GetId()), Moved(1, 0, 0));
}

TEST_F(StateTest, ReferenceStateCarriesTheChecksumOfTheWrittenBlock) {
    v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("src", "p");
    pos->SetTransf(Moved(1, 2, 3));
    state->AdvanceTime(0.25F);
    v3d_CUtilPtr<ByteStream> block(new ByteStream);
    state->WriteStateBlock(*block);
    EXPECT_EQ(block->GetPos(), block->GetSize());
    const std::vector<std::uint8_t>& bytes = block->Bytes();
    ASSERT_GE(bytes.size(), 4U);
    // The block opens with its checksum, highest byte first: 12 34 56 78 in hex reads as
    // 0x12345678. Each byte is widened to 32 unsigned bits before the shift, since a plain byte
    // would become a signed int and could reach its sign bit.
    const std::uint32_t stored = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                 (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};

    // The client's checker accepts the block as the state's reference.
    class OneFile final : public v3d_CDrvResMgr {
    public:
        void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
                  v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
        void Done() override {}
        void Step() override {}
        void RefreshAll() override {}
        void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
        // Serves the stored bytes under the name "ref" and a null stream under any other. Each
        // request counts, failed ones too, and each answer is marked final.
        void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                         const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
            ++asked;
            final = true;
            stream = name == "ref" ? new ByteStream(bytes) : nullptr;
        }
        std::vector<std::uint8_t> bytes;
        int asked = 0;
    };
    v3d_CUtilPtr<OneFile> files(new OneFile);
    files->bytes = bytes;
    // A second state is needed because this one must read its reference through the file double.
    v3d_CUtilPtr<v3d_CEngImpState> withFiles(new v3d_CEngImpState(nullptr, stack.Get(), files.Get(), {}));
    withFiles->SetRefStateRes("info", "ref");
    EXPECT_EQ(withFiles->GetRefStateChecksum(), stored);
    v3d_CUtilStr info;
    v3d_CUtilStr name;
    withFiles->GetRefStateRes(info, name);
    EXPECT_EQ(info, "info");
    EXPECT_EQ(name, "ref");
    v3d_CUtilPtr<v3d_CEngEmpExecBlock> checker(new v3d_CEngEmpExecBlock(files.Get()));
    // The checker takes the checksum as an int, so values from 0x80000000 up arrive negative with
    // the same bits.
    EXPECT_NO_THROW(checker->ExecBlock("client", "ref", static_cast<int>(stored)));

    // Both cases report 0 but by different routes: the empty name stops before the resource
    // manager, while "missing" is asked for and comes back without a stream.
    withFiles->SetRefStateRes("info", "");
    EXPECT_EQ(withFiles->GetRefStateChecksum(), 0U);
    withFiles->SetRefStateRes("info", "missing");
    EXPECT_EQ(withFiles->GetRefStateChecksum(), 0U);
    EXPECT_EQ(files->asked, 3) << "the state twice and the checker once; an empty name asks nothing";
}

TEST_F(StateTest, ModuleAdmitsOnlyItsBuildTagAndMakesOnlyTheFactory) {
    EXPECT_EQ(v3d_EngImpEntry("cvsds5o_h82m9b_fwin32vc7x1releasX"), nullptr);
    EXPECT_EQ(v3d_EngImpEntry(nullptr), nullptr);
    v3d_CCompModuleEntry* entry = v3d_EngImpEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "eng_imp");
    MsgRecorder messages;
    v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(messages.Handler(), "test", nullptr, 0);
    ASSERT_TRUE(factory);
    v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(messages.Handler(), "test", "eng_factory", v3d_CompBuildKey);
    // The cast yields a plain pointer into the object that made owns, so made has to stay alive as
    // long as engFactory is used.
    auto* engFactory = dynamic_cast<v3d_CEngFactory*>(made.Get());
    ASSERT_NE(engFactory, nullptr);
    // The component factory refuses a state by type name and reports an unknown type; states come
    // from the engine factory's CreateState. A correct type name with the wrong key is refused as
    // well.
    EXPECT_FALSE(factory->Create(messages.Handler(), "test", "eng_state", v3d_CompBuildKey));
    EXPECT_EQ(messages.LastCode(), "comp/core/comp_obj.factory.unknown_type");
    EXPECT_FALSE(factory->Create(messages.Handler(), "test", "eng_factory", "other_key"));

    v3d_CUtilPtr<v3d_CEngState> made2 = engFactory->CreateState(nullptr, "info", stack.Get(), nullptr, nullptr, {});
    ASSERT_TRUE(made2);
    EXPECT_EQ(made2->GetAnswer(), 42);
    EXPECT_DOUBLE_EQ(made2->GetSimTime(), 0.0);
    v3d_CUtilPtr<ByteStream> block(new ByteStream);
    made2->WriteStateBlock(*block);
    EXPECT_GT(block->GetSize(), 4 + 15) << "checksum, version text and the replay of an empty store";
}

}  // namespace
