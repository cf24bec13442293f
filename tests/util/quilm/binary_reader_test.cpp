/*
 * Feeds hand-written bytes of the binary form to v3d_CUtilQlmBinarySeqRead and checks the values
 * it yields, its reports and where it leaves the stream. Opened ties a recorder, an in-memory
 * stream and a reader together, and QlmDump turns a complete read into one line of text. The tests
 * go from valid input and skipped values over misuse, bad headers, corrupt counts and cut streams
 * to deep nesting and long int runs. Error cases expect the first problem to be reported once and
 * the walk to end normally with empty values.
 */
#include "util/quilm/binary_reader.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "util/quilm/binary_bytes.h"
#include "util/quilm/binary_format.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/bytes_stream.h"
#include "util/quilm/seq.h"
#include "util/stream/msg_recorder.h"

namespace {

using Reader = v3d_CUtilQlmBinarySeqRead;

// Compared with the complete text of Codes(), so a match also rules out a further report.
constexpr const char* kCorrupt = "util/quilm/util_qlm_binary.corrupt";

// The example of the format's description: size 640 480, name "size", sub { x 1.0 }.
Bytes Example() {
    return QlmBin({0x03,                                                                 //
                   0x00, 's', 'i', 'z', 'e',  0x00, 0x02, 0x02, 0x80, 0x05, 0xE0, 0x7E,  //
                   0x00, 'n', 'a', 'm', 'e',  0x00, 0x10, 0x02,                          //
                   0x00, 's', 'u', 'b', 0x00, 0x40, 0x01, 0x00, 'x',  0x00, 0x04, 0x3F, 0x80, 0x00, 0x00});
}

// Everything one reading needs, with positions kept so that the stream's name is available through
// GetCurInfo.
struct Opened {
    explicit Opened(const Bytes& bytes, bool closesOnError = false, bool tagConsumed = false)
        : stream(new BytesStream(bytes, rec.Handler(), closesOnError)) {
        // Moves past the 20 letters of the tag and its closing zero, to the first character of the
        // version. This has to happen before the reader gets the stream.
        if (tagConsumed) stream->pos = 21;
        reader = new Reader(rec.Handler(), "r", stream.Get(), true, tagConsumed);
    }

    // Joins the codes in the order they were reported, with a space between. An empty result means
    // no report, so one comparison covers number, order and kind.
    std::string Codes() const {
        std::string out;
        for (const auto& e : rec.errors) out += (out.empty() ? "" : " ") + std::string(e.msg.m_Code.View());
        return out;
    }

    // Must stay the first member: members are initialised in the order of declaration and the
    // stream takes its handler from here. It is also destroyed last, after the reader and the
    // stream that may still hold that handler.
    MsgRecorder rec;
    v3d_CUtilPtr<BytesStream> stream;
    v3d_CUtilPtr<Reader> reader;
};

// A chain of depth chunks below the root, each chunk one field "c" holding the next; the innermost
// is empty.
Bytes Chain(int depth) {
    // The root's field spells out the name "c"; the deeper levels refer back to it and so take
    // three bytes each. Chain(1) is the root with one empty chunk, and Chain(3) has 5 + 6 + 1 = 12
    // bytes after the header.
    Bytes bytes = QlmBin({0x01, 0x00, 'c', 0x00, 0x40});
    for (int i = 1; i < depth; ++i) bytes.insert(bytes.end(), {0x01, 0x01, 0x40});
    bytes.push_back(0x00);
    return bytes;
}

}  // namespace

TEST(QlmBinaryReaderTest, ReadsTheDocumentedExample) {
    Opened s(Example());
    EXPECT_EQ(s.reader->GetCurInfo(), "mem.bin");
    EXPECT_EQ(QlmDump(*s.reader), "{size i640 i480 name s'size' sub {x f1}}");
    EXPECT_EQ(s.rec.ErrorCount(), 0);
    // After Finish the stream stands exactly behind the root, which here is the end of the data.
    EXPECT_EQ(s.stream->pos, static_cast<std::int64_t>(Example().size()));

    // Without kept positions there is no info; a caller that consumed the tag starts at the version.
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(Example()));
    stream->pos = 21;
    // Without a handler a report would be thrown, so this reading also proves that nothing was
    // reported.
    Reader bare(nullptr, "r", stream.Get(), false, true);
    EXPECT_EQ(bare.GetCurInfo(), "");
    EXPECT_EQ(QlmDump(bare), "{size i640 i480 name s'size' sub {x f1}}");
}

TEST(QlmBinaryReaderTest, SkippedValuesAreReadPastAndSkippedStringsStillEnterTheTable) {
    // a: ints 1 2, float 1.5, strings "x" "y", chunk { q 9 }; b: the string "y" by back-reference.
    Opened s(QlmBin({0x02,                                                                   //
                     0x00, 'a', 0x00, 0x66, 0x02, 0x02, 0x01, 0x01, 0x3F, 0xC0, 0x00, 0x00,  //
                     0x00, 'x', 0x00, 0x00, 'y',  0x00, 0x01, 0x00, 'q',  0x00, 0x01, 0x09,  //
                     0x00, 'b', 0x00, 0x10, 0x03}));
    Reader& r = *s.reader;
    EXPECT_EQ(r.BeginField(), "a");
    EXPECT_EQ(r.ReadFloat(), 1.5f);  // passes over both ints
    EXPECT_EQ(r.GetRemainInt(), 0);
    // Reading the float passed over the ints only; the kinds that come after floats are still
    // complete.
    EXPECT_EQ(r.GetRemainStr(), 2);
    EXPECT_EQ(r.GetRemainChunk(), 1);
    // Leaves the field with two strings and a chunk unread. They must still be parsed, as the next
    // field refers to a string among them.
    r.EndField();
    EXPECT_EQ(r.BeginField(), "b");
    // The table holds a, x, y, q, b by now. Counting 3 back from the end passes b and q and
    // arrives at y, so even the name inside the skipped chunk must have been entered.
    EXPECT_EQ(r.ReadStr(), "y");
    r.EndField();
    EXPECT_FALSE(r.HasRemainField());
    r.Finish();
    EXPECT_EQ(s.rec.ErrorCount(), 0);
    EXPECT_EQ(s.stream->pos, s.stream->GetSize());
}

// Each case makes one mistake on a fresh reader and writes what the calls returned into a string.
// The reader must report once, return neutral values and stay failed, whatever is called after
// that.
TEST(QlmBinaryReaderTest, ExhaustedValuesAndMisuseAreReportedAndTheReaderStaysFailed) {
    // a: ints 1 2 and one float 1.5; b: int 7.
    const Bytes bytes = QlmBin({0x02, 0x00, 'a', 0x00, 0x06, 0x02, 0x01, 0x01, 0x3F, 0xC0, 0x00, 0x00,  //
                                0x00, 'b', 0x00, 0x01, 0x07});
    const struct {
        const char* what;
        std::function<std::string(Reader&)> calls;
        const char* codes;
        const char* results;
    } cases[] = {
        {"int after the float",
         [](Reader& r) {
             r.BeginField();
             const float f = r.ReadFloat();
             // The float came after the ints in the stream, so those are gone and the read gives
             // 0. The two steps need separate statements, because the operands of + have no fixed
             // order.
             return std::to_string(f) + " " + std::to_string(r.ReadInt());
         },
         "util/quilm/util_qlm_binary.no_more_int", "1.500000 0"},
        {"array beyond the ints reads nothing",
         [](Reader& r) {
             r.BeginField();
             int out[3] = {-1, -1, -1};
             // Asks for three of two ints. The request is refused as a whole: the array keeps its
             // -1 and both ints still count as remaining.
             r.ReadIntArray(out, 3);
             // A request for no ints is no mistake and adds no second report.
             r.ReadIntArray(out, 0);
             return std::to_string(out[0]) + " " + std::to_string(r.GetRemainInt());
         },
         "util/quilm/util_qlm_binary.no_more_int", "-1 2"},
        {"float array beyond the floats",
         [](Reader& r) {
             r.BeginField();
             float out[2] = {-1, -1};
             // Moving on to the floats drops the ints even though the read itself is refused,
             // hence the remaining count of 0.
             r.ReadFloatArray(out, 2);
             return std::to_string(out[0]) + " " + std::to_string(r.GetRemainInt());
         },
         "util/quilm/util_qlm_binary.no_more_float", "-1.000000 0"},
        {"no string, then a later field counts nothing",
         [](Reader& r) {
             r.BeginField();
             const std::string str(r.ReadStr().View());
             r.EndField();
             // After a failure the name of a later field can still be read, but its int 7 no
             // longer counts.
             const std::string name(r.BeginField().View());
             return "'" + str + "' " + name + " " + std::to_string(r.GetRemainInt());
         },
         "util/quilm/util_qlm_binary.no_more_str", "'' b 0"},
        {"no chunk",
         [](Reader& r) {
             r.BeginField();
             r.BeginChunk();
             return std::to_string(r.GetRemainFloat());  // still in the field, the values skipped
         },
         "util/quilm/util_qlm_binary.no_more_chunk", "0"},
        {"no more field",
         [](Reader& r) {
             r.BeginField();
             r.EndField();
             r.BeginField();
             r.EndField();
             // The root has two fields, both used up, so the third name comes back empty.
             return "'" + std::string(r.BeginField().View()) + "'";
         },
         "util/quilm/util_qlm_binary.no_more_field", "''"},
        {"outside a field, reported once",
         [](Reader& r) { return std::to_string(r.ReadInt() + r.GetRemainInt() + r.ReadInt()); },
         "util/quilm/util_qlm_binary.field_not_open", "0"},
        {"inside a field",
         [](Reader& r) {
             r.BeginField();
             // Both questions concern the chunk's fields and need the current field closed first.
             // They answer 0 and false, with one report between them.
             return std::to_string(r.GetRemainField()) + " " + std::to_string(r.HasRemainField());
         },
         "util/quilm/util_qlm_binary.field_not_closed", "0 0"},
        {"end chunk in a field does nothing",
         [](Reader& r) {
             r.BeginField();
             r.EndChunk();
             // The misplaced EndChunk has not moved the reader, so the first int is still there to
             // read.
             return std::to_string(r.ReadInt());
         },
         "util/quilm/util_qlm_binary.field_not_closed", "1"},
        {"end chunk at the root skips the rest first",
         [](Reader& r) {
             r.EndChunk();
             return std::to_string(r.GetRemainField());
         },
         "util/quilm/util_qlm_binary.close_chunk", "0"},
        {"finish inside a field",
         [](Reader& r) {
             r.BeginField();
             r.Finish();
             return std::string();
         },
         "util/quilm/util_qlm_binary.field_not_closed", ""},
    };
    for (const auto& c : cases) {
        Opened s(bytes);
        // The calls run first, because the codes and the failed state below are their result.
        EXPECT_EQ(c.calls(*s.reader), c.results) << c.what;
        EXPECT_EQ(s.Codes(), c.codes) << c.what;
        EXPECT_TRUE(s.reader->HasFailed()) << c.what;
        ASSERT_EQ(s.rec.ErrorCount(), 1);
        const v3d_CUtilMsg& msg = s.rec.errors[0].msg;
        // Misuse by the caller is reported as a plain v3d_CUtilMsg, while damaged data below comes
        // as v3d_CUtilQlmError.
        EXPECT_EQ(s.rec.errors[0].type, std::type_index(typeid(v3d_CUtilMsg))) << c.what;
        EXPECT_EQ(msg.GetArg(0), "mem.bin") << c.what;
        EXPECT_EQ(msg.GetArgCount(), 1) << c.what;
    }
}

// Compares the finished texts, which also shows how the arguments are put in.
TEST(QlmBinaryReaderTest, ReportTextsAreTheFormatsOwn) {
    const struct {
        Bytes bytes;
        std::function<void(Reader&)> calls;
        const char* text;
    } cases[] = {
        {Example(), [](Reader& r) { r.ReadInt(); }, "mem.bin: Field not open."},
        {Example(),
         [](Reader& r) {
             r.BeginField();
             r.ReadFloat();
         },
         "mem.bin: No more float value."},
        {Example(),
         [](Reader& r) {
             r.BeginField();
             r.ReadInt();
             r.ReadInt();
             // The field "size" holds two ints, so this third read is the one that fails.
             r.ReadInt();
         },
         // The message module's reading of the unusual "[:0]".
         "0]No more integer value."},
        {Example(),
         [](Reader& r) {
             r.BeginField();
             r.BeginChunk();
         },
         "mem.bin: No more chunk."},
        {Example(), [](Reader& r) { r.EndChunk(); },
         "Binary quilm stream \"mem.bin\" read usage error: No chunk to close."},
        {Example(),
         [](Reader& r) {
             r.BeginField();
             r.EndField();
             r.BeginField();
             r.EndField();
             // The chunk sits in the third field, "sub", so the first two are opened and closed to
             // get there.
             r.BeginField();
             r.BeginChunk();
             r.Finish();
         },
         "Binary quilm stream \"mem.bin\" read usage error: Finish within a chunk."},
    };
    for (const auto& c : cases) {
        Opened s(c.bytes);
        c.calls(*s.reader);
        ASSERT_EQ(s.rec.ErrorCount(), 1) << c.text;
        EXPECT_EQ(s.rec.errors[0].msg.FormatText(), c.text);
    }
    Opened s(Example());
    s.reader->BeginField();
    s.reader->ReadInt();
    s.reader->ReadInt();
    s.reader->ReadInt();
    // The message keeps its text as given; the shorter reading appears only when it is formatted.
    EXPECT_EQ(s.rec.errors[0].msg.m_Text, "[:0]No more integer value.");
}

// If the header can't be accepted, the reader acts as though the root had no fields, so callers
// can walk it as usual.
TEST(QlmBinaryReaderTest, BadHeadersGiveAnEmptyRoot) {
    Bytes wrongVersion = Example();
    // The version starts at byte 21, which makes this its last character: "2x4" becomes "2x3".
    wrongVersion[23] = '3';
    Bytes badTag = Example();
    badTag[3] = 'K';
    Bytes shortTag = Example();
    // The tag with its closing zero takes 21 bytes, so this leaves it one byte short.
    shortTag.resize(20);
    const struct {
        const char* what;
        Bytes bytes;
        const char* code;
        const char* text;
    } cases[] = {
        {"version", wrongVersion, "util/quilm/util_qlm_binary.wrong_version",
         "r: Binary quilm stream \"mem.bin\" has version \"2x3\" instead of version \"2x4\"."},
        {"tag", badTag, "util/quilm/util_qlm_binary.missing_header",
         "r: Stream \"mem.bin\" has no valid binary quilm file header. "},
        {"short", shortTag, "util/quilm/util_qlm_binary.missing_header",
         "r: Stream \"mem.bin\" has no valid binary quilm file header. "},
        {"empty",
         {},
         "util/quilm/util_qlm_binary.missing_header",
         "r: Stream \"mem.bin\" has no valid binary quilm file header. "},
    };
    for (const auto& c : cases) {
        Opened s(c.bytes);
        EXPECT_EQ(s.reader->GetRemainField(), 0) << c.what;
        EXPECT_EQ(QlmDump(*s.reader), "{}") << c.what;
        // Counted after the dump, which ends with Finish: neither the walk nor Finish may add to
        // the first report.
        ASSERT_EQ(s.rec.ErrorCount(), 1) << c.what;
        EXPECT_EQ(s.rec.errors[0].msg.m_Code, c.code);
        EXPECT_EQ(s.rec.errors[0].type, std::type_index(typeid(v3d_CUtilQlmError)));
        EXPECT_EQ(s.rec.errors[0].msg.FormatText(), c.text);
    }

    // A null stream reads nothing and reports nothing but misuse.
    MsgRecorder rec;
    Reader none(rec.Handler(), "r", nullptr, true, false);
    EXPECT_EQ(QlmDump(none), "{}");
    // QlmDump has already called Finish, so this also shows that finishing again and closing is
    // accepted when there is no stream.
    none.FinishAndClose();
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The dump shows how far the reader got: values read before the damage stay, and from there on
// counts are 0 and strings empty, which lets the walk run to its end.
TEST(QlmBinaryReaderTest, CorruptDataIsReportedOnceAndReadsAsNoValues) {
    const struct {
        const char* what;
        Bytes bytes;
        const char* dump;
    } cases[] = {
        // Both bits of the int group; the reader has failed, so b holds nothing either.
        {"both bits", QlmBin({0x02, 0x00, 'a', 0x00, 0x03, 0x00, 'b', 0x00, 0x01, 0x05}), "{a b}"},
        // The table holds a, b, c; 5 reaches before its start.
        {"back-reference", QlmBin({0x03, 0x00, 'a', 0x00, 0x00, 0x00, 'b', 0x00, 0x00, 0x00, 'c', 0x00, 0x10, 0x05}),
         "{a b c s''}"},
        {"negative reference", QlmBin({0x01, 0x00, 'a', 0x00, 0x10, 0x7F}), "{a s''}"},
        {"negative field count", QlmBin({0x7F, 0x00, 'a', 0x00, 0x00}), "{}"},
        {"negative int count", QlmBin({0x01, 0x00, 'a', 0x00, 0x02, 0x7E, 0x01}), "{a}"},
        // Counts that need more bytes than follow them: 100 fields in 4 bytes, 2 floats in 7, a
        // huge string count, and 6 fields in the 6 bytes that the root's second field needs too.
        {"field count", QlmBin({0xE4, 0x00, 0x00, 'a', 0x00, 0x00}), "{}"},
        {"float count", QlmBin({0x01, 0x00, 'a', 0x00, 0x08, 0x02, 0, 0, 0, 0, 0, 0, 0}), "{a}"},
        {"string count", QlmBin({0x01, 0x00, 'a', 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}), "{a}"},
        {"nested counts", QlmBin({0x02, 0x00, 'a', 0x00, 0x40, 0x06, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}), "{a {} a}"},
    };
    for (const auto& c : cases) {
        Opened s(c.bytes);
        // The dump asks for the counts before it reads, so its loops end by themselves once the
        // reader has failed, without a check for failure.
        EXPECT_EQ(QlmDump(*s.reader), c.dump) << c.what;
        EXPECT_EQ(s.Codes(), kCorrupt) << c.what;
        ASSERT_EQ(s.rec.ErrorCount(), 1);
        EXPECT_EQ(s.rec.errors[0].type, std::type_index(typeid(v3d_CUtilQlmError)));
        EXPECT_EQ(s.rec.errors[0].msg.FormatText(), "r: Binary quilm stream \"mem.bin\" is corrupt.") << c.what;
    }
}

TEST(QlmBinaryReaderTest, CutStreamIsReportedByTheStreamThenByTheReader) {
    // The example cut inside the name "sub", which no count covers.
    Bytes cut = Example();
    // The last 12 bytes begin with the "b" of "sub", so the data ends after "su".
    cut.resize(cut.size() - 12);
    {
        Opened s(cut);
        // The part of the name that was read is still returned, and the field then holds nothing.
        EXPECT_EQ(QlmDump(*s.reader), "{size i640 i480 name s'size' su}");
        // The stream stays open after the short read, so the reader adds its own report about the
        // data.
        EXPECT_EQ(s.Codes(), std::string(BytesStream::kShortRead.code) + " " + kCorrupt);
    }
    {
        // A file closes itself after the failed read.
        Opened s(cut, true);
        QlmDump(*s.reader);
        // This time the stream is no longer valid when the reader looks at it, so the second
        // report names that instead of corrupt data.
        EXPECT_EQ(s.Codes(), std::string(BytesStream::kShortRead.code) + " util/quilm/util_qlm_binary.stream_invalid");
    }
}

// Sets the limit from both sides: 1000 levels load without a report, 1001 give one. The chain of
// 100000 shows that the depth of the input doesn't decide how deep the calls go.
TEST(QlmBinaryReaderTest, NestingBeyondAThousandLevelsIsOneErrorAndNoRecursion) {
    const struct {
        int depth;
        const char* codes;
    } cases[] = {{1000, ""}, {1001, kCorrupt}, {100000, kCorrupt}};
    for (const auto& c : cases) {
        MsgRecorder rec;
        v3d_CUtilPtr<BytesStream> stream(new BytesStream(Chain(c.depth), rec.Handler()));
        v3d_CUtilQlmChunkPtr root;
        v3d_UtilQlmLoadChunkBinary(root, rec.Handler(), "r", stream.Get(), false, false);
        std::string codes;
        for (const auto& e : rec.errors) codes += (codes.empty() ? "" : " ") + std::string(e.msg.m_Code.View());
        EXPECT_EQ(codes, c.codes) << c.depth;
        int depth = 0;
        // Follows the single field of each chunk downwards and counts the steps until a chunk has
        // no field.
        for (const v3d_CUtilQlmChunk* chunk = root.Get(); chunk->m_Fields.GetCount() == 1; ++depth)
            chunk = chunk->m_Fields.GetAt(0)->m_Chunks.GetAt(0);
        // The chunk on level 1001 is still created but stays empty, so longer chains end there
        // too. A chain of 1000 keeps its full depth.
        EXPECT_EQ(depth, std::min(c.depth, 1001)) << c.depth;

        // Skipping the whole chain walks it without recursion too.
        v3d_CUtilPtr<BytesStream> again(new BytesStream(Chain(c.depth), rec.Handler()));
        Reader reader(rec.Handler(), "r", again.Get(), false, false);
        reader.BeginField();
        // Closing the field without opening its chunk makes the reader pass over all the levels
        // itself. The codes compared above were collected before, so this pass doesn't affect
        // them.
        reader.EndField();
        reader.Finish();
    }
}

TEST(QlmBinaryReaderTest, ReadsInBlocksAndLeavesTheStreamRightBehindTheRoot) {
    Bytes bytes = QlmBin({0x01, 0x00, 'a', 0x00, 0x02, 0xA0, 0x9C, 0x01});  // 20000 ints
    // Ints are stored as differences, so these bytes of 1 stand for 1, 2, 3 and so on, one byte
    // per int.
    for (int i = 0; i < 20000; ++i) bytes.push_back(0x01);
    const std::size_t end = bytes.size();
    // Bytes that don't belong to the root, enough for a reader that reads ahead to fetch some of
    // them.
    for (int i = 0; i < 100000; ++i) bytes.push_back(0xEE);

    MsgRecorder rec;
    v3d_CUtilPtr<BytesStream> stream(new BytesStream(bytes, rec.Handler()));
    Reader reader(rec.Handler(), "r", stream.Get(), false, false);
    reader.BeginField();
    EXPECT_EQ(reader.ReadInt(), 1);
    // Skips the other 19999 ints.
    reader.EndField();
    reader.Finish();
    // That is 25 bytes of header, 8 of field data and 20000 of ints: 20033. Whatever was fetched
    // beyond must be given back, so that the caller can go on reading right behind the root.
    EXPECT_EQ(stream->pos, static_cast<std::int64_t>(end));
    // Fetching value by value would take thousands of reads; this bound holds only if the data
    // comes in large blocks.
    EXPECT_LE(stream->reads, 3);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Decodes one long run of ints through the tree walk, the array call, single reads and a mix of
// the last two, and expects the same values from all of them.
TEST(QlmBinaryReaderTest, IntRunsOfEveryLengthReadAlikeWholeAndOneByOne) {
    // Differences of every compact length, and the six-byte form whose last byte falls outside the
    // 32 bits, repeated so that the run crosses the read-ahead block's end many times.
    const std::int32_t steps[] = {0, 1, -1, 63, -64, 64, -65, 8191, -8192, 8192, 1 << 20, -(1 << 27), INT_MAX, INT_MIN};
    Bytes run;
    std::vector<int> expected;
    // Unsigned, because adding steps such as INT_MAX overflows many times. Unsigned sums wrap
    // around by definition, where a signed overflow would be undefined.
    std::uint32_t last = 0;
    for (int round = 0; round < 5000; ++round) {
        for (const std::int32_t step : steps) {
            std::uint8_t bytes[v3d_UtilQlmCompactMaxSize];
            // The encoder returns the number of bytes it wrote. It runs while the arguments are
            // evaluated, so the buffer is filled before insert copies from it.
            run.insert(run.end(), bytes, bytes + v3d_UtilQlmEncodeCompact(bytes, step));
            last += static_cast<std::uint32_t>(step);
            // The stored steps are differences and the expected values their running sum: 0, 1,
            // -1, 63, -64, 64, -65 gives 0, 1, 0, 63, -1, 63, -2 in the first round.
            expected.push_back(static_cast<int>(last));
        }
        run.insert(run.end(), {0x81, 0x80, 0x80, 0x80, 0x80, 0x7F});
        // Despite its length the six-byte form must count as a difference of 1.
        expected.push_back(static_cast<int>(last += 1));
    }
    // 14 steps and the six-byte form make 15 ints per round, 75000 in all.
    const int n = static_cast<int>(expected.size());
    std::uint8_t count[v3d_UtilQlmCompactMaxSize];
    Bytes file = QlmBin({0x01, 0x00, 'a', 0x00, 0x02});
    file.insert(file.end(), count, count + v3d_UtilQlmEncodeCompact(count, n));
    file.insert(file.end(), run.begin(), run.end());
    // Guards the purpose of the test: with a shorter table or fewer rounds the run might no longer
    // cross the end of a block.
    ASSERT_GT(run.size(), 2u * 64 * 1024);

    {
        Opened o(file);
        // The tree walk takes the field with the binary reader's own one-call field read, a path
        // the calls further down don't use.
        v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmReadTreeSeq(*o.reader);
        o.reader->Finish();
        const v3d_CUtilQlmField* a = tree->FindField("a");
        // Stops here if the field is missing, since the next line dereferences it.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(std::vector<int>(a->m_Ints.begin(), a->m_Ints.end()), expected);
        EXPECT_EQ(o.Codes(), "");
    }
    // In one call, one by one, and one by one up to a point in the middle of a block, then the rest.
    for (const int byHand : {0, n, 7 * 1000 + 3}) {
        Opened o(file);
        o.reader->BeginField();
        std::vector<int> got(static_cast<std::size_t>(n));
        for (int i = 0; i < byHand; ++i) got[static_cast<std::size_t>(i)] = o.reader->ReadInt();
        // Has to continue from the sum the single reads have reached, as the stream holds only
        // differences. If all ints were read by hand, this asks for none and must change nothing.
        o.reader->ReadIntArray(got.data() + byHand, n - byHand);
        o.reader->EndField();
        o.reader->Finish();
        EXPECT_EQ(got, expected) << byHand;
        EXPECT_EQ(o.Codes(), "") << byHand;
        // Equal values alone would not show a miscounted byte at the end of the run; the final
        // position does.
        EXPECT_EQ(o.stream->pos, static_cast<std::int64_t>(file.size())) << byHand;
    }
}
