/*
 * Writes handles of an engine state, and the state itself, into a byte stream and checks what
 * reads back. A handle leads to the state's owner, whose Serialize makes the state known to the
 * context, so the first handle brings the owner's content with it and later ones refer to it. On
 * reading, the factory makes a new owner by type name, and that owner's Serialize supplies the
 * state in which the handles are resolved. Reads must follow the order of the writes.
 */
#include "frm/eng/ser/eng_ser.h"

#include <functional>

#include "comp/core/factory.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "eng/interf/state_pre_ser.h"
#include "eng/state/state_imp.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/mem/mem_stack.h"
#include "util/stream/msg_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A component object that is no engine state; registered under the state's id, it makes a handle
// find an object of the wrong class.
class Decoy final : public v3d_CCompObj {};

/// Holds a state and writes it as known to the context; reading makes a fresh state (or, for the
/// test of wrong classes, a decoy) under the id read.
class TestOwner final : public v3d_CEngStatePreSer {
public:
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override {
        typeName = "test.owner";
        typeVersion = v3d_CompBuildKey;
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        ++serialized;
        if (ctx.IsWriting()) {
            v3d_CompSerWriteKnownObj(ctx, info, state.Get());
            return;
        }
        if (readDecoy) {
            v3d_CUtilPtr<Decoy> decoy(new Decoy);
            v3d_CompSerReadKnownObj(ctx, info, decoy.Get());
            return;
        }
        // SetOwnerEye is not called here; the round trip test expects the state to report this
        // owner after the read all the same.
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, {});
        v3d_CompSerReadKnownObj(ctx, info, state.Get());
    }

    // Static because the factory makes the reading owner in the middle of a read, where a test has
    // no object to set it on. The value outlasts a test, so the fixture's constructor resets it.
    static inline bool readDecoy = false;
    int serialized = 0;
    // Declared before the state that is built on it: members are destroyed in reverse order, so
    // the owner lets go of the state first.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CEngImpState> state;
};

class OwnerFactory final : public v3d_CCompFactory {
public:
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr& typeName,
                                      const v3d_CUtilStr&) override {
        if (typeName != "test.owner") return nullptr;
        // Keeping the owner here lets a test inspect the state read after the context is gone;
        // another creation replaces it.
        made = new TestOwner;
        return made.Get();
    }
    v3d_CUtilPtr<TestOwner> made;
};

class EngSerTest : public ::testing::Test {
protected:
    EngSerTest() {
        owner->state = new v3d_CEngImpState(nullptr, owner->stack.Get(), nullptr, {});
        // The way back from the state to its owner. The tests write only handles, and this link is
        // how those lead to the owner's Serialize.
        owner->state->SetOwnerEye(owner.Get());
        TestOwner::readDecoy = false;
    }

    Bytes Written(const std::function<void(v3d_CCompSerCtx&)>& write) {
        v3d_CUtilPtr<ByteStream> stream(new ByteStream);
        v3d_CUtilPtr<v3d_CCompSerCtxWrite> ctx(new v3d_CCompSerCtxWrite(nullptr, "save", 1, stream.Get()));
        write(*ctx);
        return stream->Bytes();
    }
    void Read(std::span<const std::uint8_t> bytes, v3d_CUtilMsgHandler* handler,
              const std::function<void(v3d_CCompSerCtx&)>& read) {
        v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes));
        v3d_CUtilPtr<v3d_CCompSerCtxRead> ctx(
            new v3d_CCompSerCtxRead(handler, "load", 1, stream.Get(), nullptr, factory.Get()));
        read(*ctx);
        // Skipped when the callback throws, so left then keeps its earlier value, -1 at the start
        // of a test.
        left = stream->GetRemain();
    }

    v3d_CUtilPtr<TestOwner> owner{new TestOwner};
    v3d_CUtilPtr<OwnerFactory> factory{new OwnerFactory};
    std::int64_t left = -1;
};

TEST_F(EngSerTest, HandlesWrittenThroughTheHelpersReadBackAsTheSameObjects) {
    v3d_CEngImpState& state = *owner->state;
    v3d_CUtilPtr<v3d_CEngPos> pos = state.NewPos("src", "p");
    pos->SetEnable(true);
    pos->SetTransf({{1, 2, 3}, {0, 0, 0, 1}});
    v3d_CUtilPtr<v3d_CEngInst> inst = state.NewInst("src", "i");
    inst->SetPos(pos.Get());
    v3d_CUtilPtr<v3d_CEngMode> mode = state.NewMode("src", "m");
    v3d_CUtilEye<v3d_CEngMode> modeEye(mode.Get());
    v3d_CUtilPtr<v3d_CEngShader> shader = state.GetShader("src", "plain");
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) {
        // A null handle goes first, so reading must tell none from an object and still leave the
        // stream at the next handle.
        EngSer_WritePos(ctx, "save", nullptr, true);
        EngSer_WritePos(ctx, "save", pos.Get(), true);
        EngSer_InstPtr(ctx, "save", inst);
        EngSer_ModeEye(ctx, "save", modeEye);
        EngSer_PosPtr(ctx, "save", pos);
        EngSer_WriteShader(ctx, "save", shader.Get(), true);
        v3d_CUtilPtr<v3d_CEngState> counted(&state);
        EngSer_State(ctx, "save", counted);
    });
    EXPECT_EQ(owner->serialized, 1) << "the owner's content once, the state by reference after";

    v3d_CEngPos* pos2 = nullptr;
    v3d_CUtilPtr<v3d_CEngInst> inst2;
    v3d_CUtilEye<v3d_CEngMode> mode2;
    v3d_CUtilPtr<v3d_CEngPos> posAgain;
    v3d_CEngShader* shader2 = nullptr;
    v3d_CUtilPtr<v3d_CEngState> state2;
    Read(bytes, nullptr, [&](v3d_CCompSerCtx& ctx) {
        EXPECT_EQ(EngSer_ReadPos(ctx, "load"), nullptr);
        pos2 = EngSer_ReadPos(ctx, "load");
        EngSer_InstPtr(ctx, "load", inst2);
        EngSer_ModeEye(ctx, "load", mode2);
        // A failed ASSERT returns from this lambda only: the remaining reads are skipped, yet the
        // checks after Read still run.
        ASSERT_NE(mode2.Get(), nullptr) << "alive while the context holds it";
        EXPECT_EQ(mode2->GetName(), "m");
        EngSer_PosPtr(ctx, "load", posAgain);
        shader2 = EngSer_ReadShader(ctx, "load");
        ASSERT_NE(shader2, nullptr);
        EXPECT_EQ(shader2->GetName(), "plain");
        EngSer_State(ctx, "load", state2);
    });
    EXPECT_EQ(left, 0);
    ASSERT_TRUE(factory->made);
    v3d_CEngImpState* read = factory->made->state.Get();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, &state);
    EXPECT_EQ(read->GetOwner(), factory->made.Get());
    EXPECT_EQ(state2.Get(), read);
    // pos2 is a plain pointer used after the context has gone; the counted posAgain keeps its
    // object alive.
    ASSERT_NE(pos2, nullptr);
    EXPECT_EQ(pos2->GetState(), read);
    EXPECT_EQ(inst2->GetPos(), pos2);
    EXPECT_EQ(posAgain.Get(), pos2);
    EXPECT_EQ(mode2.Get(), nullptr) << "a weak reference keeps nothing alive";
    EXPECT_EQ(pos2->GetTransf().t.z, 3.0F);
}

TEST_F(EngSerTest, AStateOfAnotherClassIsReportedAndReadsAsNone) {
    v3d_CUtilPtr<v3d_CEngPos> pos = owner->state->NewPos("src", "p");
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) { EngSer_WritePos(ctx, "save", pos.Get(), true); });
    TestOwner::readDecoy = true;
    MsgRecorder messages;
    // Starts as a real position, so a null result can only come from the read.
    v3d_CEngPos* read = pos.Get();
    Read(bytes, messages.Handler(), [&](v3d_CCompSerCtx& ctx) { read = EngSer_ReadPos(ctx, "load"); });
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(messages.LastCode(), "comp/core/comp_obj.factory.wrong_type");
    EXPECT_GT(left, 0) << "no state operation read the handle's part";
}

TEST_F(EngSerTest, DamagedReferencesThrowAMessageAndNeverCrash) {
    v3d_CEngImpState& state = *owner->state;
    v3d_CUtilPtr<v3d_CEngPos> parent = state.NewPos("src", "parent");
    v3d_CUtilPtr<v3d_CEngPos> pos = state.NewPos("src", "p");
    pos->SetParentAt(0, parent.Get());
    v3d_CUtilPtr<v3d_CEngInst> inst = state.NewInst("src", "i");
    inst->SetPos(pos.Get());
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) {
        // pos has no write call of its own: the instance refers to it and it refers to parent, so
        // damage can hit a chain of references.
        EngSer_InstPtr(ctx, "save", inst);
        EngSer_PosPtr(ctx, "save", parent);
    });
    const MutationReport report = RunMutations(bytes, 29, 400, [&](std::span<const std::uint8_t> damaged) {
        Read(damaged, nullptr, [&](v3d_CCompSerCtx& ctx) {
            v3d_CUtilPtr<v3d_CEngInst> i;
            v3d_CUtilPtr<v3d_CEngPos> p;
            EngSer_InstPtr(ctx, "load", i);
            EngSer_PosPtr(ctx, "load", p);
        });
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
