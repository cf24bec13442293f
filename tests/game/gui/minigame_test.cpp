// The two minigames played by solvers that see what the player sees and send only input: a seeded lock
// opened through the minigame port's commands, the symbol puzzle won and lost through its commands; and
// the puzzle's script values clamped, its swap and mutation ending when no cell qualifies.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/gui/gui_render.h"
#include "game/gui/hacking.h"
#include "game/gui/lockpick.h"
#include "game/render/paint_quad.h"
#include "platform/random.h"

namespace {

class MinigameTest : public ::testing::Test {
protected:
    // The game state is global, so each test starts from a reset. The port is served after it, so
    // that base::Minigames() reaches the lock.
    MinigameTest() {
        base::ResetGameBase();
        gui::Lockpick_ServePort();
    }
    // Members of a derived fixture are destroyed before this body runs, so HackingTest has already
    // let go of its puzzle when the globals are reset.
    ~MinigameTest() override {
        gui::Lockpick_Done();
        base::ResetGameBase();
        // What the puzzles drew stays in the batches until a view draws them.
        render::PaintQuadBatch_ResetAll();
    }
};

// ---- The lock-pick -------------------------------------------------------------------------------

/// What the player sees of the lock, and the rules of a turn as the player learns them.
struct LockView {
    // These are copies, so the search can turn wheels freely without touching the running lock.
    std::array<gui::lockpick::Wheel, 4> wheels;
    std::array<int, 4> lower, upper;

    static LockView Seen() {
        const gui::lockpick::State& s = gui::lockpick::GetState();
        return {s.wheels, s.lower, s.upper};
    }
    // Each wheel's bottom symbol must match the lower row. An upper entry of -1 asks for nothing,
    // so in mode 1, where all four are -1, the bottom row alone decides.
    bool Solved() const {
        for (int w = 0; w < 4; ++w) {
            if (wheels[w].At(gui::lockpick::kBottom) != lower[w]) return false;
            if (upper[w] != -1 && wheels[w].At(gui::lockpick::kTop) != upper[w]) return false;
        }
        return true;
    }
    // An empty slot, -1, that faces a neighbour first takes the symbol opposite it, leaving the
    // hole on the neighbour; then the wheel turns. Symbols are moved, never created or lost. The
    // outer wheels have a neighbour on one side only.
    void Turn(int w) {
        if (w < 3 && wheels[w].At(gui::lockpick::kRight) == -1) {
            wheels[w].At(gui::lockpick::kRight) = wheels[w + 1].At(gui::lockpick::kLeft);
            wheels[w + 1].At(gui::lockpick::kLeft) = -1;
        }
        if (w > 0 && wheels[w].At(gui::lockpick::kLeft) == -1) {
            wheels[w].At(gui::lockpick::kLeft) = wheels[w - 1].At(gui::lockpick::kRight);
            wheels[w - 1].At(gui::lockpick::kRight) = -1;
        }
        // The exchange above must come first, because At() finds a slot through the rotation.
        // Wrapping at 4 keeps the number of distinct states finite.
        wheels[w].rotation = (wheels[w].rotation + 1) % 4;
    }
    // Identifies a position by rotation and slots. The target rows are left out because a turn
    // never changes them.
    std::vector<int> Key() const {
        std::vector<int> key;
        for (const auto& wheel : wheels) {
            key.push_back(wheel.rotation);
            key.insert(key.end(), wheel.slots.begin(), wheel.slots.end());
        }
        return key;
    }
};

/// The shortest sequence of turns that opens the lock, by breadth-first search; empty when none is
/// found within the limit.
std::vector<int> SolveLock(const LockView& start) {
    // Maps each position to the one it was reached from and the wheel turned to get there. The
    // start carries -1, which ends the walk back.
    std::map<std::vector<int>, std::pair<std::vector<int>, int>> seen{{start.Key(), {{}, -1}}};
    std::deque<LockView> open{start};
    // The cap bounds time and memory. It is tested once per expanded position, so the map may pass
    // it by up to three entries.
    while (!open.empty() && seen.size() < 400000) {
        // Copied, because pop_front destroys the element.
        const LockView at = open.front();
        open.pop_front();
        // A start that is already open also yields an empty list, the same as a failed search. The
        // caller therefore asserts that the lock is closed before searching.
        if (at.Solved()) {
            std::vector<int> turns;
            // Follows the links from the solution back to the start, inserting each turn at the
            // front so that the list reads in playing order.
            for (std::vector<int> key = at.Key(); seen[key].second != -1; key = seen[key].first)
                turns.insert(turns.begin(), seen[key].second);
            return turns;
        }
        for (int w = 0; w < 4; ++w) {
            LockView next = at;
            next.Turn(w);
            // The insertion succeeds only on the first arrival at a position. In breadth-first
            // order that is a shortest route, so later arrivals can be dropped.
            if (seen.emplace(next.Key(), std::make_pair(at.Key(), w)).second) open.push_back(next);
        }
    }
    return {};
}

TEST_F(MinigameTest, ASolverSendingOnlyInputOpensSeededLocksOfBothModes) {
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        // The seed must be set before Lockpick_Start for the lock to be repeatable. Each mode gets
        // its own, 100201 and 100200.
        platform::SeedRandom(100200 + static_cast<std::uint32_t>(mode));
        gui::Lockpick_Start(mode, 4, 4, 6);
        ASSERT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kRunning);
        ASSERT_FALSE(gui::lockpick::IsSolved()) << "a started lock is never open";
        const gui::lockpick::State& s = gui::lockpick::GetState();
        for (int w = 1; w < 4; ++w) EXPECT_NE(s.lower[w], s.lower[w - 1]);
        if (mode == 1) {
            for (int w = 0; w < 4; ++w) EXPECT_EQ(s.upper[w], -1);
        }
        // From here the solver works on its own copy, so LockView::Turn has to follow the same
        // rules as the real lock or the planned turns will not open it.
        const std::vector<int> turns = SolveLock(LockView::Seen());
        ASSERT_FALSE(turns.empty());
        // The selection moves only to the right, so reaching a wheel further left relies on it
        // wrapping round.
        for (const int w : turns) {
            while (gui::lockpick::GetState().selected != w) base::Minigames().LockpickSelectRight();
            base::Minigames().LockpickAction();
            base::Minigames().LockpickAction();  // a wheel still turning takes no second turn
            // Ten steps of 0.05 give the wheel half a second to finish turning; a turn requested
            // earlier would be ignored and the plan would fall out of step.
            for (int f = 0; f < 10; ++f) gui::Lockpick_Update(0.05f);
        }
        EXPECT_TRUE(gui::lockpick::IsSolved());
        EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kRunning) << "success is reported a second later";
        // Once the lock is open an action turns nothing, and no wheel is selected any more.
        base::Minigames().LockpickAction();
        EXPECT_EQ(gui::lockpick::GetState().selected, -1);
        // Another 1.25 seconds carries the lock past the one-second delay, which the half second
        // after the last turn did not.
        for (int f = 0; f < 25; ++f) gui::Lockpick_Update(0.05f);
        EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kSolved);
    }
}

TEST_F(MinigameTest, GivingUpEndsTheLockAndBackOnAnOpenLockReportsSuccess) {
    EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kGivenUp) << "nothing runs before a start";
    base::Minigames().LockpickAction();  // input before any preparation makes the resources and does nothing
    platform::SeedRandom(100300);
    gui::Lockpick_Start(1, 2, 0, 3);  // no filler symbols: still a lock
    base::Minigames().LockpickSelectLeft();
    EXPECT_EQ(gui::lockpick::GetState().selected, 3) << "the selection wraps";
    // The lock is still closed here, so going back counts as giving up.
    base::Minigames().LockpickBack();
    EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kGivenUp);
    base::Minigames().LockpickSelectRight();
    EXPECT_EQ(gui::lockpick::GetState().selected, 3) << "no input while not running";

    // A lock that was given up can be started again without any cleanup in between.
    gui::Lockpick_Start(1, 2, 2, 0);
    gui::lockpick::State& s = gui::lockpick::GetState();
    // Opens the lock by hand: at rotation 0 the first slot is the bottom one and gets the wanted
    // symbol. Mode 1 asks for nothing at the top, so the other slots do not matter. The comma
    // makes both assignments part of the loop body.
    for (int w = 0; w < 4; ++w) s.wheels[w].slots = {s.lower[w], 0, 0, -1}, s.wheels[w].rotation = 0;
    ASSERT_TRUE(gui::lockpick::IsSolved());
    // On an open lock, going back reports success at once, with no update and no delay.
    base::Minigames().LockpickBack();
    EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kSolved);
}

// ---- The symbol puzzle ---------------------------------------------------------------------------

class HackingTest : public MinigameTest {
protected:
    // The base fixture has already reset the globals when the puzzle is created. The parameters
    // take effect at the "show" command, so a test can still change them before that.
    HackingTest() {
        puzzle = new gui::Hacking;
        // Nothing changes the grid by itself: the frequencies are 0, so their events never come.
        gui::HackingParams& p = puzzle->params;
        p.fieldWidth = 4;
        p.fieldHeight = 3;
        p.cipherCount = 3;
        p.shiftFrequency = p.mutateFrequency = p.refreshFrequency = p.fillFrequency = 0.0f;
        p.deltaSfTime = p.deltaMfTime = p.deltaRfTime = 0.0f;
        p.deltaSfCount = p.deltaMfCount = p.deltaRfCount = 0.0f;
        p.matrixDensity = 1.0f;
    }
    // Sends 1 and then 0, a press and its release, so that no key stays held between steps.
    void Key(const char* command) {
        puzzle->callInt("t", nullptr, command, 1);
        puzzle->callInt("t", nullptr, command, 0);
    }
    /// Walks the cursor to the cell with keys.
    void GoTo(int column, int row) {
        while (puzzle->GetCursorX() != column) Key("hacking_key_right");
        while (puzzle->GetCursorY() != row) Key("hacking_key_down");
    }
    /// Finds the current cipher on the grid as the player would, and picks it.
    bool PickCurrent() {
        const int wanted = puzzle->GetCipher(puzzle->GetCurrentCipher());
        for (int r = 0; r < puzzle->GetHeight(); ++r)
            for (int c = 0; c < puzzle->GetWidth(); ++c)
                if (puzzle->GetCell(c, r) == wanted) {
                    // GoTo presses only right and down, so cells before the cursor are reached
                    // because it wraps at the edges.
                    GoTo(c, r);
                    puzzle->call("t", nullptr, "hacking_action");
                    return true;
                }
        // The symbol is not on the grid. Callers assert the result, so a test stops here instead
        // of picking something else.
        return false;
    }

    v3d_CUtilPtr<gui::Hacking> puzzle;
};

TEST_F(HackingTest, ASolverWinsByPickingEachCipherAndLosesWhenTheTimeRunsOut) {
    platform::SeedRandom(100400);
    puzzle->call("t", nullptr, "show");
    ASSERT_EQ(puzzle->GetResult(), gui::Hacking::kRunning);
    // A wrong pick costs time but ends nothing.
    const int wanted = puzzle->GetCipher(puzzle->GetCurrentCipher());
    bool wrongPicked = false;
    // The flag in both loop conditions stops the search after one pick. Cells with a negative
    // symbol are passed over, as they hold nothing to pick.
    for (int r = 0; r < puzzle->GetHeight() && !wrongPicked; ++r)
        for (int c = 0; c < puzzle->GetWidth() && !wrongPicked; ++c)
            if (const int symbol = puzzle->GetCell(c, r); symbol >= 0 && symbol != wanted) {
                GoTo(c, r);
                puzzle->call("t", nullptr, "hacking_action");
                wrongPicked = true;
            }
    ASSERT_TRUE(wrongPicked);
    // The wrong pick took 10 of the 30 seconds. No Action has run yet, so the value is exact.
    EXPECT_EQ(puzzle->GetRemainingTime(), 20.0f);
    EXPECT_EQ(puzzle->GetResult(), gui::Hacking::kRunning);
    // One round for each of the three ciphers; the current one advances after a correct pick, so
    // PickCurrent looks for a new symbol each time.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PickCurrent());
        puzzle->Action(0.1f);
    }
    EXPECT_TRUE(puzzle->IsCompleted());
    // The puzzle is complete already, but the result follows later; two seconds are enough for it.
    for (int f = 0; f < 20; ++f) puzzle->Action(0.1f);
    EXPECT_EQ(puzzle->GetResult(), gui::Hacking::kSolved);

    puzzle->call("t", nullptr, "show");
    ASSERT_TRUE(PickCurrent());
    // Saved before the loss, because losing raises the parameter itself.
    const float limit = puzzle->params.timeLimit;
    // The frame cap, 40 seconds in all, lets the test fail instead of hanging if the puzzle never
    // ends.
    for (int f = 0; f < 400 && puzzle->GetResult() == gui::Hacking::kRunning; ++f) puzzle->Action(0.1f);
    EXPECT_EQ(puzzle->GetResult(), gui::Hacking::kFailed);
    EXPECT_EQ(puzzle->params.timeLimit, limit + 10.0f) << "the next try gets more time";
    EXPECT_FLOAT_EQ(puzzle->params.linkDurabilityMin, 11.0f);
    Key("hacking_key_right");
    EXPECT_EQ(puzzle->GetResult(), gui::Hacking::kFailed) << "input is ignored once it ended";
}

TEST_F(HackingTest, ScriptValuesAreClampedAndEventsWithoutACandidateAreSkipped) {
    struct Case {
        int w, h, ciphers;
        float density;
        int wantW, wantH, wantCiphers;
    };
    // Width is held to 1..14, height to 1..9 and ciphers to 1..7, and there are never more ciphers
    // than cells: -5 x 3 becomes 1 x 3, so 7 ciphers become 3. The oversized densities must not
    // stop the grid from being built.
    const Case cases[] = {
        {0, 0, 0, 0.5f, 1, 1, 1}, {99, 99, 99, 0.5f, 14, 9, 7}, {-5, 3, 7, 0.5f, 1, 3, 3},
        {2, 2, 3, 9.0f, 2, 2, 3}, {14, 9, 3, 1e9f, 14, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        puzzle->params.fieldWidth = c.w;
        puzzle->params.fieldHeight = c.h;
        puzzle->params.cipherCount = c.ciphers;
        puzzle->params.matrixDensity = c.density;
        // The same puzzle is reused, and each "show" rebuilds it from the parameters just set.
        puzzle->call("t", nullptr, "show");
        EXPECT_EQ(puzzle->GetWidth(), c.wantW);
        EXPECT_EQ(puzzle->GetHeight(), c.wantH);
        EXPECT_EQ(puzzle->GetCipherCount(), c.wantCiphers);
        // Every cipher can be found on the grid.
        for (int i = 0; i < puzzle->GetCipherCount(); ++i) {
            bool found = false;
            for (int r = 0; r < puzzle->GetHeight(); ++r)
                for (int col = 0; col < puzzle->GetWidth(); ++col)
                    found = found || puzzle->GetCell(col, r) == puzzle->GetCipher(i);
            EXPECT_TRUE(found) << i;
        }
        // One column: no cell has a right neighbour to swap with; one full cell linked: nothing mutates.
        puzzle->Swap();
        // Nothing is checked afterwards: the calls have to return even when no cell qualifies.
        puzzle->Mutate();
    }
    puzzle->params.fieldWidth = 1;
    puzzle->params.fieldHeight = 1;
    puzzle->params.cipherCount = 1;
    puzzle->call("t", nullptr, "show");
    // Links the only cell, which leaves the calls below no cell they may change.
    ASSERT_TRUE(PickCurrent());
    EXPECT_TRUE(puzzle->IsCompleted()) << "one cipher, one pick";
    puzzle->Swap();
    puzzle->Mutate();
    puzzle->ResetGrid();
    EXPECT_EQ(puzzle->GetCell(0, 0), puzzle->GetCipher(0)) << "a linked cell keeps its symbol";
}

TEST_F(HackingTest, ABrokenLinkCostsTimeAndSendsThePlayerRoundAgainAndABonusNeverPassesTheLimit) {
    // Equal bounds take the chance out of the durability, so every link lasts one second.
    puzzle->params.linkDurabilityMin = puzzle->params.linkDurabilityMax = 1.0f;
    puzzle->params.timeBonus = 50.0f;
    platform::SeedRandom(100500);
    puzzle->call("t", nullptr, "show");
    // Uses up half a second so that the bonus has something to add to: 29.5 + 50 would be 79.5 and
    // is cut to 30.
    puzzle->Action(0.5f);
    ASSERT_TRUE(PickCurrent());
    EXPECT_EQ(puzzle->GetRemainingTime(), 30.0f) << "the bonus stops at the time limit";
    EXPECT_NE(puzzle->GetCipherCell(0), -1);
    EXPECT_EQ(puzzle->GetCurrentCipher(), 1);
    // 1.2 seconds outlast the link's one second.
    for (int f = 0; f < 12; ++f) puzzle->Action(0.1f);
    EXPECT_EQ(puzzle->GetCipherCell(0), -1) << "the link broke";
    // The elapsed 1.2 seconds and 5 for the broken link leave 23.8. The tolerance absorbs the
    // rounding of twelve steps of 0.1.
    EXPECT_NEAR(puzzle->GetRemainingTime(), 30.0f - 1.2f - 5.0f, 1e-3f);
    // Picks the second and third ciphers. No Action runs from here on, so their links cannot
    // expire before the last pick.
    ASSERT_TRUE(PickCurrent());
    ASSERT_TRUE(PickCurrent());
    EXPECT_FALSE(puzzle->IsCompleted()) << "completion needs every link alive at once";
    // After the last cipher the turn goes back to the first, whose link is missing.
    EXPECT_EQ(puzzle->GetCurrentCipher(), 0);
    ASSERT_TRUE(PickCurrent());
    EXPECT_TRUE(puzzle->IsCompleted());
}

/// The system pointer at a client pixel of a 640 x 480 window.
class TestPointer final : public gui::SystemPointer {
public:
    bool GetClientPos(int& px, int& py, int& width, int& height) override {
        // At this window size a client pixel equals a gui unit, so the test can place the pointer
        // in gui coordinates.
        px = x, py = y, width = 640, height = 480;
        return true;
    }
    // Ignoring warps keeps the position under the test's control.
    void WarpClient(int, int) override {}
    void SetShown(bool) override {}
    int x = 0, y = 0;
};

TEST_F(HackingTest, ThePointerSelectsAWheelAndPicksAGridCell) {
    TestPointer pointer;
    // The port receives the address of a local, so it must be cleared before the test returns.
    base::GamePort<gui::SystemPointer>::Set(&pointer);
    base::Globals().prefs.hardwareMouse = true;
    platform::SeedRandom(100600);
    gui::Lockpick_Start(1, 4, 4, 4);
    // The first update gives the lock a pointer position to compare with; selection follows
    // movement, not mere presence.
    pointer.x = 100, pointer.y = 100;
    gui::Lockpick_Update(0.01f);
    pointer.x = 200, pointer.y = 240;  // over the second wheel
    gui::Lockpick_Update(0.01f);
    EXPECT_EQ(gui::lockpick::GetState().selected, 1);
    pointer.x = 20;  // left of the wheels
    gui::Lockpick_Update(0.01f);
    EXPECT_EQ(gui::lockpick::GetState().selected, -1);
    gui::Lockpick_Update(0.01f);
    EXPECT_EQ(gui::lockpick::GetState().selected, -1) << "a still pointer leaves the selection to the keys";
    // From no selection, a step to the right lands on wheel 0. The update after it must not undo
    // that, since the pointer has not moved.
    base::Minigames().LockpickSelectRight();
    gui::Lockpick_Update(0.01f);
    EXPECT_EQ(gui::lockpick::GetState().selected, 0);

    puzzle->call("t", nullptr, "show");
    // Cell (2, 1) of the 4 x 3 grid, whose origin is (252, 179) with cells of 34.
    pointer.x = 252 + 2 * 34 + 17, pointer.y = 179 + 34 + 17;
    // The 17 added to each coordinate is half a cell, so the click at (337, 230) falls in the
    // middle of the cell.
    puzzle->callInt("t", nullptr, "left_click", 1);
    EXPECT_EQ(puzzle->GetCursorX(), 2);
    EXPECT_EQ(puzzle->GetCursorY(), 1);
    // Left of the grid's origin at 252, so the cursor has to stay where the last click put it.
    pointer.x = 10;
    puzzle->callInt("t", nullptr, "left_click", 1);
    EXPECT_EQ(puzzle->GetCursorX(), 2) << "outside the grid nothing is picked";
    base::GamePort<gui::SystemPointer>::Clear(&pointer);
}

}  // namespace
