/// The mobile screen (screen 8): the hand-held device that the player opens during play with
/// "frontend_open_mobile". Under a row of tabs it shows one of three text pages: the main character's
/// journal, the log of the conversations the character took part in and, for the character 550869452
/// outside world 2 only, the messages, which open to be read. It pauses the game while it is open, draws
/// from one picture sheet chosen by the world (`gui::MobileDeviceTexture`, loaded while it is open) and
/// keeps the pointer on the device.
///
/// It opens only with "/client/play_fsm" in none of the states "combat", "cinematic" and "conversation"
/// and one of the three playable characters as main character. The journal opens at its first entry
/// not yet seen and counts every entry as seen once the screen closes after showing it; the log opens
/// on its last three entries; with an unread message the character 550869452 in world 1 opens straight
/// into it, which marks it read. "frontend_l1" and "frontend_r1" step between the pages; the stick's
/// "camera_axis_y" scrolls. Without a sound driver the navigation sound is left out. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/frontend/text_page.h"
#include "game/gui/button.h"
#include "game/gui/gui_tex.h"
#include "game/gui/window.h"
#include "game/world/identity.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace story {
class ConversationLog;
}  // namespace story
namespace sound {
class SoundImage;
}  // namespace sound

namespace frontend {

/// The three playable characters.
namespace MobileCharacter {
inline constexpr int kFirst = 1265857752;
inline constexpr int kSecond = 895116688;
/// The only one who receives messages.
inline constexpr int kMessages = 550869452;
}  // namespace MobileCharacter

class JournalView final : public TextPage {
public:
    JournalView();
    std::string GetEntryText(int entry, gui::LabelButton& line) override;
    /// The main character's entries, opening at the first one not yet seen.
    void Reset();
};

class LogView final : public TextPage {
public:
    std::string GetEntryText(int entry, gui::LabelButton& line) override;
    /// The main character's conversation log, opening on its last three entries.
    void Reset();

private:
    v3d_CUtilEye<story::ConversationLog> m_log;
};

class MessageView final : public TextPage {
public:
    MessageView();

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    void Show(bool shown) override;
    void SetStyle(int style) override;
    std::string GetEntryText(int entry, gui::LabelButton& line) override;

    /// Shows message i's body alone and marks it read.
    void OpenMessage(int i);
    /// Back to the list where it was; nothing while the list shows.
    void CloseMessage();

    /// The body text id of the message being read, -1 while the list shows.
    int GetOpenMessage() const noexcept { return m_openMessage; }
    gui::GfxButton& GetOkButton() noexcept { return *m_ok; }

private:
    v3d_CUtilPtr<gui::GfxButton> m_ok;
    v3d_CUtilEye<gui::Widget> m_restoreFocus;
    int m_openMessage = -1;
    int m_savedFirstEntry = 0;
    float m_savedOffset = 0.0f;
};

class MobileScreen final : public gui::Screen {
public:
    static constexpr int kJournal = 0;
    static constexpr int kLog = 1;
    static constexpr int kMessages = 2;

    MobileScreen();
    ~MobileScreen() override;

    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void SetStyle(int style) override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;

    void PrepareLayout();
    void ShowView(int view);

    int GetCurrentView() const noexcept { return m_currentView; }
    TextPage* GetActiveView() const noexcept { return m_activeView.Get(); }
    JournalView& GetJournalView() noexcept { return *m_journalView; }
    LogView& GetLogView() noexcept { return *m_logView; }
    MessageView& GetMessageView() noexcept { return *m_messageView; }
    gui::GfxButton& GetTab(int view) noexcept;
    gui::GfxButton& GetExitButton() noexcept { return *m_exit; }
    gui::Tex& GetBackground() noexcept { return *m_background; }
    gui::Tex& GetHeader() noexcept { return *m_header; }

private:
    class NavSound;

    /// The main character is 550869452, the world is 1 and a message is unread.
    static bool OpensIntoMessages();

    int m_currentView = kJournal;
    v3d_CUtilPtr<gui::Tex> m_background;
    v3d_CUtilPtr<gui::Tex> m_header;
    v3d_CUtilEye<TextPage> m_activeView;
    v3d_CUtilPtr<gui::GfxButton> m_journalTab;
    v3d_CUtilPtr<gui::GfxButton> m_logTab;
    v3d_CUtilPtr<gui::GfxButton> m_messageTab;
    v3d_CUtilPtr<gui::GfxButton> m_exit;
    v3d_CUtilPtr<JournalView> m_journalView;
    v3d_CUtilPtr<LogView> m_logView;
    v3d_CUtilPtr<MessageView> m_messageView;
    v3d_CUtilEye<gui::Widget> m_rememberedFocus;
    bool m_journalShown = false;
    std::unique_ptr<NavSound> m_navSound;
    v3d_CUtilPtr<sound::SoundImage> m_keptImage;
};

}  // namespace frontend
