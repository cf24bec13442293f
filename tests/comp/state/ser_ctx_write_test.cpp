#include "comp/state/ser_ctx_write.h"

#include <functional>

#include "comp/state/ser_helpers.h"
#include "comp/state/ser_test_objects.h"
#include "support/byte_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

class WriteTest : public ::testing::Test {
protected:
    const std::vector<std::uint8_t>& Written() const { return stream->Bytes(); }

    MsgRecorder rec;
    v3d_CUtilPtr<ByteStream> stream = new ByteStream;
    v3d_CUtilPtr<v3d_CCompSerCtxWrite> ctx = new v3d_CCompSerCtxWrite(rec.Handler(), "store", 3, stream.Get());
};

v3d_CUtilPtr<SerNode> Node(const char* name) {
    v3d_CUtilPtr<SerNode> n = new SerNode;
    n->m_name = name;
    return n;
}

/// The bytes of a node's content with default values and the given child, peer and known ids.
Bytes NodeContent(std::uint32_t nameId, const char* name, const Bytes& child, const Bytes& peer) {
    Bytes b;
    if (name != nullptr) {
        b.NewStr(nameId, name);
    } else {
        b.OldStr(nameId);
    }
    b.U32(0).U32(0).U8(0).U32(0);  // int, float, bool, kind
    b.U8(0xC1).U32(0);             // null chunk
    b.U32(0).U32(0);               // empty array, empty set
    b.Append(child).Append(peer);
    return b.U32(0);  // no known object
}

Bytes NullObj() {
    return Bytes().U8(0xC5).U32(0).U8(0xB0).U8(0xC6);
}

}  // namespace

TEST_F(WriteTest, StringsAreWrittenOnceAndThenByIdWithTheEmptyStringAsIdZero) {
    ctx->WriteStr("");
    ctx->WriteStr("ab");
    ctx->WriteStr(v3d_CUtilStr(std::string_view("ab")));  // equal text, other buffer
    ctx->WriteStr("c");
    EXPECT_EQ(Written(), Bytes().OldStr(0).NewStr(1, "ab").OldStr(1).NewStr(2, "c").Get());
}

TEST_F(WriteTest, AFieldWritesItsCountByteTheCountsAboveOneAndItsValuesInKindOrder) {
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
    field->m_Name = "f";
    field->m_Ints.PushBack(-2);
    field->m_Strs.PushBack("x");
    field->m_Strs.PushBack("");
    field->m_Strs.PushBack("x");
    field->m_Chunks.PushBack(sub);
    field->m_Chunks.PushBack(nullptr);
    ctx->WriteField(field.Get());
    ctx->WriteField(field.Get());
    ctx->WriteField(nullptr);

    const Bytes expected = Bytes()
                               .U8(0xC2)
                               .U32(1)
                               .OldStr(0)       // info
                               .NewStr(1, "f")  // name
                               .U8(0xA1)        // one int, three strings, two chunks
                               .U32(3)
                               .U32(2)
                               .U32(0xFFFFFFFE)  // -2
                               .NewStr(2, "x")
                               .OldStr(0)
                               .OldStr(2)
                               .U8(0xC1)
                               .U32(1)
                               .OldStr(0)
                               .U32(0)  // the sub-chunk: no info, no fields
                               .U8(0xC1)
                               .U32(0)  // the null chunk
                               .U8(0xC2)
                               .U32(1)  // the same field again
                               .U8(0xC2)
                               .U32(0);
    EXPECT_EQ(Written(), expected.Get());
}

TEST_F(WriteTest, CountBitsSayOneOrMoreForEachKind) {
    const struct {
        int ints, floats, strs;
        std::uint8_t byte;
    } cases[] = {{0, 0, 0, 0x00}, {1, 0, 0, 0x01}, {2, 0, 0, 0x02}, {0, 1, 0, 0x04},
                 {0, 5, 0, 0x08}, {1, 1, 1, 0x15}, {3, 2, 1, 0x1A}};
    for (const auto& c : cases) {
        v3d_CUtilPtr<ByteStream> s = new ByteStream;
        v3d_CCompSerCtxWrite w(nullptr, "", 0, s.Get());
        v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
        field->m_Ints.SetCount(c.ints);
        field->m_Floats.SetCount(c.floats);
        field->m_Strs.SetCount(c.strs);
        w.WriteField(field.Get());
        ASSERT_GT(s->Bytes().size(), 15u);
        EXPECT_EQ(s->Bytes()[15], c.byte) << c.ints << " " << c.floats << " " << c.strs;
    }
}

TEST_F(WriteTest, EqualChunksAreTwoChunksTheSameChunkIsOne) {
    v3d_CUtilQlmChunkPtr a = QlmChunk_New(), b = QlmChunk_New();
    ctx->WriteChunk(a.Get());
    ctx->WriteChunk(b.Get());
    ctx->WriteChunk(a.Get());
    ctx->WriteChunk(nullptr);
    const Bytes expected =
        Bytes().U8(0xC1).U32(1).OldStr(0).U32(0).U8(0xC1).U32(2).OldStr(0).U32(0).U8(0xC1).U32(1).U8(0xC1).U32(0);
    EXPECT_EQ(Written(), expected.Get());
}

TEST_F(WriteTest, ANullObjectIsSevenBytes) {
    v3d_CompSerWriteObj(*ctx, "i", nullptr, true);
    EXPECT_EQ(Written(), NullObj().Get());
    EXPECT_EQ(ctx->GetObjCount(), 0);
}

TEST_F(WriteTest, AWeakReferenceCarriesTheTypeAndAStrongOneLaterTheContent) {
    const v3d_CUtilPtr<SerNode> n = Node("n");
    v3d_CompSerWriteObj(*ctx, "first", n.Get(), false);
    v3d_CompSerWriteObj(*ctx, "second", n.Get(), true);
    v3d_CompSerWriteObj(*ctx, "third", n.Get(), true);
    const Bytes expected = Bytes()
                               .U8(0xC5)
                               .U32(1)
                               .NewStr(1, "sertest.node")
                               .NewStr(2, "cvsds5o_h82m9b")
                               .U8(0xB0)
                               .U8(0xC6)
                               .U8(0xC5)
                               .U32(1)
                               .U8(0xB1)
                               .Append(NodeContent(3, "n", NullObj(), NullObj()))
                               .U8(0xC6)
                               .U8(0xC5)
                               .U32(1)
                               .U8(0xB0)
                               .U8(0xC6);
    EXPECT_EQ(Written(), expected.Get());
    ctx->CheckDone();
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(WriteTest, AKnownObjectIsItsIdAndCountsAsWritten) {
    const v3d_CUtilPtr<SerNode> n = Node("known");
    v3d_CompSerWriteKnownObj(*ctx, "env", n.Get());
    v3d_CompSerWriteObj(*ctx, "later", n.Get(), true);
    EXPECT_EQ(Written(), Bytes().U32(1).U8(0xC5).U32(1).U8(0xB0).U8(0xC6).Get());
    EXPECT_TRUE(ctx->IsWritten("", n.Get()));
    ctx->CheckDone();
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(WriteTest, AnObjectOnlyNamedWeaklyFailsTheCompletenessCheck) {
    const v3d_CUtilPtr<SerNode> a = Node("a"), b = Node("b"), c = Node("c");
    a->m_peer = b.Get();
    c->m_peer = b.Get();
    v3d_CompSerWriteObj(*ctx, "root a", a.Get(), true);
    v3d_CompSerWriteObj(*ctx, "root c", c.Get(), true);
    try {
        ctx->CheckDone();
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "comp/state/comp_ser.write_check_done_abort");
        EXPECT_EQ(msg.FormatText(),
                  "store: Serialization write: One or more objects reported in previous errors reference objects "
                  "which are not written. Aborting. ");
    }
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "comp/state/comp_ser.write_check_done_report");
    // Named first inside a's content, whose info is a's.
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "root a: Serialization write: This object references an object which is not written. ");
}

TEST_F(WriteTest, RegistrationErrors) {
    const v3d_CUtilPtr<SerNode> n = Node("n");
    const v3d_CUtilPtr<SerNode> untyped = Node("u");
    untyped->m_type = "";
    const struct {
        const char* code;
        std::function<void()> call;
    } cases[] = {
        {"comp/state/comp_ser.write_obj_new_null", [&] { ctx->RegisterNewObj("i", nullptr); }},
        {"comp/state/comp_ser.write_obj_new_twice", [&] { ctx->RegisterNewObj("i", n.Get()); }},
        {"comp/state/comp_ser.write_unknown_obj", [&] { v3d_CompSerWriteObjRef(*ctx, "i", untyped.Get()); }},
        {"comp/state/comp_ser.no_obj_type", [&] { v3d_CompSerWriteObj(*ctx, "i", untyped.Get(), true); }},
        {"comp/state/comp_ser.write_illegal_operation", [&] { ctx->ReadStr(); }},
        {"comp/state/comp_ser.write_illegal_operation", [&] { ctx->GetReadStream(); }},
    };
    EXPECT_EQ(ctx->RegisterNewObj("i", n.Get()), 1);
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.code;
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, c.code);
        }
    }
    // The failed write above has registered its object, so the text is checked on a new one.
    const v3d_CUtilPtr<SerNode> alsoUntyped = Node("v");
    alsoUntyped->m_type = "";
    try {
        v3d_CompSerWriteObj(*ctx, "i", alsoUntyped.Get(), true);
        ADD_FAILURE() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(
            msg.FormatText(),
            "i: Serialization write: Referenced object of type \"(anonymous namespace)::SerNode\" has no type string.");
    }
    try {
        ctx->ReadId();
        ADD_FAILURE() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(),
                  "store: Serialization write: Consistency error: Illegal serialization operation called during "
                  "write.");
    }
}

TEST_F(WriteTest, ObjectIdsFollowRegistrationAndTheContextAnswersItsSettings) {
    const v3d_CUtilPtr<SerNode> a = Node("a"), b = Node("b");
    v3d_CompSerWriteKnownObj(*ctx, "", a.Get());
    EXPECT_FALSE(ctx->IsKnown("", b.Get()));
    EXPECT_TRUE(ctx->IsKnown("", nullptr));
    EXPECT_TRUE(ctx->BeginObj("", b.Get()));
    EXPECT_FALSE(ctx->BeginObj("", b.Get()));
    EXPECT_EQ(ctx->GetObjId("", b.Get()), 2);
    EXPECT_EQ(ctx->GetObjId("", nullptr), 0);
    EXPECT_EQ(ctx->GetObjCount(), 2);
    EXPECT_TRUE(ctx->IsWriting());
    EXPECT_EQ(ctx->GetVersionId(), 3);
    EXPECT_EQ(ctx->GetInfo(), "store");
    EXPECT_EQ(ctx->GetFactory(), nullptr);
    EXPECT_EQ(ctx->GetMsgHandler(), rec.Handler());

    // The object data map keeps helpers for the length of the store, replacing earlier ones.
    ctx->SetObjData(a.Get(), b.Get());
    ctx->SetObjData(a.Get(), a.Get());
    EXPECT_EQ(ctx->GetObjData(a.Get()), a.Get());
    EXPECT_EQ(ctx->GetObjData(b.Get()), nullptr);
}
