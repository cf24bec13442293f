/*
 * Runs a timed puzzle in which the player finds cipher symbols in a changing grid. Start copies
 * the parameters into running values, draws the cipher and deals the grid; Action then counts the
 * timers down, alters the grid, ages the links and ends in Draw. Input moves the cursor or calls
 * Pick, which links a cipher slot to a cell, and the puzzle is solved when all slots are linked at
 * once. Cells go by a linear index, row * width + column, which m_cipherCell stores; m_grid must
 * be reached through CellOf or Index. Texture and sound are shared through a game singleton.
 */
#include "game/gui/hacking.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/gui/gui_render.h"
#include "game/render/paint_quad.h"
#include "game/sound/ambient_sound.h"
#include "platform/random.h"

namespace gui {

namespace {

constexpr const char* kTexture = "art/gui/textures/hacking_symbols.png";
constexpr const char* kMoveSound = "sound/symbol_puzzle/move_cursor.wav";
constexpr const char* kWrongSound = "sound/symbol_puzzle/wrong.wav";
constexpr const char* kCorrectSound = "sound/symbol_puzzle/correct.wav";
constexpr const char* kCompletionSound = "sound/symbol_puzzle/completion.wav";
constexpr const char* kResetSound = "sound/symbol_puzzle/reset_positions.wav";
constexpr int kInterfaceClass = 3;
// Three layers with four shapes each: 4 * 4 * 4 symbols, which Draw takes apart again.
constexpr int kSymbols = 64;

// Cells of the symbol texture (u, v from the top-left; 0.125 a cell): the symbol layers in rows 0 to
// 2, columns 0 to 3; the time-bar square, the grid line and the link band in row 0 from column 4; the
// glow over the lower-right quarter.
constexpr float kCell = 0.125f;
constexpr float kBarU = 0.5f, kLineU = 0.625f, kLinkU = 0.75f;

// Outlives the actor, which it merely watches; the texture and the sound stay until
// Hacking_Release.
class HackingShared final : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
public:
    v3d_CUtilEye<Hacking> current;
    v3d_CUtilPtr<v3d_CEngTex> texture;
    std::unique_ptr<sound::AmbientSound> sound;
    bool made = false;
};

HackingShared& Shared() {
    return *base::GameSingleton<HackingShared>::Get();
}

void MakeResources() {
    HackingShared& s = Shared();
    if (s.made) return;
    // Set before loading, so a texture that fails to load is not tried again on each step.
    s.made = true;
    s.texture = GUIRender_LoadTexture(kTexture);
    s.sound = std::make_unique<sound::AmbientSound>();
    s.sound->inMemory = true;
    s.sound->soundClass = kInterfaceClass;
}

float Fraction() {
    return static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
}

// Needs n above 0. Cell counts meet this because Start clamps both grid sides to at least 1.
int Random(int n) {
    return platform::NextRandom() % n;
}

/// For each position from the second on, a swap with a random position up to it.
template <class T>
void Shuffle(T* items, int count) {
    // The draw includes i itself, so an item may stay in place, as an even shuffle needs. A count
    // of 0 or 1 does nothing.
    for (int i = 1; i < count; ++i) std::swap(items[i], items[Random(i + 1)]);
}

// Alpha is clamped and rounded, so 0.5 becomes 128; the colour parts are not and must lie within 0
// to 255.
std::uint32_t Argb(int r, int g, int b, float a) {
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    return (alpha << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace

Hacking::~Hacking() {
    // Looks the singleton up without asking for a new one, and clears the entry just when it is
    // this actor, so another that has taken over stays current.
    if (HackingShared* s = base::GameSingleton<HackingShared>::Find(); s != nullptr && s->current.Get() == this)
        s->current = nullptr;
}

Hacking* Hacking::Current() noexcept {
    HackingShared* s = base::GameSingleton<HackingShared>::Find();
    return s != nullptr ? s->current.Get() : nullptr;
}

void Hacking::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    // The actor set up last becomes the current one.
    Shared().current = this;
    m_grid.fill(-1);
}

void Hacking::DoneActor() {
    if (Shared().current.Get() == this) Shared().current = nullptr;
    v3d_CFrmActor::DoneActor();
}

void Hacking::EnsureResources() {
    MakeResources();
}

void Hacking::PlaySound(const char* wave) {
    MakeResources();
    // One sound object plays all the puzzle's effects, so a new effect takes over the wave of the
    // one before.
    sound::AmbientSound* sound = Shared().sound.get();
    if (sound == nullptr) return;
    sound->SetWave(v3d_CUtilStr(wave));
    sound->Play(0);
}

// Takes a linear index, not a storage one. Free slots hold -1, which matches no cell.
bool Hacking::IsLinkedCell(int linear) const noexcept {
    for (int i = 0; i < m_n; ++i)
        if (m_cipherCell[static_cast<std::size_t>(i)] == linear) return true;
    return false;
}

void Hacking::Start() {
    EnsureResources();
    // The script's values index fixed arrays and divide: keep them inside the grid's bounds.
    m_w = std::clamp(params.fieldWidth, 1, kMaxWidth);
    m_h = std::clamp(params.fieldHeight, 1, kMaxHeight);
    // Also limited by the number of cells, so that a small grid has room for the whole cipher.
    m_n = std::clamp(params.cipherCount, 1, std::min(kMaxCiphers, m_w * m_h));
    m_cx = m_cy = 0;
    m_stepX = m_stepY = 0;
    m_repeat = -1.0f;
    m_completionTime = 0.0f;
    m_remaining = params.timeLimit;
    m_current = 0;
    m_completed = false;
    m_fillTimer = 1.0f / params.fillFrequency;
    m_shiftFreq = params.shiftFrequency;
    m_mutateFreq = params.mutateFrequency;
    m_refreshFreq = params.refreshFrequency;
    m_density = params.matrixDensity;
    // The first delay is the mean period shifted by up to half a second either way: a frequency of
    // 0.5 gives 1.5 to 2.5 seconds. Later delays, set in Action, scale with the period instead and
    // would be 1 to 3 seconds.
    m_shiftTimer = Fraction() - 0.5f + 1.0f / m_shiftFreq;
    m_mutateTimer = Fraction() - 0.5f + 1.0f / m_mutateFreq;
    m_refreshTimer = Fraction() - 0.5f + 1.0f / m_refreshFreq;
    m_result = kRunning;
    for (int i = 0; i < m_n; ++i) {
        // Links must be cleared before ResetGrid, which leaves linked cells untouched.
        m_cipherCell[static_cast<std::size_t>(i)] = -1;
        int symbol = 0;
        bool taken = true;
        // Draws again until the symbol differs from the earlier ones. Pick and Mutate rely on
        // this: a symbol belongs to one slot at most.
        while (taken) {
            symbol = Random(kSymbols);
            taken = std::find(m_cipher.begin(), m_cipher.begin() + i, symbol) != m_cipher.begin() + i;
        }
        m_cipher[static_cast<std::size_t>(i)] = symbol;
    }
    m_grid.fill(-1);
    ResetGrid();
    SetActorState(v3d_FrmActorState::Active);
}

// Deals the cipher's symbols plus random ones to cells in random order and empties the rest. With
// 48 cells, density 0.5 and 5 cipher slots, 24 symbols are dealt, 19 of them random.
void Hacking::ResetGrid() {
    const int cells = m_w * m_h;
    const float wanted = static_cast<float>(cells) * m_density;
    // Compared as floats first, so a density that has grown large is not cast to an int it may not
    // fit.
    int n = wanted >= static_cast<float>(cells) ? cells : static_cast<int>(wanted);
    // Fills raise the density: never more symbols than cells.
    n = std::min(std::max(n, m_n), cells);
    std::array<int, kMaxWidth * kMaxHeight> symbols{};
    std::array<int, kMaxWidth * kMaxHeight> order{};
    for (int i = 0; i < n; ++i)
        symbols[static_cast<std::size_t>(i)] = i < m_n ? m_cipher[static_cast<std::size_t>(i)] : Random(kSymbols);
    Shuffle(symbols.data(), n);
    for (int i = 0; i < cells; ++i) order[static_cast<std::size_t>(i)] = i;
    Shuffle(order.data(), cells);
    for (int k = 0; k < cells; ++k) {
        const int linear = order[static_cast<std::size_t>(k)];
        // A linked cell keeps its symbol, so its link still points at what was picked; the symbol
        // dealt to it is dropped.
        if (IsLinkedCell(linear)) continue;
        m_grid[static_cast<std::size_t>(CellOf(linear))] = k < n ? symbols[static_cast<std::size_t>(k)] : -1;
    }
}

void Hacking::Move(int dx, int dy, bool keepOtherAxis) {
    // Adding the width keeps the remainder from going negative: a step left from column 0 of 8
    // gives (0 - 1 + 8) % 8 = 7.
    m_cx = (m_cx + dx + m_w) % m_w;
    m_cy = (m_cy + dy + m_h) % m_h;
    // Keys keep the other axis, so two held keys repeat diagonally; the stick clears it and
    // repeats along one axis.
    if (dx != 0 || !keepOtherAxis) m_stepX = dx;
    if (dy != 0 || !keepOtherAxis) m_stepY = dy;
    // A held direction waits a quarter of a second before its first repeat; Action then uses 0.1.
    m_repeat = 0.25f;
    PlaySound(kMoveSound);
}

void Hacking::Pick() {
    if (m_result != kRunning || m_completed) return;
    const int linear = m_cy * m_w + m_cx;
    const int symbol = m_grid[static_cast<std::size_t>(Index(m_cx, m_cy))];
    // Picking an empty cell costs nothing.
    if (symbol < 0) return;
    if (symbol != m_cipher[static_cast<std::size_t>(m_current)]) {
        // This may take the time below zero; the failure is left to the next Action.
        m_remaining -= params.incorrectSymbolPenalty;
        PlaySound(kWrongSound);
        return;
    }
    // The bonus cannot lift the time over the limit: 58 seconds plus 5 with a limit of 60 gives
    // 60.
    m_remaining = std::min(m_remaining + params.timeBonus, params.timeLimit);
    m_cipherCell[static_cast<std::size_t>(m_current)] = linear;
    m_durability[static_cast<std::size_t>(m_current)] =
        params.linkDurabilityMin + Fraction() * (params.linkDurabilityMax - params.linkDurabilityMin);
    m_shiftFreq += params.deltaSfCount;
    m_mutateFreq += params.deltaMfCount;
    m_refreshFreq += params.deltaRfCount;
    // Moves on to the next free slot, wrapping round, so slots whose links broke come up again.
    // With four slots, 2 just linked and only 1 free, it passes 3 and 0 and stops at 1. The bound
    // on steps ends it when none is free.
    for (int step = 0; step < m_n && m_cipherCell[static_cast<std::size_t>(m_current)] != -1; ++step)
        m_current = (m_current + 1) % m_n;
    bool all = true;
    for (int i = 0; i < m_n; ++i) all = all && m_cipherCell[static_cast<std::size_t>(i)] != -1;
    if (all) {
        // The result stays kRunning here; Action sets kSolved after the closing fade.
        m_completed = true;
        PlaySound(kCompletionSound);
    } else {
        PlaySound(kCorrectSound);
    }
}

// Exchanges a random cell with its right-hand neighbour. An empty cell may take part, so symbols
// also drift into gaps.
void Hacking::Swap() {
    const int cells = m_w * m_h;
    const auto allowed = [&](int c) {
        // The last column has no right neighbour: in a grid 8 wide, cell 7 + 1 is already the next
        // row.
        if (c % m_w == m_w - 1) return false;
        if (IsLinkedCell(c) || IsLinkedCell(c + 1)) return false;
        // Two equal cells, empty ones included, would show no change.
        return m_grid[static_cast<std::size_t>(CellOf(c))] != m_grid[static_cast<std::size_t>(CellOf(c + 1))];
    };
    // Makes sure that an allowed cell exists, or the random search below would never end.
    bool any = false;
    for (int c = 0; c < cells && !any; ++c) any = allowed(c);
    if (!any) return;
    int c = Random(cells);
    while (!allowed(c)) c = Random(cells);
    std::swap(m_grid[static_cast<std::size_t>(CellOf(c))], m_grid[static_cast<std::size_t>(CellOf(c + 1))]);
}

void Hacking::Mutate() {
    const int cells = m_w * m_h;
    // Empty and linked cells are left alone: filling gaps is the fill timer's work, and a link
    // needs its symbol to stay.
    const auto allowed = [&](int c) { return m_grid[static_cast<std::size_t>(CellOf(c))] >= 0 && !IsLinkedCell(c); };
    bool any = false;
    for (int c = 0; c < cells && !any; ++c) any = allowed(c);
    if (!any) return;
    int c = Random(cells);
    while (!allowed(c)) c = Random(cells);
    int& symbol = m_grid[static_cast<std::size_t>(CellOf(c))];
    const bool cipher = std::find(m_cipher.begin(), m_cipher.begin() + m_n, symbol) != m_cipher.begin() + m_n;
    if (cipher) {
        // The last findable copy of a cipher stays: another cell in another row and column must hold it.
        bool elsewhere = false;
        for (int o = 0; o < cells && !elsewhere; ++o)
            elsewhere =
                o % m_w != c % m_w && o / m_w != c / m_w && m_grid[static_cast<std::size_t>(CellOf(o))] == symbol;
        if (!elsewhere) return;
    }
    symbol = Random(kSymbols);
}

void Hacking::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Hacking> kRows[] = {
        {"show", [](Hacking& self, v3d_FrmCaller) { self.Start(); }},
        {"hide", [](Hacking& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Deactive); }},
        {"hacking_action", [](Hacking& self, v3d_FrmCaller) { self.Pick(); }},
        {"hacking_back", [](Hacking& self, v3d_FrmCaller) { self.Abandon(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void Hacking::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<Hacking, int> kRows[] = {
        {"left_click",
         [](Hacking& self, v3d_FrmCaller, int value) {
             if (value == 0) return;
             float x = 0.0f, y = 0.0f;
             GUIRender_GetCursorPos(x, y);
             // Maps the pointer to a centred layout 640 wide whatever the aspect. At 16:9 a
             // pointer at x 0.75 gives about 640, the right edge of the layout; x 0 gives 320.
             const float px = (x * GuiState().proj.aspect * 0.7500188f + 1.0f) * 320.0f;
             const float py = (y + 1.0f) * 240.0f;
             // Cells are 34 units, so 17 for each column centres the grid, and it sits 10 units
             // above the middle. A grid of 8 by 6 starts at (184, 128). Action and Draw use the
             // same figures and must change with these.
             const float x0 = 320.0f - 17.0f * static_cast<float>(self.m_w);
             const float y0 = 240.0f - 17.0f * static_cast<float>(self.m_h) - 10.0f;
             const float column = std::floor((px - x0) / 34.0f), row = std::floor((py - y0) / 34.0f);
             // Tested as floats and negated, so a value that is not a number is also refused
             // before the casts.
             if (!(column >= 0.0f && row >= 0.0f && column < static_cast<float>(self.m_w) &&
                   row < static_cast<float>(self.m_h)))
                 return;
             self.m_cx = static_cast<int>(column);
             self.m_cy = static_cast<int>(row);
             self.Pick();
         }},
        {"right_click", [](Hacking&, v3d_FrmCaller, int) {}},
        {"middle_click", [](Hacking&, v3d_FrmCaller, int) {}},
        {"hacking_key_up",
         [](Hacking& self, v3d_FrmCaller, int value) {
             // A press moves at once and holds the direction; a release clears this axis and
             // leaves the other held.
             if (value != 0)
                 self.Move(0, -1, true);
             else
                 self.m_stepY = 0;
         }},
        {"hacking_key_down",
         [](Hacking& self, v3d_FrmCaller, int value) {
             if (value != 0)
                 self.Move(0, 1, true);
             else
                 self.m_stepY = 0;
         }},
        {"hacking_key_left",
         [](Hacking& self, v3d_FrmCaller, int value) {
             if (value != 0)
                 self.Move(-1, 0, true);
             else
                 self.m_stepX = 0;
         }},
        {"hacking_key_right",
         [](Hacking& self, v3d_FrmCaller, int value) {
             if (value != 0)
                 self.Move(1, 0, true);
             else
                 self.m_stepX = 0;
         }},
    };
    const auto* row = v3d_FrmFindCmd<v3d_FrmCmdRow<Hacking, int>>(kRows, cmd);
    if (row == nullptr) {
        v3d_CFrmActor::callInt(info, sender, cmd, param);
        return;
    }
    // Once the puzzle has ended, the commands of the table are still taken here but do nothing;
    // unknown ones have gone to the base class.
    if (m_result == kRunning) row->run(*this, {info, sender}, param);
}

void Hacking::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    static constexpr v3d_FrmCmdRow<Hacking, float> kRows[] = {
        {"hacking_vel_pos_x", [](Hacking& self, v3d_FrmCaller, float value) { self.Steer(true, value); }},
        {"hacking_vel_pos_y", [](Hacking& self, v3d_FrmCaller, float value) { self.Steer(false, value); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void Hacking::Steer(bool horizontal, float param) {
    if (m_result != kRunning) return;
    // The stick counts as pushed beyond 0.8: 0.85 gives 1, while -0.5 gives 0 and lets go.
    const int dir = param < -0.8f ? -1 : param > 0.8f ? 1 : 0;
    int& held = horizontal ? m_stepX : m_stepY;
    if (dir == 0) {
        held = 0;
        return;
    }
    // Further reports of a stick held the same way do not move the cursor; the timer in Action
    // repeats it.
    if (held == dir) return;
    if (horizontal)
        Move(dir, 0, false);
    else
        Move(0, dir, false);
}

void Hacking::Action(float t) {
    // A step of no time changes nothing and draws nothing.
    if (t == 0.0f) return;
    const v3d_CFrmActorHold hold(this);
    EnsureResources();
    if (sound::AmbientSound* sound = Shared().sound.get()) sound->Update(t);
    m_clock += t;
    // The rates drift with time played as well as with correct picks. A changed rate counts from
    // the next delay on, as running timers are not adjusted.
    m_shiftFreq += params.deltaSfTime * t;
    m_mutateFreq += params.deltaMfTime * t;
    m_refreshFreq += params.deltaRfTime * t;
    m_fillTimer -= t;
    m_shiftTimer -= t;
    m_mutateTimer -= t;
    m_refreshTimer -= t;
    // After completion the countdown stops and the links no longer age, while the picture fades
    // for a second and the result follows at 1.5.
    if (m_completed) {
        m_completionTime += t;
        if (m_completionTime > 1.5f) m_result = kSolved;
    } else {
        m_remaining -= t;
        if (m_remaining < 0.0f) {
            // Written into params, so the next Start takes up the changed values: with an increase
            // of 0.2 a minimum durability of 10 becomes 12.
            params.timeLimit += params.timeLimitIncrease;
            params.linkDurabilityMin *= 1.0f + params.linkDurabilityIncrease;
            params.linkDurabilityMax *= 1.0f + params.linkDurabilityIncrease;
            m_result = kFailed;
            SetActorState(v3d_FrmActorState::Deactive);
            return;
        }
    }
    // A negative value means that no repeat is pending. If nothing is held when it runs out, it
    // stays negative until the next Move. Repeated steps play no sound.
    if (m_repeat >= 0.0f) {
        m_repeat -= t;
        if (m_repeat < 0.0f && (m_stepX != 0 || m_stepY != 0)) {
            m_cx = (m_cx + m_stepX + m_w) % m_w;
            m_cy = (m_cy + m_stepY + m_h) % m_h;
            m_repeat = 0.1f;
        }
    }
    base::Globals().cursorRequest = true;
    float x = 0.0f, y = 0.0f;
    GUIRender_GetCursorPos(x, y);
    // The pointer takes the cursor just when it has moved, so a resting pointer does not undo the
    // keys. The first step has no earlier position to compare with.
    if (m_cursorKnown && (x != m_lastCursorX || y != m_lastCursorY)) {
        const float px = (x * GuiState().proj.aspect * 0.7500188f + 1.0f) * 320.0f;
        const float py = (y + 1.0f) * 240.0f;
        const float column = std::floor((px - (320.0f - 17.0f * static_cast<float>(m_w))) / 34.0f);
        const float row = std::floor((py - (240.0f - 17.0f * static_cast<float>(m_h) - 10.0f)) / 34.0f);
        if (column >= 0.0f && row >= 0.0f && column < static_cast<float>(m_w) && row < static_cast<float>(m_h)) {
            m_cx = static_cast<int>(column);
            m_cy = static_cast<int>(row);
        }
    }
    m_lastCursorX = x;
    m_lastCursorY = y;
    m_cursorKnown = true;
    const int cells = m_w * m_h;
    if (m_fillTimer < 0.0f) {
        const int start = Random(cells);
        // Fills the first empty cell from a random start, wrapping round; a full grid stays as it
        // is.
        for (int i = 0; i < cells; ++i) {
            int& cell = m_grid[static_cast<std::size_t>(CellOf((start + i) % cells))];
            if (cell >= 0) continue;
            cell = Random(kSymbols);
            // Carries the added symbol over to the next ResetGrid, which deals by density.
            m_density += 1.0f / 64.0f;
            break;
        }
        m_fillTimer = 1.0f / params.fillFrequency;
    }
    // Each timer is set again from its present rate, spread from half to one and a half periods.
    if (m_shiftTimer < 0.0f) {
        m_shiftTimer = (Fraction() + 0.5f) / m_shiftFreq;
        Swap();
    }
    if (m_mutateTimer < 0.0f) {
        m_mutateTimer = (Fraction() + 0.5f) / m_mutateFreq;
        Mutate();
    }
    if (m_refreshTimer < 0.0f) {
        m_refreshTimer = (Fraction() + 0.5f) / m_refreshFreq;
        ResetGrid();
        PlaySound(kResetSound);
    }
    // A link that runs out frees its slot and costs time. The current slot stays as it is; Pick
    // comes back to the freed one later.
    for (int i = 0; i < m_n && !m_completed; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_cipherCell[k] == -1) continue;
        m_durability[k] -= t;
        if (m_durability[k] < 0.0f) {
            m_cipherCell[k] = -1;
            m_remaining -= params.brokenLinkPenalty;
        }
    }
    Draw();
}

void Hacking::Draw() {
    HackingShared& s = Shared();
    v3d_CEngTex* tex = s.texture.Get();
    GuiRenderState& gs = GuiState();
    // Falls back to 4:3 while no valid aspect is known, as the width below is derived from it.
    const float aspect = gs.proj.aspect > 0.0f ? gs.proj.aspect : 4.0f / 3.0f;
    // Widens the virtual screen to the display and centres a 640 layout in it: at 16:9 the width
    // is about 853 and the shift about 107. The shared state keeps these values after the drawing.
    gs.refWidth = aspect * 480.0f;
    gs.refHeight = 480.0f;
    const float shift = (aspect * 480.0f - 640.0f) / 2.0f;
    const float x0 = 320.0f - 17.0f * static_cast<float>(m_w) + shift;
    const float y0 = 240.0f - 17.0f * static_cast<float>(m_h) - 10.0f;
    const float fade = std::max(0.0f, 1.0f - m_completionTime);
    // Reads the id as three base-4 digits, one for each texture row, and draws the layers over
    // each other. Id 27 takes column 3 in row 0, column 2 in row 1 and column 1 in row 2.
    const auto symbol = [&](int id, float x, float y, float size, std::uint32_t argb) {
        for (int i = 0; i < 3; ++i) {
            const float u = static_cast<float>((id >> (2 * i)) % 4) * kCell;
            const float v = static_cast<float>(i) * kCell;
            GUIRender_DrawTexturedRect(tex, x, y, size, size, u, v, u + kCell, v + kCell, argb, 0.0f);
        }
    };
    // Time bar.
    const float segment = params.timeLimit / 16.0f;
    // The full limit makes 16 squares. With a limit of 64 and 30 seconds left, 30 / 4 = 7.5 gives
    // 8 squares, the last at half strength.
    if (segment > 0.0f && m_remaining > 0.0f) {
        const int squares = static_cast<int>(std::ceil(m_remaining / segment));
        for (int i = 0; i < squares && i < 64; ++i) {
            const float filled = i == squares - 1 ? m_remaining / segment - static_cast<float>(i) : 1.0f;
            GUIRender_DrawTexturedRect(tex, 48.0f + 34.0f * static_cast<float>(i) + shift, 36.0f, 32.0f, 32.0f, kBarU,
                                       0.0f, kBarU + kCell, kCell, Argb(255, 255, 255, filled * fade), 0.0f);
        }
    }
    // Grid lines between the cells and separators between the cipher slots.
    for (int c = 0; c <= m_w; ++c)
        GUIRender_DrawTexturedRect(tex, x0 + 34.0f * static_cast<float>(c) - 1.0f, y0, 2.0f,
                                   34.0f * static_cast<float>(m_h), kLineU, 0.0f, kLineU + kCell, kCell,
                                   Argb(127, 127, 255, 0.5f * fade), 0.0f);
    for (int r = 0; r <= m_h; ++r)
        GUIRender_DrawTexturedRect(tex, x0, y0 + 34.0f * static_cast<float>(r) - 1.0f, 34.0f * static_cast<float>(m_w),
                                   2.0f, kLineU, 0.0f, kLineU + kCell, kCell, Argb(127, 127, 255, 0.5f * fade), 0.0f);
    for (int i = 0; i <= kMaxCiphers; ++i)
        GUIRender_DrawTexturedRect(tex, 144.0f + 50.0f * static_cast<float>(i) - 1.0f + shift, 390.0f, 2.0f, 52.0f,
                                   kLineU, 0.0f, kLineU + kCell, kCell, Argb(127, 127, 255, 0.5f * fade), 0.0f);
    // Cursor glow.
    const float glow = std::sin(10.0f * m_clock) * 0.25f + 0.65f;
    // The glow is 180 wide, so 2 - 75 + 90 puts its middle at 17, the centre of the cell. Its
    // strength swings between 0.4 and 0.9.
    GUIRender_DrawTexturedRect(tex, x0 + 34.0f * static_cast<float>(m_cx) + 2.0f - 75.0f,
                               y0 + 34.0f * static_cast<float>(m_cy) + 2.0f - 75.0f, 180.0f, 180.0f, 0.5f, 0.5f, 1.0f,
                               1.0f, Argb(255, 255, 255, glow * fade), 0.0f);
    for (int r = 0; r < m_h; ++r)
        for (int c = 0; c < m_w; ++c) {
            const int id = m_grid[static_cast<std::size_t>(Index(c, r))];
            if (id < 0) continue;
            const bool cursor = c == m_cx && r == m_cy;
            symbol(id, x0 + 34.0f * static_cast<float>(c) + 2.0f, y0 + 34.0f * static_cast<float>(r) + 2.0f, 32.0f,
                   cursor ? Argb(255, 255, 255, fade) : Argb(127, 127, 255, fade));
        }
    for (int i = 0; i < m_n; ++i) {
        const bool current = i == m_current && !m_completed;
        symbol(m_cipher[static_cast<std::size_t>(i)], 145.0f + 50.0f * static_cast<float>(i) + shift, 392.0f, 48.0f,
               current ? Argb(255, 255, 255, fade) : Argb(127, 127, 255, 0.3f * fade));
        const int cell = m_cipherCell[static_cast<std::size_t>(i)];
        // A free slot has no band. The strength below is measured against the minimum durability:
        // with a minimum of 10 a link stays at full strength until 10 seconds are left and is at
        // half with 5.
        if (cell < 0) continue;
        // The link: a band from the cipher slot to its cell's centre, as strong as the link's life.
        const float strength = std::min(1.0f, m_durability[static_cast<std::size_t>(i)] / params.linkDurabilityMin);
        const float ax = 170.0f + 50.0f * static_cast<float>(i) + shift, ay = 417.0f;
        // Takes the linear index apart: cell 19 in a grid 8 wide is column 3, row 2.
        const float bx = x0 + 34.0f * static_cast<float>(cell % m_w) + 17.0f;
        const float by = y0 + 34.0f * static_cast<float>(cell / m_w) + 17.0f;
        // The direction from slot to cell turned by a right angle; scaled to 2 units on either
        // side, it makes the band 4 wide.
        float nx = by - ay, ny = ax - bx;
        const float len = std::sqrt(nx * nx + ny * ny);
        if (!(len > 0.0f)) continue;
        nx = nx / len * 2.0f;
        ny = ny / len * 2.0f;
        const std::uint32_t argb = Argb(127, 127, 255, strength * fade);
        const auto corner = [&](float x, float y, float u, float v) {
            // The batch takes fractions of the screen, unlike the rectangle functions, so the
            // corners are divided by the reference size set above.
            return render::PaintQuadCorner{{x / gs.refWidth, y / gs.refHeight, 0.0f}, argb, u, v};
        };
        const render::PaintQuadCorner quad[4] = {
            corner(ax - nx, ay - ny, kLinkU, 0.0f), corner(ax + nx, ay + ny, kLinkU, kCell),
            corner(bx + nx, by + ny, kLinkU + kCell, kCell), corner(bx - nx, by - ny, kLinkU + kCell, 0.0f)};
        render::PaintQuadBatch_AddQuad(quad, GUIRender_GetTexId(tex), render::PaintPriority::kHud);
    }
}

void Hacking_Init() {
    MakeResources();
}

void Hacking_Release() {
    // Does not ask for a singleton just to empty it.
    HackingShared* s = base::GameSingleton<HackingShared>::Find();
    if (s == nullptr) return;
    s->texture = nullptr;
    s->sound.reset();
    // Lets the next MakeResources load everything again.
    s->made = false;
}

}  // namespace gui
