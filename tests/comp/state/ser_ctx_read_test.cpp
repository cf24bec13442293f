#include "comp/state/ser_ctx_read.h"

#include <functional>
#include <string>

#include "comp/state/ser_helpers.h"
#include "comp/state/ser_test_objects.h"
#include "support/byte_stream.h"

namespace {

class ReadTest : public ::testing::Test {
protected:
    /// A read context over the bytes, with the test module's factory.
    v3d_CUtilPtr<v3d_CCompSerCtxRead> Over(const Bytes& bytes, v3d_CUtilSet<v3d_CUtilStr>* strings = nullptr) {
        stream = new ByteStream(bytes.Get());
        return new v3d_CCompSerCtxRead(nullptr, "load", 5, stream.Get(), strings, disp.Get());
    }
    /// The key of the message that reading throws.
    static std::string Thrown(const std::function<void()>& read) {
        try {
            read();
        } catch (const v3d_CUtilMsg& msg) {
            return std::string(msg.m_Code.View());
        }
        return "";
    }

    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = MakeSerDispatcher();
    v3d_CUtilPtr<ByteStream> stream;
};

Bytes NodeType() {
    return Bytes().NewStr(1, "sertest.node").NewStr(2, "cvsds5o_h82m9b");
}

/// One chunk holding one field holding the next chunk, depth chunks deep.
Bytes NestedChunks(int depth) {
    Bytes b;
    for (int i = 1; i <= depth; ++i) {
        b.U8(0xC1).U32(i).OldStr(0).U32(i < depth ? 1 : 0);
        if (i < depth) b.U8(0xC2).U32(i).OldStr(0).OldStr(0).U8(0x40);
    }
    return b;
}

/// depth chain objects, each owning the next; the innermost holds null.
Bytes NestedObjects(int depth) {
    Bytes b;
    for (int i = 1; i <= depth; ++i) {
        b.U8(0xC5).U32(i);
        if (i == 1) {
            b.NewStr(1, "sertest.chain").NewStr(2, "cvsds5o_h82m9b");
        } else {
            b.OldStr(1).OldStr(2);
        }
        b.U8(0xB1);
    }
    b.U8(0xC5).U32(0).U8(0xB0).U8(0xC6);
    for (int i = 0; i < depth; ++i) b.U8(0xC6);
    return b;
}

}  // namespace

TEST_F(ReadTest, StringsAreReadOnceAndThenByIdAndPooledThroughTheSet) {
    const v3d_CUtilPtr<v3d_CUtilSet<v3d_CUtilStr>> pool = new v3d_CUtilSet<v3d_CUtilStr>;
    const v3d_CUtilStr pooled(std::string_view("ab"));
    pool->InsertUnique(pooled);
    auto ctx = Over(Bytes().OldStr(0).NewStr(7, "ab").OldStr(7).NewStr(2, "new"), pool.Get());
    EXPECT_EQ(ctx->ReadStr(), "");
    const v3d_CUtilStr first = ctx->ReadStr();
    EXPECT_TRUE(first.SharesBlockWith(pooled));
    EXPECT_TRUE(ctx->ReadStr().SharesBlockWith(pooled));
    EXPECT_EQ(ctx->ReadStr(), "new");
    ctx = nullptr;
    EXPECT_TRUE(pool->Contains("new"));
}

TEST_F(ReadTest, FieldCountsLetTheLowBitWin) {
    // Ints: both bits (one int, no count); floats: high bit with a count of 2; strings and chunks none.
    auto ctx = Over(Bytes()
                        .U8(0xC2)
                        .U32(1)
                        .NewStr(1, "src|1")
                        .NewStr(2, "f")
                        .U8(0x0B)
                        .U32(2)
                        .U32(5)
                        .U32(0x3F800000)
                        .U32(0x40000000));
    const v3d_CUtilQlmFieldPtr field = ctx->ReadField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_Info, "src|1");
    EXPECT_EQ(field->m_Name, "f");
    ASSERT_EQ(field->m_Ints.GetCount(), 1);
    EXPECT_EQ(field->m_Ints[0], 5);
    ASSERT_EQ(field->m_Floats.GetCount(), 2);
    EXPECT_EQ(field->m_Floats[0], 1.0f);
    EXPECT_EQ(field->m_Floats[1], 2.0f);
    EXPECT_TRUE(stream->IsAtEnd());
}

TEST_F(ReadTest, MarkersAndTagsAreChecked) {
    try {
        Over(Bytes().U8(0xC4))->ReadMarker("here", 0xC5);
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(), "here: Serialization read: Consistency error: Marker byte 0xc5 not found. ");
    }
    try {
        Over(Bytes().Z("hex"))->ReadMarkerStr("here", "head");
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(), "here: Serialization read: Consistency error: Marker string \"head\" not found. ");
    }
    auto ctx = Over(Bytes().U8('h').U8('e').U8(0xB1).U8(0xB0).U8(0xB2));
    ctx->ReadMarkerStr("", "he");
    EXPECT_TRUE(ctx->ReadStrongTag(""));
    EXPECT_FALSE(ctx->ReadStrongTag(""));
    EXPECT_EQ(Thrown([&] { ctx->ReadStrongTag(""); }), "comp/state/comp_ser.read_strong_tag");
}

TEST_F(ReadTest, ObjectIdsAreCheckedAndKnownObjectsRecorded) {
    const v3d_CUtilPtr<SerKnown> known = new SerKnown;
    auto ctx = Over(Bytes().U32(4));
    v3d_CompSerReadKnownObj(*ctx, "", known.Get());
    EXPECT_TRUE(ctx->IsIdKnown("", 4));
    EXPECT_TRUE(ctx->IsIdKnown("", 0));
    EXPECT_FALSE(ctx->IsIdKnown("", 1));
    EXPECT_EQ(ctx->GetObjById("", 4), known.Get());
    EXPECT_EQ(ctx->GetObjById("", 0), nullptr);
    EXPECT_EQ(ctx->GetObjCount(), 1);
    ctx->RegisterObjId("", 9, nullptr);
    EXPECT_FALSE(ctx->IsIdKnown("", 9));
    try {
        ctx->GetObjById("at", 3);
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(), "at: Serialization read: Consistency error: Unknown object ID \"3\".");
    }
    const v3d_CUtilPtr<SerKnown> other = new SerKnown;
    EXPECT_EQ(Thrown([&] { ctx->RegisterObjId("", 4, other.Get()); }), "comp/state/comp_ser.write_register_twice");
    EXPECT_EQ(ctx->GetObjById("", 4), other.Get());
    EXPECT_FALSE(ctx->IsWriting());
    EXPECT_EQ(ctx->GetFactory(), disp.Get());
    EXPECT_EQ(ctx->GetVersionId(), 5);
}

TEST_F(ReadTest, WriteOperationsAreIllegal) {
    auto ctx = Over(Bytes());
    try {
        ctx->WriteStr("x");
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(),
                  "load: Serialization read: Consistency error: Illegal serialization operation called during read.");
    }
    EXPECT_EQ(Thrown([&] { ctx->MarkWritten("", nullptr); }), "comp/state/comp_ser.read_illegal_operation");
    EXPECT_EQ(Thrown([&] { ctx->GetWriteStream(); }), "comp/state/comp_ser.read_illegal_operation");
    EXPECT_EQ(Thrown([&] { v3d_CompSerWriteObj(*ctx, "", nullptr, true); }),
              "comp/state/comp_ser.read_illegal_operation");
}

TEST_F(ReadTest, ObjectsAreCreatedByTheirTypeStringsAndFailuresThrown) {
    const std::string wrongType = "comp/core/comp_obj.factory.wrong_type";
    const struct {
        const char* what;
        Bytes bytes;
        std::string code;
    } cases[] = {
        {"unknown type", Bytes().U8(0xC5).U32(1).NewStr(1, "sertest.none").NewStr(2, "cvsds5o_h82m9b").U8(0xB0),
         "comp/core/comp_obj.factory.unknown_type"},
        {"old version", Bytes().U8(0xC5).U32(1).NewStr(1, "sertest.node").NewStr(2, "old").U8(0xB0),
         "comp/core/comp_obj.version_error"},
        {"no module", Bytes().U8(0xC5).U32(1).NewStr(1, "other.node").NewStr(2, "cvsds5o_h82m9b").U8(0xB0),
         "comp/util/comp_factorydisp.factory_not_found"},
        {"not serializable", Bytes().U8(0xC5).U32(1).NewStr(1, "sertest.plain").NewStr(2, "cvsds5o_h82m9b").U8(0xB0),
         wrongType},
        // Content announced for the null reference, or for a reference whose type creates nothing.
        {"content of null", Bytes().U8(0xC5).U32(0).U8(0xB1).U8(0xC6), "comp/state/comp_ser.read_strong_tag"},
        {"content of nothing", Bytes().U8(0xC5).U32(3).OldStr(0).OldStr(0).U8(0xB1).U8(0xC6),
         "comp/state/comp_ser.read_strong_tag"},
        {"bad tag", Bytes().U8(0xC5).U32(0).U8(0x00).U8(0xC6), "comp/state/comp_ser.read_strong_tag"},
        {"no end", Bytes().U8(0xC5).U32(0).U8(0xB0).U8(0xC4), "comp/state/comp_ser.read_marker_byte"},
    };
    for (const auto& c : cases) {
        auto ctx = Over(c.bytes);
        EXPECT_EQ(Thrown([&] { v3d_CompSerReadObj(*ctx, "i"); }), c.code) << c.what;
    }
    // A known object of a class that cannot be serialized is the wrong type, with no type name.
    const v3d_CUtilPtr<SerKnown> known = new SerKnown;
    auto ctx = Over(Bytes().U32(1).U8(0xC5).U32(1).U8(0xB0).U8(0xC6));
    v3d_CompSerReadKnownObj(*ctx, "", known.Get());
    try {
        v3d_CompSerReadObj(*ctx, "i");
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, wrongType);
        EXPECT_EQ(msg.GetArg(1), "");
        EXPECT_EQ(msg.GetArg(2), "(anonymous namespace)::SerKnown");
        EXPECT_EQ(msg.GetArg(3), "v3d_CCompSerObj");
    }
}

TEST_F(ReadTest, AWeakReferenceCreatesTheObjectAndTheStrongOneFillsIt) {
    const Bytes content = Bytes()
                              .NewStr(3, "filled")
                              .U32(42)
                              .U32(0x3FC00000)
                              .U8(9)  // any non-zero byte is true
                              .U32(7)
                              .U8(0xC1)
                              .U32(0)
                              .U32(2)
                              .U32(1)
                              .U32(2)
                              .U32(1)
                              .NewStr(4, "tag")
                              .U8(0xC5)
                              .U32(0)
                              .U8(0xB0)
                              .U8(0xC6)
                              .U8(0xC5)
                              .U32(1)
                              .U8(0xB0)
                              .U8(0xC6)
                              .U32(0);
    auto ctx = Over(
        Bytes().U8(0xC5).U32(1).Append(NodeType()).U8(0xB0).U8(0xC6).U8(0xC5).U32(1).U8(0xB1).Append(content).U8(0xC6));
    const v3d_CUtilPtr<v3d_CCompSerObj> first = v3d_CompSerReadObj(*ctx, "a");
    auto* node = v3d_CompCast<SerNode>(first);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->m_name.IsEmpty());
    EXPECT_EQ(node->m_type, "sertest.node");
    EXPECT_EQ(node->m_version, "cvsds5o_h82m9b");
    EXPECT_EQ(v3d_CompSerReadObj(*ctx, "b"), first);
    EXPECT_EQ(node->m_name, "filled");
    EXPECT_EQ(node->m_int, 42);
    EXPECT_EQ(node->m_float, 1.5f);
    EXPECT_TRUE(node->m_flag);
    EXPECT_EQ(node->m_kind, SerKind::Busy);
    EXPECT_EQ(node->m_values.GetCount(), 2);
    EXPECT_TRUE(node->m_tags.Contains("tag"));
    EXPECT_EQ(node->m_peer.Get(), node);
    EXPECT_TRUE(stream->IsAtEnd());
}

TEST_F(ReadTest, CountsMustBeNonNegativeAndFitTheRemainingBytes) {
    const std::string bad = "comp/state/comp_ser.read_count";
    const struct {
        const char* what;
        Bytes bytes;
        std::function<void(v3d_CCompSerCtx&)> read;
    } cases[] = {
        {"negative field count", Bytes().U8(0xC1).U32(1).OldStr(0).U32(0xFFFFFFFF),
         [](v3d_CCompSerCtx& c) { c.ReadChunk(); }},
        {"huge field count", Bytes().U8(0xC1).U32(1).OldStr(0).U32(0x7FFFFFFF),
         [](v3d_CCompSerCtx& c) { c.ReadChunk(); }},
        // One field would need five bytes; four are left.
        {"field count past the end", Bytes().U8(0xC1).U32(1).OldStr(0).U32(1).U32(0),
         [](v3d_CCompSerCtx& c) { c.ReadChunk(); }},
        {"int count", Bytes().U8(0xC2).U32(1).OldStr(0).OldStr(0).U8(0x02).U32(0x40000000),
         [](v3d_CCompSerCtx& c) { c.ReadField(); }},
        {"chunk count", Bytes().U8(0xC2).U32(1).OldStr(0).OldStr(0).U8(0x80).U32(0x80000000),
         [](v3d_CCompSerCtx& c) { c.ReadField(); }},
        {"string set", Bytes().U32(0x00FFFFFF),
         [](v3d_CCompSerCtx& c) {
             v3d_CUtilSet<v3d_CUtilStr> set;
             v3d_CompSerStrSet(c, "", set);
         }},
        {"array", Bytes().U32(5).U32(1),
         [](v3d_CCompSerCtx& c) {
             v3d_CUtilArray<int> values;
             v3d_CompSer(c, "", values);
         }},
    };
    for (const auto& c : cases) {
        auto ctx = Over(c.bytes);
        EXPECT_EQ(Thrown([&] { c.read(*ctx); }), bad) << c.what;
    }
    // Exactly what is left is accepted.
    auto ctx = Over(Bytes().U32(2).U32(1).U32(2));
    v3d_CUtilArray<int> values;
    v3d_CompSer(*ctx, "", values);
    EXPECT_EQ(values.GetCount(), 2);
}

TEST_F(ReadTest, NestingIsLimited) {
    const v3d_CUtilQlmChunkPtr deep = Over(NestedChunks(v3d_CompSerMaxChunkDepth))->ReadChunk();
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Thrown([&] { Over(NestedChunks(v3d_CompSerMaxChunkDepth + 1))->ReadChunk(); }),
              "comp/state/comp_ser.read_too_deep");

    EXPECT_EQ(Thrown([&] { v3d_CompSerReadObj(*Over(NestedObjects(v3d_CompSerMaxObjDepth)), ""); }), "");
    try {
        v3d_CompSerReadObj(*Over(NestedObjects(v3d_CompSerMaxObjDepth + 1)), "");
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(), "load: Serialization read: Consistency error: Nesting deeper than 1000 levels.");
    }
}

TEST_F(ReadTest, AChunkOrFieldThatRefersToItselfIsRejected) {
    // Chunk 1 holds field 1 holding chunk 1; field 2 holds chunk 2 holding field 2.
    const Bytes chunkLoop =
        Bytes().U8(0xC1).U32(1).OldStr(0).U32(1).U8(0xC2).U32(1).OldStr(0).OldStr(0).U8(0x40).U8(0xC1).U32(1);
    const Bytes fieldLoop =
        Bytes().U8(0xC2).U32(2).OldStr(0).OldStr(0).U8(0x40).U8(0xC1).U32(2).OldStr(0).U32(1).U8(0xC2).U32(2);
    EXPECT_EQ(Thrown([&] { Over(chunkLoop)->ReadChunk(); }), "comp/state/comp_ser.read_inside_itself");
    EXPECT_EQ(Thrown([&] { Over(fieldLoop)->ReadField(); }), "comp/state/comp_ser.read_inside_itself");
}

TEST_F(ReadTest, ReadingPastTheEndIsTheStreamsReport) {
    auto ctx = Over(Bytes().U8(0xC0).U32(1).U8('a'));
    EXPECT_THROW(ctx->ReadStr(), v3d_CUtilMsg);
    EXPECT_EQ(stream->ReadsPastEnd(), 1);
}
