// Every world actor of the game's object module, created through the dispatcher from damaged
// configuration, reports what is wrong with the position in the configuration file and then goes
// through steps, commands and tear-down unharmed.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/world/save_game.h"
#include "platform/temp_dir.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// One row of damage for one actor type; a null string in missingActor makes the test leave that
// pass out.
struct BadCase {
    // The name within the module; Exercise puts "mod_engobj_zantor." before it.
    const char* type;
    /// A configuration with a key of the wrong type.
    const char* wrongType;
    /// A configuration that names an actor "ghost" that does not exist; null where the actor looks
    /// its actors up only when it needs them, silently, as its rules say.
    const char* missingActor;
};

// clang-format off
constexpr BadCase kCases[] = {
    {"objectmanager",   R"(name 4)", nullptr},
    {"levelmanager",    R"(name "lm" target "world" delayed_load_cmd "d" instant_load_cmd "i" levels { name "x" id 1.5 param 3 locenum "halde" })", nullptr},
    {"savegamemanager", R"(name "sgm" version "three" allowed_versions "3" actors_paths 5 saves_folder "$DIR")", nullptr},
};
// clang-format on

class GameBadConfigTest : public ::testing::Test {
protected:
    // The message handler and the factory dispatcher go into env before the scope is given env,
    // and the game base is reset first so that nothing left by an earlier test is found by these
    // actors.
    GameBadConfigTest() {
        ResetGameBase();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        // A manager configured without a folder saves into "saves" of the working directory.
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.Root());
    }
    // This body runs before the members are destroyed, so the process has already left the
    // temporary directory when dir goes.
    ~GameBadConfigTest() override {
        std::filesystem::current_path(m_cwd);
        ResetGameBase();
    }

    // Turns text into a chunk by way of a memory stream named "cfg.qlm", the name Exercise later
    // looks for in the messages. What the loader left in the chunk is returned without a check,
    // since damaged input is the point here.
    v3d_CUtilQlmChunkPtr Parse(std::string text) {
        // The search starts again from the front after each replacement, so the path put in must
        // not contain "$DIR" itself or the loop would not end.
        for (std::size_t at = text.find("$DIR"); at != std::string::npos; at = text.find("$DIR"))
            text.replace(at, 4, dir.Path("saves"));
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg.qlm", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        // Writing left the position at the end; the reader has to start at the first byte.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), "cfg.qlm", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    void Exercise(const BadCase& c, const std::string& config, const char* what) {
        // Cleared before Parse runs below as an argument, so a message from reading the text
        // counts as a report as well.
        rec.errors.clear();
        const std::string type = std::string("mod_engobj_zantor.") + c.type;
        v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "bad", type.c_str(), scope.Get(), Parse(config).Get());
        // A fatal failure leaves only this method; the caller's loop goes on with the next
        // configuration.
        ASSERT_TRUE(actor) << c.type << " " << what;
        if (std::string_view(what) != "missing actor") {
            EXPECT_GT(rec.ErrorCount(), 0) << c.type << " " << what << ": nothing reported";
        }
        for (const auto& e : rec.errors) {
            // Argument 0 has to begin with the seven letters of the stream's name; whatever
            // follows them, such as the place in the file, is left open.
            EXPECT_EQ(e.msg.GetArg(0).View().substr(0, 7), "cfg.qlm")
                << c.type << " " << what << ": " << e.msg.m_Code.View() << " at " << e.msg.GetArg(0).View();
        }
        const v3d_CUtilPtr<SaveGame> save = new SaveGame(3);
        // Commands go out once, after the first step, which leaves six more steps of 0.1 for
        // whatever they set off.
        for (int frame = 0; frame < 7; ++frame) {
            actor->Action(0.1f);
            if (frame == 0) {
                actor->call("t", nullptr, "start");
                actor->call("t", nullptr, "load_last");
                actor->call("t", nullptr, "unknown");
                actor->callInt("t", nullptr, "save", 1);
                actor->callInt("t", nullptr, "activate_level", 0);
                actor->callInt("t", nullptr, "activate_levelid", 1);
                actor->callStr("t", nullptr, "load", "../x");
                actor->callStr("t", nullptr, "set_desc_id", "word");
                actor->callObj("t", nullptr, "save", save.Get());
                actor->callObj("t", nullptr, "load", save.Get());
                // The same command again with an object that is no SaveGame, and then with null.
                actor->callObj("t", nullptr, "load", actor.Get());
                actor->callObj("t", nullptr, "load", nullptr);
                (void)actor->intCall("t", nullptr, "get_loc_name_id");
                (void)actor->strCall("t", nullptr, "get_loc_name");
            }
        }
        v3d_FrmLines lines;
        actor->DumpInfo(lines);
        actor->DoneActor();
        // The reference is dropped after DoneActor and before the reset, so the next configuration
        // starts without this actor.
        actor = nullptr;
        ResetGameBase();
    }

    TempDir dir;
    std::filesystem::path m_cwd;
    // Declared before env and scope and so destroyed after them, because env was given its
    // handler.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
};

}  // namespace

TEST_F(GameBadConfigTest, EveryWorldActorReportsWithThePositionAndSurvives) {
    for (const BadCase& c : kCases) {
        Exercise(c, "", "empty chunk");
        Exercise(c, c.wrongType, "wrong type");
        if (c.missingActor != nullptr) Exercise(c, c.missingActor, "missing actor");
    }
}
