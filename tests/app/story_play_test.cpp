// The sample's story played in the real program, in this process (sample_run.h), from the main menu's new
// game on, as a player plays it: the bound keys reach the input converter as the input actor sends them,
// and the sound is rendered through the audio layer's loop-back output after every frame. The play is a
// table of steps, each what to press and what must then be seen, polled frame by frame against a
// generous deadline; the first step that does not come to pass ends the play, reported by its name. The
// figure walks by its movement keys, steered by where it stands; the minigames are solved from what they
// show. It runs in two windows: 800 x 600 at 4:3 and 1280 x 720 at 16:9.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/frontend/front_end.h"
#include "game/gui/hacking.h"
#include "game/gui/lockpick.h"
#include "game/gui/radial_menu.h"
#include "game/gui/subtitle.h"
#include "game/gui/text_database.h"
#include "game/inventory/inventory_render.h"
#include "game/story/journal.h"
#include "game/story/message_log.h"
#include "game/world/game_state.h"
#include "platform/audio/output.h"
#include "sample_run.h"

namespace {

using namespace sample_run;
namespace audio = platform::audio;

/// The loop-back output's frames in one 20 ms frame of the program.
constexpr std::size_t kOutputFrames = 44100 * kFrameMs / 1000;
/// The story's ids (sample/init/data/config/client/story/courtyard.cdr and its scripts).
constexpr int kIlsa = 731001;
constexpr int kFirstJournalEntry = 731400;
constexpr int kGreeted = 732210;
constexpr int kToldOfTheGate = 732202;
/// The conversation's choices, and the line that the gate's first speaks.
constexpr int kWhoAreYou = 732111;
constexpr int kTheGate = 732112;
constexpr int kTheSideRoom = 732113;
constexpr int kFarewell = 732114;
constexpr int kGateLine = 731220;
constexpr int kFarewellLine = 731240;
/// The guard's challenge: "Who goes there?", then his order to stand.
constexpr int kChallengeLine = 731202;
constexpr int kChallengeOrder = 731250;
/// The flint and steel that Ilsa gives: owned while the game's bool of its id is true.
constexpr int kFlint = 732401;
/// The side room's door, the old lamp and the carved panel as things of the story; the bool that the
/// picked lock sets, and the journal's entries of the lit lamp and of the seal.
constexpr int kDoor = 732501;
constexpr int kLampSpot = 732502;
constexpr int kPanel = 732503;
constexpr int kDoorUnlocked = 732212;
constexpr int kLitEntry = 731402;
constexpr int kSealEntry = 731403;
/// The items of the ring: owned while the game's bool of each id is true.
constexpr int kLamp = 732402;
constexpr int kLitLamp = 732403;
constexpr int kSeal = 732404;
/// Ilsa's place at the colonnade's west end, where her round starts and ends.
constexpr float kIlsaAt[2] = {-8.5f, 8.5f};
/// The loudness over a frame above which something is heard.
constexpr double kHeard = 0.01;

class StoryPlayTest;

/// One step of the play: what to press once, and what must then come to pass within the seconds.
struct StoryStep {
    const char* name;
    void (*press)(StoryPlayTest&);
    bool (*see)(StoryPlayTest&);
    int seconds = 30;
    /// Pressed again every half second until what it awaits comes to pass (a key stepping through a
    /// menu until the wanted entry has the focus).
    bool again = false;
};

class StoryPlayTest : public Fixture {
protected:
    static void SetUpTestSuite() { s_packs = new SamplePacks(); }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
    }
    void TearDown() override {
        Stop();
        audio::CloseOutput();
    }

public:
    /// A frame of the program and its 20 ms of sound; keeps the loudness heard.
    void Frame() {
        Frames(1);
        std::vector<float> out(kOutputFrames * 2);
        audio::RenderOutput(out);
        double sum = 0;
        for (const float s : out) sum += double(s) * s;
        m_loudness.push_back(std::sqrt(sum / double(out.size())));
    }
    /// The frames played so far.
    int FrameCount() const { return static_cast<int>(m_loudness.size()); }
    /// Whether something was heard in the frames from the one given on.
    bool HeardSince(int frame) const {
        return std::any_of(m_loudness.begin() + std::min(frame, FrameCount()), m_loudness.end(),
                           [](double level) { return level > kHeard; });
    }
    /// A key's press and release, as the input actor sends a tapped key.
    void Tap(const char* key) {
        Press(key, 1);
        Frame();
        Press(key, 0);
        Frame();
    }
    void PlaceFigure(float x, float y, float heading) { Place(x, y, heading); }
    /// A movement key held down or let go, sent only when that changes, as the input actor sends a key's
    /// state.
    void Hold(const char* key, bool down) {
        bool& held = m_held[key];
        if (held == down) return;
        held = down;
        Press(key, down ? 1 : 0);
    }
    /// A bound trigger's command, as the input actor sends it on each press of its key.
    void Key(const char* key) { Trigger(key); }
    bool Bool(int id) {
        bool value = false;
        return world::GameState::Find() != nullptr && world::GameState::Find()->GetBool(world::Identity(id), value) &&
               value;
    }
    long long Focused() {
        focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance();
        focus::FocusBase* focus = field != nullptr ? field->GetFocus() : nullptr;
        return focus != nullptr ? static_cast<long long>(focus->GetIdentity().Get()) : 0;
    }
    gui::RadialScreen* Radial() {
        auto* radial = dynamic_cast<gui::RadialActor*>(Actor("/client/radialmenu"));
        return radial != nullptr ? radial->GetScreen() : nullptr;
    }
    bool OnTop(int screen) {
        const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
        return frontEnd != nullptr && !frontEnd->GetStack().empty() && frontEnd->GetStack().back() == screen;
    }
    /// The subtitle's text while it shows, else "".
    std::string SubtitleText() {
        gui::Subtitle* subtitle = gui::Subtitle::Current();
        return subtitle != nullptr && subtitle->GetLabel() != nullptr ? subtitle->GetLabel()->GetText() : std::string();
    }
    static std::string Text(int id) { return std::string(gui::TextDatabase::GetTextById(id)); }
    /// Whether the radial menu is on top and offers the choices, in any order.
    bool Offers(std::initializer_list<int> choices) {
        gui::RadialScreen* radial = Radial();
        if (radial == nullptr || !OnTop(frontend::ScreenId::kRadial) || radial->GetOptions().size() != choices.size()) {
            return false;
        }
        for (const int choice : choices) {
            const auto& options = radial->GetOptions();
            if (std::none_of(options.begin(), options.end(),
                             [&](const gui::RadialMenuOption& o) { return o.parameter == std::to_string(choice); })) {
                return false;
            }
        }
        return true;
    }
    /// Whether the choice has the focus on the radial menu: its text shows as the subtitle.
    bool ChoiceFocused(int choice) {
        gui::RadialScreen* radial = Radial();
        if (radial == nullptr || !OnTop(frontend::ScreenId::kRadial)) return false;
        for (const gui::RadialMenuOption& option : radial->GetOptions()) {
            if (option.parameter == std::to_string(choice))
                return !option.text.empty() && SubtitleText() == option.text;
        }
        return false;
    }
    /// Whether the subtitle shows the text (after the speaker's name, if any).
    bool Says(int text) { return !Text(text).empty() && SubtitleText().find(Text(text)) != std::string::npos; }

    /// Whether the journal holds the entry.
    static bool InJournal(int entry) {
        const story::JournalInfo* journal = story::Journal::GetMainCharEntries();
        return journal != nullptr && std::find(journal->entries.begin(), journal->entries.end(),
                                               world::Identity(entry)) != journal->entries.end();
    }
    /// Whether the ring holds the item.
    static bool InRing(int item) {
        const auto& ring = inventory::InventoryState().ring;
        return std::any_of(ring.begin(), ring.end(),
                           [&](const inventory::InventoryEntry& e) { return e.itemId == item && !e.IsPlaceholder(); });
    }

    /// Walks the figure to the point with the movement keys, as a player steers by the picture: the keys
    /// walk relative to the camera, so each frame holds those of the camera's eight directions nearest
    /// to the point's. False when it is not reached within the seconds.
    bool WalkTo(float x, float y, int seconds = 10) {
        bool reached = false;
        for (int i = 0; i < seconds * 50 && !reached; ++i) {
            const TQ at = Figure();
            const TQ eye = Transf("/client/action_camera");
            const float dx = x - at.t.x, dy = y - at.t.y;
            const float far = std::hypot(dx, dy);
            reached = far < 0.25f;
            float fx = at.t.x - eye.t.x, fy = at.t.y - eye.t.y;
            const float length = std::hypot(fx, fy);
            fx /= length;
            fy /= length;
            const float forward = (dx * fx + dy * fy) / far, right = (dx * fy - dy * fx) / far;
            Hold("w", !reached && forward > 0.38f);
            Hold("s", !reached && forward < -0.38f);
            Hold("d", !reached && right > 0.38f);
            Hold("a", !reached && right < -0.38f);
            Frame();
        }
        for (const char* key : {"w", "s", "a", "d"}) Hold(key, false);
        Frames(10);
        return reached;
    }
    /// Walks along the points in turn.
    bool WalkAlong(std::initializer_list<std::array<float, 2>> points) {
        for (const auto& [x, y] : points)
            if (!WalkTo(x, y)) {
                ADD_FAILURE() << "the figure did not reach (" << x << ", " << y << ") but stands at (" << Figure().t.x
                              << ", " << Figure().t.y << ")";
                return false;
            }
        return true;
    }

    /// The lock-pick's wheels as the player sees them: each wheel's symbols at its bottom, left, top and
    /// right places, -1 for the gap, four bits each.
    using Wheels = std::uint64_t;
    static int At(Wheels wheels, int wheel, int place) {
        const int v = static_cast<int>((wheels >> (4 * (wheel * 4 + place))) & 15);
        return v == 15 ? -1 : v;
    }
    static void Put(Wheels& wheels, int wheel, int place, int symbol) {
        const int shift = 4 * (wheel * 4 + place);
        wheels = (wheels & ~(Wheels(15) << shift)) | (Wheels(symbol & 15) << shift);
    }
    static Wheels Seen() {
        Wheels wheels = 0;
        const gui::lockpick::State& st = gui::lockpick::GetState();
        for (int w = 0; w < gui::lockpick::kWheels; ++w)
            for (int p = 0; p < gui::lockpick::kSlots; ++p) Put(wheels, w, p, st.wheels[w].At(p));
        return wheels;
    }
    /// A quarter turn of the wheel: the symbols beside its gap cross from the neighbours, then it turns.
    static Wheels Turned(Wheels wheels, int w) {
        if (w < gui::lockpick::kWheels - 1 && At(wheels, w, gui::lockpick::kRight) == -1) {
            Put(wheels, w, gui::lockpick::kRight, At(wheels, w + 1, gui::lockpick::kLeft));
            Put(wheels, w + 1, gui::lockpick::kLeft, -1);
        }
        if (w > 0 && At(wheels, w, gui::lockpick::kLeft) == -1) {
            Put(wheels, w, gui::lockpick::kLeft, At(wheels, w - 1, gui::lockpick::kRight));
            Put(wheels, w - 1, gui::lockpick::kRight, -1);
        }
        const int was[4] = {At(wheels, w, 0), At(wheels, w, 1), At(wheels, w, 2), At(wheels, w, 3)};
        for (int p = 0; p < 4; ++p) Put(wheels, w, (p + 1) % 4, was[p]);
        return wheels;
    }
    /// The places that do not show their wanted symbols yet.
    static int Wrong(Wheels wheels) {
        const gui::lockpick::State& st = gui::lockpick::GetState();
        int wrong = 0;
        for (int w = 0; w < gui::lockpick::kWheels; ++w) {
            wrong += At(wheels, w, gui::lockpick::kBottom) != st.lower[w];
            wrong += st.upper[w] != -1 && At(wheels, w, gui::lockpick::kTop) != st.upper[w];
        }
        return wrong;
    }
    /// The wheels to turn, in order, that open the lock as it shows now: a search weighted towards the
    /// places still wrong, as a player reasons it out; empty when none is found in its budget.
    static std::vector<int> LockPlan() {
        const Wheels start = Seen();
        std::unordered_map<Wheels, std::pair<Wheels, int>> came;  // the wheels before, and the turn
        std::unordered_map<Wheels, int> turns;
        using Open = std::pair<int, Wheels>;
        std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
        came[start] = {start, -1};
        turns[start] = 0;
        open.push({0, start});
        while (!open.empty() && came.size() < 400000) {
            const Wheels now = open.top().second;
            open.pop();
            if (Wrong(now) == 0) {
                std::vector<int> plan;
                for (Wheels at = now; at != start; at = came[at].first) plan.push_back(came[at].second);
                std::reverse(plan.begin(), plan.end());
                return plan;
            }
            for (int w = 0; w < gui::lockpick::kWheels; ++w) {
                const Wheels next = Turned(now, w);
                if (came.contains(next)) continue;
                came[next] = {now, w};
                turns[next] = turns[now] + 1;
                open.push({turns[next] + 4 * Wrong(next), next});
            }
        }
        return {};
    }
    /// Opens the lock with its keys: the arrows pick a wheel, Return turns it. A lock whose way out is not
    /// found is given up with Escape and picked again from the door, as a player tries a new one.
    void PickLock() {
        for (int attempt = 0; attempt < 4; ++attempt) {
            for (int i = 0; i < 500 && gui::Lockpick_GetResult() != gui::lockpick::kRunning; ++i) {
                if (i % 100 == 0 && Focused() == kDoor) Tap("1");
                Frame();
            }
            if (gui::Lockpick_GetResult() != gui::lockpick::kRunning) return;
            const std::vector<int> plan = LockPlan();
            if (plan.empty()) {
                Key("Escape");
                for (int i = 0; i < 50; ++i) Frame();
                continue;
            }
            std::printf("  the lock opens in %zu turns\n", plan.size());
            for (const int wheel : plan) {
                for (int i = 0; i < 8 && gui::lockpick::GetState().selected != wheel; ++i) {
                    Key("Right");
                    Frame();
                }
                Key("Return");
                Frame();
                for (int i = 0; i < 100 && gui::lockpick::GetState().turning != -1; ++i) Frame();
            }
            return;
        }
    }
    /// Solves the symbol puzzle with its keys: for each symbol asked for, the arrows bring the cursor, the
    /// shortest way round the grid's edges, to a cell that shows it, and Return picks it. The grid changes
    /// as it runs, so each key is chosen afresh.
    void SolvePanel() {
        for (int i = 0; i < 3000; ++i) {
            gui::Hacking* puzzle = gui::Hacking::Current();
            if (puzzle == nullptr || puzzle->GetResult() != gui::Hacking::kRunning || puzzle->IsCompleted()) return;
            const int w = puzzle->GetWidth(), h = puzzle->GetHeight();
            const int wanted = puzzle->GetCipher(puzzle->GetCurrentCipher());
            const auto linked = [&](int cell) {
                for (int c = 0; c < puzzle->GetCurrentCipher(); ++c)
                    if (puzzle->GetCipherCell(c) == cell) return true;
                return false;
            };
            const auto way = [](int from, int to, int n) {
                const int ahead = (to - from + n) % n;
                return ahead <= n - ahead ? ahead : ahead - n;
            };
            int best = -1, bestSteps = 1000, bx = 0, by = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (puzzle->GetCell(x, y) != wanted || linked(y * w + x)) continue;
                    const int dx = way(puzzle->GetCursorX(), x, w), dy = way(puzzle->GetCursorY(), y, h);
                    if (std::abs(dx) + std::abs(dy) < bestSteps) {
                        best = y * w + x;
                        bestSteps = std::abs(dx) + std::abs(dy);
                        bx = dx;
                        by = dy;
                    }
                }
            if (best == -1)
                ;  // not on the grid now: wait for it to change
            else if (bx != 0)
                Key(bx > 0 ? "Right" : "Left");
            else if (by != 0)
                Key(by > 0 ? "Down" : "Up");
            else
                Key("Return");
            for (int f = 0; f < 3; ++f) Frame();
        }
    }

    /// Plays the steps in order; the first that does not come to pass in time fails the play.
    void Play(const std::vector<StoryStep>& steps) {
        for (const StoryStep& step : steps) {
            m_stepFrame = FrameCount();
            if (step.press != nullptr) step.press(*this);
            bool seen = false;
            for (int i = 1; i <= step.seconds * 50 && !(seen = step.see(*this)); ++i) {
                Frame();
                if (step.again && i % 25 == 0) step.press(*this);
            }
            ASSERT_TRUE(seen) << "the step \"" << step.name << "\" did not come to pass in " << step.seconds << " s";
            std::printf("  passed at frame %d: %s\n", FrameCount(), step.name);
            ASSERT_EQ(m_rec.ErrorCount(), 0) << step.name << ": " << m_rec.LastCode().View();
        }
    }
    /// The frame at which the current step began.
    int StepFrame() const { return m_stepFrame; }

    static inline SamplePacks* s_packs = nullptr;
    std::vector<double> m_loudness;
    int m_stepFrame = 0;
    std::map<std::string, bool> m_held;
};

/// From the new game's arrival through Ilsa's conversation on the radial menu, her gift of the flint and the
/// farewell that ends the talk.
const std::vector<StoryStep> kCourtyard = {
    {"the arrival: the journal's first entry and a message on the mobile", nullptr,
     [](StoryPlayTest&) {
         const story::JournalInfo* journal = story::Journal::GetMainCharEntries();
         return journal != nullptr &&
                std::find(journal->entries.begin(), journal->entries.end(), world::Identity(kFirstJournalEntry)) !=
                    journal->entries.end() &&
                story::MessageLog::HasUnread();
     }},
    {"up to Ilsa at the colonnade: she takes the focus",
     [](StoryPlayTest& t) { t.PlaceFigure(kIlsaAt[0], kIlsaAt[1] - 2.0f, 0.0f); },
     [](StoryPlayTest& t) { return t.Focused() == kIlsa; }},
    {"the interaction menu offers the talk in its second slot", nullptr,
     [](StoryPlayTest&) {
         const focus::InteractionMenu* menu = focus::InteractionMenu::Current();
         return menu != nullptr && menu->GetSlotChoice(1) != nullptr;
     }},
    {"2 takes it: Ilsa's greeting is heard and its subtitle shows", [](StoryPlayTest& t) { t.Tap("2"); },
     [](StoryPlayTest& t) { return t.Bool(kGreeted) && t.HeardSince(t.StepFrame()); }, 60},
    {"the conversation's radial menu with its three choices", nullptr,
     [](StoryPlayTest& t) {
         return t.Offers({kWhoAreYou, kTheGate, kFarewell});
     },
     60},
    {"the arrows move the focus to \"The dark gate\", whose preview is the subtitle",
     [](StoryPlayTest& t) { t.Key("Right"); }, [](StoryPlayTest& t) { return t.ChoiceFocused(kTheGate); }, 30, true},
    {"Return takes it: Ilsa tells of the gate, voiced, with its subtitle", [](StoryPlayTest& t) { t.Key("Return"); },
     [](StoryPlayTest& t) { return t.Says(kGateLine) && t.HeardSince(t.StepFrame()); }},
    {"the menu comes back with the side room unlocked", nullptr,
     [](StoryPlayTest& t) {
         return t.Bool(kToldOfTheGate) && t.Offers({kWhoAreYou, kTheSideRoom, kFarewell});
     },
     60},
    {"\"The side room\" has the focus", [](StoryPlayTest& t) { t.Key("Right"); },
     [](StoryPlayTest& t) { return t.ChoiceFocused(kTheSideRoom); }, 30, true},
    {"Return takes it: Ilsa asks for the seal and gives the flint", [](StoryPlayTest& t) { t.Key("Return"); },
     [](StoryPlayTest& t) { return t.Bool(kFlint); }, 60},
    {"the menu comes back with what is left to say", nullptr,
     [](StoryPlayTest& t) {
         return t.Offers({kWhoAreYou, kFarewell});
     },
     60},
    // Two choices stand one above the other on the ring: the arrow down reaches the second.
    {"\"Farewell\" has the focus", [](StoryPlayTest& t) { t.Key("Down"); },
     [](StoryPlayTest& t) { return t.ChoiceFocused(kFarewell); }, 30, true},
    {"Return takes it: the two part, voiced, with its subtitle", [](StoryPlayTest& t) { t.Key("Return"); },
     [](StoryPlayTest& t) { return t.Says(kFarewellLine) && t.HeardSince(t.StepFrame()); }},
    {"the conversation is over: the radial menu is gone and the figure walks again", nullptr,
     [](StoryPlayTest& t) { return !t.OnTop(frontend::ScreenId::kRadial) && t.SubtitleText().empty(); }, 60},
};

/// From the farewell on: the side room's locked door, its lock picked, the old lamp taken and lit with the
/// flint in the inventory, the carved panel's symbol puzzle solved for the seal, and the guard's challenge on
/// the way out (the fight that follows is played elsewhere).
const std::vector<StoryStep> kSideRoom = {
    {"down the courtyard to the side room's door: it takes the focus and offers picking its lock",
     [](StoryPlayTest& t) {
         t.WalkAlong({{-8.0f, 3.0f}, {-8.0f, 0.0f}, {-9.3f, 0.0f}});
     },
     [](StoryPlayTest& t) {
         const focus::InteractionMenu* menu = focus::InteractionMenu::Current();
         return t.Focused() == kDoor && menu != nullptr && menu->GetSlotChoice(0) != nullptr;
     }},
    {"1 picks the lock: the lock-pick's wheels open over the picture", [](StoryPlayTest& t) { t.Tap("1"); },
     [](StoryPlayTest&) {
         return gui::Lockpick_GetResult() == gui::lockpick::kRunning && gui::lockpick::GetState().fade > 0.5f;
     }},
    {"the arrows pick the wheels and Return turns them: the lock is open", [](StoryPlayTest& t) { t.PickLock(); },
     [](StoryPlayTest& t) { return t.Bool(kDoorUnlocked) && gui::Lockpick_GetResult() != gui::lockpick::kRunning; },
     60},
    {"through the opened door into the room, up to the old lamp: it takes the focus",
     [](StoryPlayTest& t) {
         t.WalkAlong({{-11.5f, 0.0f}, {-14.8f, 0.5f}, {-14.8f, 1.6f}});
     },
     [](StoryPlayTest& t) { return t.Focused() == kLampSpot; }},
    {"1 takes it: the ring pops up with the lamp in front", [](StoryPlayTest& t) { t.Tap("1"); },
     [](StoryPlayTest& t) {
         return t.Bool(kLamp) && StoryPlayTest::InRing(kLamp) && inventory::InventoryRender::IsShown() &&
                inventory::InventoryRender::GetSelectedItem() == kLamp;
     }},
    {"the ring hides again", nullptr, [](StoryPlayTest&) { return !inventory::InventoryRender::IsShown(); }},
    {"an arrow opens the inventory: the flint and the lamp in the ring", [](StoryPlayTest& t) { t.Key("Right"); },
     [](StoryPlayTest&) {
         return inventory::InventoryRender::IsShown() && StoryPlayTest::InRing(kFlint) &&
                StoryPlayTest::InRing(kLamp) && inventory::InventoryState().visibleTimer > 0.25f;
     }},
    {"Up opens the front item's menu", [](StoryPlayTest& t) { t.Key("Up"); },
     [](StoryPlayTest& t) {
         return inventory::InventoryState().menuOpen && t.OnTop(inventory::InventoryRender::kMenuScreen);
     }},
    {"Right on the menu marks the item for a combination", [](StoryPlayTest& t) { t.Key("Right"); },
     [](StoryPlayTest&) {
         return inventory::InventoryState().combineSource != -1 && !inventory::InventoryState().menuOpen;
     }},
    {"the arrows bring the other item to the front", [](StoryPlayTest& t) { t.Key("Right"); },
     [](StoryPlayTest&) {
         const int front = inventory::InventoryRender::GetSelectedItem();
         const int source = inventory::InventoryState().combineSource;
         return (front == kFlint && source == kLamp) || (front == kLamp && source == kFlint);
     },
     30, true},
    // Up takes the partner once the marked item has come to rest in front.
    {"Up combines them: the lit lamp comes in their place and the journal says so",
     [](StoryPlayTest& t) { t.Key("Up"); },
     [](StoryPlayTest& t) {
         return t.Bool(kLitLamp) && !t.Bool(kFlint) && !t.Bool(kLamp) && StoryPlayTest::InRing(kLitLamp) &&
                !StoryPlayTest::InRing(kFlint) && !StoryPlayTest::InRing(kLamp) && StoryPlayTest::InJournal(kLitEntry);
     },
     30, true},
    {"the ring closes", nullptr, [](StoryPlayTest&) { return !inventory::InventoryRender::IsShown(); }},
    {"across the room to the carved panel: it takes the focus",
     [](StoryPlayTest& t) {
         t.WalkAlong({{-14.3f, -1.0f}, {-14.8f, -1.0f}});
     },
     [](StoryPlayTest& t) { return t.Focused() == kPanel; }},
    {"1 studies it: after its hint the symbol puzzle opens", [](StoryPlayTest& t) { t.Tap("1"); },
     [](StoryPlayTest&) {
         return gui::Hacking::Current() != nullptr && gui::Hacking::Current()->GetResult() == gui::Hacking::kRunning;
     }},
    {"the arrows and Return pick the symbols asked for: the panel opens, the seal is owned and noted",
     [](StoryPlayTest& t) { t.SolvePanel(); },
     [](StoryPlayTest& t) {
         return t.Bool(kSeal) && StoryPlayTest::InRing(kSeal) && StoryPlayTest::InJournal(kSealEntry) &&
                gui::Hacking::Current() != nullptr && gui::Hacking::Current()->GetResult() == gui::Hacking::kSolved;
     },
     60},
    // The guard stands at (2, 2); north of the pool, within 4 m of him, he speaks.
    {"out of the room towards the courtyard's middle: the guard challenges, voiced, with his subtitle",
     [](StoryPlayTest& t) {
         t.WalkAlong({{-12.5f, 0.0f}, {-9.0f, 0.0f}, {-5.0f, 0.5f}, {-1.5f, 0.8f}});
     },
     [](StoryPlayTest& t) {
         return (t.Says(kChallengeLine) || t.Says(kChallengeOrder)) && t.HeardSince(t.StepFrame());
     },
     30},
};

/// The window the play runs in: the tests' usual 800 x 600 at 4:3, and a wide one at 16:9, as the player
/// stores them in "prefs.dat".
struct Window {
    const char* name;
    const char* prefs;
};
const Window kWindows[] = {
    {"At800x600", "width 800\nheight 600\nfullscreen 0\n"},
    {"WideAt1280x720", "width 1280\nheight 720\nfullscreen 0\naspect 2\n"},
};

class StoryPlayInWindow : public StoryPlayTest, public ::testing::WithParamInterface<Window> {};

TEST_P(StoryPlayInWindow, WithKeysTheStoryGoesFromTheNewGameThroughTheConversationAndTheSideRoomToTheGuardsChallenge) {
    InFolder folder;
    std::ofstream("prefs.dat", std::ios::binary | std::ios::trunc) << GetParam().prefs;
    ASSERT_TRUE(Start(*s_packs, StoredPrefs::AsOnDisk));
    Play(kCourtyard);
    if (HasFatalFailure()) return;
    Play(kSideRoom);
    EXPECT_EQ(m_err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, StoryPlayInWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
