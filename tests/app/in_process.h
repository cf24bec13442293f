// The real program run inside the calling process, frame by frame, on its own packs: the game's
// modules and pack files, the packs in "bin/res/" of a folder that becomes the working directory, the
// replaceable clock moved by hand, made-up input sent through the window system's queue, and the heap
// read between frames. The log goes to memory, of which only the start is kept, so that a long run
// does not grow the heap through its own log. Shared by the tests and the benchmarks.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/app_player.h"
#include "app/shell/app_setup.h"
#include "app/shell/program.h"
#include "drv/winctx/ctx.h"
#include "frm/actor/actor_path.h"
#include "mod/io/ctx.h"
#include "new_game.h"
#include "pack_writer.h"
#include "platform/clock.h"
#include "platform/event_inject.h"
#include "runtime_folder.h"
#include "stored_prefs.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORAK_IN_PROCESS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORAK_IN_PROCESS_ASAN 1
#endif
#endif
#if defined(VORAK_IN_PROCESS_ASAN)
// The sanitizer run time has these; not every compiler ships their declarations.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace in_process {

namespace fs = std::filesystem;

/// The bytes of heap in use: the sanitizer allocator's own count under the address sanitizer (the C
/// library's statistics do not see its heap), the C library's otherwise.
inline std::size_t HeapInUse() {
#if defined(VORAK_IN_PROCESS_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

#if defined(VORAK_IN_PROCESS_ASAN)
inline std::atomic<long long> g_liveBlocks{0};
inline void CountBlockTaken(const volatile void*, std::size_t) {
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
}
inline void CountBlockGiven(const volatile void*) {
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}
#endif

/// Whether `LiveHeapBlocks` counts: under the address sanitizer only, whose allocator calls hooks.
inline bool CanCountLiveBlocks() {
#if defined(VORAK_IN_PROCESS_ASAN)
    return true;
#else
    return false;
#endif
}

/// The heap blocks taken and not yet given back since the first call, by every thread; always 0 when
/// `CanCountLiveBlocks` is false. A leak shows here as steady growth, however small its blocks.
inline long long LiveHeapBlocks() {
#if defined(VORAK_IN_PROCESS_ASAN)
    static const int installed = __sanitizer_install_malloc_and_free_hooks(CountBlockTaken, CountBlockGiven);
    (void)installed;
    return g_liveBlocks.load(std::memory_order_relaxed);
#else
    return 0;
#endif
}

/// Keeps the first bytes written to it and counts the rest.
class KeptStart final : public std::streambuf {
public:
    explicit KeptStart(std::size_t keep) : m_keep(keep) { m_text.reserve(keep); }
    const std::string& Text() const { return m_text; }
    std::size_t Dropped() const { return m_dropped; }

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (m_text.size() < m_keep) {
            m_text.push_back(static_cast<char>(c));
        } else {
            ++m_dropped;
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
        return n;
    }

private:
    std::size_t m_keep;
    std::string m_text;
    std::size_t m_dropped = 0;
};

/// The pack files of a folder of packs: "common.pak" and "init.pak", each from the files given (names
/// relative to the pack, bytes as stored).
using PackFiles = std::map<std::string, std::string>;

/// The files of a staged pack folder, by their names in the pack.
inline PackFiles FolderFiles(const fs::path& folder) {
    PackFiles files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes(entry.file_size(), '\0');
        if (FILE* f = std::fopen(entry.path().c_str(), "rb")) {
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
        }
        files[fs::relative(entry.path(), folder).generic_string()] = std::move(bytes);
    }
    return files;
}

/// The bytes of a pack of the files, or an empty string with the writer's complaint in error.
inline std::string PackBytes(const PackFiles& files, std::string* error = nullptr) {
    PackWriter writer;
    for (const auto& [name, bytes] : files) writer.Add(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const PackImage image = writer.Build();
    if (error != nullptr) *error = image.error;
    return image.error.empty() ? std::string(image.bytes.begin(), image.bytes.end()) : std::string();
}

/// The millisecond clock the frames read.
inline std::uint32_t& Clock() {
    static std::uint32_t now = 1000;
    return now;
}
inline std::uint32_t ReadClock() {
    return Clock();
}

/// One run of the program in this process. Construct it with the folder whose "bin/res/" holds the
/// packs, then `Start`, `Frame` as often as wanted, and `Stop` (or let it go).
class Program {
public:
    /// The program's modules and hooks are the game's unless a test gives its own (which must outlive
    /// the run). The run opens in a window of 800 x 600 unless the test keeps the folder's own
    /// "prefs.dat" (or its absence, for a first start) with `StoredPrefs::AsOnDisk`.
    explicit Program(const fs::path& folder, const v3d_AppProgram& program = App_GameProgram(),
                     StoredPrefs prefs = StoredPrefs::Windowed)
        : m_program(program), m_out(64 * 1024), m_err(64 * 1024), m_outStream(&m_out), m_errStream(&m_err) {
        m_previousDir = fs::current_path();
        fs::current_path(folder);
        WriteStoredPrefs(folder, prefs);
        App_ResetGlobals();
        Clock() = 1000;
        platform::SetTickSource(ReadClock);
        platform::inject::UseHeadlessVideo();
    }
    ~Program() {
        Stop();
        for (int pad : m_pads) platform::inject::DetachVirtualPad(pad);
        PackFile_Reset();
        App_ResetGlobals();
        platform::SetTickSource(nullptr);
        std::error_code ignored;
        fs::current_path(m_previousDir, ignored);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// What `App_Init` does, without the crash report and the revision, which belong to the process:
    /// the packs, the configuration and the actor tree. Answers whether a tree runs.
    bool Start() {
        m_player = std::make_unique<v3d_CAppPlayer>(m_program);
        m_player->m_msgHandler = new v3d_CUtilMsgHandler;
        AppLogger = new v3d_CUtilStdIo;
        AppLogger->SetConsole(&m_outStream, &m_errStream);
        m_player->m_logger = AppLogger.Get();
        m_player->m_msgHandler->AddEval(m_player->m_logger);
        SetupAppConfig(*m_player);
        return m_player->m_root && !m_player->m_quit;
    }
    /// One frame, the clock moved on by the milliseconds first. Answers false once the program quits.
    bool Frame(std::uint32_t ms = 16) {
        if (!m_player || m_player->m_quit) return false;
        Clock() += ms;
        App_MainLoopFrame(*m_player);
        return !m_player->m_quit;
    }
    /// From the sample's main menu into its first location, as a player starts: Return pressed on the
    /// window's keyboard on the start prompt and on "New game", a frame of `ms` at a time, until the
    /// location plays and its picture has faded in; false when the location never plays.
    bool NewGame(std::uint32_t ms = 20) {
        if (!m_player || !m_player->m_root) return false;
        constexpr int kReturn = 40;
        const bool playing = new_game::FromMainMenu(
            m_player->m_root->GetInner()->GetScope(), [this, ms] { return Frame(ms); },
            [this, ms] {
                platform::inject::Key(Window(), kReturn, true);
                Frame(ms);
                platform::inject::Key(Window(), kReturn, false);
            });
        for (int i = 0; playing && i < 100 && base::Globals().ScreenFader.level > 0.0f; ++i) Frame(ms);
        return playing;
    }
    /// The regular shutdown; answers its exit code, or -1 when nothing was started.
    int Stop() {
        if (!m_player) return -1;
        const int code = App_Shutdown(*m_player);
        m_player.reset();
        return code;
    }

    /// The program's window: that of the context "/client/io/ctx" or, in a tree without the game's
    /// paths, of "ctx" in the root scope.
    platform::Window* Window() const {
        if (!m_player || !m_player->m_root) return nullptr;
        v3d_CFrmAdmin* scope = m_player->m_root->GetInner()->GetScope();
        v3d_CFrmActor* actor = Actor_FindByPath("/client/io/ctx", scope);
        if (actor == nullptr) actor = scope->FindActor("ctx");
        auto* holder = dynamic_cast<v3d_CModIoCtx*>(actor);
        auto* ctx = holder != nullptr ? dynamic_cast<v3d_CDrvWinCtxCtx*>(holder->GetDriver()) : nullptr;
        return ctx != nullptr ? ctx->GetWindow() : nullptr;
    }
    /// A virtual pad, plugged in before `Start` so that the input finds it with the other devices.
    int AttachPad() {
        const int pad = platform::inject::AttachVirtualPad({});
        if (pad >= 0) m_pads.push_back(pad);
        return pad;
    }
    const std::vector<int>& Pads() const { return m_pads; }

    int ErrorCount() const { return m_player && m_player->m_logger ? m_player->m_logger->GetErrorCount() : 0; }
    void FlushLog() const {
        if (m_player && m_player->m_logger) m_player->m_logger->FlushAll();
    }
    const std::string& Out() const { return m_out.Text(); }
    const std::string& Err() const { return m_err.Text(); }
    v3d_CAppPlayer* Player() const { return m_player.get(); }

private:
    // First made and last gone: the window and the sound layer live within it.
    RuntimeFolder m_runtime;
    const v3d_AppProgram& m_program;
    KeptStart m_out;
    KeptStart m_err;
    std::ostream m_outStream;
    std::ostream m_errStream;
    fs::path m_previousDir;
    std::unique_ptr<v3d_CAppPlayer> m_player;
    std::vector<int> m_pads;
};

/// Random input of a player who mashes everything: keys pressed and let go, the mouse moved and its
/// buttons and wheel used, the focus lost and regained now and then, a pad's sticks and buttons. Keys
/// that end the run (Escape) are left out; Print Screen is left out too, since each press writes a
/// picture to disk. Everything held is let go by `ReleaseAll`.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, int width, int height) : m_rng(seed), m_width(width), m_height(height) {}

    /// This frame's events, sent to the window (and the pads).
    void Play(platform::Window* window, const std::vector<int>& pads) {
        namespace inject = platform::inject;
        // Letters, digits, Return, Backspace, Tab, Space, F1 to F12 (less Print Screen beyond them),
        // the arrows and the modifiers.
        static const std::vector<int> kKeys = [] {
            std::vector<int> keys;
            for (int usage = 4; usage <= 39; ++usage) keys.push_back(usage);
            for (int usage : {40, 42, 43, 44}) keys.push_back(usage);
            for (int usage = 58; usage <= 69; ++usage) keys.push_back(usage);
            for (int usage = 79; usage <= 82; ++usage) keys.push_back(usage);
            for (int usage = 224; usage <= 231; ++usage) keys.push_back(usage);
            return keys;
        }();
        const int presses = Below(3);
        for (int i = 0; i < presses; ++i) {
            const int usage = kKeys[Below(static_cast<int>(kKeys.size()))];
            const bool down = !m_held[usage];
            m_held[usage] = down;
            inject::Key(window, usage, down);
        }
        m_x = Clamp(m_x + Below(41) - 20, m_width);
        m_y = Clamp(m_y + Below(41) - 20, m_height);
        inject::MouseMotion(window, m_x, m_y, Below(41) - 20, Below(41) - 20);
        if (Below(8) == 0) {
            const int button = 1 + Below(5);
            m_buttons[button] = !m_buttons[button];
            inject::MouseButton(window, button, m_buttons[button], m_x, m_y);
        }
        if (Below(16) == 0) inject::MouseWheel(window, Below(5) - 2);
        if (window != nullptr && Below(500) == 0) {
            m_unfocused = !m_unfocused;
            inject::Focus(*window, !m_unfocused);
        }
        for (int pad : pads) {
            inject::SetPadAxis(pad, Below(6), Below(65536) - 32768);
            if (Below(4) == 0) inject::SetPadButton(pad, Below(15), Below(2) == 1);
        }
    }
    void ReleaseAll(platform::Window* window) {
        for (auto& [usage, down] : m_held) {
            if (down) platform::inject::Key(window, usage, false);
            down = false;
        }
        for (auto& [button, down] : m_buttons) {
            if (down) platform::inject::MouseButton(window, button, false, m_x, m_y);
            down = false;
        }
        if (window != nullptr && m_unfocused) platform::inject::Focus(*window, true);
        m_unfocused = false;
    }

private:
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint32_t>(n)); }
    static int Clamp(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

    std::mt19937 m_rng;
    int m_width;
    int m_height;
    int m_x = 100;
    int m_y = 100;
    bool m_unfocused = false;
    std::map<int, bool> m_held;
    std::map<int, bool> m_buttons;
};

}  // namespace in_process
