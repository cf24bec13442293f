/// The lock-pick minigame: four turning wheels, each with four slots holding symbols or one gap. Turning
/// a wheel a quarter passes a symbol across the gap to or from its neighbours; the lock opens when every
/// wheel shows its lower symbol at the bottom (and, in mode 0, its upper symbol at the top).
///
/// It has no actor: its state is process-wide (a game singleton). A location with "lockpick_game"
/// prepares it through `Minigames()` (game/base/ports.h), which this file serves, a script starts it
/// (`Lockpick_Start`) and polls `Lockpick_GetResult`, the interface renderer's paint steps and draws it
/// (`Lockpick_Update`), and the minigame input component sends the player's input. Its resources (the
/// atlas "art/gui/textures/lockpick.png", two interface-class sounds and the give-up screen with GUI text
/// 174) are made on first use as well, so a start or input in a location that never prepared it is safe.
/// Random numbers come from platform/random.h, so a seeded lock repeats. The quads go to the paint-quad
/// batches at the lock-pick's priority, on a 640 x 480 canvas with y upwards centred on wider displays.
/// Main thread only.
#pragma once

#include <array>

namespace gui {

namespace lockpick {

inline constexpr int kWheels = 4;
inline constexpr int kSlots = 4;
/// Places of a wheel.
inline constexpr int kBottom = 0, kLeft = 1, kTop = 2, kRight = 3;
/// Results.
inline constexpr int kRunning = 0, kSolved = 1, kGivenUp = 2;

struct Wheel {
    int rotation = 0;
    float angle = 0.0f;
    float targetAngle = 0.0f;
    /// A symbol 0..7 per slot, -1 for the gap.
    std::array<int, kSlots> slots{-1, -1, -1, -1};

    /// The symbol at the place.
    int At(int place) const noexcept { return slots[static_cast<std::size_t>((place - rotation + 4) % 4)]; }
    int& At(int place) noexcept { return slots[static_cast<std::size_t>((place - rotation + 4) % 4)]; }
};

struct State {
    std::array<Wheel, kWheels> wheels;
    std::array<int, kWheels> lower{};
    std::array<int, kWheels> upper{};
    int selected = 0;
    int turning = -1;
    int result = kGivenUp;
    float fade = 0.0f;
    float solvedDelay = 1.0f;
};

/// The puzzle's state, for tests and the paint.
State& GetState();
/// Where the wheel matches at its bottom place, or at its top place when the top counts.
bool MatchesBottom(int wheel);
bool MatchesTop(int wheel);
bool IsSolved();

}  // namespace lockpick

/// Sets and clears the server of `Minigames()` (both puzzles' preparation and the lock-pick's input);
/// the interface renderer serves it while it lives.
void Lockpick_ServePort();
void Lockpick_ClearPort();
/// Makes the resources (again after `Lockpick_Done`).
void Lockpick_Init();
/// Releases the resources.
void Lockpick_Done();
/// A new lock: mode 1 counts only the bottom places; n symbols (at least 2), k filler symbols, steps
/// scrambling moves.
void Lockpick_Start(int mode, int symbolCount, int fillerCount, int scrambleSteps);
/// One frame of the running game: steps and draws; nothing unless it runs.
void Lockpick_Update(float frameTime);
void Lockpick_Action();
void Lockpick_Back();
void Lockpick_SelectLeft();
void Lockpick_SelectRight();
/// 0 running, 1 solved, 2 given up or not running.
int Lockpick_GetResult();

}  // namespace gui
