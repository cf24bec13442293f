// What the conversation and speech tests share beside the story fixture: "/client" with a real menu
// manager and conversation log, a "dispatch" that records every command it is sent and passes the play
// state commands on to a real play machine ("normal", "cinematic"), texts that spell their id, and a
// level scope below the top one, as a level's objects see "^dispatch".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/action/fsm_actors.h"
#include "game/base/ports.h"
#include "game/story/conversation.h"
#include "game/story/conversation_log.h"
#include "game/story/menu_manager.h"
#include "story_fixture.h"

namespace {

/// Texts "t<id>" for every id above 100,000, with a few given their own wording.
class SpelledTexts final : public base::TextPort {
public:
    v3d_CUtilStr GetText(int id) override {
        const auto found = words.find(id);
        if (found != words.end()) return v3d_CUtilStr(found->second.c_str());
        return id > 100000 ? v3d_CUtilStr(("t" + std::to_string(id)).c_str()) : v3d_CUtilStr();
    }
    std::map<int, std::string> words;
};

/// Records "cmd" or "cmd param" for each command (an int as its decimal text); the play state commands
/// also reach the machine.
class RecordingDispatch final : public v3d_CFrmActor {
public:
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        heard.emplace_back(cmd.GetChars());
    }
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        heard.push_back(std::string(cmd.GetChars()) + " " + std::string(param.View()));
        static const std::map<std::string, const char*> kPlayRoutes = {{"client_play_push_state", "push_state"},
                                                                       {"client_play_pop_state", "pop_state"}};
        const auto route = kPlayRoutes.find(cmd.GetChars());
        if (route != kPlayRoutes.end() && playFsm) playFsm->callStr(info, sender, route->second, param);
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        heard.push_back(std::string(cmd.GetChars()) + " " + std::to_string(param));
    }
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override {
        v3d_FrmUnused(info, sender, param);
        heard.push_back(std::string(cmd.GetChars()) + " actor");
    }
    /// How many recorded lines equal line.
    int Count(const std::string& line) const { return static_cast<int>(std::count(heard.begin(), heard.end(), line)); }
    /// The lines recorded since the last call.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
    v3d_CUtilPtr<zt_CModFSM> playFsm;
    v3d_CFrmAdminEntry entry;
};

/// "/client": hands out its children by name.
class ClientNode final : public v3d_CFrmActor {
public:
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CFrmAdminEntry entry;
};

class ConversationTest : public StoryTest {
protected:
    ConversationTest() {
        base::GamePort<base::TextPort>::Set(&texts);
        dispatch->SetEnv(env.Get());
        scope->Register("test", dispatch->entry, "dispatch", dispatch.Get());
        client->SetEnv(env.Get());
        scope->Register("test", client->entry, "client", client.Get());
        playDef = new zt_CModFSMDef;
        playDef->SetEnv(env.Get());
        playDef->InitActor(scope.Get(), QlmText(R"(name "play_modes" default "normal"
            states { name "normal" next "cinematic" } { name "cinematic" next "normal" })")
                                            .Get());
        dispatch->playFsm = new zt_CModFSM;
        dispatch->playFsm->SetEnv(env.Get());
        dispatch->playFsm->InitActor(scope.Get(), QlmText(R"(name "play_fsm" def_actor "play_modes")").Get());
        client->children["play_fsm"] = dispatch->playFsm.Get();
        level = new v3d_CFrmAdmin;
        level->SetEnv(env.Get());
        level->SetName("courtyard");
        level->SetParent(scope.Get());
    }
    ~ConversationTest() override {
        base::GamePort<base::TextPort>::Clear(&texts);
        client->children.clear();
    }

    /// The menu manager at "/client/menumanager", sending to "dispatch".
    story::MenuManager* AddMenuManager() {
        const v3d_FrmActorPtr made = Make("menumanager", "name \"menumanager\" dispatcher \"dispatch\"");
        client->children["menumanager"] = made;
        return dynamic_cast<story::MenuManager*>(made.Get());
    }
    story::ConversationLog* AddConversationLog() {
        const v3d_FrmActorPtr made = Make("conversationlog", "name \"conversationlog\"");
        client->children["conversationlog"] = made;
        return dynamic_cast<story::ConversationLog*>(made.Get());
    }
    /// A data object of the type set up in the level scope.
    v3d_FrmActorPtr MakeInLevel(const char* type, std::string_view config) {
        const v3d_CUtilQlmChunkPtr param = QlmText(config);
        const std::string full = std::string("mod_engobj_zantor.") + type;
        v3d_FrmActorPtr made = v3d_FrmCreateActor(env.Get(), "level", full.c_str(), level.Get(), param.Get());
        if (made) actors.push_back(made);
        return made;
    }
    story::Conversation* AddConversation(std::string_view config) {
        return dynamic_cast<story::Conversation*>(MakeInLevel("conversation", config).Get());
    }
    /// The actor of the type over configuration bytes as they come, read with the recorded handler so
    /// that a damaged text still gives what it holds; null when nothing reads.
    v3d_FrmActorPtr MakeFromBytes(const char* type, std::span<const std::uint8_t> bytes, v3d_CFrmAdmin* in) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), "cfg", stream.Get(), true, encoding, chunk);
        const std::string full = std::string("mod_engobj_zantor.") + type;
        return v3d_FrmCreateActor(env.Get(), "damaged", full.c_str(), in, chunk.Get());
    }
    std::string PlayState() const { return std::string(dispatch->playFsm->GetFSM().GetCurrentName().View()); }
    /// The player picks the choice as the radial menu's routes leave it.
    static void Pick(int choice) {
        world::GameState::Get()->vars.SetString(v3d_CUtilStr("menu_choice"), world::Identity::ToStr(choice));
    }
    static bool StoryBool(int id) {
        bool value = false;
        world::GameState::Get()->vars.GetBool(id, value);
        return value;
    }

    SpelledTexts texts;
    v3d_CUtilPtr<RecordingDispatch> dispatch = new RecordingDispatch;
    v3d_CUtilPtr<ClientNode> client = new ClientNode;
    v3d_CUtilPtr<zt_CModFSMDef> playDef;
    v3d_CUtilPtr<v3d_CFrmAdmin> level;
};

}  // namespace
