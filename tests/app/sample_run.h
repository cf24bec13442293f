// The sample's packs run by the real program in this process, frame by frame on the test's clock:
// the program's modules and pack manager, the packs as the build step stages them (or with files of
// the init pack replaced), input as the bound commands reach the level's converter, and what moved
// read from the actors by their paths. Every frame is 20 ms.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game/modules.h"
#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/app_player.h"
#include "app/shell/app_setup.h"
#include "app/shell/program.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "new_game.h"
#include "pack_writer.h"
#include "platform/clock.h"
#include "platform/temp_dir.h"
#include "runtime_folder.h"
#include "screenshot.h"
#include "stored_prefs.h"
#include "util/stream/msg_recorder.h"

namespace sample_run {

namespace fs = std::filesystem;
using TQ = v3d_FrmTranslQuatf;

inline constexpr std::uint32_t kFrameMs = 20;
inline constexpr float kPi = 3.14159265f;

/// The test's tick count. The sound layer's streaming thread reads it too (the place of a sample that
/// plays without a device).
inline std::atomic<std::uint32_t> g_clock = 0;
inline std::uint32_t ReadClock() {
    return g_clock;
}

inline std::string& PackDir() {
    static std::string dir;
    return dir;
}
/// The packs, then the game's ports (the loading screen, the texts, the level packages), as the program
/// opens them.
inline void OpenPacks() {
    PackFile_ScanPacksIn(PackDir());
    zt_ConnectGamePorts();
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Files by their names in a pack, bytes as stored.
using Files = std::map<std::string, std::vector<std::uint8_t>>;

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

/// The packs of the staged sample in a folder of their own, with the files that lie loose beside them;
/// `initFiles` adds to the init pack or replaces its files of the same names.
class SamplePacks {
public:
    explicit SamplePacks(const Files& initFiles = {}) {
        const fs::path sample = VELMORA_SAMPLE;
        Write("common.pak", sample / "common", {});
        Write("init.pak", sample / "init", initFiles);
        fs::copy(VELMORA_SAMPLE_LOOSE, m_dir.Root(), fs::copy_options::recursive);
    }
    std::string Dir() const { return m_dir.Root(); }
    const std::string& Error() const { return m_error; }

private:
    void Write(const std::string& pack, const fs::path& folder, const Files& replaced) {
        PackWriter writer;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), folder).generic_string();
            if (replaced.contains(name)) continue;
            writer.Add(name, Bytes(ReadFile(entry.path())));
        }
        for (const auto& [name, bytes] : replaced) writer.Add(name, bytes);
        const PackImage image = writer.Build();
        if (m_error.empty()) m_error = image.error;
        m_dir.WriteFile(pack, std::string(image.bytes.begin(), image.bytes.end()));
    }

    TempDir m_dir;
    std::string m_error;
};

/// The pixels in the box whose colour is the figure's tunic: clearly more green and blue than red.
inline int Tunic(const Shot& shot, int x0, int y0, int x1, int y1) {
    return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[1] > c[0] + 25 && c[2] > c[0] + 25; });
}

/// The pixels in the box whose colour is skin: red well over green over blue.
inline int Skin(const Shot& shot, int x0, int y0, int x1, int y1) {
    return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[0] > c[1] + 20 && c[1] > c[2] + 15; });
}

/// What one run of a scripted player records: the figure's transform after every frame.
struct Track {
    std::vector<TQ> figure;
};

/// One run of the program on a set of packs: `Start`, frames and input, `Stop` (or let it go).
class Fixture : public ::testing::Test {
protected:
    Fixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        App_ResetGlobals();
        g_clock = 1000;
        platform::SetTickSource(ReadClock);
        // The game's modules and hooks (the real frame time that the menus and the faders run on, the
        // sound engine's step, the release of the game's singletons), on the test's packs.
        m_program.modules = App_StaticModules();
        m_program.hooks = App_GameProgram().hooks;
        m_program.openPacks = OpenPacks;
    }
    ~Fixture() override {
        Stop();
        platform::SetTickSource(nullptr);
    }

    /// Builds the sample's tree from the packs and starts a new game from the main menu (`NewGame`);
    /// false when it did not come up, reported an error or never got into play.
    bool Start(const SamplePacks& packs, StoredPrefs prefs = StoredPrefs::Windowed) {
        return StartAtMenu(packs, prefs) && NewGame();
    }
    /// Builds the sample's tree from the packs, which opens at the main menu; false when it did not come
    /// up or reported an error. The program reads "prefs.dat" in the working directory: a windowed
    /// 800 x 600 one unless the test keeps what is there with `StoredPrefs::AsOnDisk`.
    bool StartAtMenu(const SamplePacks& packs, StoredPrefs prefs = StoredPrefs::Windowed) {
        WriteStoredPrefs(fs::current_path(), prefs);
        PackDir() = packs.Dir();
        if (!packs.Error().empty()) {
            ADD_FAILURE() << packs.Error();
            return false;
        }
        m_player = std::make_unique<v3d_CAppPlayer>(m_program);
        m_player->m_msgHandler = m_rec.Handler();
        AppLogger = new v3d_CUtilStdIo;
        AppLogger->SetConsole(&m_out, &m_err);
        m_player->m_logger = AppLogger.Get();
        m_player->m_msgHandler->AddEval(m_player->m_logger);
        SetupAppConfig(*m_player);
        for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.m_Code.View() << ": " << e.msg.FormatText().View();
        return m_player->m_root && !m_player->m_quit && m_rec.ErrorCount() == 0;
    }
    /// From the main menu into the first location, as a player starts: Return on the start prompt and on
    /// "New game", as the input actor sends that key; false (reported) when the location never plays.
    bool NewGame() {
        const bool playing = new_game::FromMainMenu(
            m_player->m_root->GetInner()->GetScope(),
            [this] {
                Frames(1);
                return !m_player->m_quit;
            },
            [this] { Trigger("Return"); });
        if (!playing) ADD_FAILURE() << "no new game came from the main menu";
        for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.m_Code.View() << ": " << e.msg.FormatText().View();
        return playing && m_rec.ErrorCount() == 0;
    }
    /// Frames until the picture has faded in after the loading screen (a second), so that nothing of the
    /// loading screen's veil is left over it.
    void FadeIn() {
        for (int i = 0; i < 100 && base::Globals().ScreenFader.level > 0.0f; ++i) Frames(1);
    }
    /// The regular shutdown; answers the program's exit code. The packs, which the process keeps open
    /// in the program, are closed too, so that each run opens them afresh.
    int Stop() {
        if (!m_player) return 0;
        const int code = App_Shutdown(*m_player);
        m_player.reset();
        PackFile_Reset();
        App_ResetGlobals();
        return code;
    }

    v3d_CFrmActor* Actor(const char* path) {
        v3d_CFrmActor* actor = Actor_FindByPath(path, m_player->m_root->GetInner()->GetScope());
        EXPECT_NE(actor, nullptr) << path;
        return actor;
    }
    /// A bound command as the input actor sends it to the converter: a button's state or an axis value.
    void Press(const char* cmd, int state) { Actor("/client/converter")->callInt("test", nullptr, cmd, state); }
    /// A bound trigger's command, as the input actor sends it on each press.
    void Trigger(const char* cmd) { Actor("/client/converter")->call("test", nullptr, cmd); }
    void Move(const char* cmd, float value) { Actor("/client/converter")->callFloat("test", nullptr, cmd, value); }

    void Frames(int count, Track* track = nullptr) {
        for (int i = 0; i < count; ++i) {
            g_clock += kFrameMs;
            App_MainLoopFrame(*m_player);
            if (track != nullptr) track->figure.push_back(Figure());
        }
    }
    TQ Transf(const char* path) { return Actor(path)->translquatfCall("test", nullptr, "get_totaltransf"); }
    TQ Figure() { return Transf("/client/player"); }
    /// Puts the figure at (x, y, z) facing the angle (radians from +y towards -x).
    void Place(float x, float y, float heading, float z = 0.02f) {
        const TQ at{{x, y, z}, {0, 0, std::sin(heading / 2), std::cos(heading / 2)}};
        Actor("/client/player")->callTranslquatf("test", nullptr, "update_transf", at);
        Frames(5);
    }
    TQ Part(const char* name) {
        v3d_CFrmActor* scene = Actor("/client/moving_scene");
        scene->callStr("test", nullptr, "select_pos", name);
        return scene->translquatfCall("test", nullptr, "get_totaltransf");
    }
    float Phase(const char* mode) { return Actor(mode)->floatCall("test", nullptr, "get_phase"); }
    /// The figure's packages, in the order of player.cdr.
    enum Clip { kIdleClip = 0, kWalkClip = 1, kWaveClip = 2 };
    /// The clip's phase, or with `fade` its weight, as the figure's animation system plays it.
    float ClipPhase(Clip clip, bool fade = false) {
        v3d_CFrmActor* anim = Actor("/client/avatar_animsystem");
        anim->callInt("test", nullptr, "sel_call_package", clip);
        return anim->floatCall("test", nullptr, fade ? "get_sel_fade_phase" : "get_sel_anim_phase");
    }
    float ClipWeight(Clip clip) { return ClipPhase(clip, true); }

    /// Walks on until the walk clip is a quarter or three quarters through: a stride, the legs apart.
    void FramesToMidStride() {
        for (int i = 0; i < 60; ++i) {
            const float p = ClipPhase(kWalkClip);
            const float f = p - std::floor(p);
            if (std::fabs(f - 0.25f) < 0.02f || std::fabs(f - 0.75f) < 0.02f) return;
            Frames(1);
        }
        ADD_FAILURE() << "the walk never came to a stride";
    }
    /// The picture presented last, which the program stores at once (two frames follow); copied to
    /// VORAK_SHOT_DIR when that is set.
    /// The program takes the first free name; a file left from an earlier run is removed first, so
    /// that it is never read in place of the new picture.
    Shot Screenshot(const std::string& name) {
        const fs::path file = fs::path("screenshot") / ("shot" + std::string(4 - std::to_string(m_shots).size(), '0') +
                                                        std::to_string(m_shots) + ".bmp");
        ++m_shots;
        std::error_code ignored;
        fs::remove(file, ignored);
        Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
        Frames(2);
        if (!fs::exists(file)) {
            ADD_FAILURE() << "no screenshot " << file.string();
            return {};
        }
        if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
            fs::copy_file(file, fs::path(dir) / (name + ".bmp"), fs::copy_options::overwrite_existing);
        }
        return ReadShot(fs::path(file).string());
    }
    /// Places the eye of the figure's fixed view, relative to the figure, and shows the view from
    /// there in place of the action camera's (player.cdr).
    void LookFrom(const TQ& eye) {
        Actor("/client/player_eye")->callTranslquatf("test", nullptr, "update_transf", eye);
        Actor("/client/game_view")->call("test", nullptr, "set_deleg_target_none");
        Actor("/client/fixed_view")->callActor("test", nullptr, "set_deleg_target", Actor("/client/player_view"));
    }

    /// A walk with turns, a jump and a climb of the steps, the figure's transform after every frame.
    Track ScriptedRun() {
        Track track;
        ScriptedRun(track);
        return track;
    }
    void ScriptedRun(Track& track) {
        Place(3, 0, -kPi / 4);
        Press("w", 1);
        Frames(60, &track);
        Press("d", 1);
        Frames(20, &track);
        Press("d", 0);
        Trigger("Space");
        Frames(81, &track);
        Press("a", 1);
        Move("pre_move_cursor_x", -0.21f);  // about 50 pixels to the left
        Frames(55, &track);
        Press("a", 0);
        Frames(120, &track);
        Press("w", 0);
        Frames(30, &track);
    }

    RuntimeFolder m_runtime;
    v3d_AppProgram m_program;
    MsgRecorder m_rec;
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::unique_ptr<v3d_CAppPlayer> m_player;
    int m_shots = 0;
};

/// The working directory of the process moved to a folder of its own for the test's length: the
/// program stores its screenshots relative to it.
class InFolder {
public:
    InFolder() : m_was(fs::current_path()) {
        fs::create_directories(m_dir.Path("screenshot"));
        fs::current_path(m_dir.Root());
    }
    ~InFolder() { fs::current_path(m_was); }

private:
    TempDir m_dir;
    fs::path m_was;
};

}  // namespace sample_run
