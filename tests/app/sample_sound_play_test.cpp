// The courtyard as it sounds in the real program, under Xvfb, where there is no sound card: OpenAL
// Soft's wave writer records what a player would hear (xvfb_fixture.h, `RecordSound`). The ambience
// sounds from the first seconds to the end; the door's rollers squeal only when the figure, walked by
// injected keys, comes near the door and it opens, and again when it walks away and the door closes.
#include "ambience_sounds.h"
#include "sound_check.h"
#include "xvfb_fixture.h"

namespace {

constexpr const char* kKeysBound = "Binding mode \"trigger\" event \"Escape\" to command \"quit\".";
constexpr const char* kRun = "sound";

class SampleSoundPlayTest : public XvfbTest {
protected:
    void TearDown() override {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    /// What has been recorded so far (nothing before the writer wrote its header).
    sound_check::Recording Heard() {
        return sound_check::ReadWave(RecordingOf(kRun)).value_or(sound_check::Recording{});
    }
    /// The recording's length once it has grown past the seconds given, waiting at most a minute.
    double RecordedPast(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        double length = 0;
        while ((length = Heard().Seconds()) < seconds && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return length;
    }
    /// Holds the key in half-second steps until the door's squeal is heard after `since` seconds of the
    /// recording, for at most the steps given; answers where it was heard (-1: never).
    double WalkUntilTheDoorSounds(const char* key, double since, int steps) {
        for (int step = 0; step < steps; ++step) {
            Xdo(std::string("keydown ") + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Xdo(std::string("keyup ") + key);
            const sound_check::Recording heard = Heard();
            double at = -1;
            if (sound_check::PeakProminence(heard, since, heard.Seconds(), kDoorSquealHz, 0.25, &at) > kSqueal)
                return at;
        }
        return -1;
    }

    /// A squeal stands out of the ambience at its pitch by far more than this; the ambience alone,
    /// near this.
    static constexpr double kSqueal = 30;
    pid_t m_pid = -1;
};

TEST_F(SampleSoundPlayTest, TheAmbienceSoundsThroughoutAndTheDoorWhenTheFigureOpensAndClosesIt) {
    InstallSample();
    const pid_t pid = m_pid = StartOnDisplay(kRun, RecordSound(kRun));
    ASSERT_TRUE(WaitForOutput(kRun, kKeysBound, 60)) << ReadAll(home.Path(std::string(kRun) + ".err"));
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "");
    // Focusing moves the pointer into the window, which turns the figure: the pointer goes back.
    const std::string pointer = Shell(s_display, "xdotool getmouselocation --shell");
    Focus(window);
    const auto coordinate = [&](const char* name) {
        const std::size_t at = pointer.find(name);
        return at == std::string::npos ? std::string("0") : pointer.substr(at + 2, pointer.find('\n', at) - at - 2);
    };
    Xdo("mousemove --sync " + coordinate("X=") + " " + coordinate("Y="));

    // Standing for some seconds: the courtyard's ambience, after the fade-ins, and no door.
    const double standing = RecordedPast(RecordedPast(0.1) + 6.0);
    // Walking towards the door (W) until it is heard opening, then back (S) until it is heard closing.
    const double opened = WalkUntilTheDoorSounds("w", standing, 40);
    const double closed = opened < 0 ? -1 : WalkUntilTheDoorSounds("s", opened + 1.5, 40);
    const double walked = RecordedPast(Heard().Seconds() + 2.0);
    Xdo("key Escape");
    const Ended ended = Wait(pid, kRun, 60);

    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_TRUE(CrashReports().empty());

    const sound_check::Recording heard = Heard();
    ASSERT_GT(heard.Seconds(), walked - 0.5) << "the recording holds the whole run";
    EXPECT_GT(opened, standing) << "the door is heard opening once the figure walks to it";
    EXPECT_GT(closed, opened + 1.5) << "and closing when it walks away";
    EXPECT_LT(sound_check::PeakProminence(heard, 0, standing, kDoorSquealHz), kSqueal / 3)
        << "no door while the figure stands";
    // Every half second from the fade-ins on is heard: the ambience never stops.
    for (double t = 3.0; t + 0.5 <= walked; t += 0.5) EXPECT_GT(sound_check::Rms(heard, t, t + 0.5), 0.005) << t;
}

}  // namespace
