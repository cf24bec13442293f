/*
 * Plays streams from files in memory while a separate thread renders in real time, to show that
 * sound goes on without help from the test's main thread. MemoryFiles supplies the file functions
 * and the locks that reads must wait for, RealTimeRender collects what is heard, and QuietWindows
 * looks for gaps in it. Files are added before a stream opens them, and a render must be joined
 * before its sound can be examined.
 */
#include "platform/audio/stream.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/sample.h"
#include "platform/recursive_lock.h"

namespace platform::audio {
namespace {

using audio_test::kRate;

/// Files in memory behind the two locks that the game's file functions take: the sound lock, then
/// the recursive pack lock.
class MemoryFiles {
public:
    // Takes no lock, so files are to be added before streams read them. Map entries keep their
    // address, so adding another name leaves the open files' pointers valid.
    void Add(const std::string& name, std::vector<std::uint8_t> bytes) { m_files[name] = std::move(bytes); }

    // The functions capture this object, so it must stay in place and outlive their use.
    FileFunctions Functions() {
        return {
            [this](const std::string& name) -> std::intptr_t {
                std::lock_guard sound(soundLock);
                const auto found = m_files.find(name);
                if (found == m_files.end()) return 0;
                m_open.push_back({&found->second, 0});
                // The handle is the index plus one, which leaves 0 to mean that the file was not
                // found. Closing removes no entry, so handles never shift or get reused.
                return std::intptr_t(m_open.size());
            },
            [this](std::intptr_t file, void* buffer, std::size_t count) -> std::size_t {
                std::lock_guard sound(soundLock);
                // The order is the sound lock, then the pack lock. Code that takes both must keep
                // to it, or two threads could each wait for the other.
                std::lock_guard pack(packLock);
                Open& f = m_open[std::size_t(file - 1)];
                // A read near the end is short: with 7 bytes and position 5, a request for 10
                // returns 2, and the next returns 0. The subtraction cannot wrap because the
                // position never exceeds the size.
                const std::size_t n = std::min(count, f.bytes->size() - f.position);
                std::memcpy(buffer, f.bytes->data() + f.position, n);
                f.position += n;
                return n;
            },
            [this](std::intptr_t file, std::int64_t offset, int whence) -> std::int64_t {
                std::lock_guard sound(soundLock);
                Open& f = m_open[std::size_t(file - 1)];
                const std::int64_t base = whence == 1   ? std::int64_t(f.position)
                                          : whence == 2 ? std::int64_t(f.bytes->size())
                                                        : 0;
                // Clamping keeps the position within the file, which the read depends on. In a
                // file of 100 bytes, offset -10 from the end gives 90, and offset 10 from the end
                // gives 100.
                f.position = std::size_t(std::clamp<std::int64_t>(base + offset, 0, std::int64_t(f.bytes->size())));
                return std::int64_t(f.position);
            },
            [this](std::intptr_t) {
                std::lock_guard sound(soundLock);
                ++closed;
            },
        };
    }

    std::mutex soundLock;
    RecursiveLock packLock;
    int closed = 0;

private:
    struct Open {
        const std::vector<std::uint8_t>* bytes;
        std::size_t position;
    };
    std::map<std::string, std::vector<std::uint8_t>> m_files;
    std::vector<Open> m_open;
};

/// Renders in real time, 10 ms at a time, on a thread of its own, as a device would.
class RealTimeRender {
public:
    explicit RealTimeRender(double seconds) {
        // The thread starts in the constructor's body because the mutex and the capture are
        // declared after it; started from the initializer list, it could use them before they
        // exist.
        m_thread = std::thread([this, seconds] {
            const auto start = std::chrono::steady_clock::now();
            const int chunks = int(seconds * 100);
            // 441 frames of two channels are 10 ms at 44100 frames a second.
            std::vector<float> part(441 * 2);
            for (int i = 0; i < chunks; ++i) {
                // Each deadline is counted from the start, so delays do not add up: a late chunk
                // is followed by quicker ones until the schedule is met again.
                std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * i));
                RenderOutput(part);
                std::lock_guard lock(m_mutex);
                m_heard.frames.insert(m_heard.frames.end(), part.begin(), part.end());
            }
        });
    }
    // To be called exactly once: a second join is an error, and destroying the object with its
    // thread unjoined ends the process. Joining first also means that the capture is complete when
    // it is copied.
    audio_test::Capture Join() {
        m_thread.join();
        return m_heard;
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    audio_test::Capture m_heard;
};

class StreamTest : public audio_test::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        driver = OpenDriver(44100, 16, kSpeakersStereo);
        SetFileFunctions(files.Functions());
    }
    MemoryFiles files;
    Driver* driver = nullptr;
};

/// The shortest run of quiet 10 ms windows between `from` and `to` seconds: a gap shows as one.
int QuietWindows(const audio_test::Capture& c, double from, double to) {
    // Counts the windows below level 0.01, adjacent or not, so 0 means that no gap was found. A
    // remainder shorter than 10 ms is not examined.
    int quiet = 0;
    for (double t = from; t + 0.01 <= to; t += 0.01)
        if (c.Level(std::size_t(t * kRate), std::size_t((t + 0.01) * kRate)) < 0.01) ++quiet;
    return quiet;
}

TEST_F(StreamTest, PlaysOnWithoutAGapWhileTheOpenerBlocksOnTheLocks) {
    files.Add("1.wav", WritePcmWav(audio_test::Tone(441, 0.5, 2), 2, kRate));
    Stream* stream = OpenStream(driver, "1.wav");
    ASSERT_NE(stream, nullptr);
    SetStreamLoopCount(stream, 0);
    StartStream(stream);
    // Gives the streaming side 50 ms to prepare data before the output starts to consume it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RealTimeRender render(1.5);
    // A blocking level load: the main thread holds the sound lock and the pack lock in turn for long
    // stretches, as its own reads do, and is not seen by the sound layer for a second.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        {
            // Same order as in the read function, so the stream's reads are delayed but cannot
            // deadlock with this loop. They get through in the 1 ms pauses between holds of 30 ms.
            std::lock_guard sound(files.soundLock);
            std::lock_guard pack(files.packLock);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto heard = render.Join();
    EXPECT_EQ(StreamUnderruns(stream), 0);
    // The first and last 50 ms are left out, so only gaps in the middle count.
    EXPECT_EQ(QuietWindows(heard, 0.05, 1.45), 0) << "a gap in the looped tone";
    EXPECT_NEAR(heard.Frequency(), 441, 5);
    EXPECT_EQ(StreamStatus(stream), kStatusPlaying);
    CloseStream(stream);
}

TEST_F(StreamTest, LoopCountEndsTheStreamAndAPositionResumesWhereItWas) {
    // A WAVE whose first half is a low tone, the second a high one.
    auto pcm = audio_test::Tone(220, 0.2);
    const auto high = audio_test::Tone(880, 0.2);
    pcm.insert(pcm.end(), high.begin(), high.end());
    files.Add("2.wav", WritePcmWav(pcm, 1, kRate));
    Stream* stream = OpenStream(driver, "2.wav");
    ASSERT_NE(stream, nullptr);
    SetStreamLoopCount(stream, 2);
    StartStream(stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RealTimeRender render(1.0);
    const auto heard = render.Join();
    EXPECT_EQ(StreamStatus(stream), kStatusDone);
    EXPECT_GT(heard.Level(0, std::size_t(0.7 * kRate)), 0.1);
    EXPECT_LT(heard.Level(std::size_t(0.85 * kRate)), 1e-4) << "two passes of 0.4 s, then silence";

    // At 44100 frames a second this is 22050 bytes. The high half begins at 0.2 s, or byte 17640,
    // so hearing 880 Hz later proves that the position was honoured.
    const std::uint32_t saved = 2 * std::uint32_t(0.25 * kRate);  // bytes: in the high half
    StartStream(stream, saved);
    PauseStream(stream, true);
    EXPECT_EQ(StreamStatus(stream), kStatusStopped);
    // The position must stand still during this wait, since the stream is paused.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NEAR(double(StreamPosition(stream)), saved, 2.0);
    PauseStream(stream, false);
    RealTimeRender again(0.1);
    // From 0.25 s there is 0.15 s left in the pass, so the 0.08 s examined stays within the high
    // tone.
    EXPECT_NEAR(again.Join().Frequency(0, std::size_t(0.08 * kRate)), 880, 30);
}

TEST_F(StreamTest, TheStreamingThreadKeepsALoopedSampleGoingWhileTheGameIsBlocked) {
    const auto wav = audio_test::ToneWav(440, 0.1);
    Sample* sample = AllocateSample(driver);
    ASSERT_TRUE(SetSampleFile(sample, wav.data(), wav.size()));
    SetSampleLoopCount(sample, 6);
    StartSample(sample);
    RealTimeRender render(0.8);  // nothing else touches the sample meanwhile
    const auto heard = render.Join();
    // Six passes of 0.1 s last 0.6 s. The check for gaps stops just before that, and the check for
    // silence starts 20 ms after it.
    EXPECT_EQ(QuietWindows(heard, 0.0, 0.59), 0);
    EXPECT_LT(heard.Level(std::size_t(0.62 * kRate)), 1e-4) << "six passes, then silence";
    EXPECT_EQ(SampleStatus(sample), kStatusDone);
}

TEST_F(StreamTest, MissingAndUndecodableFilesOpenNoStream) {
    files.Add("3.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    EXPECT_EQ(OpenStream(driver, "none.wav"), nullptr);
    EXPECT_EQ(OpenStream(driver, "3.wav"), nullptr);
    // Only the second attempt counts here: the missing file never gave a handle, so there was
    // nothing to close.
    EXPECT_EQ(files.closed, 1) << "the file that opened is closed again";
    EXPECT_EQ(OpenStream(nullptr, "3.wav"), nullptr);
    StartStream(nullptr);
    EXPECT_EQ(StreamStatus(nullptr), 0);
    CloseStream(nullptr);
}

}  // namespace
}  // namespace platform::audio
