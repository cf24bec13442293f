// What the story's tests share: an environment whose reports are recorded, resources held in memory,
// a module with the object manager, the game state, the script object and executor and the story's
// log actors, configuration written as Quilm text, and a clean game floor before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/game/modules.h"
#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/res/res_files.h"
#include "game/base/reset.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

inline v3d_CUtilQlmChunkPtr QlmText(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// A script resource from its command chunks' bodies.
inline std::string ScriptText(std::initializer_list<std::string_view> commands, std::string_view name = {}) {
    std::string text = "script {\n";
    if (!name.empty()) text += "name \"" + std::string(name) + "\"\n";
    if (commands.size() != 0) text += "commands";
    for (std::string_view command : commands) text += " {\n" + std::string(command) + "\n}";
    return text + "}\n";
}

class StoryTest : public ::testing::Test {
protected:
    StoryTest() {
        base::ResetGameBase();
        story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        resources = new ResFiles;
        env->SetResMgr(resources.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("level");
        manager = Make("objectmanager", "name \"objectmanager\"");
    }
    ~StoryTest() override {
        actors.clear();
        manager.Reset();
        base::ResetGameBase();
    }

    v3d_FrmActorPtr Make(const char* type, std::string_view config, const char* info = "made") {
        const v3d_CUtilQlmChunkPtr param = QlmText(config);
        const std::string full = std::string("mod_engobj_zantor.") + type;
        v3d_FrmActorPtr made = v3d_FrmCreateActor(env.Get(), info, full.c_str(), scope.Get(), param.Get());
        if (made) actors.push_back(made);
        return made;
    }

    /// A script object of the id over the script text, served as "<id>.qlm".
    story::ScriptObject* AddScript(int id, const std::string& script, std::string_view runflag = "firstframe") {
        const std::string file = std::to_string(id) + ".qlm";
        resources->files[file] = ResText(script);
        const std::string config =
            "id " + std::to_string(id) + " res \"" + file + "\" runflag \"" + std::string(runflag) + "\"";
        return dynamic_cast<story::ScriptObject*>(Make("scriptobject", config, "script").Get());
    }

    world::ObjectManager* Manager() { return dynamic_cast<world::ObjectManager*>(manager.Get()); }
    /// Drops the fixture's reference to the actor, which then dies.
    void Destroy(const v3d_CFrmActor* actor) {
        std::erase_if(actors, [&](const v3d_FrmActorPtr& held) { return held.Get() == actor; });
    }

    static int StoryInt(int id) {
        int value = 0;
        world::GameState::Get()->vars.ints.Get(id, value);
        return value;
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.errors) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<ResFiles> resources;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr manager;
    std::vector<v3d_FrmActorPtr> actors;
};

}  // namespace
