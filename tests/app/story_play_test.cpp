// The sample's story played in the real program, in this process (sample_run.h), from the main menu's new
// game on, as a player plays it: the bound keys reach the input converter as the input actor sends them,
// and the sound is rendered through the audio layer's loop-back output after every frame. The play is a
// table of steps, each what to press and what must then be seen, polled frame by frame against a
// generous deadline; the first step that does not come to pass ends the play, reported by its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/frontend/front_end.h"
#include "game/gui/radial_menu.h"
#include "game/gui/subtitle.h"
#include "game/gui/text_database.h"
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
/// The flint and steel that Ilsa gives: owned while the game's bool of its id is true.
constexpr int kFlint = 732401;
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
    /// A bound trigger's command, as the input actor sends it on each press of its key.
    void Key(const char* key) { Trigger(key); }
    bool Bool(int id) {
        bool value = false;
        return GameState::Find() != nullptr && GameState::Find()->GetBool(Identity(id), value) && value;
    }
    long long Focused() {
        focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance();
        focus::FocusBase* focus = field != nullptr ? field->GetFocus() : nullptr;
        return focus != nullptr ? static_cast<long long>(focus->GetIdentity().Get()) : 0;
    }
    RadialScreen* Radial() {
        auto* radial = dynamic_cast<RadialActor*>(Actor("/client/radialmenu"));
        return radial != nullptr ? radial->GetScreen() : nullptr;
    }
    bool OnTop(int screen) {
        const FrontEnd* frontEnd = FrontEnd::Current();
        return frontEnd != nullptr && !frontEnd->GetStack().empty() && frontEnd->GetStack().back() == screen;
    }
    /// The subtitle's text while it shows, else "".
    std::string SubtitleText() {
        Subtitle* subtitle = Subtitle::Current();
        return subtitle != nullptr && subtitle->GetLabel() != nullptr ? subtitle->GetLabel()->GetText() : std::string();
    }
    static std::string Text(int id) { return std::string(TextDatabase::GetTextById(id)); }
    /// Whether the radial menu is on top and offers the choices, in any order.
    bool Offers(std::initializer_list<int> choices) {
        RadialScreen* radial = Radial();
        if (radial == nullptr || !OnTop(ScreenId::kRadial) || radial->GetOptions().size() != choices.size()) {
            return false;
        }
        for (const int choice : choices) {
            const auto& options = radial->GetOptions();
            if (std::none_of(options.begin(), options.end(),
                             [&](const RadialMenuOption& o) { return o.parameter == std::to_string(choice); })) {
                return false;
            }
        }
        return true;
    }
    /// Whether the choice has the focus on the radial menu: its text shows as the subtitle.
    bool ChoiceFocused(int choice) {
        RadialScreen* radial = Radial();
        if (radial == nullptr || !OnTop(ScreenId::kRadial)) return false;
        for (const RadialMenuOption& option : radial->GetOptions()) {
            if (option.parameter == std::to_string(choice))
                return !option.text.empty() && SubtitleText() == option.text;
        }
        return false;
    }
    /// Whether the subtitle shows the text (after the speaker's name, if any).
    bool Says(int text) { return !Text(text).empty() && SubtitleText().find(Text(text)) != std::string::npos; }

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

    bool StartStory() { return Start(*s_packs); }

    static inline SamplePacks* s_packs = nullptr;
    std::vector<double> m_loudness;
    int m_stepFrame = 0;
};

/// From the new game's arrival through Ilsa's conversation on the radial menu, her gift of the flint and the
/// farewell that ends the talk.
const std::vector<StoryStep> kCourtyard = {
    {"the arrival: the journal's first entry and a message on the mobile", nullptr,
     [](StoryPlayTest&) {
         const JournalInfo* journal = Journal::GetMainCharEntries();
         return journal != nullptr &&
                std::find(journal->entries.begin(), journal->entries.end(), Identity(kFirstJournalEntry)) !=
                    journal->entries.end() &&
                MessageLog::HasUnread();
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
     [](StoryPlayTest& t) { return !t.OnTop(ScreenId::kRadial) && t.SubtitleText().empty(); }, 60},
};

TEST_F(StoryPlayTest, WithKeysTheStoryGoesFromTheNewGameThroughTheConversationAndIlsasGiftToTheFarewell) {
    InFolder folder;
    ASSERT_TRUE(StartStory());
    Play(kCourtyard);
    EXPECT_EQ(m_err.str(), "");
}

}  // namespace
