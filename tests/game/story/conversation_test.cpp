// Conversations through a real menu manager whose radial commands a recording dispatcher hears: which
// choices are offered and which record they play, the cut-scene's pace, the play state pushed once and
// popped once, and what the menu manager sends and answers.
#include "conversation_fixture.h"
#include "game/story/interval_set.h"
#include "support/mutation.h"

namespace {

// The list 100710: "ask" (circular over two records that each set a bool and come back), "door"
// (once only: unlocks "leave" and comes back) and "leave" (needs its keyword; quits).
constexpr const char* kGate = R"(id 100700 choicelists
  { id 100710 choices
    { id 100711 keyword_enabled -1 keyword 100801 preview 100802 actionselect "circular"
      actions
        { action_enabled -1 enable_keywords goto_choicelist 100710 firstline 100803
          cutscene { canskip 0 actions { actiontype 4 variable 100950 value 1 } { actiontype 5 delay 0.5 } } }
        { action_enabled -1 enable_keywords goto_choicelist 100710 firstline 100804
          cutscene { canskip 0 actions { actiontype 4 variable 100951 value 1 } } } }
    { id 100712 keyword_enabled 100903 condition "if Keyword" keyword 100805 preview -1
      actions { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1
                cutscene { canskip 0 actions { actiontype 4 variable 100952 value 1 } } } }
    { id 100713 keyword_enabled -1 keyword 100806 preview -1
      actions { action_enabled 100904 exhaust 1 enable_keywords 100903 goto_choicelist 100710 firstline 100807
                cutscene { canskip 0 actions { actiontype 4 variable 100953 value 1 } } } } })";

/// The radial commands that offer the entries, each (keyword, text, choice).
std::vector<std::string> Offer(std::initializer_list<std::array<const char*, 3>> entries) {
    // The order is fixed: one clear, four commands for each entry, one enable. An offer of two
    // entries is therefore ten lines, and comparing whole vectors catches a missing, extra or
    // reordered command.
    std::vector<std::string> lines = {"radial_clear"};
    for (const auto& entry : entries) {
        lines.push_back(std::string("radial_addkeyword ") + entry[0]);
        lines.push_back(std::string("radial_addtext ") + entry[1]);
        lines.emplace_back("radial_addcmd set_menu_choice");
        lines.push_back(std::string("radial_addparam ") + entry[2]);
    }
    lines.emplace_back("radial_enable");
    return lines;
}

// Drives conversations through the manager's frames, so scripts and conversations advance together
// as they do in play.
class ConversationRunTest : public ConversationTest {
protected:
    /// Updates until the conversation waits for the menu or is idle, at most n frames.
    int RunUntilSettled(story::Conversation& conversation, int n = 50) {
        // The state is tested after the update, so at least one frame runs and a pick made just
        // before the call can be taken. Without a pick, an open menu returns 1 at once. The result
        // is the number of frames used, or -1 if n frames of 0.1 s were not enough.
        for (int frame = 1; frame <= n; ++frame) {
            Manager()->Action(0.1f);
            if (!conversation.IsBusy() || conversation.IsWaitingForMenu()) return frame;
        }
        return -1;
    }
};

TEST_F(ConversationRunTest, KeywordsExhaustedAndCircularRecordsGotoAndQuitWithOnePushAndOnePop) {
    AddMenuManager();
    Manager()->Start();
    // This bool enables the only record of "door" (100713). It has to be set before the start,
    // because choices are gathered when the list opens.
    world::GameState::Get()->vars.SetBool(100904, true);
    story::Conversation* talk = AddConversation(kGate);
    ASSERT_NE(talk, nullptr);
    // The streamed text is evaluated only when the check fails, so Errors() is not indexed while
    // it is empty.
    ASSERT_EQ(rec.ErrorCount(), 0) << Errors()[0];

    // With no list named, the conversation opens its first one, 100710.
    talk->Start(world::kNoIdentity);
    EXPECT_EQ(PlayState(), "cinematic");
    EXPECT_TRUE(talk->IsWaitingForMenu());
    // Taking the lines here also removes the push from the record, which the count of zero at the
    // end of the test relies on.
    const std::vector<std::string> first = dispatch->Take();
    ASSERT_EQ(first.front(), "client_play_push_state cinematic");
    EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()),
              Offer({{"t100801", "t100802", "100711"}, {"t100806", "t100807", "100713"}}))
        << "the locked keyword is not offered";

    // The once-only record: it unlocks "leave" and is then used up.
    Manager()->Action(0.1f);
    // A frame without a pick must neither close the menu nor play a record.
    EXPECT_TRUE(talk->IsWaitingForMenu()) << "no pick yet";
    Pick(100713);
    RunUntilSettled(*talk);
    // Three separate effects of one record: its cut-scene sets 100953, enable_keywords sets
    // 100903, which "leave" needs, and exhaust clears 100904, which had enabled the record itself.
    EXPECT_TRUE(StoryBool(100953));
    EXPECT_TRUE(StoryBool(100903));
    EXPECT_FALSE(StoryBool(100904));
    std::vector<std::string> heard = dispatch->Take();
    ASSERT_FALSE(heard.empty());
    // Reading the pick closes the radial menu first; only after the record has played does the
    // goto send a fresh offer.
    EXPECT_EQ(heard.front(), "radial_disable");
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 1, heard.end()),
              Offer({{"t100801", "t100802", "100711"}, {"t100805", "t100805", "100712"}}))
        << "the keyword's entry shows its keyword twice; the used-up record is gone";

    // "ask" plays its records in turn: the first, the second, the first again.
    const int expectedBool[] = {100950, 100951, 100950};
    // Choosing advances the position past the record played; the next offer stores where it stopped.
    const int expectedPosition[] = {1, 0, 1};
    for (int turn = 0; turn < 3; ++turn) {
        // Both bools are erased before each pick, so the one found set afterwards can only come
        // from the record played in this turn.
        world::GameState::Get()->vars.EraseBool(100950);
        world::GameState::Get()->vars.EraseBool(100951);
        Pick(100711);
        // Settling within the frame limit matters here because the first record holds a delay of
        // 0.5 s, several frames of 0.1 s. A result of -1 fails the check.
        EXPECT_GT(RunUntilSettled(*talk), 0);
        EXPECT_TRUE(StoryBool(expectedBool[turn])) << turn;
        EXPECT_TRUE(talk->IsWaitingForMenu()) << turn;
        // The position is a story int kept under the choice's own id. With two records it goes
        // from 0 to 1, then wraps to 0, then returns to 1.
        EXPECT_EQ(StoryInt(100711), expectedPosition[turn]) << "where the next offer starts";
    }
    EXPECT_EQ(PlayState(), "cinematic");

    // "leave" has quit set and no list to go to, so its record ends the conversation and gives the
    // play state back.
    Pick(100712);
    RunUntilSettled(*talk);
    EXPECT_TRUE(StoryBool(100952));
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_EQ(PlayState(), "normal");
    // One more frame after the end, so that a second pop would show up in the count below.
    Manager()->Action(0.1f);
    // The log was last emptied after the "door" pick, so this covers the four later picks and
    // their goto lists, but not the push made by the start.
    EXPECT_EQ(dispatch->Count("client_play_push_state cinematic"), 0) << "the goto lists push nothing";
    EXPECT_EQ(dispatch->Count("client_play_pop_state cinematic"), 1);
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(ConversationRunTest, AScriptWaitsForItsConversationAndAStopEndsThePlayingRecordButNotTheMenu) {
    AddMenuManager();
    Manager()->Start();
    world::GameState::Get()->vars.SetBool(100904, true);
    story::Conversation* talk = AddConversation(kGate);
    ASSERT_NE(talk, nullptr);
    AddScript(101700, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                  "id 100002 cmdtype \"start_conversation\" conversation 100700 wait 1 next \"100003\"",
                                  "id 100003 cmdtype \"setint\" variable \"100990\" newvalue 1.0 next \"\""}));
    // The same text serves two scripts: one runs while the menu is open, the other while a record
    // is playing.
    const std::string stop = ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                         "id 100002 cmdtype \"stop_conversation\" conversation 100700 next \"\""});
    // One frame takes the script from its start node through start_conversation, which opens the
    // menu and then holds the script because of wait 1.
    Manager()->Action(0.1f);
    EXPECT_TRUE(talk->IsWaitingForMenu());
    Manager()->Action(0.1f);
    EXPECT_EQ(StoryInt(100990), 0) << "waits while the menu is open";
    EXPECT_EQ(dispatch->Count("client_play_push_state cinematic"), 1) << "started once";

    AddScript(101701, stop);
    Manager()->Action(0.1f);
    EXPECT_TRUE(talk->IsWaitingForMenu()) << "a conversation waiting for its menu is left alone";

    // The first record of "ask" is the useful one here: it sets its bool and then waits 0.5 s, so
    // after a single frame of 0.1 s it is still running when the stop arrives.
    Pick(100711);
    Manager()->Action(0.1f);
    story::conv::Action* record = talk->GetCurrentAction();
    ASSERT_NE(record, nullptr) << "the record's delay plays";
    ASSERT_TRUE(record->cutScene.running);
    // The configuration sets neither flag on this record. They are raised by hand so that the
    // checks below can show the stop clearing them.
    record->exhaust = true;
    record->quit = true;
    AddScript(101702, stop);
    Manager()->Action(0.1f);
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_FALSE(record->cutScene.running);
    // Back at 0, the cut-scene would begin with its first action if the record were played again.
    EXPECT_EQ(record->cutScene.next, 0);
    EXPECT_FALSE(record->exhaust);
    EXPECT_FALSE(record->quit);
    // The script sees the idle conversation in the frame after the stop, then reaches its setint
    // node.
    Manager()->Action(0.1f);
    EXPECT_EQ(StoryInt(100990), 1) << "the waiting script goes on once the conversation is idle";
    EXPECT_EQ(PlayState(), "cinematic") << "a stop never pops the play state";

    // A start that leaves the conversation idle goes on in the same frame without a mark.
    story::ScriptObject* idle = AddScript(
        101703, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                            "id 100002 cmdtype \"start_conversation\" conversation 100700 choicelist \"100799\" "
                            "wait 1 next \"100003\"",
                            "id 100003 cmdtype \"delay\" delay 10.0 next \"\""}));
    // List 100799 does not exist in the configuration, so the start leaves the conversation idle
    // and wait 1 has nothing to wait for. The delay of 10 s keeps the script on node 100003, where
    // it can be observed after this one update.
    idle->Update(0.1f);
    const story::Context* main = idle->GetRunner().GetMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetCurrent().Get(), 100003);
    EXPECT_FALSE(main->Vars().HasBool(2));
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(ConversationRunTest, TheCutScenePacesItsActionsAndAPausedFrameChangesNothing) {
    AddMenuManager();
    Manager()->Start();
    // One choice: it plays at once. A wait of 1 s holds the bool after it; a blocking meta state of a
    // character that does not exist never runs, so it holds nothing.
    story::Conversation* talk = AddConversation(R"(id 100700 choicelists { id 100710 choices
      { id 100711 keyword_enabled -1 keyword 100801 preview -1 actions
        { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1 cutscene
          { canskip 0 actions { actiontype 3 character 100990 metastate "dialog_talking" blocknext 1 blockexit 1 }
                              { actiontype 5 delay 1.0 } { actiontype 4 variable 100950 value 1 } } } } })");
    // With a single choice on offer no radial command is sent; the push is the only thing the
    // dispatcher hears.
    talk->Start(100710);
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"client_play_push_state cinematic"}) << "no menu";
    ASSERT_NE(talk->GetCurrentAction(), nullptr);
    // The reference goes to the record's own cut-scene, so it can still be read after the
    // conversation has moved on from that record.
    const story::conv::CutScene& scene = talk->GetCurrentAction()->cutScene;
    talk->Update(0.0f);
    EXPECT_EQ(scene.next, 0) << "a paused frame starts nothing";
    // Each of these two updates starts one action: first the meta state, then the wait. next
    // counts the actions started, so it is 1 and then 2.
    talk->Update(0.25f);
    EXPECT_EQ(scene.next, 1);
    talk->Update(0.25f);
    EXPECT_EQ(scene.next, 2) << "the meta state of a missing character does not hold the wait";
    int frames = 0;
    // The limit of 20 frames keeps a wait that does not end from hanging the test. 0.25 is exact
    // in binary, so four frames add up to exactly 1.0 and the count does not depend on rounding.
    while (!StoryBool(100950) && frames < 20) {
        talk->Update(0.25f);
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "the wait starts from 0 and holds for four frames of 0.25 s";
    // The end takes two more frames: in the first the cut-scene stops running, in the second the
    // conversation goes idle and pops the play state.
    talk->Update(0.25f);
    EXPECT_FALSE(scene.running);
    talk->Update(0.25f);
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_EQ(dispatch->Count("client_play_pop_state cinematic"), 1);
}

TEST_F(ConversationRunTest, WithoutMenuManagerTwoChoicesLeaveItIdleAndANegativePositionStartsAtTheFirstRecord) {
    Manager()->Start();
    world::GameState::Get()->vars.SetBool(100904, true);
    // Position -5 lies outside the two records of "ask". It must be brought into range before it
    // is used as an index, and the corrected 0 is written back to the story int.
    world::GameState::Get()->vars.SetInt(100711, -5);
    story::Conversation* talk = AddConversation(kGate);
    talk->Start(world::kNoIdentity);
    EXPECT_FALSE(talk->IsWaitingForMenu());
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_EQ(PlayState(), "cinematic") << "a dead end stays in the cinematic state";
    // List 0, choice 0 is "ask" (100711). Its record is selected while the choices are gathered,
    // so it can be checked although no menu could be shown.
    const story::conv::Choice& ask = *talk->GetLists()[0]->choices[0];
    EXPECT_EQ(ask.selected, ask.actions[0].get());
    EXPECT_EQ(StoryInt(100711), 0);
    Manager()->Action(0.1f);
    EXPECT_FALSE(talk->IsBusy());

    // An unknown start list does nothing at all.
    dispatch->Take();
    // The log was emptied just before, so an empty log now means that this start did not even push
    // the play state.
    talk->Start(100999);
    EXPECT_TRUE(dispatch->heard.empty());
}

TEST_F(ConversationRunTest, LoadingWhileTheMenuIsOpenClosesItAndLeavesTheConversationIdle) {
    story::MenuManager* menu = AddMenuManager();
    Manager()->Start();
    world::GameState::Get()->vars.SetBool(100904, true);
    story::Conversation* talk = AddConversation(kGate);
    talk->Start(world::kNoIdentity);
    ASSERT_TRUE(talk->IsWaitingForMenu());
    // Drops the push and the offer, leaving only what the load itself sends.
    dispatch->Take();
    // The temporary pointer lives until the end of the full expression, so the save exists for the
    // whole of Load.
    talk->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_TRUE(menu->GetChoices().empty());
    // Closing through a load sends only the clear: there is no "radial_disable", which belongs to
    // a pick, and no pop of the play state.
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"radial_clear"});
    Pick(100711);
    Manager()->Action(0.1f);
    EXPECT_FALSE(talk->IsBusy()) << "a pick after the load plays nothing";
}

TEST_F(ConversationTest, TheMenuManagerSendsEntriesAndAnswersThePick) {
    story::MenuManager* menu = AddMenuManager();
    ASSERT_NE(menu, nullptr);
    // The flag is raised by hand to show that asking with no entries takes it away again.
    world::GameState::Get()->vars.SetBool(story::MenuManager::kOfferedFlag, true);
    menu->AskChoices();
    EXPECT_TRUE(dispatch->heard.empty()) << "no entries, nothing sent";
    EXPECT_FALSE(world::GameState::Get()->vars.HasBool(story::MenuManager::kOfferedFlag));

    // Each entry holds keyword, preview, first line and choice. The text shown is the preview,
    // else the first line, else the keyword: 100802 for the first entry, 100805 for the second,
    // whose preview is -1, and 100806 for the third, which has neither.
    const story::MenuChoice entries[] = {
        {100801, 100802, 100803, 100711}, {100804, -1, 100805, 100712}, {100806, -1, -1, 100713}};
    menu->SetChoices(entries);
    menu->AskChoices();
    EXPECT_EQ(
        dispatch->Take(),
        Offer({{"t100801", "t100802", "100711"}, {"t100804", "t100805", "100712"}, {"t100806", "t100806", "100713"}}));

    EXPECT_EQ(menu->strCall("t", nullptr, "get_result"), v3d_CUtilStr());
    // 100512 is not among the three offered choices, yet it comes back as the result: the manager
    // passes on the pick without comparing it with its entries.
    Pick(100512);
    EXPECT_EQ(menu->strCall("t", nullptr, "get_result"), v3d_CUtilStr("100512"));
    v3d_CUtilStr left;
    EXPECT_FALSE(world::GameState::Get()->vars.GetString(v3d_CUtilStr("menu_choice"), left)) << "the string is taken";
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"radial_disable"});
    EXPECT_EQ(menu->strCall("t", nullptr, "get_result"), v3d_CUtilStr("100512")) << "the result stays";

    menu->callStr("t", nullptr, "set_result", v3d_CUtilStr("100505"));
    // While a result is held the game string is not consumed, so 100507 stays there and becomes
    // the answer once clear_result has run.
    Pick(100507);
    EXPECT_EQ(menu->GetResult(), world::Identity(100505)) << "an answer from outside wins over the game string";
    menu->call("t", nullptr, "clear_result");
    EXPECT_EQ(menu->GetResult(), world::Identity(100507));
    menu->CloseMenu();
    EXPECT_EQ(menu->GetResult(), world::kNoIdentity);
    EXPECT_TRUE(menu->GetChoices().empty());
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(ConversationRunTest, DamagedConversationsLoadAndRunWithoutHarm) {
    AddMenuManager();
    Manager()->Start();
    world::GameState::Get()->vars.SetBool(100904, true);
    // Every kind of cut-scene action, and a chapter condition.
    const std::string config = std::string(kGate) + R"(
      { id 100720 choices { id 100721 keyword_enabled -1 keyword 100808 preview -1 condition "if Chapter in range"
          criteriachapterrange "0-3, 5" actionselect "random"
          actions { action_enabled -1 enable_keywords 100905 100906 quit 1 goto_choicelist -1 firstline -1 cutscene
            { canskip 1 actions { actiontype 0 speech 100501 delay_to_next 0.1 } { actiontype 1 script 100201 }
                                { actiontype 2 camera 100301 blocknext 1 } { actiontype 3 character 100401 metastate "x" }
                                { actiontype 4 variable 100950 value 1 } { actiontype 5 delay 0.2 }
                                { actiontype 6 soundref 100470 fadetime 0.5 blockexit 1 } } } } })";
    const std::vector<std::uint8_t> image(config.begin(), config.end());
    // Runs once for each damaged text. The lambda returns void because the ASSERT macros return
    // from it on failure; that ends only the current run.
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        // Damaged text may well record errors, and they are not a failure here. Clearing them
        // keeps one run's errors out of the next.
        rec.errors.clear();
        // Unlike MakeInLevel, MakeFromBytes does not add the actor to the fixture's list, so made
        // has to stay alive for as long as the raw talk pointer is used.
        const v3d_FrmActorPtr made = MakeFromBytes("conversation", bytes, level.Get());
        auto* talk = dynamic_cast<story::Conversation*>(made.Get());
        if (talk == nullptr) return;
        // Counting from a baseline keeps the check right even if an earlier run stopped at a
        // failed assertion and left its lines in the log.
        const int pushes = dispatch->Count("client_play_push_state cinematic");
        talk->Start(world::kNoIdentity);
        for (int frame = 0; frame < 12; ++frame) {
            // Alternating picks of a looping choice and a quitting one move the conversation
            // through menu, record and end within twelve frames.
            Pick(frame % 2 == 0 ? 100711 : 100712);
            talk->Update(0.1f);
            ASSERT_LE(talk->GetCurrentList(), static_cast<int>(talk->GetLists().size()));
            if (const story::conv::Action* action = talk->GetCurrentAction()) {
                // Equality is allowed: next equals the size once the last action has started.
                ASSERT_LE(action->cutScene.next, static_cast<int>(action->cutScene.actions.size()));
            }
        }
        ASSERT_LE(dispatch->Count("client_play_push_state cinematic") - pushes, 1) << "one start pushes once";
        // Whatever state the frames left behind, a load must bring the conversation back to idle.
        talk->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
        ASSERT_FALSE(talk->IsBusy());
        dispatch->heard.clear();
    };
    const MutationReport mutated = RunMutations(image, 47, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST(IntervalSetTest, ChapterRangesParseMergeAndRefuse) {
    // Chapters are held as hundredths: "1-3" becomes 100 to 300, and a single "5" becomes 500 to
    // 500. "1-2, 2.01-3" merges because 200 and 201 are neighbours, "3-1" is put in order, and
    // empty parts between commas are skipped. A refused text leaves no intervals, while an empty
    // one is valid and holds none.
    const struct {
        const char* text;
        bool valid;
        std::vector<std::pair<int, int>> intervals;
    } cases[] = {
        {"1-3, 5", true, {{100, 300}, {500, 500}}},
        {"1-2, 2.01-3", true, {{100, 300}}},
        {"3-1", true, {{100, 300}}},
        {"  2.5 ,,\t", true, {{250, 250}}},
        {"16", false, {}},
        {"1-2-3", false, {}},
        {"1.5.3", false, {}},
        {"123456", false, {}},
        {"x", false, {}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        story::IntervalSet_t set;
        EXPECT_EQ(set.Parse(c.text), c.valid) << c.text;
        std::vector<std::pair<int, int>> got;
        for (const story::Interval_t& interval : set.GetIntervals()) got.emplace_back(interval.low, interval.high);
        EXPECT_EQ(got, c.intervals) << c.text;
    }
    story::IntervalSet_t range;
    range.Parse("1-3, 5");
    // Both ends belong to a range: 3.0 gives 300 and is inside, 3.01 gives 301 and is outside. 4.2
    // falls in the gap between 300 and 500.
    for (const auto& [chapter, in] : std::vector<std::pair<float, bool>>{
             {1.0f, true}, {3.0f, true}, {3.01f, false}, {5.0f, true}, {0.99f, false}, {4.2f, false}})
        EXPECT_EQ(range.Contains(story::ChapterHundredths(chapter)), in) << chapter;
}

TEST(ConversationDataTest, TheRandomPickHashesTheCalendarSecond) {
    // By hand: t = 1, n = 1 ^ (1 << 13) = 8193; n * n * 15731 + 789221 and the rest wrap in 32 bits.
    const std::uint32_t n = 8193u;
    // Unsigned arithmetic makes the wrap well defined, and the mask clears the top bit so that the
    // value fits a non-negative int. Here v is 1316808037, which leaves 1 when divided by 3.
    const std::uint32_t v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    EXPECT_EQ(story::conv::RandomPick(1, 3), static_cast<int>(v % 3u));
    // The pick depends only on its arguments, so asking twice within the same second gives the
    // same record.
    EXPECT_EQ(story::conv::RandomPick(1, 3), story::conv::RandomPick(1, 3));
    // With one record the remainder is 0 for whatever hash the time gives.
    EXPECT_EQ(story::conv::RandomPick(12345, 1), 0);
}

}  // namespace
