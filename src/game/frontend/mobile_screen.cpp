/*
 * Runs a handheld-device screen whose tabs switch between three text pages: the journal, the
 * conversation log and the messages. Open refuses in certain play states and for other main
 * characters, then lays out the tabs, fills the pages' entry counts and lets ShowView pick the
 * page. From then on Tick feeds the stick into the active page's pending scroll, while commands
 * and shoulder buttons lead back to ShowView. The pages fetch their texts from the story data
 * entry by entry through GetEntryText. All pictures come from one shared texture sheet, which
 * SetStyle loads on opening and drops again when Close runs.
 */
#include "game/frontend/mobile_screen.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "game/action/fsm_actors.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/character/character.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/gui_render.h"
#include "game/input/cmd_converter.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_files.h"
#include "game/story/conversation_log.h"
#include "game/story/journal.h"
#include "game/story/message_log.h"
#include "game/story/story_globals.h"

namespace frontend {

namespace {

namespace Code = FrontEndRequestCode;

constexpr int kDrawPriority = 39006;
constexpr int kDeviceStyle = 13;
constexpr int kReleaseStyle = 14;

constexpr int kNavSoundId = 803;
constexpr const char* kNavSoundFile = "sound/gui/gui_button_scroll_01.wav";
constexpr int kGuiSoundClass = 3;
constexpr float kNavSoundVolume = 0.7f;

constexpr const char* kSheetMeridel = "art/gui/textures/pda/pda_meridel_pc.png";
constexpr const char* kSheetHalde = "art/gui/textures/pda/pda_halde_pc.png";
constexpr std::uint32_t kTabColorMeridel = 0xFFFFD89Eu;
constexpr std::uint32_t kTabColorHalde = 0xFFA0A6F1u;
constexpr int kMeridelWorld = 2;
constexpr int kMessageWorld = 1;

constexpr float kBackgroundRect[4] = {0.0f, 0.25f, 1.0f, 1.0f};
constexpr float kHeaderRect[4] = {0.5f, 0.0f, 0.75f, 0.125f};
constexpr float kJournalTabRect[4] = {0.0f, 0.0f, 0.125f, 0.125f};
constexpr float kLogTabRect[4] = {0.125f, 0.0f, 0.25f, 0.125f};
constexpr float kMessageTabRect[4] = {0.25f, 0.0f, 0.375f, 0.125f};
constexpr float kExitRect[4] = {0.875f, 0.0f, 1.0f, 0.125f};
constexpr float kOkRect[4] = {0.25f, 0.125f, 0.375f, 0.25f};

// The box colours tint the journal's line images; kSeenBox is also the normal tint of the message
// page's Ok button.
constexpr std::uint32_t kSeenBox = 0xFFCCCCCCu;
constexpr std::uint32_t kNewBox = 0xFFFFCCFFu;
constexpr std::uint32_t kOwnLine = 0xFFAFECFFu;
constexpr std::uint32_t kOtherLine = 0xFFFDE8FFu;
constexpr std::uint32_t kUnreadSubject = 0xFFAFECFFu;
constexpr std::uint32_t kReadSubject = 0xFF8FCCDFu;

/// The stick's dead zone, its scroll per frame and the bound of the pending scroll.
constexpr float kStickDeadZone = 0.3f;
constexpr float kStickScroll = 0.8f;
constexpr float kScrollBound = 6.0f;
constexpr int kCameraAxisY = 21;

std::string TextOf(world::Identity id) {
    return std::string(base::Texts().GetText(id.Get()).View());
}

// Open turns away a main character who is none of these three.
bool IsPlayable(world::Identity id) {
    return id == world::Identity(MobileCharacter::kFirst) || id == world::Identity(MobileCharacter::kSecond) ||
           id == world::Identity(MobileCharacter::kMessages);
}

// Null while there are no story globals, so callers have to check before use.
std::vector<story::MessageEntry>* Messages() {
    story::StoryGlobals* story = story::StoryGlobals::Find();
    return story != nullptr ? &story->messages : nullptr;
}

int MessageCount() {
    const std::vector<story::MessageEntry>* messages = Messages();
    return messages != nullptr ? static_cast<int>(messages->size()) : 0;
}

// Null for an index outside the list. The pointer goes straight into the vector, so it must not be
// kept across a change of the list.
const story::MessageEntry* MessageAt(int i) {
    std::vector<story::MessageEntry>* messages = Messages();
    if (messages == nullptr || i < 0 || i >= static_cast<int>(messages->size())) return nullptr;
    return &(*messages)[static_cast<std::size_t>(i)];
}

// The three button states share one rectangle of the sheet and differ only in tint. SetStyle also
// passes a null sheet through here when it releases the texture.
void SetImages(gui::GfxButton& button, v3d_CEngTex* sheet, const float (&rect)[4], std::uint32_t normal) {
    button.SetTexture(sheet, gui::kNormalImage, normal)->SetTexRect(rect);
    button.SetTexture(sheet, gui::kFocusImage, gui::ButtonFocusColor())->SetTexRect(rect);
    button.SetTexture(sheet, gui::kPressedImage, gui::kButtonPressedColor)->SetTexRect(rect);
}

// Hands back a bare new button; the callers put it straight into an owning member. The command is
// delivered to target, which is the message page for "ok" and the screen for the tabs and "exit".
gui::GfxButton* MakeButton(gui::Widget* target, const char* command) {
    auto* button = new gui::GfxButton();
    button->command = command;
    button->commandValue = 0;
    button->target = target;
    return button;
}

}  // namespace

/// The screen's navigation sound: the ambient sound 803, played from its start.
class MobileScreen::NavSound final : public gui::NavSound {
public:
    void Play(float /*position*/) override {
        // Looked up by number at each call instead of being kept, so playing is simply skipped
        // when the sound no longer exists.
        if (sound::AmbientSound* sound = sound::AmbientSound_Find(kNavSoundId)) sound->Play(0);
    }
    void Update(float frameTime) {
        if (sound::AmbientSound* sound = sound::AmbientSound_Find(kNavSoundId)) sound->Update(frameTime);
    }
};

// ---- the three views ---------------------------------------------------------------------------------

JournalView::JournalView() {
    linesSelectable = false;
}

// Starts at the first unread entry: with 12 entries of which 9 are read, firstEntry is 9. The
// clamp keeps a read count larger than the journal within bounds. Without a journal entryCount
// keeps the 0 that PrepareLayout gave it.
void JournalView::Reset() {
    if (const story::JournalInfo* journal = story::Journal::GetMainCharEntries()) {
        entryCount = static_cast<int>(journal->entries.size());
        firstEntry = std::clamp(journal->read, 0, entryCount);
    }
    offset = 0.0f;
    boxedLines = true;
}

std::string JournalView::GetEntryText(int entry, gui::LabelButton& line) {
    const story::JournalInfo* journal = story::Journal::GetMainCharEntries();
    if (journal == nullptr || entry < 0 || entry >= static_cast<int>(journal->entries.size())) return {};
    // The read count moves on only in MobileScreen::Close, so new entries keep their own colour
    // for the whole opening in which they are first seen.
    line.GetImage(gui::kNormalImage).SetColor(entry < journal->read ? kSeenBox : kNewBox);
    return TextOf(journal->entries[static_cast<std::size_t>(entry)]);
}

// Finds the log anew at each opening, starting from the current front end's scope. A missing front
// end, log or ring ends in an entry count of 0.
void LogView::Reset() {
    linesSelectable = false;
    const FrontEnd* frontEnd = FrontEnd::Current();
    m_log = frontEnd != nullptr ? dynamic_cast<story::ConversationLog*>(
                                      Actor_FindByPath(base::GameActorPath::kConversationLog, frontEnd->GetScope()))
                                : nullptr;
    const story::ConversationLog* log = m_log.Get();
    const story::ConversationLog::Ring* ring = log != nullptr ? log->GetMainCharLog() : nullptr;
    entryCount = ring != nullptr ? ring->GetCount() : 0;
    // Begins three entries before the end, so the newest lines come first into view: with 10
    // entries it is 7, leaving 7, 8 and 9.
    firstEntry = entryCount - 3;
    offset = 0.0f;
}

std::string LogView::GetEntryText(int entry, gui::LabelButton& line) {
    const story::ConversationLog* log = m_log.Get();
    const story::ConversationLog::Ring* ring = log != nullptr ? log->GetMainCharLog() : nullptr;
    // The log is looked at afresh for each line, and an index outside the ring, negative ones
    // included, gives an empty text.
    if (ring == nullptr || entry < 0 || entry >= ring->GetCount()) return {};
    const story::ConversationLog::Entry& said = ring->GetEntry(entry);
    const auto* character = dynamic_cast<const character::Character*>(base::MainCharacter().GetMainCharacter());
    // A line counts as the player's own when its speaker is the current main character; without
    // one, every line gets the other colour. Normal and focus colour are set alike, so focus does
    // not change the look of a line.
    const bool own = character != nullptr && said.actor == world::Identity(character->GetNameId());
    line.SetNormalColor(own ? kOwnLine : kOtherLine);
    line.SetFocusColor(own ? kOwnLine : kOtherLine);
    return TextOf(said.actor) + ": " + TextOf(said.text);
}

// Ok targets this page, not the screen, so its command arrives in MessageView::OnCommand. It stays
// hidden until a message is opened.
MessageView::MessageView() : m_ok(MakeButton(this, "ok")) {
    m_ok->SetSize({48.0f, 48.0f});
    m_ok->SetPos({390.0f, 150.0f});
    m_ok->SetNeighbour(gui::kUpward, &GetDownArrow(), true);
    AddChild(m_ok.Get());
    m_ok->SetVisible(false);
}

std::string MessageView::GetEntryText(int entry, gui::LabelButton& line) {
    // m_openMessage holds the text identity of the open message's body, or -1 while the list of
    // subjects is shown. With a message open the page has a single entry, so the index does not
    // matter.
    if (m_openMessage != -1) return TextOf(world::Identity(m_openMessage));
    const story::MessageEntry* message = MessageAt(entry);
    if (message == nullptr) return {};
    line.SetNormalColor(message->read ? kReadSubject : kUnreadSubject);
    line.SetFocusColor(message->read ? kReadSubject : kUnreadSubject);
    return TextOf(message->subject);
}

// Turns the list into a page with one entry, the message body, and remembers the list position for
// CloseMessage. An index outside the list changes nothing.
void MessageView::OpenMessage(int i) {
    std::vector<story::MessageEntry>* messages = Messages();
    if (messages == nullptr || i < 0 || i >= static_cast<int>(messages->size())) return;
    story::MessageEntry& message = (*messages)[static_cast<std::size_t>(i)];
    m_openMessage = message.body.Get();
    message.read = true;
    m_savedFirstEntry = firstEntry;
    m_savedOffset = offset;
    firstEntry = 0;
    offset = 0.0f;
    entryCount = 1;
    // Must be read before the focus goes to Ok, or Paint would later have only the Ok button to
    // return to.
    m_restoreFocus = gui::GetFocus();
    m_ok->SetVisible(true);
    gui::SetFocus(m_ok.Get());
    m_ok->WarpCursor();
    linesSelectable = false;
}

// Does nothing when no message is open, so Show can call it without asking; a second call would
// otherwise restore an old list position. The focus is not returned here but in Paint.
void MessageView::CloseMessage() {
    if (m_openMessage == -1) return;
    offset = m_savedOffset;
    firstEntry = m_savedFirstEntry;
    m_openMessage = -1;
    // Counted again instead of restored, since the list may have changed while the message was
    // open.
    entryCount = MessageCount();
    m_ok->SetVisible(false);
    linesSelectable = true;
}

bool MessageView::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MessageView, bool, int> kRows[] = {
        {"button",
         [](MessageView& self, int message) {
             // The value sent with "button" is taken as the index into the message list.
             self.OpenMessage(message);
             return true;
         }},
        {"ok",
         [](MessageView& self, int) {
             self.CloseMessage();
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, value)) return handled;
    return TextPage::OnCommand(command, value);
}

void MessageView::Show(bool shown) {
    // A page that is shown again starts with the list, not with the message left open before.
    if (shown) CloseMessage();
    TextPage::Show(shown);
}

void MessageView::Paint(float frameTime) {
    TextPage::Paint(frameTime);
    gui::Widget* restore = m_restoreFocus.Get();
    // Waits until the message is closed and the remembered widget is visible, and looks only after
    // TextPage::Paint has run. Clearing m_restoreFocus makes this happen once per message;
    // otherwise each frame would pull the focus back.
    if (m_openMessage == -1 && restore != nullptr && restore->IsVisible()) {
        gui::SetFocus(restore);
        restore->WarpCursor();
        m_restoreFocus = nullptr;
    }
}

void MessageView::SetStyle(int style) {
    // Reads the shared sheet, so that has to be set beforehand; MobileScreen::SetStyle assigns it
    // before it calls the base class.
    v3d_CEngTex* sheet = gui::MobileDeviceTexture().Get();
    m_ok->SetTexture(sheet, gui::kNormalImage, kSeenBox)->SetTexRect(kOkRect);
    m_ok->SetTexture(sheet, gui::kFocusImage, gui::ButtonFocusColor())->SetTexRect(kOkRect);
    TextPage::SetStyle(style);
}

// ---- MobileScreen ------------------------------------------------------------------------------------

MobileScreen::MobileScreen()
    : m_background(new gui::Tex({0.0f, 0.0f}, nullptr, {640.0f, 480.0f})),
      m_header(new gui::Tex({0.0f, 0.0f}, nullptr, {640.0f, 480.0f})),
      m_journalTab(MakeButton(this, "journal")),
      m_logTab(MakeButton(this, "log")),
      m_messageTab(MakeButton(this, "message")),
      m_exit(MakeButton(this, "exit")),
      m_journalView(new JournalView()),
      m_logView(new LogView()),
      m_messageView(new MessageView()) {
    SetDrawPriority(kDrawPriority);
    m_header->SetSize({128.0f, 128.0f});
    m_exit->SetAlign(gui::Align::kLeft | gui::Align::kTop);
    for (gui::Widget* child : std::initializer_list<gui::Widget*>{
             m_background.Get(), m_header.Get(), m_journalTab.Get(), m_logTab.Get(), m_messageTab.Get(), m_exit.Get(),
             m_journalView.Get(), m_logView.Get(), m_messageView.Get()})
        AddChild(child);
    // Hidden until ShowView chooses one of them.
    for (TextPage* view : std::initializer_list<TextPage*>{m_journalView.Get(), m_logView.Get(), m_messageView.Get()})
        view->SetVisible(false);

    // Without a sound driver the screen works silently.
    m_keptImage = sound::SoundImage_Get(nullptr, v3d_CUtilStr(kNavSoundFile));
    // A sound already registered under this number is used again, and its settings are written in
    // either case.
    sound::AmbientSound* sound = sound::AmbientSound_Find(kNavSoundId);
    if (sound == nullptr) sound = sound::AmbientSound_Create(kNavSoundId);
    if (sound != nullptr) {
        sound->inMemory = true;
        sound->soundClass = kGuiSoundClass;
        sound->SetWave(v3d_CUtilStr(kNavSoundFile));
        sound->volume = kNavSoundVolume;
        sound->targetVolume = kNavSoundVolume;
        sound->fadeTime = 0.0f;
        // Exists only when the sound does, which is why Tick and FocusDefault test m_navSound
        // first. The screen owns the object; the widgets are handed a bare pointer.
        m_navSound = std::make_unique<NavSound>();
        gui::NavSound* nav = m_navSound.get();
        gui::Widget::SetNavSound(nav);
        for (gui::Widget* widget :
             std::initializer_list<gui::Widget*>{m_journalTab.Get(), m_logTab.Get(), m_messageTab.Get(), m_exit.Get(),
                                                 m_journalView.Get(), m_logView.Get(), m_messageView.Get()})
            widget->SetNavSound(nav);
    }
}

// Defaulted here rather than in the class, because NavSound is complete only in this file and
// deleting it through its smart pointer needs the full type.
MobileScreen::~MobileScreen() = default;

// Any value other than kJournal or kLog gives the message tab.
gui::GfxButton& MobileScreen::GetTab(int view) noexcept {
    if (view == kJournal) return *m_journalTab;
    return view == kLog ? *m_logTab : *m_messageTab;
}

// Asked twice on the way in: Open uses it to choose the message page, and ShowView to open the
// first unread message there at once.
bool MobileScreen::OpensIntoMessages() {
    return story::MessageLog::HasUnread() &&
           story::MainCharacterIdentity() == world::Identity(MobileCharacter::kMessages) &&
           base::Globals().activeWorld == kMessageWorld;
}

bool MobileScreen::Open() {
    const FrontEnd* frontEnd = FrontEnd::Current();
    auto* machine =
        frontEnd != nullptr
            ? dynamic_cast<zt_CModFSM*>(Actor_FindByPath(base::GameActorPath::kPlayFsm, frontEnd->GetScope()))
            : nullptr;
    // Every refusal comes before the layout, the pause flag and Show, so an opening that is turned
    // down leaves those untouched.
    if (machine == nullptr) return false;
    const v3d_CUtilStr state = machine->GetFSM().GetCurrentName();
    if (state == "combat" || state == "cinematic" || state == "conversation") return false;
    // Set by ShowView once the journal page appears, and reset here so that Close judges this
    // opening alone.
    m_journalShown = false;
    if (!IsPlayable(story::MainCharacterIdentity())) return false;
    // Comes before the Reset calls and ShowView: it sets the entry counts to 0 and decides whether
    // the message tab is visible, which ShowView relies on.
    PrepareLayout();
    base::Globals().pause.FrontEndPause = true;
    Show(true);
    m_exit->WarpCursor();
    m_journalView->Reset();
    m_logView->Reset();
    m_messageView->entryCount = MessageCount();
    // Without a message to open into, the page of the last opening returns, as m_currentView
    // outlives Close.
    ShowView(OpensIntoMessages() ? kMessages : m_currentView);
    SetStyle(kDeviceStyle);
    return true;
}

// The message tab takes part only for one character and outside kMeridelWorld. The rightward links
// then run journal, log, message, exit and back to journal; otherwise the log leads straight to
// exit, so the focus cannot reach the hidden tab.
void MobileScreen::PrepareLayout() {
    if (base::Globals().activeWorld != kMeridelWorld &&
        story::MainCharacterIdentity() == world::Identity(MobileCharacter::kMessages)) {
        m_logTab->SetNeighbour(gui::kRightward, m_messageTab.Get(), true);
        m_messageTab->SetNeighbour(gui::kRightward, m_exit.Get(), true);
        m_messageTab->SetVisible(true);
    } else {
        m_logTab->SetNeighbour(gui::kRightward, m_exit.Get(), true);
        m_messageTab->SetVisible(false);
    }
    SetNeighbour(gui::kAllDirections, m_exit.Get(), false);
    m_journalTab->SetNeighbour(gui::kRightward, m_logTab.Get(), true);
    m_exit->SetNeighbour(gui::kRightward, m_journalTab.Get(), true);
    m_exit->SetPos({440.0f, 17.0f});
    m_exit->SetSize({48.0f, 48.0f});
    SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    SetPos({320.0f, 240.0f});
    SetSize({500.0f, 400.0f});
    m_background->SetSize({500.0f, 400.0f});
    for (TextPage* view : std::initializer_list<TextPage*>{m_journalView.Get(), m_logView.Get(), m_messageView.Get()}) {
        view->SetAlign(gui::Align::kLeft | gui::Align::kTop);
        view->SetPos({35.0f, 135.0f});
        view->entryCount = 0;
        view->SetVisible(false);
    }
}

// Switches pages and is the one place that sets m_currentView and m_activeView. The view number
// also indexes the rest table below, so kJournal, kLog and kMessages have to match its order,
// starting at 0.
void MobileScreen::ShowView(int view) {
    view = std::clamp(view, kJournal, kMessages);
    // Also catches a message page remembered from an earlier opening, when the tab is no longer
    // offered.
    if (view == kMessages && !m_messageTab->IsVisible()) view = kLog;
    for (TextPage* page : std::initializer_list<TextPage*>{m_journalView.Get(), m_logView.Get(), m_messageView.Get()})
        page->SetVisible(false);
    const struct {
        gui::GfxButton* tab;
        float x;
    } rest[] = {{m_journalTab.Get(), 35.0f}, {m_logTab.Get(), 110.0f}, {m_messageTab.Get(), 175.0f}};
    // Puts all tabs back to their resting place first, because the chosen one is moved relative to
    // its position. It ends at y 26, being 16 plus 10, however often the page is chosen.
    for (const auto& r : rest) {
        r.tab->SetPos({r.x, 16.0f});
        r.tab->SetSize({48.0f, 48.0f});
    }
    m_currentView = view;
    TextPage* page = nullptr;
    float headerX = 0.0f;
    if (view == kJournal) {
        page = m_journalView.Get();
        headerX = 5.0f;
        m_journalShown = true;
    } else if (view == kLog) {
        page = m_logView.Get();
        headerX = 75.0f;
    } else {
        page = m_messageView.Get();
        headerX = 145.0f;
    }
    m_activeView = page;
    m_header->SetPos({headerX, 15.0f});
    m_header->SetSize({128.0f, 64.0f});
    gui::GfxButton& tab = *rest[view].tab;
    tab.SetPos(tab.GetPos() + gui::Vec2{0.0f, 10.0f});
    tab.SetSize({62.0f, 62.0f});
    gui::SetFocus(&tab);
    m_rememberedFocus = &tab;
    page->SetVisible(true);
    page->SetNeighbour(gui::kUpward, this, true);
    // Comes after the tab has taken the focus: OpenMessage remembers the focused widget, so
    // closing the message leads back to the tab.
    if (view == kMessages && OpensIntoMessages()) m_messageView->OpenMessage(story::MessageLog::FirstUnread());
}

void MobileScreen::Tick(float frameTime) {
    ShowPointer();
    LimitPointerTo(*m_background);
    if (TextPage* view = m_activeView.Get()) {
        float v = input::CmdConverter::GetInstance()->GetAction(kCameraAxisY).value;
        // Written as a negated comparison so that a NaN also becomes 0. A value of 0.2 is dropped,
        // while 0.3 and above pass unchanged.
        if (!(std::fabs(v) >= kStickDeadZone)) v = 0.0f;
        // Adds to what the page has not used yet. A fully pushed stick of 1.0 adds 0.8 per frame;
        // if nothing were used up, the eighth frame would reach 6.4 and be cut to 6.
        view->pendingScroll = std::clamp(view->pendingScroll + v * kStickScroll, -kScrollBound, kScrollBound);
    }
    if (m_navSound) m_navSound->Update(frameTime);
}

void MobileScreen::Close() {
    // Marks the journal as read only if its page was shown in this opening. The count is the one
    // held by the page, not the journal's present size, so entries that were added after Reset
    // counted them stay new.
    if (m_journalShown) {
        if (story::JournalInfo* journal = story::Journal::GetMainCharEntries())
            journal->read = m_journalView->entryCount;
    }
    SetStyle(kReleaseStyle);
    Show(false);
}

void MobileScreen::SetStyle(int style) {
    std::uint32_t color = 0xFFFFFFFFu;
    // A reference to the shared pointer, so assigning it changes the sheet for the message page as
    // well.
    v3d_CUtilPtr<v3d_CEngTex>& sheet = gui::MobileDeviceTexture();
    if (style == kReleaseStyle) {
        sheet = nullptr;
    } else if (base::Globals().activeWorld == kMeridelWorld) {
        sheet = gui::GUIRender_LoadTexture(v3d_CUtilStr(kSheetMeridel));
        color = kTabColorMeridel;
    } else {
        sheet = gui::GUIRender_LoadTexture(v3d_CUtilStr(kSheetHalde));
        color = kTabColorHalde;
    }
    // Done for the release style too: the widgets are given the null sheet, or they would go on
    // pointing to the old one.
    m_background->texture = sheet;
    m_background->SetTexRect(kBackgroundRect);
    m_header->texture = sheet;
    m_header->SetTexRect(kHeaderRect);
    SetImages(*m_journalTab, sheet.Get(), kJournalTabRect, color);
    SetImages(*m_logTab, sheet.Get(), kLogTabRect, color);
    SetImages(*m_messageTab, sheet.Get(), kMessageTabRect, color);
    SetImages(*m_exit, sheet.Get(), kExitRect, color);
    gui::Screen::SetStyle(style);
}

bool MobileScreen::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<MobileScreen, bool> kRows[] = {
        {"exit",
         [](MobileScreen&) {
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
    };
    static constexpr struct {
        const char* name;
        int view;
    } kTabs[] = {{"journal", kJournal}, {"log", kLog}, {"message", kMessages}};
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    // Tab commands are looked up after the rows, and a name in neither table goes to the base
    // screen.
    if (const auto* tab = v3d_FrmFindName(kTabs, command)) {
        ShowView(tab->view);
        return true;
    }
    return gui::Screen::OnCommand(command, value);
}

bool MobileScreen::OnInput(std::string_view command) {
    // A row that does not take its input hands it on to the screen.
    static constexpr v3d_FrmNamedRow<MobileScreen, bool> kRows[] = {
        {"frontend_cancel",
         [](MobileScreen&) {
             PostFrontEndRequest(Code::kCloseTop);
             return true;
         }},
        {"frontend_vel_neg_y",
         [](MobileScreen& self) {
             // With a text page focused the row declines, and the input goes on to the base
             // screen; from a tab or the exit button it moves the focus down.
             if (dynamic_cast<TextPage*>(self.GetFocusedChild()) != nullptr) return false;
             self.MoveFocus(gui::kDownward);
             return true;
         }},
    };
    // The shoulder buttons turn to the view before or after the shown one.
    static constexpr struct {
        const char* name;
        int step;
    } kPageTurns[] = {{"frontend_l1", -1}, {"frontend_r1", 1}};
    const std::string_view input = gui::ClickAsPointer(command);
    bool handled = false;
    // Unlike in OnCommand, a matching row ends the search only if it also took the input.
    if (v3d_FrmRunNamed(kRows, *this, input, handled) && handled) return true;
    if (const auto* turn = v3d_FrmFindName(kPageTurns, input)) {
        // May step outside the range; ShowView clamps it, so turning back from the journal stays
        // on the journal instead of wrapping round. Turning on from the log stays there while the
        // message tab is hidden.
        ShowView(m_currentView + turn->step);
        if (TextPage* view = m_activeView.Get()) view->FocusDefault();
        return true;
    }
    return gui::Screen::OnInput(input);
}

bool MobileScreen::FocusDefault() {
    gui::Widget* remembered = m_rememberedFocus.Get();
    // Falls back to the exit button when the remembered tab is gone or hidden, as the message tab
    // can be after a change of character or world.
    if (remembered == nullptr || dynamic_cast<gui::GfxButton*>(remembered) == nullptr || !remembered->IsVisible())
        m_rememberedFocus = m_exit.Get();
    // A local pointer, so that both calls below act on the same widget even if setting the focus
    // changes m_rememberedFocus.
    const v3d_CUtilPtr<gui::Widget> focus(m_rememberedFocus.Get());
    gui::SetFocus(focus.Get());
    focus->WarpCursor();
    if (m_navSound) m_navSound->Play(0.0f);
    return false;
}

}  // namespace frontend
