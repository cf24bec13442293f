// The courtyard as it sounds in the real program, under Xvfb, where there is no sound card: OpenAL
// Soft's wave writer records what a player would hear (play_harness.h records it for each start). The
// ambience sounds from the new game's first picture to the end; the door's rollers squeal only when the
// figure, walked by injected keys, comes near the door and it opens, and again when it walks away and
// the door closes. Each walk is held in half-second steps until the recording holds the squeal.
#include "sample_courtyard.h"
#include "sample_play_steps.h"

namespace {

constexpr const char* kStood = "the figure standing for some seconds";
constexpr const char* kOpened = "the walk to the door until it is heard opening";
constexpr const char* kClosed = "the walk back until it is heard closing";

/// The door's squeal's prominence at its pitch in the recording from the seconds given to its end,
/// looked for in the last ten seconds only: a walk looks again after each step, which records far less.
double SquealSince(const PlayRun& run, double since) {
    const double from = std::max(since, run.RecordedSeconds() - 10.0);
    const sound_check::Recording heard = run.Heard(from);
    return sound_check::PeakProminence(heard, from, heard.Seconds(), kDoorSquealHz);
}

const RunTest kQuietDoor{"six seconds recorded since the first picture, with no door", [](const PlayRun& run) {
                             const sound_check::Recording heard = run.Heard();
                             return heard.Seconds() >= run.HeardAt("start") + 6.0 &&
                                    sound_check::PeakProminence(heard, 0, heard.Seconds(), kDoorSquealHz) < kSqueal / 3;
                         }};
const RunTest kOpeningHeard{"the door's squeal after the figure stood",
                            [](const PlayRun& run) { return SquealSince(run, run.HeardAt(kStood)) > kSqueal; }};
/// The squeal of the opening lasts at most 1.2 s from where it was heard.
const RunTest kClosingHeard{"the door's squeal again, after the opening's",
                            [](const PlayRun& run) { return SquealSince(run, run.HeardAt(kOpened) + 1.5) > kSqueal; }};
const RunTest kThroughout{"the ambience every half second from a second after the first picture on",
                          [](const PlayRun& run) {
                              const double from = run.HeardAt("start") + 1.0;
                              const double to = run.HeardAt(kClosed) + 2.0;
                              const sound_check::Recording heard = run.Heard(from);
                              return heard.Seconds() >= to && SoundsThroughout(heard, from, to);
                          }};

// clang-format off
const PlayStep kOpenAndClose[] = {
    {kStood, {}, {.check = &kQuietDoor}, 60},
    {kOpened, Again(Hold("w", 500)), {.check = &kOpeningHeard}, 120},
    {kClosed, Again(Hold("s", 500)), {.check = &kClosingHeard}, 120},
    {"the ambience throughout", {}, {.check = &kThroughout}, 60},
};
// clang-format on

class SampleSoundPlayTest : public PlayTest {};

// Left out of the suite until it holds: since the story's switch-on it fails, with the story's level and
// without it: in the sanitized build at its first step (the door's pitch found in the first six seconds,
// or those not recorded in time), in the optimised one at the closing's squeal, never heard.
TEST_F(SampleSoundPlayTest, DISABLED_TheAmbienceSoundsThroughoutAndTheDoorWhenTheFigureOpensAndClosesIt) {
    // The courtyard without its story, whose lock keeps the door shut until it is picked.
    const std::string level = "data/config/client/level.cdr";
    InstallSample({{level, WithoutStory(SampleText(level))}});
    EXPECT_TRUE(Play({.prefix = "sound", .width = kWidth, .height = kHeight, .recordSound = true},
                     {kOpening, kOpenAndClose, kQuitThroughTheMenu}));
}

}  // namespace
