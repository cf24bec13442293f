// A save onto a full disk in the real program, in this process (sample_run.h): the player saves into
// the first slot through the in-game menu, then the disk fills (the free-space source answers no room
// and the file system takes no more bytes) and the player saves over that save. The write fails, the
// player is told on the free-space screen, the earlier save is still there whole and loads, and once
// the screen is passed the game plays on.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/world/save_file.h"
#include "game/world/save_slot.h"
#include "platform/file_system.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr const char* kFirstSlot = "saves/velmora_01.sav";

platform::OsResult<std::uint64_t> NoRoom(std::string_view) {
    return {0, {}};
}

/// A disk with no room left, as the game sees it (the free-space source) and as its writes meet it
/// (no file may grow beyond a few bytes, and growing one fails rather than ending the process).
class FullDisk {
public:
    FullDisk() {
        platform::SetFreeSpaceSource(NoRoom);
        getrlimit(RLIMIT_FSIZE, &m_was);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = m_was;
        full.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_signal);
        platform::SetFreeSpaceSource(nullptr);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_was{};
    void (*m_signal)(int) = SIG_DFL;
};

class SampleFullDiskTest : public Fixture {
protected:
    static void SetUpTestSuite() { s_packs = new SamplePacks(); }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }

    frontend::FrontEnd& Menus() { return *dynamic_cast<frontend::FrontEnd*>(Actor("frontend")); }
    /// Frames until `done` holds, at most `limit`; whether it came to hold. The menus run on real
    /// time, so the frames take a little of it.
    template <class Done>
    bool FramesUntil(Done done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) RealFrame();
        return done();
    }
    void RealFrame() {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        Frames(1);
    }
    /// The bound keys in turn, each given the frames that a screen it opens takes to come.
    void Keys(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            Trigger(key);
            for (int i = 0; i < 5; ++i) RealFrame();
        }
    }
    /// Escape's in-game menu, up to "Resume" where up stays, "Save game" one down, and its list.
    void ToTheSaveScreen() {
        Keys({"Escape", "Up", "Up", "Up", "Up", "Up", "Down", "Return"});
        ASSERT_TRUE(FramesUntil([&] { return Menus().IsOnStack(frontend::ScreenId::kSave); })) << "no save screen";
    }
    /// Whether the file is a whole save as the game reads it.
    static bool WholeSave(const char* file) {
        world::SaveSlot slot;
        v3d_CUtilQlmChunkPtr chunk;
        return world::SaveFile::ReadHeader(nullptr, file, slot) &&
               world::SaveFile::LoadChunk(nullptr, file, chunk) == world::SaveFileLoad::Read;
    }

    static inline SamplePacks* s_packs = nullptr;
};

TEST_F(SampleFullDiskTest, ASaveOntoAFullDiskTellsThePlayerKeepsTheEarlierSaveAndPlayGoesOn) {
    const InFolder folder;
    ASSERT_TRUE(Start(*s_packs));
    FadeIn();

    // With room, a save into the free first slot, which closes the menus.
    ToTheSaveScreen();
    Keys({"Return"});
    ASSERT_TRUE(FramesUntil([&] { return fs::exists(kFirstSlot) && Menus().GetStack().empty(); })) << "the first save";
    const std::string earlier = ReadFile(kFirstSlot);
    ASSERT_TRUE(WholeSave(kFirstSlot));

    // The disk full, the same slot again: the list opens on a new slot, the save is the row below,
    // and Return there asks whether to replace it, on "Cancel"; "Replace" is to its left.
    // Nothing may be written to the test's own output meanwhile: the file it goes to is full too.
    bool told = false;
    std::string stack;
    {
        const FullDisk full;
        ToTheSaveScreen();
        Keys({"Down", "Return", "Left", "Return"});
        told = FramesUntil([&] { return Menus().IsOnStack(frontend::ScreenId::kFreeSpace); });
        for (int id : Menus().GetStack()) stack += " " + std::to_string(id);
    }
    EXPECT_TRUE(told) << "the player is told that the disk is full; the screens open:" << stack;
    EXPECT_EQ(ReadFile(kFirstSlot), earlier) << "the earlier save stays as it was";
    EXPECT_TRUE(WholeSave(kFirstSlot));
    std::size_t leftBeside = 0;
    for (const auto& entry : fs::directory_iterator("saves")) leftBeside += entry.path().filename() != "velmora_01.sav";
    EXPECT_EQ(leftBeside, 0u) << "the failed write leaves nothing beside it";
    EXPECT_GE(m_rec.ErrorCount(), 1) << "the failed save is reported";

    // "Continue" on the free-space screen, and the game plays on: W walks the figure.
    Keys({"Return"});
    ASSERT_TRUE(FramesUntil([&] { return Menus().GetStack().empty() && !base::Globals().pause.Any(); }))
        << "the free-space screen passed, the game unpaused";
    const TQ from = Figure();
    Press("w", 1);
    Frames(50);
    Press("w", 0);
    const TQ to = Figure();
    EXPECT_GT(std::hypot(to.t.x - from.t.x, to.t.y - from.t.y), 1.0f) << "the figure walks on";
    EXPECT_EQ(Stop(), 1) << "the failed save's report makes the exit code 1\n" << m_out.str();
}

}  // namespace
