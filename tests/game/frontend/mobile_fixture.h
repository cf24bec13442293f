// What the mobile screen's tests share: the front end's fixture with a play machine "/client/play_fsm"
// ("normal", "cinematic"), a main character the port hands out, texts that spell their id (the ids of
// 100900 and above three text lines), journals made to order, and the sample's own fonts and interface
// texts when a test asks for them.
#pragma once

#include <cmath>

#include "front_end_fixture.h"
#include "game/action/fsm_actors.h"
#include "game/base/singletons.h"
#include "game/frontend/mobile_screen.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_tex.h"
#include "game/input/cmd_converter.h"
#include "game/story/conversation_log.h"
#include "game/story/story_globals.h"
#include "mod/quilm/module.h"
#include "staged_interface.h"

namespace {

namespace Code = frontend::FrontEndRequestCode;

/// The main character the port hands out.
class TestHero final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return hero; }
    v3d_CFrmActor* hero = nullptr;
};

/// Texts "t<id>"; the ids of 100900 and above read as three words on lines of their own.
class EntryTexts final : public base::TextPort {
public:
    v3d_CUtilStr GetText(int id) override {
        if (id >= 100900) return v3d_CUtilStr(("first\nsecond\nthird " + std::to_string(id)).c_str());
        return id > 100000 ? v3d_CUtilStr(("t" + std::to_string(id)).c_str()) : v3d_CUtilStr();
    }
};

constexpr const char* kInputConfig = R"(
  states { name "frontend" active 1 }
  command_mapping { row "camera_axis_y" "pad_camera_y" "ctrl_right_stick_y" "camera" }
  config { state "frontend" mapping { motion "ctrl_right_stick_y" "look" } })";

class MobileTest : public FrontEndTest {
protected:
    /// With the sample interface, its fonts exist before the front end makes its screens.
    explicit MobileTest(bool sampleInterface = false) {
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        base::GamePort<base::TextPort>::Set(&texts);
        base::GamePort<base::MainCharacterPort>::Set(&heroPort);
        Hold(
            "mod_action_zantor.fsm_def",
            R"(name "play_modes" default "normal" states { name "normal" next "cinematic" } { name "cinematic" next "normal" })");
        playFsm = Make("mod_action_zantor.fsm", "name \"play_fsm\" def_actor \"play_modes\"");
        client->children["play_fsm"] = playFsm;
        if (sampleInterface) sampleLoaded = LoadSampleInterface();
        MakeFrontEnd();
        Frame();
        base::Globals().activeWorld = 1;
        mobile = dynamic_cast<frontend::MobileScreen*>(frontEnd->GetScreen(frontend::ScreenId::kMobile));
    }
    ~MobileTest() override {
        base::GamePort<base::MainCharacterPort>::Clear(&heroPort);
        base::GamePort<gui::Painter>::Clear(&pages);
        if (oldResources) env->SetResMgr(oldResources.Get());
        gui::ReleaseSharedTextures();
        gui::ResetFontTables();
        base::ReleaseGameSingletons();
    }

    /// The main character of the identity.
    void Become(int id) {
        heroActor = AddObject(id);
        heroPort.hero = heroActor;
    }
    /// A journal of n entries (100101...) of which read are seen, for the main character.
    story::JournalInfo& Journal(int character, int n, int read) {
        story::JournalInfo& journal = story::StoryGlobals::Get().journals[world::Identity(character)];
        journal.entries.clear();
        for (int i = 0; i < n; ++i) journal.entries.emplace_back(100101 + i);
        journal.read = read;
        return journal;
    }
    bool Open() {
        Request(Code::kOpenMobile);
        return frontEnd->IsOnStack(frontend::ScreenId::kMobile);
    }
    /// The visible lines' texts of the page, top to bottom.
    static std::vector<std::string> Lines(frontend::TextPage& page) {
        std::vector<std::string> lines;
        for (int k = 0; k < frontend::TextPage::kLineCount; ++k)
            if (page.GetLine(k).IsVisible()) lines.push_back(page.GetLine(k).GetLabel().GetText());
        return lines;
    }

    EntryTexts texts;
    TestHero heroPort;
    /// The sample's interface texts and fonts for the display the recorder has, read from the staged
    /// pack; the spelled texts stay the game's texts. False when the sample is not staged.
    bool LoadSampleInterface() {
        const std::string config = StagedResources::ReadText("data/config/client/gui/textdatabase.cdr");
        if (config.empty()) return false;
        oldResources = env->GetResMgr();
        env->SetResMgr(staged.Get());
        base::GamePort<gui::Painter>::Set(&pages);
        Hold("mod_engobj_zantor.textdatabase", config);
        gui::SwitchLanguage("en");
        Hold("mod_engobj_zantor.fontmgr", "name \"fontmgr\" config \"data/gui/fonts.cdr\"");
        gui::LoadSharedTextures();
        base::GamePort<base::TextPort>::Set(&texts);
        return gui::GetFontOfType(1) != nullptr;
    }

    v3d_CUtilPtr<StagedResources> staged{new StagedResources};
    v3d_CUtilPtr<v3d_CDrvResMgr> oldResources;
    PagePainter pages;
    bool sampleLoaded = false;
    TestObject* heroActor = nullptr;
    v3d_FrmActorPtr playFsm;
    frontend::MobileScreen* mobile = nullptr;
};

}  // namespace
