// What the tests of saving and levels share: the world's fixture with a module "saves" holding the
// save-game and level managers, an actor that saves one value, a level builder that logs what it is
// told, the nodes "/client/io/gfx" that hand out a recording graphics driver, a saves folder of its
// own and interface texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "drv/support/gfx_recorder.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/save_file.h"
#include "game/world/save_game_manager.h"
#include "game/world/world_fixture.h"
#include "platform/temp_dir.h"

namespace {

/// Saves "value" when it has a value, and "word", an identity, when it has one; a load takes them or
/// goes back to 0 and null, as an empty save describes it.
class ValueActor : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        v3d_CUtilStr text;
        cfg.Name().Get("value", value, 0).Get("word", text).Finish();
        word = world::Identity::FromName(text.View());
        cfg.Register(m_entry);
    }
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override {
        world::SaveGame* save = world::AsSaveGame(param);
        if (save == nullptr) return v3d_CFrmActor::callObj(info, sender, cmd, param);
        if (cmd == "save") {
            if (value != 0) save->SetInt("value", value);
            if (!word.IsNull()) save->SetId("word", word);
        } else if (cmd == "load") {
            value = 0;
            word = world::kNoIdentity;
            save->ReadInt("value", value);
            save->ReadId("word", word);
            WorldLog().push_back("load value " + std::to_string(value));
        }
    }

    int value = 0;
    world::Identity word = world::kNoIdentity;

private:
    v3d_CFrmAdminEntry m_entry;
};

/// Builds levels: logs every string command with its argument.
class LevelBuilder : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        m_name = cfg.GetConfigName();
    }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        WorldLog().push_back(std::string(cmd.GetChars()) + " " + std::string(param.View()));
    }
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        WorldLog().push_back(std::string(m_name.View()) + " " + cmd.GetChars());
    }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_name;
};

/// One step of a path: answers its child by name and, with a driver, "get_gfxengobj".
class PathNode : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name(false).Finish();
        cfg.Register(m_entry);
    }
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_gfxengobj") return gfx.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CUtilPtr<GfxRecorder> gfx;

private:
    v3d_CFrmAdminEntry m_entry;
};

/// The interface texts that the labels use; every other text is empty.
class SampleTexts : public base::TextPort {
public:
    v3d_CUtilStr GetText(int textId) override {
        return textId == 100300 ? "Main menu" : textId == 100301 ? "Forest" : v3d_CUtilStr();
    }
    v3d_CUtilStr GetGuiText(int number) override {
        switch (number) {
            case 9: return "Chapter";
            case 26: return "Checkpoint";
            case 27: return "Empty slot";
            case 32: return "Saving";
            case 33: return "Loading";
            default: return {};
        }
    }
};

/// The loading screen's calls, in the world log.
class LoggedLoadingScreen : public base::LoadingScreenPort {
public:
    void Init() override { WorldLog().push_back("loading init"); }
    void Show() override { WorldLog().push_back("loading show"); }
    void Hide() override { WorldLog().push_back("loading hide"); }
};

/// The packs that exist; each opening goes to the world log.
class TestPackages : public world::LevelPackagePort {
public:
    bool OpenLevelPackage(std::string_view name) override {
        WorldLog().push_back("package " + std::string(name));
        return packs.count(std::string(name)) != 0;
    }
    std::set<std::string> packs;
};

constexpr v3d_CompTableEntry kSavesComponents[] = {
    v3d_CompEntry<world::SaveGameManager>("savegamemanager"),
    v3d_CompEntry<world::LevelManager>("levelmanager"),
    v3d_CompEntry<ValueActor>("value"),
    v3d_CompEntry<LevelBuilder>("builder"),
    v3d_CompEntry<PathNode>("node"),
    v3d_CompInstanceEntry<world::GameState>("gamestate"),
};

v3d_CCompModuleEntry* SavesModule(const char* buildTag) {
    static v3d_CCompTableModule module("saves", kSavesComponents);
    return module.Admit(buildTag);
}

/// Two levels (the main menu and a forest), a builder "world", an actor "hero" with a value, and a
/// manager over levelmanager, hero, objectmanager and a path that resolves to nothing.
constexpr const char* kLevels = R"(name "levelmanager" target "world" delayed_load_cmd "load_delayed"
    instant_load_cmd "load_now"
    levels { name 100300 id 1202653835 param "data/levels/menu.cdr" locenum "" }
           { name 100301 id 100201 param "data/levels/halde/forest.cdr" locenum "halde" })";

class SavesTest : public WorldTest {
protected:
    SavesTest() {
        disp->Admit(rec.Handler(), "shell", "saves", SavesModule, nullptr);
        base::GamePort<base::TextPort>::Set(&texts);
        base::GamePort<base::LoadingScreenPort>::Set(&loading);
        base::GamePort<world::LevelPackagePort>::Set(&packages);
    }
    ~SavesTest() override {
        held.clear();
        base::GamePort<world::LevelPackagePort>::Set(nullptr);
    }

    /// "/client/io/gfx" with a recording driver of 64 by 48 pixels whose screen is red above and blue
    /// below its middle row.
    GfxRecorder& PlaceGfx() {
        v3d_CUtilPtr<PathNode> client = dynamic_cast<PathNode*>(Hold("saves.node", "name \"client\"").Get());
        v3d_CUtilPtr<PathNode> io = dynamic_cast<PathNode*>(Hold("saves.node", "").Get());
        v3d_CUtilPtr<PathNode> node = dynamic_cast<PathNode*>(Hold("saves.node", "").Get());
        node->gfx = new GfxRecorder;
        node->gfx->screenWidth = 64;
        node->gfx->screenHeight = 48;
        node->gfx->onScreenshot = [](v3d_CUtilBitmap& out) {
            for (int y = 0; y < out.GetHeight(); ++y)
                for (int x = 0; x < out.GetWidth(); ++x) out.At(x, y) = y < out.GetHeight() / 2 ? kRed : kBlue;
            return true;
        };
        client->children["io"] = io.Get();
        io->children["gfx"] = node.Get();
        gfx = node->gfx;
        return *gfx;
    }

    v3d_FrmActorPtr Hold(const char* type, std::string_view config) {
        held.push_back(Make(type, config));
        return held.back();
    }

    /// The level manager, the hero and the save-game manager over the fixture's folder.
    world::SaveGameManager* PlaceManager(std::string_view paths = R"("levelmanager" "hero" "nowhere")",
                                         std::string_view versions = "version 3 allowed_versions 3 2") {
        levels = dynamic_cast<world::LevelManager*>(Hold("saves.levelmanager", kLevels).Get());
        builder = Hold("saves.builder", "name \"world\"");
        hero = dynamic_cast<ValueActor*>(Hold("saves.value", "name \"hero\" value 7").Get());
        const std::string config = "name \"savegame_manager\" " + std::string(versions) + " actors_paths " +
                                   std::string(paths) + " saves_folder \"" + Folder() + "\"";
        saves = dynamic_cast<world::SaveGameManager*>(Hold("saves.savegamemanager", config).Get());
        return saves;
    }

    /// Steps the manager as the frame does.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) saves->Action(0.1f);
    }

    /// A request carried out: the command's four steps and the one that carries it out.
    void Complete() { Step(5); }

    std::string Folder() const { return dir.Path("saves"); }
    std::string FilePath(const std::string& name) const { return Folder() + "/" + name; }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(FilePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::string& name, std::string_view bytes) const {
        std::filesystem::create_directories(Folder());
        std::ofstream(FilePath(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(FilePath(name)); }

    static constexpr std::uint32_t kRed = 0xFF0000FFu;
    static constexpr std::uint32_t kBlue = 0xFFFF0000u;

    TempDir dir;
    v3d_CUtilPtr<GfxRecorder> gfx;
    SampleTexts texts;
    LoggedLoadingScreen loading;
    TestPackages packages;
    std::vector<v3d_FrmActorPtr> held;
    world::LevelManager* levels = nullptr;
    ValueActor* hero = nullptr;
    v3d_FrmActorPtr builder;
    world::SaveGameManager* saves = nullptr;
};

}  // namespace
