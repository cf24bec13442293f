/*
 * Writes handles of one engine state into a byte stream and reads them back into a second state,
 * then compares the two. Written() and ReadAll() each set up one stream and one context for a
 * pass; inside a pass, repeated references to an object are matched by the id in the stream, so
 * reads must follow the order of the writes. BuildScene() makes a graph with shared objects and
 * WriteScene() stores it. The later tests feed in wrong kinds, bad counts and altered bytes, and
 * expect an exception that carries a message key.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/state/state_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writer = std::function<void(v3d_CCompSerCtx&)>;

// Runs write on one context and returns the bytes. References that should share an id have to be
// written within the same call, because the next call starts with a new context.
Bytes Written(const Writer& write) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    v3d_CUtilPtr<v3d_CCompSerCtxWrite> ctx(new v3d_CCompSerCtxWrite(nullptr, "save", 1, stream.Get()));
    write(*ctx);
    return stream->Bytes();
}

/// Reads with a fresh context; answers how many bytes were left.
std::int64_t ReadAll(std::span<const std::uint8_t> bytes, const Writer& read) {
    // An exception from read passes through to the caller, which the test for the wrong kind
    // relies on. When reading succeeds, a remainder of 0 shows that the reader took exactly what
    // the writer produced.
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes));
    v3d_CUtilPtr<v3d_CCompSerCtxRead> ctx(new v3d_CCompSerCtxRead(nullptr, "load", 1, stream.Get(), nullptr, nullptr));
    read(*ctx);
    return stream->GetRemain();
}

// Bytes that make a shifted or swapped piece visible: 3, 10, 17 and so on, starting over at 4 for
// index 36 (255 % 251). The sequence repeats after 251 bytes, which is prime, so pieces of a
// power-of-two size do not line up with it.
std::vector<std::byte> Pattern(int n) {
    std::vector<std::byte> bytes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = std::byte(static_cast<unsigned>((i * 7 + 3) % 251));
    return bytes;
}

// Keeps strong pointers to the scene's objects, so that a test can compare the originals with what
// was read. Being members of the derived class, they are released before the state and the
// factories in the base class.
class StateSerTest : public StateFixture {
protected:
    /// A scene with a shared parent, a 10,000-byte parameter block and an unnamed texture in two slots.
    void BuildScene() {
        root = state->NewPos("scene", "root");
        root->SetEnable(true);
        root->SetTransf(Moved(1, 0, 0));
        // Walks over the addresses of the two members, so the same pointer serves to fill the
        // member and to choose its name.
        for (auto* child : {&left, &right}) {
            *child = state->NewPos("scene", child == &left ? "left" : "right");
            (*child)->SetEnable(true);
            (*child)->SetParentAt(0, root.Get());
        }
        // The offsets lie on different axes from each other and from the root's, so a mix-up of
        // left and right, or a lost parent, changes the total transforms.
        left->SetTransf(Moved(0, 2, 0));
        right->SetTransf(Moved(0, 0, 3));
        mode = state->NewMode("scene", "walk");
        mode->SetEnable(true);
        mode->SetVel(1);
        mode->SetTarget(5);
        // Brings the mode to phase 1 on its way to 5, so the stream holds a motion in progress. It
        // comes before any texture or sound is started, and no later step moves time, so those
        // stay at the positions they are given below.
        state->AdvanceTime(1);
        left->SetModeAt(0, mode.Get());

        // A texture made from a definition has no name to look it up by, so the reading state
        // cannot get it again; its two slots are expected to come back as null.
        v3d_CUtilPtr<v3d_CEngTexDef> def(new FakeTexDef);
        unnamed = state->NewTexFromDef("scene", def.Get());
        inst = state->NewInst("scene", "door");
        inst->SetKindBase(3);
        inst->SetIlkInt(7);
        inst->SetIlkStr("wood");
        inst->SetGroup(2);
        // Sets the size to 10,000 as well, by writing into the empty block.
        inst->SetParamData(0, Pattern(10000));
        inst->SetPos(left.Get());
        inst->SetProperty(5);
        v3d_CUtilPtr<v3d_CEngModel> model = state->GetModel("scene", "mcube");
        inst->SetModel(model.Get());
        v3d_CUtilPtr<v3d_CEngShader> shader = state->GetShader("scene", "plain");
        inst->SetShader(shader.Get());
        // The local pointer ends with this function; from then on the instance's slot keeps the
        // texture alive.
        v3d_CUtilPtr<v3d_CEngTex> wall = state->GetTex("scene", "wall");
        wall->PlayFrom(0.5F);
        inst->SetTexAt(0, wall.Get());
        inst->SetTexAt(1, unnamed.Get());
        inst->SetTexAt(2, unnamed.Get());
        inst->SetAnimModeAt(0, mode.Get());
        // Makes right reachable from the instance. The sound below refers to it too, so the stream
        // has to carry one object for both.
        inst->SetAnimPosAt(0, right.Get());

        sound = state->NewSound("scene", "hum");
        sound->SetPos(right.Get());
        v3d_CUtilPtr<v3d_CEngWave> wave = state->GetWave("scene", "hum.wav");
        sound->SetWave(wave.Get());
        sound->SetProperty(static_cast<int>(v3d_EngEmpSoundProp::Looped));
        sound->SetRangeSizeVolume(10, 2, 0.5F);
        sound->PlayFrom(0.25F);

        box = state->NewBox("scene", "zone");
        box->SetIlkInt(4);
        box->SetIlkStr("water");
        box->SetPos(root.Get());
        box->SetBounds({1, 2, 3}, {4, 5, 6});
    }

    // The order is part of the format: a reader must ask for instance, sound, box and mode in the
    // same sequence. The mode comes last and as a weak reference, by which time the instance has
    // already brought its content along, through its position and its animation slot.
    void WriteScene(v3d_CCompSerCtx& ctx) {
        state->SerializeInstPtr(ctx, "save", inst);
        state->SerializeSoundPtr(ctx, "save", sound);
        state->SerializeBoxPtr(ctx, "save", box);
        v3d_CUtilEye<v3d_CEngMode> weakMode(mode.Get());
        state->SerializeModeEye(ctx, "save", weakMode);
    }

    v3d_CUtilPtr<v3d_CEngPos> root, left, right;
    v3d_CUtilPtr<v3d_CEngMode> mode;
    v3d_CUtilPtr<v3d_CEngTex> unnamed;
    v3d_CUtilPtr<v3d_CEngInst> inst;
    v3d_CUtilPtr<v3d_CEngSound> sound;
    v3d_CUtilPtr<v3d_CEngBox> box;
};

// A reference is four bytes of id, high byte first, and a closing 0xB0, with the content in
// between when a strong reference is the first for its object. Null has the id 0 and uses up no
// number: the mode written after it still gets 1, as the last five bytes show.
TEST_F(StateSerTest, NoHandleIsFiveBytesAndASecondStrongReferenceOnlyItsId) {
    v3d_CUtilPtr<v3d_CEngMode> m = state->NewMode("src", "m");
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) {
        state->WritePos(ctx, "save", nullptr, true);
        state->WriteMode(ctx, "save", m.Get(), true);
        state->WriteMode(ctx, "save", m.Get(), true);
    });
    ASSERT_GE(bytes.size(), 5U);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0, 0, 0, 0, 0xB0}));
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{0, 0, 0, 1, 0xB0}));

    v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
    const std::int64_t left = ReadAll(bytes, [&](v3d_CCompSerCtx& ctx) {
        EXPECT_EQ(other->ReadPos(ctx, "load"), nullptr);
        v3d_CEngMode* first = other->ReadMode(ctx, "load");
        EXPECT_NE(first, nullptr);
        // The stream holds nothing but the id here, so the reader has to hand out the object it
        // made for the first reference.
        EXPECT_EQ(other->ReadMode(ctx, "load"), first);
    });
    EXPECT_EQ(left, 0);
}

// Covers each kind of handle at once, and above all the sharing between them: objects that were
// one before writing must be one after reading.
TEST_F(StateSerTest, GraphSurvivesWritingAndReadingIntoANewState) {
    BuildScene();
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) { WriteScene(ctx); });

    v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
    v3d_CUtilPtr<v3d_CEngInst> inst2;
    v3d_CUtilPtr<v3d_CEngSound> sound2;
    v3d_CUtilPtr<v3d_CEngBox> box2;
    v3d_CUtilEye<v3d_CEngMode> mode2;
    const std::int64_t rest = ReadAll(bytes, [&](v3d_CCompSerCtx& ctx) {
        other->SerializeInstPtr(ctx, "load", inst2);
        other->SerializeSoundPtr(ctx, "load", sound2);
        other->SerializeBoxPtr(ctx, "load", box2);
        other->SerializeModeEye(ctx, "load", mode2);
    });
    EXPECT_EQ(rest, 0);
    ASSERT_TRUE(inst2 && sound2 && box2);

    // The instance, byte for byte.
    EXPECT_EQ(inst2->GetName(), "door");
    EXPECT_EQ(inst2->GetKindBase(), 3);
    EXPECT_EQ(inst2->GetIlkInt(), 7);
    EXPECT_EQ(inst2->GetIlkStr(), "wood");
    EXPECT_EQ(inst2->GetGroup(), 2);
    EXPECT_EQ(inst2->GetProperty(), 5);
    ASSERT_EQ(inst2->GetParamSize(), 10000);
    std::vector<std::byte> block(10000);
    // The result equals the full size, so the block was read completely and without bytes outside
    // it.
    EXPECT_EQ(inst2->GetParamData(0, block), 10000);
    EXPECT_EQ(block, Pattern(10000));
    ASSERT_TRUE(inst2->GetModel() && inst2->GetShader());
    EXPECT_EQ(inst2->GetModel()->GetName(), "mcube");
    EXPECT_EQ(inst2->GetShader()->GetName(), "plain");
    ASSERT_EQ(inst2->GetTexCount(), 3);
    ASSERT_NE(inst2->GetTexAt(0), nullptr);
    EXPECT_EQ(inst2->GetTexAt(0)->GetName(), "wall");
    EXPECT_TRUE(inst2->GetTexAt(0)->IsPlaying());
    EXPECT_EQ(inst2->GetTexAt(1), nullptr) << "an unnamed texture cannot be made again";
    EXPECT_EQ(inst2->GetTexAt(2), nullptr);

    // Positions: the shared parent is one object, the world transforms are the same.
    v3d_CEngPos* left2 = inst2->GetPos();
    v3d_CEngPos* right2 = inst2->GetAnimPosAt(0);
    ASSERT_TRUE(left2 != nullptr && right2 != nullptr);
    ASSERT_EQ(left2->GetParentCount(), 1);
    // Both sides lead to the same parent object. Two equal copies would pass a comparison of
    // values but not this one of pointers.
    EXPECT_EQ(left2->GetParentAt(0), right2->GetParentAt(0));
    EXPECT_EQ(sound2->GetPos(), right2);
    EXPECT_EQ(box2->GetPos(), left2->GetParentAt(0));
    ExpectTransf(left2->GetTotalTransf(), left->GetTotalTransf());
    ExpectTransf(right2->GetTotalTransf(), right->GetTotalTransf());
    // Two positions made in the new state must not end up with the same mark.
    EXPECT_NE(left2->GetIncarn(), right2->GetIncarn());

    // Modes: phase restored with a jump, the motion goes on.
    ASSERT_NE(mode2.Get(), nullptr);
    EXPECT_EQ(left2->GetModeAt(0), mode2.Get());
    EXPECT_EQ(inst2->GetAnimModeAt(0), mode2.Get());
    EXPECT_FLOAT_EQ(mode2->GetPhase(), 1.0F);
    EXPECT_FLOAT_EQ(mode2->GetTarget(), 5.0F);
    EXPECT_FLOAT_EQ(mode2->GetVel(), 1.0F);
    EXPECT_TRUE(mode2->GetEnable());
    // The original reached phase 1 by moving, the copy by a jump, so the copy has counted more
    // jumps.
    EXPECT_GT(mode2->GetJumpCount(), mode->GetJumpCount());

    // The sound resumes where it was, the box keeps its bound.
    EXPECT_TRUE(sound2->IsPlaying());
    // No time has passed since the start at 0.25, and reading must not start the sound from 0
    // again.
    EXPECT_FLOAT_EQ(sound2->GetPlayPos(), 0.25F);
    ASSERT_NE(sound2->GetWave(), nullptr);
    EXPECT_EQ(sound2->GetWave()->GetName(), "hum.wav");
    float range = 0, size = 0, volume = 0;
    sound2->GetRangeSizeVolume(range, size, volume);
    EXPECT_EQ((std::array{range, size, volume}), (std::array{10.0F, 2.0F, 0.5F}));
    v3d_EngVec3f center{}, half{};
    box2->GetBounds(center, half);
    EXPECT_EQ((std::array{center.x, center.y, center.z, half.x, half.y, half.z}),
              (std::array{1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F}));
    EXPECT_EQ(box2->GetIlkStr(), "water");

    // Reading adds: the shared kinds are taken by name, the others are new.
    v3d_CUtilPtr<v3d_CEngTex> wall = other->GetTex("x", "wall");
    EXPECT_EQ(wall.Get(), inst2->GetTexAt(0));
}

// The last argument of WriteMode tells weak (false) from strong (true). A weak reference that
// comes first gives an object with default values; the strong one that follows must fill in that
// same object, so pointers handed out earlier stay valid.
TEST_F(StateSerTest, WeakReferencesCarryNoContentUntilAStrongOneFollows) {
    BuildScene();
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) {
        state->WriteMode(ctx, "save", mode.Get(), false);
        state->WriteMode(ctx, "save", mode.Get(), true);
    });
    v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
    ReadAll(bytes, [&](v3d_CCompSerCtx& ctx) {
        v3d_CEngMode* weak = other->ReadMode(ctx, "load");
        ASSERT_NE(weak, nullptr);
        EXPECT_FALSE(weak->GetEnable()) << "the defaults of a new mode";
        EXPECT_EQ(other->ReadMode(ctx, "load"), weak);
        EXPECT_TRUE(weak->GetEnable());
        EXPECT_FLOAT_EQ(weak->GetTarget(), 5.0F);
    });
}

// The first read makes id 1 known as a mode. The second asks for a position with that id and must
// get an exception, not a pointer to an object of another type.
TEST_F(StateSerTest, AnIdOfAnotherKindThrowsTheWrongType) {
    v3d_CUtilPtr<v3d_CEngMode> m = state->NewMode("src", "m");
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) {
        state->WriteMode(ctx, "save", m.Get(), true);
        state->WriteMode(ctx, "save", m.Get(), true);
    });
    v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
    EXPECT_EQ(ThrownKey([&] {
                  ReadAll(bytes, [&](v3d_CCompSerCtx& ctx) {
                      other->ReadMode(ctx, "load");
                      other->ReadPos(ctx, "load");
                  });
              }),
              "comp/core/comp_obj.factory.wrong_type");
}

// A size taken from the stream must be checked before the block is made that large; otherwise a
// few altered bytes could ask for a huge amount of memory.
TEST_F(StateSerTest, ABadCountIsAnErrorBeforeAnythingGrows) {
    v3d_CUtilPtr<v3d_CEngInst> i = state->NewInst("src", "i");
    i->SetParamData(0, Pattern(1234));
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) { state->WriteInst(ctx, "save", i.Get(), true); });
    // The size 1234 as it stands in the stream, high byte first: 4 * 256 + 210. The pattern cannot
    // be mistaken for it, since neighbouring pattern bytes differ and so two zeros in a row do not
    // occur in it.
    const Bytes size{0x00, 0x00, 0x04, 0xD2};
    const auto at = std::search(bytes.begin(), bytes.end(), size.begin(), size.end());
    ASSERT_NE(at, bytes.end());
    // As signed 32-bit numbers these are -1, the largest positive value, and 1,048,576, which is
    // an ordinary number but far more than the bytes that follow.
    for (const Bytes& bad :
         {Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x7F, 0xFF, 0xFF, 0xFF}, Bytes{0x00, 0x10, 0x00, 0x00}}) {
        Bytes damaged = bytes;
        std::copy(bad.begin(), bad.end(), damaged.begin() + (at - bytes.begin()));
        v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
        ReadAll(damaged, [&](v3d_CCompSerCtx& ctx) {
            // The exception is caught inside the read, so that the state can still be asked
            // afterwards. The instance would have id 1 as the first of its kind in this state.
            EXPECT_NE(ThrownKey([&] { other->ReadInst(ctx, "load"); }), "");
            EXPECT_EQ(other->GetInstParamSize(1), 0) << "nothing was written into the block";
        });
    }
}

// Reads altered copies of the scene's bytes. A copy may still be readable, so not every one has to
// throw; the last check makes sure that at least one did, as otherwise the test would show nothing
// about refusals.
TEST_F(StateSerTest, DamagedReferencesThrowAMessageAndNeverCrash) {
    BuildScene();
    const Bytes bytes = Written([&](v3d_CCompSerCtx& ctx) { WriteScene(ctx); });
    const MutationReport report = RunMutations(bytes, 61, 600, [&](std::span<const std::uint8_t> damaged) {
        // A new state for each altered copy keeps objects left from one failed read out of the
        // next.
        v3d_CUtilPtr<v3d_CEngImpState> other = MakeState();
        ReadAll(damaged, [&](v3d_CCompSerCtx& ctx) {
            // Declared inside the read, so whatever was already loaded is released when a later
            // call throws, and that release is part of what is tested.
            v3d_CUtilPtr<v3d_CEngInst> i;
            v3d_CUtilPtr<v3d_CEngSound> s;
            v3d_CUtilPtr<v3d_CEngBox> b;
            v3d_CUtilEye<v3d_CEngMode> m;
            other->SerializeInstPtr(ctx, "load", i);
            other->SerializeSoundPtr(ctx, "load", s);
            other->SerializeBoxPtr(ctx, "load", b);
            other->SerializeModeEye(ctx, "load", m);
        });
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    EXPECT_GT(report.thrown, 0);
}

}  // namespace
