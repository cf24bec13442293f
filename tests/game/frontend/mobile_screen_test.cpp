// The mobile screen through the real front end and its text pages at a fixed frame step: it opens at
// the journal's first unseen entry, scrolls inside its clip and counts the journal seen when it closes;
// an unread message opens straight into it and is marked read; the log opens on its last entries; the
// stick scrolls within its bounds; the pointer stays on the device; where it does not open; and the
// front end tries the mouse interaction menu only when the focus offers something; the pages' arrows,
// lines and tabs reached by navigation.
#include "mobile_fixture.h"

namespace {

TEST_F(MobileTest, OpensAtTheFirstUnseenEntryScrollsInsideItsClipAndCountsTheJournalSeen) {
    ASSERT_NE(mobile, nullptr);
    Become(frontend::MobileCharacter::kFirst);
    story::JournalInfo& journal = Journal(frontend::MobileCharacter::kFirst, 10, 7);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(base::Globals().pause.FrontEndPause);
    frontend::JournalView& view = mobile->GetJournalView();
    EXPECT_EQ(mobile->GetActiveView(), &view);
    EXPECT_EQ(view.firstEntry, 7);
    Frame();
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"t100108", "t100109", "t100110"}));
    EXPECT_EQ(view.GetLine(0).commandValue, 7);
    EXPECT_EQ(view.GetLine(0).GetImage(gui::kNormalImage).GetColor(), 0xFFFFCCFFu) << "added since the last look";
    EXPECT_FALSE(view.GetLine(0).IsEnabled()) << "journal lines are not selectable";
    EXPECT_EQ(mobile->GetBackground().GetScreenRect(), (gui::Vec2{70.0f, 40.0f}));
    EXPECT_EQ(cursor.area.mode, 0);
    EXPECT_EQ((std::array<float, 4>{cursor.area.left, cursor.area.top, cursor.area.right, cursor.area.bottom}),
              (std::array<float, 4>{70.0f, 40.0f, 570.0f, 440.0f}))
        << "the pointer stays on the device";

    // Back to the start: "up" from the top rests; then "down" scrolls, and the lines stay in the clip
    // while the column moves up.
    view.firstEntry = 0;
    view.offset = 0.0f;
    Frame();
    EXPECT_EQ(view.GetUpArrow().GetAlpha(), 0.3f);
    view.OnCommand("up", 0);
    Frame();
    Frame();
    EXPECT_EQ(view.firstEntry, 0);
    EXPECT_EQ(view.offset, 0.0f);
    view.pendingScroll = 0.0f;
    view.OnCommand("down", 0);
    EXPECT_EQ(view.pendingScroll, 4.0f);
    std::vector<std::pair<int, float>> steps;
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        steps.emplace_back(view.firstEntry, view.offset);
        const gui::Vec2 sizer = view.GetSizer().GetPos();
        EXPECT_LE(sizer.y, 0.0f) << "the column moves up by the scrolled part";
    }
    // One text line an entry, dt 0.1: 1.0 capped, then 1.0, 0.8, ... four text lines in all.
    EXPECT_EQ(steps[0], (std::pair<int, float>{0, 1.0f}));
    EXPECT_EQ(steps[1], (std::pair<int, float>{1, 1.0f}));
    EXPECT_EQ(steps[2].first, 2);
    EXPECT_NEAR(steps[2].second, 0.8f, 1e-5f);
    EXPECT_EQ(steps.back().first, 3);
    EXPECT_NEAR(steps.back().second, 1.0f, 1e-3f);
    EXPECT_EQ(gui::GuiState().clip.active, false) << "the clip is switched off after the page";

    Request(Code::kCloseTop);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(journal.read, 10) << "everything in the journal now counts as seen";
    EXPECT_FALSE(gui::MobileDeviceTexture()) << "the sheet is released";
    EXPECT_FALSE(base::Globals().pause.FrontEndPause);
}

TEST_F(MobileTest, AnUnreadMessageOpensStraightIntoItAndIsMarkedRead) {
    Become(frontend::MobileCharacter::kMessages);
    std::vector<story::MessageEntry>& messages = story::StoryGlobals::Get().messages;
    messages = {{world::Identity(100201), world::Identity(100301), true},
                {world::Identity(100202), world::Identity(100302), false}};
    ASSERT_TRUE(Open());
    frontend::MessageView& view = mobile->GetMessageView();
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kMessages);
    EXPECT_EQ(view.GetOpenMessage(), 100302);
    EXPECT_TRUE(messages[1].read);
    EXPECT_EQ(gui::GetFocus(), &view.GetOkButton());
    Frame();
    EXPECT_EQ(Lines(view), std::vector<std::string>{"t100302"});
    // "ok" goes back to the list, the focus to the message tab.
    frontEnd->call("t", nullptr, "frontend_click");
    Frame();
    EXPECT_EQ(view.GetOpenMessage(), -1);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"t100201", "t100202"}));
    EXPECT_EQ(gui::GetFocus(), &mobile->GetTab(frontend::MobileScreen::kMessages));
    EXPECT_EQ(view.GetLine(1).GetLabel().GetColor(), 0xFF8FCCDFu) << "read now";
    // A click on a line opens that message.
    view.OnCommand("button", 0);
    EXPECT_EQ(view.GetOpenMessage(), 100301);
    Request(Code::kCloseTop);

    // In world 2 the message tab is hidden: "message", "frontend_r1" from the log and view 2 show the log.
    base::Globals().activeWorld = 2;
    messages[1].read = false;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(mobile->GetTab(frontend::MobileScreen::kMessages).IsVisible());
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kLog) << "the view kept from the last opening, clamped";
    mobile->OnCommand("message", 0);
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kLog);
    frontEnd->call("t", nullptr, "frontend_r1");
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kLog);
    frontEnd->call("t", nullptr, "frontend_l1");
    frontEnd->call("t", nullptr, "frontend_l1");
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kJournal);
    EXPECT_FALSE(messages[1].read);
    frontEnd->call("t", nullptr, "frontend_cancel");
    Frame();
    EXPECT_TRUE(Stack().empty());
}

TEST_F(MobileTest, TheLogOpensOnItsLastEntriesAndTheStickScrollsWithinBounds) {
    Become(frontend::MobileCharacter::kSecond);
    const v3d_FrmActorPtr logActor = Make("mod_engobj_zantor.conversationlog", "name \"conversationlog\"");
    client->children["conversationlog"] = logActor;
    auto* log = dynamic_cast<story::ConversationLog*>(logActor.Get());
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 50; ++i) {
        log->SetActor(world::Identity(100500));
        log->AddEntry(world::Identity(100600 + i));
    }
    const v3d_FrmActorPtr config = Make("mod_qlm.data", "name \"inputconfig\"");
    config->callChunk("test", nullptr, "set_root", Chunk(kInputConfig).Get());
    const v3d_FrmActorPtr converter =
        Make("mod_engobj_zantor.cmdconverter", "name \"cmdconverter\" config \"inputconfig\" target \"frontend\"");
    ASSERT_TRUE(Open());
    frontEnd->call("t", nullptr, "frontend_r1");
    frontend::LogView& view = mobile->GetLogView();
    ASSERT_EQ(mobile->GetActiveView(), &view);
    EXPECT_EQ(view.entryCount, 50);
    EXPECT_EQ(view.firstEntry, 47);
    Frame();
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"t100500: t100647", "t100500: t100648", "t100500: t100649"}));

    // A deflection of 0.25 does not scroll; a full one, however long, keeps within [-6, 6].
    view.firstEntry = 0;
    const auto stick = [&](float v) { converter->callFloat("t", nullptr, "ctrl_right_stick_y", v); };
    stick(0.25f);
    ASSERT_EQ(input::CmdConverter::GetInstance()->GetAction(21).value, 0.25f);
    mobile->Tick(0.1f);
    EXPECT_EQ(view.pendingScroll, 0.0f);
    stick(1.0f);
    for (int frame = 0; frame < 30; ++frame) {
        mobile->Tick(0.1f);
        EXPECT_LE(view.pendingScroll, 6.0f);
    }
    EXPECT_EQ(view.pendingScroll, 6.0f);
    stick(-1.0f);
    for (int frame = 0; frame < 30; ++frame) mobile->Tick(0.1f);
    EXPECT_EQ(view.pendingScroll, -6.0f);

    // With two entries the first entry is negative and both show from the top.
    Request(Code::kCloseTop);
    log->Clear();
    for (int i = 0; i < 2; ++i) {
        log->SetActor(world::Identity(100500));
        log->AddEntry(world::Identity(100600 + i));
    }
    stick(0.0f);
    view.pendingScroll = 0.0f;
    ASSERT_TRUE(Open());
    EXPECT_EQ(view.firstEntry, -1);
    Frame();
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"t100500: t100600", "t100500: t100601"}));
}

TEST_F(MobileTest, ItDoesNotOpenWithoutThePlayMachineInCinematicOrForAnotherCharacter) {
    Become(100777);
    EXPECT_FALSE(Open()) << "not a playable character";
    Become(frontend::MobileCharacter::kFirst);
    playFsm->callStr("t", nullptr, "set_state", v3d_CUtilStr("cinematic"));
    EXPECT_FALSE(Open());
    playFsm->callStr("t", nullptr, "set_state", v3d_CUtilStr("normal"));
    client->children.erase("play_fsm");
    EXPECT_FALSE(Open());
    client->children["play_fsm"] = playFsm;
    EXPECT_TRUE(Open()) << "an empty journal still opens";
    Frame();
    EXPECT_TRUE(Lines(mobile->GetJournalView()).empty());
    EXPECT_EQ(mobile->GetJournalView().firstEntry, -1);
}

}  // namespace

namespace {

TEST_F(MobileTest, WithNothingInFocusTheMouseMenuIsNeitherTriedNorOpened) {
    WorldLog().clear();
    frontEnd->call("t", nullptr, "try_set_state_mouseinteractionmenu");
    EXPECT_TRUE(Log("dispatch_input").empty());
    Request(frontend::FrontEndRequestCode::kOpenMouseInteractionMenu);
    EXPECT_TRUE(Stack().empty()) << "a refusal leaves the stack as it was";
}

}  // namespace

namespace {

TEST_F(MobileTest, TheArrowsAndTabsAreReachedFromTheLinesAndTheLinesNameTheirEntries) {
    Become(frontend::MobileCharacter::kMessages);
    Journal(frontend::MobileCharacter::kMessages, 2, 2);
    story::StoryGlobals::Get().messages = {{world::Identity(100201), world::Identity(100301), true},
                                           {world::Identity(100202), world::Identity(100302), true},
                                           {world::Identity(100203), world::Identity(100303), true}};
    ASSERT_TRUE(Open());
    // "frontend_l1" on the journal keeps it and moves the focus into it, onto the up arrow.
    frontEnd->call("t", nullptr, "frontend_l1");
    EXPECT_EQ(mobile->GetCurrentView(), frontend::MobileScreen::kJournal);
    EXPECT_EQ(gui::GetFocus(), &mobile->GetJournalView().GetUpArrow());
    // From the journal's arrow, right leaves the page for the screen, which takes the same command.
    frontEnd->call("t", nullptr, "frontend_vel_pos_x");
    EXPECT_FALSE(mobile->GetJournalView().HasFocus());

    mobile->ShowView(frontend::MobileScreen::kMessages);
    frontend::MessageView& view = mobile->GetMessageView();
    view.firstEntry = 1;
    Frame();
    for (int k = 0; k < 2; ++k) EXPECT_EQ(view.GetLine(k).commandValue, 1 + k) << "line " << k;
    gui::SetFocus(&view.GetLine(1));
    // Right from a line goes to the up arrow; a click on a line opens the entry it shows.
    frontEnd->call("t", nullptr, "frontend_vel_pos_x");
    EXPECT_EQ(gui::GetFocus(), &view.GetUpArrow());
    frontEnd->call("t", nullptr, "frontend_vel_neg_y");
    EXPECT_EQ(gui::GetFocus(), &view.GetDownArrow());
    gui::SetFocus(&view.GetLine(1));
    frontEnd->call("t", nullptr, "frontend_click");
    EXPECT_EQ(view.GetOpenMessage(), 100303);
    // "down" and "up" move the pending scroll by four text lines.
    view.pendingScroll = 0.0f;
    view.OnCommand("down", 0);
    view.OnCommand("up", 0);
    view.OnCommand("up", 0);
    EXPECT_EQ(view.pendingScroll, -4.0f);
}

}  // namespace
