#include "eng/emp/cmd_stream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "eng/emp/fan_out.h"
#include "eng/emp/random_commands.h"
#include "eng/interf/emp_recorder.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/stream/msg_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const std::function<void(v3d_CEngEmpSend&)>& send) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    v3d_CEngEmpSend writer(stream.Get());
    send(writer);
    return stream->Bytes();
}

// Reads every command of the bytes into a recorder; the lines of what arrived.
std::vector<std::string> ReadLines(const Bytes& bytes) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes));
    EmpRecorder rec;
    EngEmp_ReadAllCommands(kRandomContext, rec, *stream);
    return rec.lines;
}

// What a reader throws for the bytes, and what it called before.
struct Outcome {
    v3d_CUtilStr code;
    v3d_CUtilMsg msg;
    std::vector<std::string> lines;
};
Outcome ReadFailing(const Bytes& bytes, v3d_CUtilMsgHandler* handler = nullptr) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream(bytes, handler));
    EmpRecorder rec;
    Outcome out;
    try {
        EngEmp_ReadAllCommands("src", rec, *stream);
    } catch (const v3d_CUtilMsg& msg) {
        out.code = msg.m_Code;
        out.msg = msg;
    }
    out.lines = rec.lines;
    return out;
}

Bytes Word(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(CmdStreamTest, WritesTheDocumentedBytes) {
    const v3d_CUtilStr ignored = "ignored";
    const struct {
        const char* what;
        std::function<void(v3d_CEngEmpSend&)> send;
        Bytes expected;
    } cases[] = {
        {"Reset", [](auto& w) { w.Reset(); }, {1}},
        {"empty text", [](auto& w) { w.SetResBase(""); }, {2, 0}},
        {"ExecBlock", [](auto& w) { w.ExecBlock("c", "r", -2); }, {3, 'c', 0, 'r', 0, 0xff, 0xff, 0xff, 0xfe}},
        {"AdvanceSimTime 1.5", [](auto& w) { w.AdvanceSimTime(1.5f); }, {4, 0x3f, 0xc0, 0, 0}},
        {"CreatePos without context", [&](auto& w) { w.CreatePos(7, 2, ignored, "ab"); },
         Concat({{25}, Word(7), Word(2), {'a', 'b', 0}})},
        {"CreateShader without object", [&](auto& w) { w.CreateShader(258, ignored, "", nullptr); },
         Concat({{5}, Word(258), {0}})},
        {"bool", [](auto& w) { w.SetModeEnable(2, true); }, Concat({{19}, Word(2), {1}})},
        {"transform",
         [](auto& w) {
             w.SetPosTransf(1, {{1, 0, -2}, {0, 0, 0, 1}});
         },
         Concat({{30},
                 Word(1),
                 Word(0x3f800000),
                 Word(0),
                 Word(0xc0000000),
                 Word(0),
                 Word(0),
                 Word(0),
                 Word(0x3f800000)})},
        {"vectors",
         [](auto& w) {
             w.SetBoxBounds(9, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
         },
         Concat({{67}, Word(9), Word(0), Word(0), Word(0), Word(0x3f000000), Word(0x3f000000), Word(0x3f000000)})},
        {"param size", [](auto& w) { w.SetInstParamSize(3, 16); }, Concat({{46}, Word(3), Word(16)})},
        {"param data",
         [](auto& w) {
             const std::byte data[] = {std::byte{0xab}, std::byte{0xcd}};
             w.SetInstParamData(3, 10, data);
         },
         Concat({{47}, Word(3), Word(10), Word(2), {0xab, 0xcd}})},
        {"element", [](auto& w) { w.SetSoundModeAt(4, 1, 6); }, Concat({{76}, Word(4), Word(1), Word(6)})},
        {"StopSound", [](auto& w) { w.StopSound(0x01020304); }, {79, 1, 2, 3, 4}},
        {"local operations",
         [](auto& w) {
             w.AdvanceLocalTime(1);
             w.SetPosAlias(1, 2);
             EXPECT_EQ(w.GetPosAlias(1), 0);
         },
         {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.send), c.expected) << c.what;
}

TEST(CmdStreamTest, EveryWrittenCommandArrivesAsSent) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        EmpRecorder sent;
        v3d_CUtilPtr<ByteStream> stream(new ByteStream);
        v3d_CEngEmpSend writer(stream.Get());
        v3d_CEngEmpDistrib tee;
        tee.AddTarget(&sent);
        tee.AddTarget(&writer);
        RandomCommands commands(seed);
        commands.CreateAll(tee);
        commands.Send(tee, 600);
        tee.ExecBlock("here", "res", 77);

        std::vector<std::string> expected;
        for (const std::string& line : sent.lines)
            if (line.rfind("AdvanceLocalTime", 0) != 0) expected.push_back(line);
        EXPECT_EQ(ReadLines(stream->Bytes()), expected) << "seed " << seed;
    }
}

TEST(CmdStreamTest, LargeParameterDataArrivesWhole) {
    for (int count : {4095, 4096, 4097, 10000}) {
        std::vector<std::byte> data(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::byte>(i * 7);
        EmpRecorder direct;
        direct.SetInstParamData(1, 5, data);
        EXPECT_EQ(ReadLines(Written([&](auto& w) { w.SetInstParamData(1, 5, data); })), direct.lines) << count;
    }
}

TEST(CmdStreamTest, ReaderTakesAnyNonZeroByteAsTrue) {
    EXPECT_EQ(ReadLines(Concat({{27}, Word(2), {0x80}})), std::vector<std::string>{"SetPosEnable 2 1"});
}

TEST(CmdStreamTest, ByteThatIsNoCommandIsThrownNamingTheStream) {
    for (std::uint8_t code : {0, 80, 255}) {
        const Outcome out = ReadFailing(Concat({{1}, {code}, {1}}));
        EXPECT_EQ(out.code, v3d_CUtilStr(v3d_EngEmpStreamMsg::kIllegalCmd.code));
        EXPECT_EQ(out.msg.FormatText(),
                  v3d_CUtilStr(
                      ("src: Illegal state update command " + std::to_string(code) + " in stream \"bytes\".").c_str()));
        EXPECT_EQ(out.lines, std::vector<std::string>{"Reset"}) << "the commands before it are applied";
    }
}

TEST(CmdStreamTest, EveryCutShortCommandFailsAndIsNotApplied) {
    // Positions at which each command ends.
    std::vector<std::size_t> ends;
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    v3d_CEngEmpSend writer(stream.Get());
    const auto mark = [&] { ends.push_back(stream->Bytes().size()); };
    const std::byte data[] = {std::byte{1}, std::byte{2}, std::byte{3}};
    writer.CreatePos(1, 1, "", "pos");
    mark();
    writer.SetPosTransf(1, {{1, 2, 3}, {0, 0, 0, 1}});
    mark();
    writer.SetInstParamData(2, 4, data);
    mark();
    writer.ExecBlock("a", "b", 5);
    mark();
    const Bytes all = stream->Bytes();

    for (std::size_t n = 0; n < all.size(); ++n) {
        const Outcome out = ReadFailing(Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
        std::size_t complete = 0;
        while (complete < ends.size() && ends[complete] <= n) ++complete;
        const bool atBoundary = n == 0 || (complete > 0 && ends[complete - 1] == n);
        EXPECT_EQ(out.code.IsEmpty(), atBoundary) << n;
        EXPECT_EQ(out.lines.size(), complete) << n;
    }
}

TEST(CmdStreamTest, CutShortCommandFailsAlsoWhenTheStreamsHandlerReturns) {
    MsgRecorder handler;
    const Bytes bytes = Written([](auto& w) { w.SetPosTransf(1, {{1, 2, 3}, {0, 0, 0, 1}}); });
    const Outcome out = ReadFailing(Bytes(bytes.begin(), bytes.end() - 3), handler.Handler());
    EXPECT_EQ(handler.ErrorCount(), 1) << "the stream reported its short read";
    EXPECT_EQ(out.code, v3d_CUtilStr(v3d_EngEmpStreamMsg::kTruncated.code));
    EXPECT_TRUE(out.lines.empty());
}

TEST(CmdStreamTest, ValuesOutsideTheLimitsAreRefusedBeforeAnyCall) {
    using L = v3d_EngEmpStreamLimits;
    const Bytes pad(64, 0);
    const struct {
        const char* what;
        Bytes bytes;
        const char* code;  // null: accepted
    } cases[] = {
        {"own id 0", Concat({{41}, Word(0)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"own id -1", Concat({{41}, Word(0xffffffff)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"own id at the limit", Concat({{41}, Word(L::kMaxId)}), nullptr},
        {"own id above", Concat({{41}, Word(L::kMaxId + 1)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"reference 0", Concat({{48}, Word(1), Word(0)}), nullptr},
        {"reference -1", Concat({{48}, Word(1), Word(0xffffffff)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"huge reference", Concat({{29}, Word(1), Word(0x7fffffff)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"index -1", Concat({{32}, Word(1), Word(0xffffffff), Word(2)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"last index", Concat({{32}, Word(1), Word(L::kMaxSlots - 1), Word(2)}), nullptr},
        {"index beyond", Concat({{54}, Word(1), Word(L::kMaxSlots), Word(2)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"switch values are free", Concat({{36}, Word(1), Word(0), Word(0xffffffff)}), nullptr},
        {"count -1", Concat({{31}, Word(1), Word(0xffffffff)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"count at the limit", Concat({{75}, Word(1), Word(L::kMaxSlots)}), nullptr},
        {"count beyond", Concat({{57}, Word(1), Word(L::kMaxSlots + 1)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"param size -1", Concat({{46}, Word(1), Word(0xffffffff)}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"param size beyond", Concat({{46}, Word(1), Word(L::kMaxParamSize + 1)}),
         v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"offset -1", Concat({{47}, Word(1), Word(0xffffffff), Word(1), {7}}), v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"data count -5", Concat({{47}, Word(1), Word(0), Word(0xfffffffb), pad}),
         v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"data count past the end", Concat({{47}, Word(1), Word(0), Word(65), pad}),
         v3d_EngEmpStreamMsg::kTruncated.code},
        {"data count 0x7fffffff", Concat({{47}, Word(1), Word(0), Word(0x7fffffff), pad}),
         v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"data ending past the largest block", Concat({{47}, Word(1), Word(L::kMaxParamSize - 10), Word(64), pad}),
         v3d_EngEmpStreamMsg::kIllegalArg.code},
        {"data ending at the largest block", Concat({{47}, Word(1), Word(L::kMaxParamSize - 64), Word(64), pad}),
         nullptr},
        {"incarnation is free", Concat({{25}, Word(1), Word(0xffffffff), {0}}), nullptr},
    };
    for (const auto& c : cases) {
        const Outcome out = ReadFailing(c.bytes);
        EXPECT_EQ(out.code, v3d_CUtilStr(c.code)) << c.what;
        EXPECT_EQ(out.lines.size(), c.code == nullptr ? 1u : 0u) << c.what;
    }
    const Outcome named = ReadFailing(Concat({{32}, Word(1), Word(0xffffffff), Word(2)}));
    EXPECT_EQ(
        named.msg.FormatText(),
        v3d_CUtilStr("src: Illegal value -1 for index of state update command SetPosParentAt in stream \"bytes\"."));
}

TEST(CmdStreamTest, DamagedStreamsThrowMessagesOnly) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    v3d_CEngEmpSend writer(stream.Get());
    RandomCommands commands(11);
    commands.CreateAll(writer);
    commands.Send(writer, 200);
    const MutationReport report = RunMutations(stream->Bytes(), 7, 3000, [](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in(new ByteStream(bytes));
        v3d_CEngEmpBase sink;
        EngEmp_ReadAllCommands("damaged", sink, *in);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    EXPECT_GT(report.thrown, 0);
}

}  // namespace
