// What the front end's tests share: the saves fixture's tree (a save-game manager over a folder of its
// own, "/client/io/gfx" with a recording driver) plus the actors the front end talks to, which log
// what they are told: "/client/frontend_fsm", "/client/dispatch_input", "levelmgr"; the interface's
// drawing path down to a recording driver; a pointer actor; the game's real module for the front end,
// the pause actor and the sound engine; and interface texts that name their number.
#pragma once

#include <string>
#include <vector>

#include "app/game/modules.h"
#include "eng/interf/gfx_env.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/pause.h"
#include "game/gui/gui_render.h"
#include "game/gui/text_database.h"
#include "game/gui/window.h"
#include "game/input/mouse_cursor.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "game/sound/sound_driver.h"
#include "game/world/saves_fixture.h"
#include "platform/file_system.h"

namespace {

/// Every interface text reads "#<number>", so a test sees which text a widget shows.
class NumberedTexts : public SampleTexts {
public:
    v3d_CUtilStr GetGuiText(int number) override {
        const v3d_CUtilStr sample = SampleTexts::GetGuiText(number);
        return sample.IsEmpty() ? v3d_CUtilStr(("#" + std::to_string(number)).c_str()) : sample;
    }
};

/// The free space that the disk reports, in bytes.
std::uint64_t& FreeBytes() {
    static std::uint64_t bytes = 0;
    return bytes;
}

platform::OsResult<std::uint64_t> TestFreeSpace(std::string_view) {
    return {FreeBytes(), {}};
}

class FrontEndTest : public SavesTest {
protected:
    FrontEndTest() {
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        base::GamePort<base::TextPort>::Set(&numbered);
        FreeBytes() = 1ull << 40;
        platform::SetFreeSpaceSource(TestFreeSpace);
        gui::ResetGuiRender();
        gui::ResetFocus();
        gfxEnv->gfxEng = guiGfx;
        render::GuiGfx_Set(gfxEnv.Get());
        PlaceGfx();
        client = dynamic_cast<PathNode*>(scope->FindActor("client"));
        PlaceManager();
        client->children["savegame_manager"] = saves;
        client->children["frontend_fsm"] = Hold("saves.builder", "name \"frontend_fsm\"");
        client->children["dispatch_input"] = Hold("saves.builder", "name \"dispatch_input\"");
        Hold("saves.builder", "name \"levelmgr\"");
        WorldLog().clear();
    }
    ~FrontEndTest() override {
        frontEnd = nullptr;
        pause = nullptr;
        frontEndActor = nullptr;
        pauseActor = nullptr;
        if (client != nullptr) client->children.clear();
        platform::SetFreeSpaceSource(nullptr);
        gui::ResetFocus();
        gui::ResetGuiRender();
        render::PaintQuadBatch_ResetAll();
        EngUtil_ExtraPasses().Clear();
        render::GuiGfx_Set(nullptr);
    }

    /// The front end with its screens, from configuration.
    frontend::FrontEnd& MakeFrontEnd(const char* startAction = "goto_main_menu") {
        const std::string config = std::string("name \"frontend\" start_action \"") + startAction + "\"";
        frontEndActor = Make("mod_engobj_zantor.frontend", config, "frontend");
        frontEnd = dynamic_cast<frontend::FrontEnd*>(frontEndActor.Get());
        return *frontEnd;
    }
    frontend::Pause& MakePause() {
        pauseActor = Make("mod_engobj_zantor.pause", "name \"pause_switch\"", "pause");
        pause = dynamic_cast<frontend::Pause*>(pauseActor.Get());
        return *pause;
    }

    /// Posts the request and lets the front end carry it out.
    void Request(int code, float frameTime = 0.1f) {
        frontend::PostFrontEndRequest(code);
        frontEnd->Action(frameTime);
    }
    /// One frame of the front end with nothing posted.
    void Frame(float frameTime = 0.1f) { frontEnd->Action(frameTime); }

    std::vector<int> Stack() const { return frontEnd->GetStack(); }
    std::vector<std::string> Log(std::string_view prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : WorldLog())
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }
    template <class S>
    S& ScreenOf(int id) {
        return *dynamic_cast<S*>(frontEnd->GetScreen(id));
    }

    NumberedTexts numbered;
    v3d_CUtilPtr<GfxRecorder> guiGfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    input::MouseCursor cursor;
    PathNode* client = nullptr;
    v3d_FrmActorPtr frontEndActor;
    v3d_FrmActorPtr pauseActor;
    frontend::FrontEnd* frontEnd = nullptr;
    frontend::Pause* pause = nullptr;
};

}  // namespace
