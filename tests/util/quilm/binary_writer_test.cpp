/*
 * Pins down the binary quilm writer: the exact bytes it produces, how it answers wrong calls, and
 * when its output reaches the target. Cases are short call sequences run on a fresh writer; the
 * bytes are compared with expected ones and also read back through the binary reader into a text
 * dump, so both directions have to agree. The later tests deal with the end of a writer's life,
 * with targets that are missing, closed or failing, and with strings larger than a block.
 */
#include "util/quilm/binary_writer.h"

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "util/base/number_text.h"
#include "util/quilm/binary_bytes.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/bytes_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

using Writer = v3d_CUtilQlmBinaryWriteSeq;

// What a binary reader yields from the bytes.
std::string DumpBytes(const Bytes& bytes) {
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes));
    v3d_CUtilQlmBinarySeqRead reader(nullptr, "t", stream.Get(), false, false);
    return QlmDump(reader);
}

// Runs the calls on a new writer and returns what reached the target. Finish has to come before
// the bytes are taken, because a small tree is not written until then. It also closes open fields
// and chunks, so cases may leave out their closing calls.
Bytes Written(const std::function<void(Writer&)>& calls, v3d_CUtilMsgHandler* handler = nullptr) {
    v3d_CUtilPtr<BytesStream> target(new BytesStream);
    v3d_CUtilPtr<Writer> writer(new Writer(handler, "w", target.Get()));
    calls(*writer);
    writer->Finish();
    return target->bytes;
}

}  // namespace

TEST(QlmBinaryWriterTest, WritesTheDocumentedExampleByteForByte) {
    const Bytes bytes = Written([](Writer& w) {
        w.BeginField("size");
        w.WriteInt(640);
        w.WriteInt(480);
        w.EndField();
        w.WriteStrField("name", "size");
        w.BeginField("sub");
        w.BeginChunk();
        w.WriteFloatField("x", 1.0f);
        w.EndChunk();
        w.EndField();
    });
    // The root starts with its field count, 03. In "size", kinds 02 means several ints and the
    // next 02 is their count; 80 05 is 0 + 5 * 128 = 640, and E0 7E is the difference 480 - 640 =
    // -160. In "name", 10 means one string, and its 02 counts back through the names written so
    // far: "name" is 1, "size" is 2. In "sub", 40 means one chunk, which again begins with a field
    // count.
    EXPECT_EQ(bytes, QlmBin({0x03,                                                                 //
                             0x00, 's', 'i', 'z', 'e',  0x00, 0x02, 0x02, 0x80, 0x05, 0xE0, 0x7E,  //
                             0x00, 'n', 'a', 'm', 'e',  0x00, 0x10, 0x02,                          //
                             0x00, 's', 'u', 'b', 0x00, 0x40, 0x01, 0x00, 'x',  0x00, 0x04, 0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(DumpBytes(bytes), "{size i640 i480 name s'size' sub {x f1}}");
}

TEST(QlmBinaryWriterTest, OneFieldEncodesAsDocumented) {
    // Field "a" alone in the root: 01, the new name 00 'a' 00, then the bytes of each case.
    const struct {
        // Ints are cut into groups of seven bits, lowest first, with 80 set on each byte but the
        // last. Bit 40 of the last byte is the sign, so 64 needs a second byte: C0 00, as a lone
        // 40 already means -64. For -65, BF 7F gives 63 - 128.
        const char* what;
        std::function<void(Writer&)> values;
        Bytes expected;
        const char* dump;
    } cases[] = {
        {"0", [](Writer& w) { w.WriteInt(0); }, {0x01, 0x00}, "i0"},
        {"-1", [](Writer& w) { w.WriteInt(-1); }, {0x01, 0x7F}, "i-1"},
        {"63", [](Writer& w) { w.WriteInt(63); }, {0x01, 0x3F}, "i63"},
        {"64", [](Writer& w) { w.WriteInt(64); }, {0x01, 0xC0, 0x00}, "i64"},
        {"-64", [](Writer& w) { w.WriteInt(-64); }, {0x01, 0x40}, "i-64"},
        {"-65", [](Writer& w) { w.WriteInt(-65); }, {0x01, 0xBF, 0x7F}, "i-65"},
        {"640", [](Writer& w) { w.WriteInt(640); }, {0x01, 0x80, 0x05}, "i640"},
        {"-160", [](Writer& w) { w.WriteInt(-160); }, {0x01, 0xE0, 0x7E}, "i-160"},
        {"max", [](Writer& w) { w.WriteInt(INT_MAX); }, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "i2147483647"},
        {"min", [](Writer& w) { w.WriteInt(INT_MIN); }, {0x01, 0x80, 0x80, 0x80, 0x80, 0x78}, "i-2147483648"},
        // The second int is the wrapped difference 1.
        {"max then min",
         [](Writer& w) {
             w.WriteInt(INT_MAX);
             w.WriteInt(INT_MIN);
         },
         {0x02, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01},
         "i2147483647 i-2147483648"},
        {"int and string",
         [](Writer& w) {
             // Kinds 11 joins 01, one int, and 10, one string. Single values carry no count, so
             // the int follows directly.
             w.WriteInt(5);
             w.WriteStr("b");
         },
         {0x11, 0x05, 0x00, 'b', 0x00},
         "i5 s'b'"},
        {"no values", [](Writer&) {}, {0x00}, ""},
        {"floats",
         [](Writer& w) {
             // Floats are stored whole, highest byte first. Unlike ints, the second one is not a
             // difference from the first.
             w.WriteFloat(1.0f);
             w.WriteFloat(-2.5f);
         },
         {0x08, 0x02, 0x3F, 0x80, 0x00, 0x00, 0xC0, 0x20, 0x00, 0x00},
         "f1 f-2.5"},
        // The name "a" is already in the table: the third string refers to it, the second to "x".
        {"strings",
         [](Writer& w) {
             // References count back from the newest entry, so 01 is "x" and 02 is the older "a".
             w.WriteStr("x");
             w.WriteStr("x");
             w.WriteStr("a");
         },
         {0x20, 0x03, 0x00, 'x', 0x00, 0x01, 0x02},
         "s'x' s'x' s'a'"},
        // A string is written up to its first zero byte.
        {"inner zero", [](Writer& w) { w.WriteStr(v3d_CUtilStr(std::string_view("a\0b", 3))); }, {0x10, 0x01}, "s'a'"},
        {"two chunks",
         [](Writer& w) {
             // An empty chunk is just the field count 00. The second chunk can write its field
             // name as 01, because nested chunks share the string table with the field around
             // them.
             w.BeginChunk();
             w.EndChunk();
             w.BeginChunk();
             w.WriteIntField("a", 1);
             w.EndChunk();
         },
         {0x80, 0x02, 0x00, 0x01, 0x01, 0x01, 0x01},
         "{} {a i1}"},
        // Every kind at once: kinds A6, then the counts of ints, strings and chunks in that order (the
        // single float has none), then the values kind by kind.
        {"all kinds",
         [](Writer& w) {
             // A6 is 80 + 20 + 04 + 02. After 02 has referred to "a", the last chunk still reaches
             // "x" with 01: using an entry does not move it within the table.
             w.WriteInt(1);
             w.WriteInt(2);
             w.WriteFloat(1.5f);
             w.WriteStr("x");
             w.WriteStr("a");
             w.BeginChunk();
             w.EndChunk();
             w.BeginChunk();
             w.BeginField("x");
             w.EndField();
             w.EndChunk();
         },
         {0xA6, 0x02, 0x02, 0x02, 0x01, 0x01, 0x3F, 0xC0, 0x00, 0x00, 0x00, 'x', 0x00, 0x02, 0x00, 0x01, 0x01, 0x00},
         "i1 i2 f1.5 s'x' s'a' {} {x}"},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Written([&](Writer& w) {
            w.BeginField("a");
            c.values(w);
            w.EndField();
        });
        Bytes expected = QlmBin({0x01, 0x00, 'a', 0x00});
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(bytes, expected) << c.what;
        // The dump puts a blank after the field name just when values follow, so the case without
        // values must give "{a}".
        EXPECT_EQ(DumpBytes(bytes), std::string("{a") + (*c.dump != 0 ? " " : "") + c.dump + "}") << c.what;
    }
}

TEST(QlmBinaryWriterTest, MisuseIsReportedAndHasNoEffect) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        // For usage errors this is the expected message argument; for the bad name and the
        // non-finite floats it labels the case.
        const char* token;
        std::function<void(Writer&)> calls;
        const char* dump;
    } cases[] = {
        {"not_in_field", [](Writer& w) { w.WriteInt(1); }, "{}"},
        {"not_in_field", [](Writer& w) { w.WriteFloat(1); }, "{}"},
        {"not_in_field", [](Writer& w) { w.WriteStr("s"); }, "{}"},
        {"not_in_field", [](Writer& w) { w.EndField(); }, "{}"},
        {"not_in_field", [](Writer& w) { w.BeginChunk(); }, "{}"},
        {"in_field",
         [](Writer& w) {
             // The second BeginField is dropped and "a" stays open, so the int that follows lands
             // in "a".
             w.BeginField("a");
             w.BeginField("b");
             w.WriteInt(1);
         },
         "{a i1}"},
        {"in_field",
         [](Writer& w) {
             // With a field open, the answer is in_field even though there is no nested chunk to
             // close either.
             w.BeginField("a");
             w.EndChunk();
         },
         "{a}"},
        {"no_chunk_to_close", [](Writer& w) { w.EndChunk(); }, "{}"},
        {"int_after_float",
         [&](Writer& w) {
             // Within a field the kinds must come in the order ints, floats, strings, chunks. A
             // value that comes too late is dropped, and those before it stay.
             w.BeginField("a");
             w.WriteFloat(0.5f);
             w.WriteInt(1);
         },
         "{a f0.5}"},
        {"int_after_str",
         [](Writer& w) {
             w.BeginField("a");
             w.WriteStr("s");
             w.WriteInt(1);
         },
         "{a s's'}"},
        {"int_after_chunk",
         [](Writer& w) {
             w.BeginField("a");
             w.BeginChunk();
             w.EndChunk();
             w.WriteInt(1);
         },
         "{a {}}"},
        {"float_after_str",
         [](Writer& w) {
             w.BeginField("a");
             w.WriteStr("s");
             w.WriteFloat(1);
         },
         "{a s's'}"},
        {"float_after_chunk",
         [](Writer& w) {
             w.BeginField("a");
             w.BeginChunk();
             w.EndChunk();
             w.WriteFloat(1);
         },
         "{a {}}"},
        {"str_after_chunk",
         [](Writer& w) {
             w.BeginField("a");
             w.BeginChunk();
             w.EndChunk();
             w.WriteStr("s");
         },
         "{a {}}"},
        {"float_not_finite",
         [&](Writer& w) {
             // Infinity is replaced by zero, not left out, so the next float keeps its place as
             // the second value.
             w.BeginField("a");
             w.WriteFloat(inf);
             w.WriteFloat(1);
         },
         "{a f0 f1}"},
        {"float_not_finite",
         [&](Writer& w) {
             w.BeginField("a");
             w.WriteFloat(-std::nanf(""));
         },
         "{a f0}"},
        {"illegal_field_name",
         [](Writer& w) {
             // A bad name is reported but still written, and the field takes values as usual.
             w.BeginField("1a");
             w.WriteInt(2);
         },
         "{1a i2}"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        const Bytes bytes = Written(c.calls, rec.Handler());
        // This has to be an assert, since the first recorded error is read right below.
        ASSERT_EQ(rec.ErrorCount(), 1) << c.token;
        const v3d_CUtilMsg& msg = rec.errors[0].msg;
        EXPECT_EQ(rec.errors[0].type, std::type_index(typeid(v3d_CUtilQlmError))) << c.token;
        EXPECT_EQ(msg.GetArg(0), "w") << c.token;
        if (msg.m_Code == "util/quilm/util_qlm_binaryseq.writeusage") {
            EXPECT_EQ(msg.GetArg(1), c.token);
            EXPECT_EQ(msg.FormatText(),
                      std::string("w: Qlm sequential write interface usage error \"") + c.token + "\".");
        } else if (msg.m_Code == "util/quilm/util_qlm_binary.illegal_field_name") {
            EXPECT_STREQ(c.token, "illegal_field_name");
            EXPECT_EQ(msg.FormatText(), "w: Writing binary quilm stream \"mem.bin\": Illegal field name \"1a\".");
        } else {
            EXPECT_EQ(msg.m_Code, "util/quilm/util_qlm_binaryseq.float_not_finite") << c.token;
            EXPECT_EQ(msg.FormatText(), "w: Tried to write infinite float value, writing zero instead.");
        }
        EXPECT_EQ(DumpBytes(bytes), c.dump) << c.token;
    }
}

TEST(QlmBinaryWriterTest, FinishClosesWhatIsOpenAndWritesOnce) {
    MsgRecorder rec;
    v3d_CUtilPtr<BytesStream> target(new BytesStream);
    v3d_CUtilPtr<Writer> writer(new Writer(rec.Handler(), "w", target.Get()));
    writer->BeginField("a");
    writer->BeginChunk();
    writer->BeginField("b");
    writer->BeginChunk();
    writer->BeginField("c");
    writer->WriteInt(3);
    writer->Finish();
    EXPECT_FALSE(target->bytes.empty());
    const Bytes first = target->bytes;
    EXPECT_EQ(DumpBytes(first), "{a {b {c i3}}}");
    // Further finishing adds no bytes and reports nothing, yet FinishAndClose still closes the
    // target.
    writer->Finish();
    writer->FinishAndClose();
    EXPECT_EQ(target->bytes, first);
    EXPECT_FALSE(target->IsOpen());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST(QlmBinaryWriterTest, WriterWithoutFinishOrTargetWritesNothing) {
    v3d_CUtilPtr<BytesStream> target(new BytesStream);
    {
        // The inner scope destroys the writer before the check, which shows that its destructor
        // does not finish the output.
        v3d_CUtilPtr<Writer> writer(new Writer(nullptr, "w", target.Get()));
        writer->WriteIntField("a", 1);
    }
    EXPECT_TRUE(target->bytes.empty());
    // A writer with a null target must accept calls and finish without a crash.
    v3d_CUtilPtr<Writer> orphan(new Writer(nullptr, "w", nullptr));
    orphan->WriteIntField("a", 1);
    orphan->FinishAndClose();
}

TEST(QlmBinaryWriterTest, TargetThatIsOrBecomesClosedIsReportedOnce) {
    const auto bigTree = [](Writer& w) {
        // Distinct names make the stream larger than one block of output.
        for (int i = 0; i < 30000; ++i) w.WriteIntField(("field_" + std::to_string(i)).c_str(), i);
    };
    {
        MsgRecorder rec;
        v3d_CUtilPtr<BytesStream> target(new BytesStream);
        target->Close();
        v3d_CUtilPtr<Writer> writer(new Writer(rec.Handler(), "w", target.Get()));
        bigTree(*writer);
        writer->Finish();
        // A second Finish must not report the closed target again; one error is expected in total.
        writer->Finish();
        EXPECT_TRUE(target->bytes.empty());
        ASSERT_EQ(rec.ErrorCount(), 1);
        EXPECT_EQ(rec.errors[0].msg.m_Code, "util/quilm/util_qlm_binary.stream_invalid");
        EXPECT_EQ(rec.errors[0].msg.FormatText(), "w: Binary quilm stream \"mem.bin\" is invalid.");
    }
    {
        MsgRecorder rec;
        // The target shares the recorder here, so its own report is counted too. It takes 1000
        // bytes and then fails, and those bytes stay in it: a failed write leaves a cut-off stream
        // behind.
        v3d_CUtilPtr<BytesStream> target(new BytesStream({}, rec.Handler()));
        target->writeLimit = 1000;
        v3d_CUtilPtr<Writer> writer(new Writer(rec.Handler(), "w", target.Get()));
        bigTree(*writer);
        writer->Finish();
        writer->Finish();
        // The target's own report of the failed write, then the writer's, once.
        ASSERT_EQ(rec.ErrorCount(), 2);
        EXPECT_EQ(rec.errors[0].msg.m_Code, BytesStream::kClosed.code);
        EXPECT_EQ(rec.errors[1].msg.m_Code, "util/quilm/util_qlm_binary.stream_invalid");
        EXPECT_EQ(target->bytes.size(), 1000u);
    }
}

TEST(QlmBinaryWriterTest, LongStringsAcrossOutputBlocksReadBackWhole) {
    // Longer than the writer's output block and the reader's read-ahead block, one of them twice
    // (the second time a reference), between values that must keep their places.
    std::string longest(200000, ' ');
    // The running letters make a lost or shifted block visible, and the different last character
    // shows whether the very end arrived.
    for (std::size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<char>('a' + i % 26);
    longest.back() = '!';
    const std::string middle(70000, 'm');
    const Bytes bytes = Written([&](Writer& w) {
        w.BeginField("a");
        w.WriteInt(-5);
        w.WriteStr(v3d_CUtilStr(longest));
        w.WriteStr(v3d_CUtilStr(middle));
        // Stored as a reference, two back in the table behind "middle", so the reader must still
        // have the whole long string when it gets here.
        w.WriteStr(v3d_CUtilStr(longest));
        w.EndField();
        w.WriteStrField("b", "short");
        w.WriteIntField("c", 7);
    });
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes));
    MsgRecorder rec;
    v3d_CUtilQlmBinarySeqRead reader(rec.Handler(), "t", stream.Get(), false, false);
    ASSERT_TRUE(reader.HasRemainField());
    EXPECT_EQ(reader.BeginField(), "a");
    EXPECT_EQ(reader.ReadInt(), -5);
    ASSERT_EQ(reader.GetRemainStr(), 3);
    // Comparing inside EXPECT_TRUE keeps a failure from printing 200,000 characters.
    EXPECT_TRUE(reader.ReadStr() == longest);
    EXPECT_TRUE(reader.ReadStr() == middle);
    EXPECT_TRUE(reader.ReadStr() == longest);
    reader.EndField();
    // The short fields show that the reader is still at the right byte after the long strings.
    EXPECT_EQ(reader.BeginField(), "b");
    EXPECT_EQ(reader.ReadStr(), "short");
    reader.EndField();
    EXPECT_EQ(reader.BeginField(), "c");
    EXPECT_EQ(reader.ReadInt(), 7);
    reader.EndField();
    EXPECT_FALSE(reader.HasRemainField());
    EXPECT_EQ(rec.ErrorCount(), 0);
}
