// A model check for any stream kind: seeded random writes, reads, seeks, truncations and flushes go
// to the stream and to a plain byte array alike, and after every step the stream must answer what the
// array gives: the same bytes, position, size, remainder and end. Out-of-range reads and seeks can be
// mixed in, with the fallbacks of the stream contract (the readable part, zeros, the end; an unchanged
// position) and the stream's way of reporting them.
//
//     StreamModelConfig config;
//     config.grain = 64;  // the block size, so that block edges are hit often
//     EXPECT_EQ(RunStreamModel([&](v3d_CUtilMsgHandler* h) { return MakeMyStream(h); }, config), "");
//
// The factory gets the handler whose reports the check counts and answers a new, empty stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "util/base/msg.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/stream.h"

/// How the stream under test reports a failure, and whether the check provokes failures at all.
enum class StreamErrors {
    NotProbed,      // only valid operations
    ReportedEach,   // every failure goes to the handler
    ReportedFirst,  // only the first failure is reported, and it makes IsOpen false
    Thrown,         // every failure throws a message; a short Read need not zero-fill
};

struct StreamModelConfig {
    std::uint32_t seed = 1;
    int steps = 3000;
    /// The largest transfer; sizes are mostly small, sometimes up to this.
    int maxTransfer = 300;
    /// A block or window size of the stream; positions and sizes at and next to its multiples are
    /// chosen often. 0 for none.
    int grain = 0;
    bool truncate = true;
    StreamErrors errors = StreamErrors::NotProbed;
    /// When set, sometimes called to close the stream and answer it opened again at position 0, with
    /// the same bytes.
    std::function<v3d_CUtilPtr<v3d_CUtilStream>(v3d_CUtilPtr<v3d_CUtilStream>)> reopen;
};

using StreamFactory = std::function<v3d_CUtilPtr<v3d_CUtilStream>(v3d_CUtilMsgHandler* handler)>;

namespace stream_model_detail {

class Checker {
public:
    Checker(const StreamFactory& make, const StreamModelConfig& config)
        : m_config(config), m_rng(config.seed), m_stream(make(m_recorder.Handler())) {}

    std::string Run() {
        if (!m_stream) return "the factory gave no stream";
        for (m_step = 0; m_step < m_config.steps && m_failure.empty(); ++m_step) {
            Step();
            if (m_failure.empty()) CheckState();
        }
        if (m_failure.empty()) CheckAllBytes();
        return m_failure;
    }

private:
    using Bytes = std::vector<std::uint8_t>;

    std::int64_t Size() const { return static_cast<std::int64_t>(m_model.size()); }
    int Random(int n) { return static_cast<int>(m_rng() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Random(100) < percent; }

    int TransferSize() {
        const int grain = m_config.grain;
        switch (Random(8)) {
            case 0: return 0;
            case 1: return 1;
            case 2:
                if (grain > 0) return std::max(1, grain + Random(3) - 1);
                [[fallthrough]];
            case 3: return 1 + Random(m_config.maxTransfer);
            default: return 1 + Random(16);
        }
    }

    std::int64_t ValidPos() {
        const std::int64_t size = Size();
        const int grain = m_config.grain;
        switch (Random(6)) {
            case 0: return 0;
            case 1: return size;
            case 2:
                if (grain > 0 && size >= grain) {
                    const std::int64_t edge = grain * (1 + Random(static_cast<int>(size / grain)));
                    return std::clamp<std::int64_t>(edge + Random(3) - 1, 0, size);
                }
                [[fallthrough]];
            default: return size == 0 ? 0 : Random(static_cast<int>(size) + 1);
        }
    }

    Bytes RandomBytes(int n) {
        Bytes b(static_cast<std::size_t>(std::max(n, 0)));
        for (auto& x : b) x = static_cast<std::uint8_t>(m_rng());
        return b;
    }

    void Log(std::string op) {
        m_log.push_back("step " + std::to_string(m_step) + ": " + std::move(op));
        if (m_log.size() > 8) m_log.pop_front();
    }

    void Fail(const std::string& what) {
        if (!m_failure.empty()) return;
        std::ostringstream out;
        out << "seed " << m_config.seed << ", " << what << "\nlast operations:";
        for (const auto& line : m_log) out << "\n  " << line;
        m_failure = out.str();
    }

    template <class F>
    bool Guard(F&& f) {
        try {
            f();
            return true;
        } catch (const v3d_CUtilMsg& msg) {
            Fail("unexpected message \"" + std::string(msg.m_Code.View()) + "\"");
            return false;
        }
    }

    void ExpectNoReport() {
        if (m_recorder.ErrorCount() != m_reports) {
            Fail("unexpected report \"" + std::string(m_recorder.LastCode().View()) + "\"");
        }
    }

    void Step() {
        const int kind = Random(100);
        if (kind < 28) return DoWrite();
        if (kind < 52) return DoRead();
        if (kind < 64) return DoReadPartial();
        if (kind < 80) return DoSeek();
        if (kind < 85 && m_config.truncate) return DoTruncate();
        if (kind < 88) return DoFlush();
        if (kind < 90 && m_config.reopen) return DoReopen();
        if (kind < 96 && m_config.errors != StreamErrors::NotProbed) return DoFailure();
        if (kind < 98) return CheckAllBytes();
        DoSeek();
    }

    void DoWrite() {
        const Bytes data = RandomBytes(TransferSize());
        const int n = static_cast<int>(data.size());
        const bool partial = Chance(30);
        Log(std::string(partial ? "WritePartial(" : "Write(") + std::to_string(n) + ") at " + std::to_string(m_pos));
        int answer = n;
        if (!Guard([&] {
                if (partial) {
                    answer = m_stream->WritePartial(n, data.data());
                } else {
                    m_stream->Write(n, data.data());
                }
            })) {
            return;
        }
        if (answer != n) Fail("WritePartial answered " + std::to_string(answer));
        const auto end = static_cast<std::size_t>(m_pos) + data.size();
        if (end > m_model.size()) m_model.resize(end);
        std::copy(data.begin(), data.end(), m_model.begin() + m_pos);
        m_pos = static_cast<std::int64_t>(end);
        ExpectNoReport();
    }

    void DoRead() {
        const int n = static_cast<int>(std::min<std::int64_t>(TransferSize(), Size() - m_pos));
        Log("Read(" + std::to_string(n) + ") at " + std::to_string(m_pos));
        Bytes got(static_cast<std::size_t>(n) + 1, 0xA5);
        if (!Guard([&] { m_stream->Read(n, got.data()); })) return;
        CompareBytes(got, m_pos, n, "Read");
        if (got[static_cast<std::size_t>(n)] != 0xA5) Fail("Read wrote beyond its size");
        m_pos += n;
        ExpectNoReport();
    }

    void DoReadPartial() {
        const int n = TransferSize() + (Chance(30) ? static_cast<int>(Size() - m_pos) : 0);
        Log("ReadPartial(" + std::to_string(n) + ") at " + std::to_string(m_pos));
        Bytes got(static_cast<std::size_t>(n) + 1, 0xA5);
        int answer = 0;
        if (!Guard([&] { answer = m_stream->ReadPartial(n, got.data()); })) return;
        const int expected = static_cast<int>(std::min<std::int64_t>(n, Size() - m_pos));
        if (answer != expected) {
            return Fail("ReadPartial answered " + std::to_string(answer) + ", expected " + std::to_string(expected));
        }
        CompareBytes(got, m_pos, answer, "ReadPartial");
        if (got[static_cast<std::size_t>(n)] != 0xA5) Fail("ReadPartial wrote beyond its size");
        m_pos += answer;
        ExpectNoReport();
    }

    void DoSeek() {
        const std::int64_t pos = ValidPos();
        Log("SetPos(" + std::to_string(pos) + ")");
        if (!Guard([&] { m_stream->SetPos(pos); })) return;
        m_pos = pos;
        ExpectNoReport();
    }

    void DoTruncate() {
        Log("Truncate() at " + std::to_string(m_pos));
        if (!Guard([&] { m_stream->Truncate(); })) return;
        m_model.resize(static_cast<std::size_t>(m_pos));
        ExpectNoReport();
    }

    void DoFlush() {
        Log("Flush()");
        if (Guard([&] { m_stream->Flush(); })) ExpectNoReport();
    }

    void DoReopen() {
        Log("reopen");
        if (!Guard([&] { m_stream = m_config.reopen(std::move(m_stream)); })) return;
        if (!m_stream) return Fail("reopening gave no stream");
        m_pos = 0;
        ExpectNoReport();
    }

    // A failure is expected: the stream must report (or throw) as configured and leave the fallback.
    void DoFailure() {
        if (Chance(50)) {
            const int n = static_cast<int>(Size() - m_pos) + 1 + Random(m_config.maxTransfer);
            Log("Read(" + std::to_string(n) + ") past the end at " + std::to_string(m_pos));
            Bytes got(static_cast<std::size_t>(n), 0xA5);
            if (!ExpectFailure([&] { m_stream->Read(n, got.data()); }, "Read past the end")) return;
            const int readable = static_cast<int>(Size() - m_pos);
            CompareBytes(got, m_pos, readable, "Read past the end");
            if (m_config.errors != StreamErrors::Thrown &&
                std::any_of(got.begin() + readable, got.end(), [](std::uint8_t b) { return b != 0; })) {
                Fail("Read past the end did not zero-fill");
            }
            m_pos = Size();
        } else {
            const std::int64_t pos = Chance(50) ? -1 - Random(1000) : Size() + 1 + Random(1000);
            Log("SetPos(" + std::to_string(pos) + ") out of range");
            ExpectFailure([&] { m_stream->SetPos(pos); }, "SetPos out of range");
        }
    }

    template <class F>
    bool ExpectFailure(F&& f, const char* what) {
        const int before = m_recorder.ErrorCount();
        bool thrown = false;
        try {
            f();
        } catch (const v3d_CUtilMsg&) {
            thrown = true;
        }
        const int reports = m_recorder.ErrorCount() - before;
        const bool firstFailure = !m_failed;
        m_failed = true;
        m_reports = m_recorder.ErrorCount();
        switch (m_config.errors) {
            case StreamErrors::Thrown:
                if (!thrown) Fail(std::string(what) + " threw nothing");
                break;
            case StreamErrors::ReportedFirst:
                if (thrown || reports != (firstFailure ? 1 : 0)) {
                    Fail(std::string(what) + " gave " + std::to_string(reports) + " reports");
                }
                break;
            default:
                if (thrown || reports != 1) Fail(std::string(what) + " gave " + std::to_string(reports) + " reports");
                break;
        }
        return m_failure.empty();
    }

    void CompareBytes(const Bytes& got, std::int64_t from, int n, const char* op) {
        for (int i = 0; i < n; ++i) {
            const std::uint8_t want = m_model[static_cast<std::size_t>(from + i)];
            if (got[static_cast<std::size_t>(i)] != want) {
                return Fail(std::string(op) + ": byte at " + std::to_string(from + i) + " is " +
                            std::to_string(got[static_cast<std::size_t>(i)]) + ", expected " + std::to_string(want));
            }
        }
    }

    void CheckState() {
        const auto expect = [&](const char* what, std::int64_t got, std::int64_t want) {
            if (got != want)
                Fail(std::string(what) + " is " + std::to_string(got) + ", expected " + std::to_string(want));
        };
        Guard([&] {
            expect("GetPos", m_stream->GetPos(), m_pos);
            expect("GetSize", m_stream->GetSize(), Size());
            expect("GetRemain", m_stream->GetRemain(), Size() - m_pos);
            expect("IsAtEnd", m_stream->IsAtEnd(), m_pos == Size());
            const bool open = !(m_failed && m_config.errors == StreamErrors::ReportedFirst);
            expect("IsOpen", m_stream->IsOpen(), open);
        });
    }

    // Reads everything from the start in pieces and goes back to where it was.
    void CheckAllBytes() {
        Log("read all");
        Guard([&] {
            m_stream->SetPos(0);
            const int piece = m_config.grain > 0 ? m_config.grain + 3 : 257;
            Bytes all(m_model.size() + static_cast<std::size_t>(piece));
            std::size_t done = 0;
            for (;;) {
                const int got = m_stream->ReadPartial(piece, all.data() + done);
                if (got <= 0) break;
                done += static_cast<std::size_t>(got);
                if (done > m_model.size()) break;
            }
            if (done != m_model.size()) {
                return Fail("reading all gave " + std::to_string(done) + " bytes, expected " +
                            std::to_string(m_model.size()));
            }
            CompareBytes(all, 0, static_cast<int>(done), "reading all");
            m_stream->SetPos(m_pos);
        });
        ExpectNoReport();
    }

    StreamModelConfig m_config;
    std::mt19937 m_rng;
    MsgRecorder m_recorder;
    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    Bytes m_model;
    std::int64_t m_pos = 0;
    int m_step = 0;
    int m_reports = 0;
    bool m_failed = false;
    std::deque<std::string> m_log;
    std::string m_failure;
};

}  // namespace stream_model_detail

/// Empty when the stream kept pace with the byte array for all steps; otherwise the first divergence,
/// with the seed and the operations that led to it.
inline std::string RunStreamModel(const StreamFactory& make, const StreamModelConfig& config) {
    return stream_model_detail::Checker(make, config).Run();
}
