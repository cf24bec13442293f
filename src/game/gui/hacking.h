/// `Hacking` ("mod_engobj_zantor.hacking"): the symbol puzzle, a timed search over a grid of composite
/// symbols that keeps changing (cells fill, neighbours swap, symbols mutate, the grid reshuffles); the
/// player picks, in order, each target symbol (cipher) shown below the grid before the time runs out.
/// Each correct pick links the cipher to its cell for a while; a link that breaks costs time.
///
///     type "mod_engobj_zantor.hacking"
///     param { name "hacking" }
///
/// Commands: `call` "show" (start), "hide", "hacking_action" (pick the cursor cell), "hacking_back"
/// (abandon); while running, `callInt` "left_click" (pick under the pointer), "right_click",
/// "middle_click" (ignored), "hacking_key_up", "hacking_key_down", "hacking_key_left",
/// "hacking_key_right" (move on non-zero, stop the held direction on 0), and `callFloat`
/// "hacking_vel_pos_x", "hacking_vel_pos_y" (held beyond 0.8).
///
/// One instance is the puzzle (`Hacking::Current`); scripts write its `HackingParams` before "show" and
/// read `GetResult` (2 running, 1 solved, 0 failed or abandoned). The grid size and cipher count are
/// clamped to 1..14, 1..9 and 1..min(7, W x H), the symbols of a reset to the cells; a swap or mutation
/// that no cell allows is skipped. The texture "art/gui/textures/hacking_symbols.png" and the sound are
/// made on first use when the location did not prepare them. Random numbers come from platform/random.h.
/// Main thread only.
#pragma once

#include <array>
#include <memory>

#include "eng/interf/eng_res.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace sound {
class AmbientSound;
}  // namespace sound

namespace gui {

struct HackingParams {
    int fieldWidth = 14;
    int fieldHeight = 9;
    int cipherCount = 3;
    float timeLimit = 30.0f;
    float matrixDensity = 0.5f;
    float shiftFrequency = 0.1f;
    float deltaSfTime = 0.01f;
    float deltaSfCount = 0.01f;
    float mutateFrequency = 0.1f;
    float deltaMfTime = 0.01f;
    float deltaMfCount = 0.01f;
    float refreshFrequency = 0.01f;
    float deltaRfTime = 0.001f;
    float deltaRfCount = 0.001f;
    float linkDurabilityMin = 10.0f;
    float linkDurabilityMax = 30.0f;
    float brokenLinkPenalty = 5.0f;
    float incorrectSymbolPenalty = 10.0f;
    float timeLimitIncrease = 10.0f;
    float linkDurabilityIncrease = 0.1f;
    float timeBonus = 0.0f;
    float fillFrequency = 0.1f;
};

class Hacking final : public v3d_CFrmActor {
public:
    static constexpr int kMaxWidth = 14, kMaxHeight = 9, kMaxCiphers = 7;
    static constexpr int kFailed = 0, kSolved = 1, kRunning = 2;

    ~Hacking() override;

    /// The puzzle, or null.
    static Hacking* Current() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;

    void Start();
    void Pick();
    /// Moves the cursor one cell (wrapping) and holds that direction.
    void Move(int dx, int dy, bool keepOtherAxis);
    /// A stick push on one axis: past the dead zone it moves one step, once per push.
    void Steer(bool horizontal, float value);
    void Abandon() { m_result = kFailed; }

    HackingParams params;

    int GetResult() const noexcept { return m_result; }
    int GetWidth() const noexcept { return m_w; }
    int GetHeight() const noexcept { return m_h; }
    int GetCipherCount() const noexcept { return m_n; }
    /// The cell's symbol, -1 for an empty one.
    int GetCell(int column, int row) const noexcept { return m_grid[Index(column, row)]; }
    int GetCipher(int i) const noexcept { return m_cipher[static_cast<std::size_t>(i)]; }
    /// The cipher's linked cell (row x W + column), or -1.
    int GetCipherCell(int i) const noexcept { return m_cipherCell[static_cast<std::size_t>(i)]; }
    int GetCurrentCipher() const noexcept { return m_current; }
    int GetCursorX() const noexcept { return m_cx; }
    int GetCursorY() const noexcept { return m_cy; }
    float GetRemainingTime() const noexcept { return m_remaining; }
    bool IsCompleted() const noexcept { return m_completed; }

    /// The steps of a frame, for tests: a grid reset, and the swap and mutation events.
    void ResetGrid();
    void Swap();
    void Mutate();

private:
    static int Index(int column, int row) noexcept { return row * kMaxWidth + column; }
    int CellOf(int linear) const noexcept { return Index(linear % m_w, linear / m_w); }
    bool IsLinkedCell(int linear) const noexcept;
    void Draw();
    void PlaySound(const char* wave);
    void EnsureResources();

    v3d_CFrmAdminEntry m_entry;
    std::array<int, kMaxWidth * kMaxHeight> m_grid{};
    std::array<int, kMaxCiphers> m_cipher{};
    std::array<int, kMaxCiphers> m_cipherCell{};
    std::array<float, kMaxCiphers> m_durability{};
    int m_w = 14, m_h = 9, m_n = 3;
    int m_current = 0;
    int m_cx = 0, m_cy = 0;
    int m_stepX = 0, m_stepY = 0;
    float m_repeat = -1.0f;
    float m_remaining = 0.0f;
    bool m_completed = false;
    float m_completionTime = 0.0f;
    float m_shiftFreq = 0, m_mutateFreq = 0, m_refreshFreq = 0, m_density = 0;
    float m_fillTimer = 0, m_shiftTimer = 0, m_mutateTimer = 0, m_refreshTimer = 0;
    float m_clock = 0.0f;
    int m_result = kFailed;
    float m_lastCursorX = 0.0f, m_lastCursorY = 0.0f;
    bool m_cursorKnown = false;
};

/// The location's preparation: the texture and the sound; the release drops the texture.
void Hacking_Init();
void Hacking_Release();

}  // namespace gui
