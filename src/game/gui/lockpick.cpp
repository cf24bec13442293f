/*
 * Runs a puzzle of four wheels whose state sits in one game singleton, beside the sounds, texture
 * and screen it uses. Lockpick_Start builds a solved lock and scrambles it; the input functions
 * pick a wheel, start a turn or give up; Lockpick_Update advances the fade, the cursor's selection
 * and the turning wheel, then draws. A turn changes the wheel's logical rotation at once, while
 * its drawn angle catches up over later frames, and no other turn starts until it has. The result
 * stays kRunning until Lockpick_Back ends the game or the solved lock has been shown for its
 * delay.
 */
#include "game/gui/lockpick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/gui/button.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/gui/hacking.h"
#include "game/gui/window.h"
#include "game/render/paint_quad.h"
#include "game/sound/ambient_sound.h"
#include "platform/random.h"

namespace gui {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kGiveUpText = 174;
constexpr int kInterfaceClass = 3;

constexpr const char* kTexture = "art/gui/textures/lockpick.png";
constexpr const char* kStartSound = "sound/minigames/lockpick_start.wav";
constexpr const char* kBreakSound = "sound/minigames/lockpick_break.wav";
constexpr const char* kRotateSound = "sound/minigames/lockpick_rotate.wav";
constexpr const char* kGiveUpSound = "sound/minigames/lockpick_giveup.wav";
constexpr const char* kSolvedSound = "sound/minigames/lockpick_solved.wav";
constexpr const char* kMatchSound = "sound/minigames/lockpick_match.wav";

constexpr float kTints[8][3] = {{0.79f, 0.69f, 0.56f}, {0.69f, 0.79f, 0.56f}, {0.56f, 0.79f, 0.71f},
                                {0.56f, 0.73f, 0.79f}, {0.56f, 0.58f, 0.79f}, {0.77f, 0.56f, 0.79f},
                                {0.79f, 0.56f, 0.58f}, {0.79f, 0.77f, 0.56f}};

/// The resources, made on first use and released by `Lockpick_Done`.
class LockpickShared final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    lockpick::State state;
    bool made = false;
    v3d_CUtilPtr<v3d_CEngTex> texture;
    std::unique_ptr<sound::AmbientSound> wheelSound;
    std::unique_ptr<sound::AmbientSound> eventSound;
    v3d_CUtilPtr<gui::Screen> giveUpScreen;
    v3d_CUtilPtr<gui::LabelButton> giveUpButton;
    float lastCursorX = 0.0f;
    float lastCursorY = 0.0f;
    // False until the first update has stored a cursor position, so that the first reading does
    // not count as a movement.
    bool cursorKnown = false;
};

// Gives the state without making the resources; code that needs a sound, the texture or the screen
// goes through Resources instead.
LockpickShared& Shared() {
    return *base::GameSingleton<LockpickShared>::Get();
}

std::unique_ptr<sound::AmbientSound> MakeSound() {
    auto sound = std::make_unique<sound::AmbientSound>();
    sound->inMemory = true;
    sound->soundClass = kInterfaceClass;
    return sound;
}

/// Makes what is missing.
LockpickShared& Resources() {
    LockpickShared& s = Shared();
    if (s.made) return s;
    s.made = true;
    s.wheelSound = MakeSound();
    s.eventSound = MakeSound();
    s.texture = GUIRender_LoadTexture(kTexture);
    s.giveUpScreen = new gui::Screen;
    s.giveUpButton = new gui::LabelButton(gui::GetFontOfType(1), {10, 10}, {300, 50});
    s.giveUpButton->SetStyle(1);
    s.giveUpButton->SetTextId(kGiveUpText);
    s.giveUpButton->SetAlign(18);
    s.giveUpButton->SetPos({320, 408});
    s.giveUpScreen->AddChild(s.giveUpButton.Get());
    return s;
}

void PlayOn(sound::AmbientSound* sound, const char* wave) {
    if (sound == nullptr) return;
    sound->SetWave(v3d_CUtilStr(wave));
    sound->Play(0);
}

// The argument must not be 0, since it is the divisor; Lockpick_Start raises its counts for this
// reason.
int Random(int n) {
    return platform::NextRandom() % n;
}

/// The exchange of symbols across the gap with both neighbours.
void Exchange(int w) {
    // A gap of wheel w that faces a neighbour takes the neighbour's facing symbol and leaves the
    // gap there. If w has its gap on the right and wheel w + 1 holds 5 on the left, w ends with 5
    // and w + 1 with -1. Symbols are moved, not copied, so their number over the four wheels stays
    // the same. The outer wheels have a neighbour on one side only.
    auto& wheels = lockpick::GetState().wheels;
    if (w < lockpick::kWheels - 1 && wheels[w].At(lockpick::kRight) == -1) {
        wheels[w].At(lockpick::kRight) = wheels[w + 1].At(lockpick::kLeft);
        wheels[w + 1].At(lockpick::kLeft) = -1;
    }
    if (w > 0 && wheels[w].At(lockpick::kLeft) == -1) {
        wheels[w].At(lockpick::kLeft) = wheels[w - 1].At(lockpick::kRight);
        wheels[w - 1].At(lockpick::kRight) = -1;
    }
}

void BackwardMove(int w) {
    // The exchange uses the places before the turn, because At maps a place to a slot through the
    // rotation.
    Exchange(w);
    lockpick::Wheel& wheel = lockpick::GetState().wheels[w];
    // Adding 3 is a quarter turn back that stays within 0 to 3, as At needs: 0 becomes 3, where
    // subtracting 1 would give -1.
    wheel.rotation = (wheel.rotation + 3) % 4;
    wheel.angle -= kPi / 2.0f;
    // With both angles equal there is nothing to animate, so scrambling takes effect at once.
    wheel.targetAngle = wheel.angle;
}

void Turn(int w) {
    LockpickShared& s = Resources();
    lockpick::Wheel& wheel = s.state.wheels[w];
    // Chosen before anything moves: a wheel that matches now is about to lose that match, and gets
    // the break sound.
    PlayOn(s.wheelSound.get(), lockpick::MatchesBottom(w) || lockpick::MatchesTop(w) ? kBreakSound : kRotateSound);
    Exchange(w);
    // The rotation already holds the end position; Lockpick_Update brings the angle there and then
    // clears turning. Code that reads places in between sees the finished turn.
    wheel.rotation = (wheel.rotation + 1) % 4;
    wheel.targetAngle = wheel.angle + kPi / 2.0f;
    s.state.turning = w;
}

std::uint32_t Argb(float r, float g, float b, float a) {
    // Clamps before scaling, so that a channel cannot spill into its neighbour; 0.5 becomes 128.
    const auto c = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

/// Canvas (640 x 480, y up, centred) to screen fractions.
struct Canvas {
    float aspect;
    void Quad(const float (&x)[4], const float (&y)[4], float u0, float v0, float u1, float v1, std::uint32_t argb,
              int texId) const {
        render::PaintQuadCorner corners[4];
        // Corners top-left, bottom-left, bottom-right, top-right; the canvas' y runs upwards.
        const float us[4] = {u0, u0, u1, u1};
        const float vs[4] = {v0, v1, v1, v0};
        for (int i = 0; i < 4; ++i) {
            // Dividing by 240 times the aspect keeps canvas units square. At 4:3, x = 640 gives nx
            // = 1, the right edge; at 16:9 it gives 0.75, which is 0.875 of the screen width.
            const float nx = (x[i] - 320.0f) / (240.0f * aspect);
            const float ny = y[i] / 240.0f - 1.0f;
            corners[i].pos = {(nx + 1.0f) * 0.5f, (1.0f - ny) * 0.5f, 0.0f};
            corners[i].argb = argb;
            corners[i].u = us[i];
            corners[i].v = vs[i];
        }
        render::PaintQuadBatch_AddQuad(corners, texId, render::PaintPriority::kLockPick);
    }
    /// An upright square of the size centred at (cx, cy), rotated by angle.
    void Square(float cx, float cy, float w, float h, float angle, float u0, float v0, float u1, float v1,
                std::uint32_t argb, int texId) const {
        const float c = std::cos(angle), s = std::sin(angle);
        const float lx[4] = {-w / 2, -w / 2, w / 2, w / 2};
        const float ly[4] = {h / 2, -h / 2, -h / 2, h / 2};
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            x[i] = cx + lx[i] * c - ly[i] * s;
            y[i] = cy + lx[i] * s + ly[i] * c;
        }
        Quad(x, y, u0, v0, u1, v1, argb, texId);
    }
};

/// A symbol on its tinted socket.
void DrawSymbol(const Canvas& canvas, float x, float y, int symbol, float fade, int texId) {
    // A gap, or an upper symbol that does not count, is -1 and draws nothing.
    if (symbol < 0) return;
    const float* tint = kTints[symbol % 8];
    canvas.Square(x, y, 32, 32, 0, 0.5f, 0.0f, 0.75f, 0.25f, Argb(tint[0], tint[1], tint[2], fade), texId);
    canvas.Square(x, y, 32, 32, 0, 0.75f, 0.0f, 1.0f, 0.25f, Argb(1, 1, 1, fade), texId);
    // The symbols fill two columns of four cells, going down: symbol 6 lies in column 1, row 2, so
    // u = 0.25 and v = 0.5.
    const float u = static_cast<float>((symbol % 8) / 4) * 0.25f;
    const float v = static_cast<float>(symbol % 4) * 0.25f;
    canvas.Square(x, y, 26, 26, 0, u, v, u + 0.25f, v + 0.25f, Argb(1, 1, 1, fade), texId);
}

void Draw(LockpickShared& s) {
    const lockpick::State& st = s.state;
    // An aspect that is not yet positive falls back to 4:3, as Quad divides by it.
    const Canvas canvas{GuiState().proj.aspect > 0.0f ? GuiState().proj.aspect : 4.0f / 3.0f};
    const int texId = GUIRender_GetTexId(s.texture.Get());
    const float fade = st.fade;
    const float panelX[4] = {30, 30, 610, 610};
    const float panelY[4] = {380, 100, 100, 380};
    canvas.Quad(panelX, panelY, 0, 0, 0, 0, Argb(0, 0, 0, 0.15f * fade), 0);
    for (int i = 0; i < lockpick::kWheels; ++i) {
        const lockpick::Wheel& wheel = st.wheels[i];
        // The wheel centres lie at x = 128, 256, 384 and 512.
        const float x = 128.0f * static_cast<float>(i + 1);
        constexpr float y = 240.0f;
        // The marks are left out while the wheel turns: its rotation already stands at the end
        // position, so they would show a match before the wheel arrives.
        if (i != st.turning) {
            if (lockpick::MatchesBottom(i))
                canvas.Square(x, 160, 40, 80, 0, 0.75f, 0.25f, 1.25f, 0.5f, Argb(1, 1, 1, fade), texId);
            // Uses the bottom mark's cells with u reversed, which mirrors the picture left to
            // right.
            if (lockpick::MatchesTop(i))
                canvas.Square(x, 320, 40, 80, 0, 1.25f, 0.25f, 0.75f, 0.5f, Argb(1, 1, 1, fade), texId);
        }
        const bool selected = i == st.selected;
        const float grey = selected ? 1.0f : 0.9f;
        const float turn = wheel.angle - kPi / 4.0f;
        // The body in four quarters about the centre, each a quarter of the wheel's cell.
        for (int q = 0; q < 4; ++q) {
            // The quarter's centre is the point (32, 32) turned by a. At angle 0 the first quarter
            // has a = -45 degrees, which puts its centre at about (x + 45.3, y).
            const float a = turn + static_cast<float>(q) * kPi / 2.0f;
            const float ox = 32.0f * std::cos(a) - 32.0f * std::sin(a);
            const float oy = 32.0f * std::sin(a) + 32.0f * std::cos(a);
            // Quarters 0 to 3 take the upper right, upper left, lower left and lower right cell of
            // the body's picture, in the order in which their centres go round.
            const float u0 = (q == 0 || q == 3) ? 0.75f : 0.5f;
            const float v0 = (q < 2) ? 0.5f : 0.75f;
            canvas.Square(x + ox, y + oy, 64, 64, a, u0, v0, u0 + 0.25f, v0 + 0.25f, Argb(grey, grey, grey, fade),
                          texId);
        }
        if (selected) canvas.Square(x, y, 32, 32, 0, 0.5f, 0.25f, 0.75f, 0.5f, Argb(1, 1, 1, fade), texId);
        for (int k = 0; k < lockpick::kSlots; ++k) {
            // Slot k sits at place (k + rotation): places run bottom, left, top, right, so a quarter
            // turn carries each symbol on clockwise, at the corners (45, 45) of the turned body.
            const float a = -(wheel.angle + static_cast<float>(k) * kPi / 2.0f + kPi / 2.0f);
            constexpr float kRadius = 63.6396f;
            DrawSymbol(canvas, x + kRadius * std::cos(a), y + kRadius * std::sin(a),
                       wheel.slots[static_cast<std::size_t>(k)], fade, texId);
        }
        DrawSymbol(canvas, x, 140, st.lower[i], fade, texId);
        DrawSymbol(canvas, x, 340, st.upper[i], fade, texId);
    }
}

/// Serves the location's preparation of both minigames and the lock-pick's input.
class GuiMinigames final : public base::MinigamePort {
public:
    void PrepareLockpick() override { Lockpick_Init(); }
    void TearDownLockpick() override { Lockpick_Done(); }
    void PrepareHacking() override { Hacking_Init(); }
    void ReleaseHacking() override { Hacking_Release(); }
    void LockpickAction() override { Lockpick_Action(); }
    void LockpickBack() override { Lockpick_Back(); }
    void LockpickSelectLeft() override { Lockpick_SelectLeft(); }
    void LockpickSelectRight() override { Lockpick_SelectRight(); }
};

// process-wide: stateless, the port's server for the whole run
GuiMinigames g_minigames;

}  // namespace

namespace lockpick {

State& GetState() {
    return Shared().state;
}

bool MatchesBottom(int w) {
    const State& s = GetState();
    return s.wheels[w].At(kBottom) == s.lower[w];
}

bool MatchesTop(int w) {
    const State& s = GetState();
    // In mode 1 the upper symbol is -1, the same value as a gap; without the first test a gap at
    // the top would count as a match.
    return s.upper[w] != -1 && s.wheels[w].At(kTop) == s.upper[w];
}

bool IsSolved() {
    const State& s = GetState();
    for (int w = 0; w < kWheels; ++w)
        if (!MatchesBottom(w) || (s.upper[w] != -1 && !MatchesTop(w))) return false;
    return true;
}

}  // namespace lockpick

void Lockpick_ServePort() {
    base::GamePort<base::MinigamePort>::Set(&g_minigames);
}

void Lockpick_ClearPort() {
    base::GamePort<base::MinigamePort>::Clear(&g_minigames);
}

void Lockpick_Init() {
    Resources();
}

void Lockpick_Done() {
    // Only the resources go; the puzzle's state stays. Clearing made lets the next call of
    // Resources build them again.
    LockpickShared& s = Shared();
    s.wheelSound.reset();
    s.eventSound.reset();
    s.texture = nullptr;
    s.giveUpButton = nullptr;
    s.giveUpScreen = nullptr;
    s.made = false;
}

void Lockpick_Start(int mode, int n, int k, int steps) {
    LockpickShared& s = Resources();
    lockpick::State& st = s.state;
    PlayOn(s.eventSound.get(), kStartSound);
    // With one symbol, the step below that keeps neighbouring lower symbols different could not
    // find another.
    n = std::max(n, 2);
    // No filler symbols would leave nothing to draw them from.
    k = std::max(k, 1);
    for (int i = 0; i < lockpick::kWheels; ++i) {
        st.lower[i] = Random(n);
        // Neighbouring wheels get different lower symbols: with n = 4, a second 3 becomes 0.
        if (i > 0 && st.lower[i] == st.lower[i - 1]) st.lower[i] = (st.lower[i] + 1) % n;
        st.upper[i] = mode == 1 ? -1 : Random(n);
        lockpick::Wheel& wheel = st.wheels[i];
        wheel.rotation = 0;
        wheel.angle = wheel.targetAngle = 0.0f;
        const int filler = Random(k);
        const int top = mode == 1 ? Random(k) : st.upper[i];
        // At rotation 0 slots and places coincide: the wanted symbol at the bottom, a filler on
        // the left, the top symbol, and the gap on the right. Every wheel thus starts out solved.
        wheel.slots = {st.lower[i], filler, top, -1};
    }
    st.turning = -1;
    // Even with no steps the lock does not begin open, since the loop after this one goes on
    // scrambling while it is solved.
    for (int i = 0; i < steps; ++i) BackwardMove(Random(lockpick::kWheels));
    while (lockpick::IsSolved()) BackwardMove(Random(lockpick::kWheels));
    st.fade = 0.0f;
    st.result = lockpick::kRunning;
    st.solvedDelay = 1.0f;
}

int Lockpick_GetResult() {
    // Find lets a script poll without creating the singleton; before any game the answer is
    // kGivenUp, as in a fresh state.
    return base::GameSingleton<LockpickShared>::Find() != nullptr ? Shared().state.result : lockpick::kGivenUp;
}

void Lockpick_Action() {
    LockpickShared& s = Resources();
    lockpick::State& st = s.state;
    if (st.result != lockpick::kRunning) return;
    // A solved lock waits out its delay here; another turn would break it again.
    if (st.turning == -1 && lockpick::IsSolved()) return;
    if (st.selected >= 0 && st.selected < lockpick::kWheels && st.turning == -1)
        Turn(st.selected);
    else if (st.turning == -1 && s.giveUpButton && s.giveUpButton->HasFocus())
        Lockpick_Back();
}

void Lockpick_Back() {
    LockpickShared& s = Resources();
    // A lock that already matches counts as solved even if its delay has not run out.
    if (lockpick::IsSolved()) {
        s.state.result = lockpick::kSolved;
        return;
    }
    PlayOn(s.eventSound.get(), kGiveUpSound);
    s.state.result = lockpick::kGivenUp;
}

void Lockpick_SelectRight() {
    lockpick::State& st = Resources().state;
    if (st.result != lockpick::kRunning) return;
    // From no selection (-1) the first step goes to wheel 0; from wheel 3 it wraps to 0.
    st.selected = st.selected < 0 ? 0 : (st.selected + 1) % lockpick::kWheels;
}

void Lockpick_SelectLeft() {
    lockpick::State& st = Resources().state;
    if (st.result != lockpick::kRunning) return;
    st.selected = st.selected <= 0 ? lockpick::kWheels - 1 : st.selected - 1;
}

void Lockpick_Update(float t) {
    if (base::GameSingleton<LockpickShared>::Find() == nullptr) return;
    LockpickShared& s = Shared();
    lockpick::State& st = s.state;
    if (st.result != lockpick::kRunning) return;
    // The resources may have been released while the game was still running, and the sounds are
    // used next.
    Resources();
    s.wheelSound->Update(t);
    s.eventSound->Update(t);
    st.fade = std::min(1.0f, st.fade + 2.0f * t);
    // Taken before the turn is advanced, so the solved delay starts in the frame after the last
    // wheel has come to rest.
    const bool solved = st.turning == -1 && lockpick::IsSolved();
    float cx = 0.0f, cy = 0.0f;
    GUIRender_GetCursorPos(cx, cy);
    // Only a moving cursor selects; a resting one would overwrite the choice made with the select
    // functions in every frame.
    const bool moved = s.cursorKnown && (cx != s.lastCursorX || cy != s.lastCursorY);
    s.lastCursorX = cx;
    s.lastCursorY = cy;
    s.cursorKnown = true;
    if (moved && !solved) {
        const float aspect = GuiState().proj.aspect;
        // At 4:3 the factor is close to 1, so cx from -1 to 1 maps to about 0 to 640; a wider
        // display reaches beyond both ends.
        const float px = (cx * aspect * 0.7500188f + 1.0f) * 320.0f;
        const float py = (cy + 1.0f) * 240.0f;
        // The wheels' band splits into columns of 128: px = 300 gives 1.84, cut to wheel 1.
        // Outside the band the selection is -1, which lets Lockpick_Action reach the give-up
        // button.
        st.selected =
            (py > 176.0f && py < 304.0f && px > 64.0f && px < 576.0f) ? static_cast<int>((px - 64.0f) / 128.0f) : -1;
    }
    if (solved) st.selected = -1;
    if (base::Globals().prefs.controller == 1) {
        base::Globals().cursorRequest = true;
        s.giveUpScreen->Show(true);
        s.giveUpScreen->PaintScreen(t);
    }
    base::Globals().cursorRequest = true;
    if (st.turning != -1) {
        lockpick::Wheel& wheel = st.wheels[st.turning];
        // One full turn a second, so a quarter takes 0.25 seconds.
        wheel.angle += 2.0f * kPi * t;
        if (wheel.angle >= wheel.targetAngle) {
            // Drops the overshoot of the last step, so that the wheel rests exactly on a quarter.
            wheel.angle = wheel.targetAngle;
            const int turned = st.turning;
            st.turning = -1;
            if (lockpick::IsSolved())
                PlayOn(s.eventSound.get(), kSolvedSound);
            else if (lockpick::MatchesBottom(turned) || lockpick::MatchesTop(turned))
                PlayOn(s.eventSound.get(), kMatchSound);
        }
    }
    Draw(s);
    // The lock stays on display for its delay before a polling script sees kSolved.
    if (solved) {
        st.solvedDelay -= t;
        if (st.solvedDelay < 0.0f) st.result = lockpick::kSolved;
    }
}

}  // namespace gui
