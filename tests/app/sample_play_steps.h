// The sample's own steps for the plays of the real program (play_harness.h): what its log tells, where
// its pictures show what, how its sound is judged, and the rows that every play of it shares: the main
// menu at start and a new game into the courtyard, and the quit through the in-game menu. The pictures
// are the stored preferences' window (stored_prefs.h), 800 x 600.
#pragma once

#include "ambience_sounds.h"
#include "play_harness.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// What the log tells

/// The last resource of the main menu's location, and the request for the first location, which a new
/// game and the load of a save make.
constexpr const char* kMenuBuilt =
    "Loading standard position generation resource \"data/config/client/menu/menu.pth\".";
constexpr const char* kLocationAsked = "Loading \"data/config/client/level.cdr\"";

// Where to look

/// With the figure a few metres from the door, the camera behind it sees the doorway in the middle
/// of the picture, above the figure's head, and the courtyard's west wall to the left of it.
constexpr Region kDoorway{kWidth / 2 - 20, 228, 40, 34};
constexpr Region kWallBeside{290, 240, 40, 40};
/// The floor at the bottom of the picture, away from the video on the west wall and its mirror in the
/// pool.
constexpr Region kFloor{0, kHeight * 3 / 4, kWidth, kHeight / 4};
/// The top fifth of the picture, where the main menu's logo stands.
constexpr Region kTop{0, 0, kWidth, kHeight / 5};
/// The in-game menu's "Quit game", the sixth of its buttons in a column down the middle.
constexpr Region kQuitButton{kWidth * 2 / 5, 168 + 5 * 44, kWidth / 5, 36};

// How a picture is read

/// The logo's gold, and the lit button's: bright, red over green over blue by a wide margin.
bool Gold(const std::array<int, 3>& c) {
    return c[0] > 170 && c[0] > c[1] + 10 && c[1] > c[2] + 40;
}
/// Whether the doorway shows the side room, lit by its lantern: brighter than the wall beside it, and
/// not the door's wood, which is orange-brown (blue below half its red).
bool DoorwayOpen(const Bmp& bmp) {
    const auto doorway = MeanColour(bmp, kDoorway);
    const auto wall = MeanColour(bmp, kWallBeside);
    return doorway[0] > wall[0] + 20 && doorway[2] > 0.5 * doorway[0];
}
/// Whether the picture has stopped fading: the loading screen fades out over the game with the screen
/// fader, its black veil with it, by a tenth or more of the way between two looks; a picture that has
/// faded in changes only where something moves.
bool Steady(const Bmp& now, const Bmp& before) {
    if (before.width != now.width || before.height != now.height) return false;
    const double a = Brightness(before, kFloor);
    const double b = Brightness(now, kFloor);
    return std::abs(b - a) < 0.01 * std::max(a, b);
}

// How the sound is judged

/// Whether every half second between the two times of the recording is above the floor of the
/// courtyard's quietest ambience: the sound never stops.
inline bool SoundsThroughout(const sound_check::Recording& heard, double from, double to) {
    for (double t = from; t + 0.5 <= to; t += 0.5) {
        if (sound_check::Rms(heard, t, t + 0.5) <= 0.005) return false;
    }
    return true;
}
/// The door's squeal stands out of the ambience at its pitch by far more than this; the ambience
/// alone, near this.
constexpr double kSqueal = 30;

// What a row awaits on screen

const ScreenTest kMainMenu{"the main menu's logo whole across the top, over its scene",
                           [](const Bmp& b, const PlayRun&) {
                               return Count(b, kTop, Gold) > 2500 && Count(b, {0, 0, kWidth, 2}, Gold) == 0 &&
                                      Spread(b, {kWidth / 4, kHeight / 2, kWidth / 2, kHeight / 2}) > 10.0;
                           }};
const ScreenTest kFirstPicture{
    "the courtyard faded in, steady, with no menu over it, the door shut or behind the figure",
    [](const Bmp& b, const PlayRun& run) {
        return Brightness(b) > 30.0 && Steady(b, run.Previous()) && Count(b, kTop, Gold) < 500 && !DoorwayOpen(b);
    }};
const ScreenTest kQuitLit{"the in-game menu's \"Quit game\" lit as the focus is",
                          [](const Bmp& b, const PlayRun&) { return Count(b, kQuitButton, Gold) > 200; }};

// The rows every play shares

// clang-format off
/// From the start to the new game's first picture, kept as "start".
const PlayStep kOpening[] = {
    {"the main menu at start", Start(), {.log = kMenuBuilt, .screen = &kMainMenu}, 120, "menu"},
    // Return on the start prompt, then on "New game", the first button without a save.
    {"a new game from the main menu", Again(Tap("Return"), 1000), {.log = kLocationAsked}, 120},
    {"the new game's first picture", {}, {.screen = &kFirstPicture}, 120, "start"},
};
/// The in-game menu opens on the button chosen last: up to "Resume" (up from it stays there), then
/// five down to "Quit game", which asks first: "Save", "Yes", "Back".
const PlayStep kQuitThroughTheMenu[] = {
    {"Escape's in-game menu, on its Quit game", Tap("Escape Up Up Up Up Up Down Down Down Down Down"),
     {.screen = &kQuitLit}, 60},
    {"the quit's question answered yes: the end", Tap("Return Right Return"), {.ends = true}, 60},
};
// clang-format on

}  // namespace
