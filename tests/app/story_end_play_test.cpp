// The end of the sample's story played in the real program, in this process (sample_run.h), as a player
// plays it with the bound keys and mouse buttons: from the moment the player carries the lit lamp and the
// keeper's seal, through the guard's challenge, a fight lost (the death screen and the continue from the
// last save), a fight won, the checkpoint, the west wall's video as a cut-scene and the gatehouse, to the
// seal given to Corin, the end's music, the credits and the main menu. The sound is rendered through the
// audio layer's loop-back output after every frame. Like the play up to the seal (story_play_test.cpp),
// the play is a table of steps, each what to press and what must then be seen, polled frame by frame
// against a generous deadline; the first step that does not come to pass ends the play, by its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/character/combat_control.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/frontend/front_end.h"
#include "game/gui/frame.h"
#include "game/gui/gui_render.h"
#include "game/gui/subtitle.h"
#include "game/gui/text_database.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "game/video/video_object.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/object_manager.h"
#include "platform/audio/output.h"
#include "sample_run.h"

namespace {

using namespace sample_run;
namespace audio = platform::audio;

/// The loop-back output's frames in one 20 ms frame of the program.
constexpr std::size_t kOutputFrames = 44100 * kFrameMs / 1000;
/// The loudness over a frame above which something is heard.
constexpr double kHeard = 0.01;

/// The story's ids (sample/init/data/config/client/story/ and data/story/scripts/).
constexpr int kLitLamp = 732403;
constexpr int kSeal = 732404;
/// What the play up to the seal leaves: the bools its scripts set (the intro shown, Ilsa greeted, the
/// gate told of, her request made, the door's lock picked, the lamp taken, the panel solved, the lamp
/// lit) and the two records of her conversation that play once, spent.
constexpr int kDoneBefore[] = {732209, 732202, 732210, 732211, 732212, 732213, 732214, 732215};
constexpr int kSpentBefore[] = {732201, 732203};
constexpr int kGuardBeaten = 732220;
constexpr int kCutSceneSeen = 732217;
constexpr int kStoryEnded = 732216;
constexpr int kToTheGatehouseHint = 731606;
constexpr int kGatehouseHint = 731607;
constexpr int kChallengeLine = 731250;
constexpr int kCorinsFirstLine = 731260;
constexpr int kWestWallVideo = 100300;
constexpr int kGatehouse = 100332;
constexpr int kCorin = 731003;
/// Where the player waits, 6 m west of the guard (who stands at (2, 2), facing west), and where the
/// challenge comes: 1.2 m before him, facing him.
constexpr float kWaitAt[2] = {-4.0f, 2.0f};
constexpr float kBeforeTheGuard[2] = {0.8f, 2.0f};
/// Before Corin in the gatehouse, facing him (north).
constexpr float kBeforeCorin[2] = {-12.0f, -0.3f};

class StoryEndPlayTest;

/// One step of the play: what to press once, and what must then come to pass within the seconds.
struct StoryStep {
    const char* name;
    void (*press)(StoryEndPlayTest&);
    bool (*see)(StoryEndPlayTest&);
    int seconds = 30;
    /// Pressed again every half second until what it awaits comes to pass.
    bool again = false;
};

class StoryEndPlayTest : public Fixture {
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
    int FrameCount() const { return static_cast<int>(m_loudness.size()); }
    bool HeardSince(int frame) const {
        return std::any_of(m_loudness.begin() + std::min(frame, FrameCount()), m_loudness.end(),
                           [](double level) { return level > kHeard; });
    }
    /// A bound trigger's command, as the input actor sends it on each press of its key.
    void Key(const char* key) { Trigger(key); }
    /// A mouse button's press and release, as the input actor sends a bound button's state.
    void Click(const char* button) {
        Press(button, 1);
        Frame();
        Press(button, 0);
        Frame();
    }
    void PlaceFigure(float x, float y, float heading) { Place(x, y, heading); }
    TQ FigureAt() { return Figure(); }
    using Fixture::Transf;
    bool Bool(int id) {
        bool value = false;
        return world::GameState::Find() != nullptr && world::GameState::Find()->GetBool(world::Identity(id), value) &&
               value;
    }
    bool Owns(int item) { return Bool(item); }
    /// Whether the inventory's ring has the item in front.
    static bool InFront(int item) {
        const auto& ring = inventory::InventoryState().ring;
        return inventory::InventoryRender::IsShown() && !ring.empty() && ring.front().itemId == item;
    }
    long long Focused() {
        focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance();
        focus::FocusBase* focus = field != nullptr ? field->GetFocus() : nullptr;
        return focus != nullptr ? static_cast<long long>(focus->GetIdentity().Get()) : 0;
    }
    bool OnTop(int screen) {
        const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
        return frontEnd != nullptr && !frontEnd->GetStack().empty() && frontEnd->GetStack().back() == screen;
    }
    /// Whether no screen of the front end is open: the game is played.
    bool InPlay() {
        const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
        return frontEnd != nullptr && frontEnd->GetStack().empty();
    }
    std::string SubtitleText() {
        gui::Subtitle* subtitle = gui::Subtitle::Current();
        return subtitle != nullptr && subtitle->GetLabel() != nullptr ? subtitle->GetLabel()->GetText() : std::string();
    }
    static std::string Text(int id) { return std::string(gui::TextDatabase::GetTextById(id)); }
    bool Says(int text) { return !Text(text).empty() && SubtitleText().find(Text(text)) != std::string::npos; }
    /// Whether the tutorial hint shows the text.
    bool Hints(int text) {
        const v3d_CUtilPtr<gui::TutorView> view = gui::CurrentTutorView();
        return view && view->alphaTarget > 0.0f && !Text(text).empty() &&
               std::string(view->GetLabel().GetText()).find(Text(text)) != std::string::npos;
    }
    character::CombatControl* Combat(const char* who) {
        v3d_CFrmActor* actor = Actor_FindByPath((std::string("/client/") + who + "_combat").c_str(),
                                                m_player->m_root->GetInner()->GetScope());
        return dynamic_cast<character::CombatControl*>(actor);
    }
    character::CombatState StateOf(const char* who) {
        character::CombatControl* combat = Combat(who);
        return combat != nullptr ? combat->GetState() : character::CombatState::None;
    }
    float HealthOf(const char* who) {
        character::CombatControl* combat = Combat(who);
        return combat != nullptr ? combat->GetHealth() : -1.0f;
    }
    /// A fight as a player fights who watches the guard: F held raises the guard against his slashes,
    /// and while he stands or recovers the right button smashes; until one of the two has fallen.
    void Fight() {
        bool guarding = false;
        for (int i = 0; i < 60 * 50; ++i) {
            character::CombatControl* guard = Combat("guard");
            character::CombatControl* player = Combat("player");
            if (guard == nullptr || player == nullptr || guard->IsDead() || player->IsDead()) break;
            const character::CombatMove* move = guard->GetCurrentMove();
            const bool slashes = guard->GetState() == character::CombatState::Move && move != nullptr &&
                                 move->IsAttack() && move->attackType == character::CombatAttackType::Light;
            if (slashes != guarding) {
                guarding = slashes;
                Press("combat_attack_3", guarding ? 1 : 0);
            }
            const bool open = guard->GetState() == character::CombatState::Idle ||
                              guard->GetState() == character::CombatState::Recovery ||
                              guard->GetState() == character::CombatState::Injured;
            if (!guarding && open && player->GetState() == character::CombatState::Idle)
                Click("combat_attack_2");
            else
                Frame();
        }
        if (guarding) Press("combat_attack_3", 0);
    }
    /// The id of the level played, or -1.
    int Level() {
        auto* levels = dynamic_cast<world::LevelManager*>(
            Actor_FindByPath("/client/levelmanager", m_player->m_root->GetInner()->GetScope()));
        if (levels == nullptr || levels->GetCurrent() < 0) return -1;
        return levels->GetLevels()[static_cast<std::size_t>(levels->GetCurrent())].id;
    }
    bool VideoPlays(int id) {
        auto* video = dynamic_cast<video::BinkObject*>(world::ObjectManager::Get()->GetObject(id));
        return video != nullptr && video->IsPlaying();
    }
    /// The saves in the folder the program writes them to.
    int Saves() {
        std::error_code ignored;
        int count = 0;
        for (const auto& entry : fs::directory_iterator("saves", ignored)) count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    /// The game as the play up to the seal leaves it: the bools its scripts set, and the lit lamp and the
    /// seal in the inventory, given as the scripts give them. Only this play starts there; it joins the
    /// play up to the seal once both run as one.
    void AsAtTheSeal() {
        for (const int id : kDoneBefore) world::GameState::Get()->vars.SetBool(world::Identity(id), true);
        for (const int id : kSpentBefore) world::GameState::Get()->vars.SetBool(world::Identity(id), false);
        for (const int item : {kLitLamp, kSeal}) {
            if (inventory::Inventory* holder = inventory::Inventory::FindOwner(world::Identity(item)))
                holder->SetHasItem(world::Identity(item), true);
        }
    }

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
    int StepFrame() const { return m_stepFrame; }

    bool StartStory() { return Start(*s_packs); }

    static inline SamplePacks* s_packs = nullptr;
    std::vector<double> m_loudness;
    int m_stepFrame = 0;
};

bool Standing(StoryEndPlayTest& t) {
    return t.HealthOf("player") == 100.0f && t.HealthOf("guard") == 100.0f &&
           t.StateOf("guard") == character::CombatState::None;
}

/// Up to the guard and his challenge: he draws and the fight is on.
const std::vector<StoryStep> kChallenge = {
    {"up to the guard: he challenges the player, voiced, with its subtitle",
     [](StoryEndPlayTest& t) { t.PlaceFigure(kBeforeTheGuard[0], kBeforeTheGuard[1], -kPi / 2); },
     [](StoryEndPlayTest& t) { return t.Says(kChallengeLine) && t.HeardSince(t.StepFrame()); }, 60},
    {"the guard draws: the fight is on", nullptr,
     [](StoryEndPlayTest& t) { return t.StateOf("guard") != character::CombatState::None; }, 60},
    {"R draws the player's sword", [](StoryEndPlayTest& t) { t.Key("combat_draw"); },
     [](StoryEndPlayTest& t) { return t.StateOf("player") == character::CombatState::Idle; }, 10},
};

const std::vector<StoryStep> kBeforeTheFight = {
    {"the seal and the lit lamp carried: the hint points to the gatehouse", nullptr,
     [](StoryEndPlayTest& t) { return t.Hints(kToTheGatehouseHint); }, 20},
    {"Escape: the in-game menu", [](StoryEndPlayTest& t) { t.Key("Escape"); },
     [](StoryEndPlayTest& t) { return t.OnTop(frontend::ScreenId::kIngame); }, 10},
    {"\"Save game\": the save screen",
     [](StoryEndPlayTest& t) {
         t.Key("Down");
         t.Frame();
         t.Key("Return");
     },
     [](StoryEndPlayTest& t) { return t.OnTop(frontend::ScreenId::kSave); }, 10},
    {"the first slot: the game is saved and played again", [](StoryEndPlayTest& t) { t.Key("Return"); },
     [](StoryEndPlayTest& t) { return t.Saves() == 1 && t.InPlay(); }, 20},
};

/// The first fight, lost: the player only stands, and falls.
const std::vector<StoryStep> kLost = {
    {"the player stands and takes the guard's blows: the figure falls", nullptr,
     [](StoryEndPlayTest& t) { return t.StateOf("player") == character::CombatState::Dead; }, 90},
    {"the death screen opens", nullptr, [](StoryEndPlayTest& t) { return t.OnTop(frontend::ScreenId::kDeath); }, 10},
    {"its choice fades in and Return continues: the last save is loaded, the game is played again",
     [](StoryEndPlayTest& t) { t.Key("Return"); },
     [](StoryEndPlayTest& t) { return t.InPlay() && Standing(t) && t.Level() != -1; }, 60, true},
    // The exit's script is the save's too: past its hint, it waits for the player to come near the guard.
    {"the state is the save's: the items carried, the guard unbeaten, the figure where it was saved", nullptr,
     [](StoryEndPlayTest& t) {
         const TQ at = t.FigureAt();
         return t.Owns(kSeal) && t.Owns(kLitLamp) && !t.Bool(kGuardBeaten) &&
                std::hypot(at.t.x - kWaitAt[0], at.t.y - kWaitAt[1]) < 0.5f;
     },
     10},
};

/// The second fight, won with the mouse's smashes and slashes.
const std::vector<StoryStep> kWon = {
    {"the smashes and slashes fell the guard: his defeat", [](StoryEndPlayTest& t) { t.Fight(); },
     [](StoryEndPlayTest& t) { return t.StateOf("guard") == character::CombatState::Dead; }, 5},
    {"the player, unbeaten, sheathes", nullptr,
     [](StoryEndPlayTest& t) {
         return t.StateOf("player") == character::CombatState::None && t.HealthOf("player") > 0;
     },
     20},
    {"the guard's defeat is kept and the checkpoint saved", nullptr,
     [](StoryEndPlayTest& t) { return t.Bool(kGuardBeaten) && t.Saves() == 2; }, 20},
    {"the cut-scene: the west wall's video plays between the letterbox's bars", nullptr,
     [](StoryEndPlayTest& t) { return t.VideoPlays(kWestWallVideo) && gui::GuiState().letterboxHeight > 0.05f; }, 20},
    {"the cut-scene ends: the video stops and the bars go", nullptr,
     [](StoryEndPlayTest& t) {
         return t.Bool(kCutSceneSeen) && !t.VideoPlays(kWestWallVideo) && gui::GuiState().letterboxHeight == 0.0f;
     },
     30},
};

const std::vector<StoryStep> kGatehouseSteps = {
    {"the gatehouse is loaded and faded in, its hint says what is left", nullptr,
     [](StoryEndPlayTest& t) { return t.Level() == kGatehouse && t.Hints(kGatehouseHint); }, 60},
    {"up to Corin: he takes the focus",
     [](StoryEndPlayTest& t) { t.PlaceFigure(kBeforeCorin[0], kBeforeCorin[1], 0.0f); },
     [](StoryEndPlayTest& t) { return t.Focused() == kCorin; }},
    {"Up opens the inventory", [](StoryEndPlayTest& t) { t.Key("Up"); },
     [](StoryEndPlayTest&) { return inventory::InventoryRender::IsShown(); }, 5},
    {"the arrows bring the seal to the front", [](StoryEndPlayTest& t) { t.Key("Left"); },
     [](StoryEndPlayTest& t) { return t.InFront(kSeal); }, 10, true},
    // Its buttons show once the lifted seal has come to its place.
    {"Up opens the seal's menu", [](StoryEndPlayTest& t) { t.Key("Up"); },
     [](StoryEndPlayTest& t) {
         const auto& shown = inventory::InventoryState();
         if (!shown.menuOpen || !shown.held.AtTarget()) return false;
         t.Frame();
         return true;
     },
     5},
    {"Up gives it to Corin: the seal is gone, the bars come, the end's music and Corin's words",
     [](StoryEndPlayTest& t) { t.Key("Up"); },
     [](StoryEndPlayTest& t) {
         return !t.Owns(kSeal) && t.Bool(kStoryEnded) && gui::GuiState().letterboxHeight > 0.05f &&
                t.Says(kCorinsFirstLine) && t.HeardSince(t.StepFrame());
     },
     30},
    {"the credits roll", nullptr, [](StoryEndPlayTest& t) { return t.OnTop(frontend::ScreenId::kCredits); }, 120},
    {"after them, the main menu", nullptr, [](StoryEndPlayTest& t) { return t.OnTop(frontend::ScreenId::kMainMenu); },
     300},
};

TEST_F(StoryEndPlayTest, WithKeysAndMouseTheStoryGoesFromTheSealThroughTheFightsAndTheGatehouseToTheCredits) {
    InFolder folder;
    ASSERT_TRUE(StartStory());
    for (int i = 0; i < 100; ++i) Frame();
    // The play up to the seal ends here (story_play_test.cpp plays it); this one starts from its state.
    AsAtTheSeal();
    PlaceFigure(kWaitAt[0], kWaitAt[1], -kPi / 2);
    Play(kBeforeTheFight);
    if (HasFatalFailure()) return;
    Play(kChallenge);
    if (HasFatalFailure()) return;
    Play(kLost);
    if (HasFatalFailure()) return;
    Play(kChallenge);
    if (HasFatalFailure()) return;
    Play(kWon);
    if (HasFatalFailure()) return;
    Play(kGatehouseSteps);
    EXPECT_EQ(m_err.str(), "");
}

}  // namespace
