/*
 * Polls the asynchronous loader over a scanned pack directory: a request returns false for a
 * failure and otherwise fills the buffer once the bytes have arrived. One test checks which names
 * resolve, the other how six loads fill the slots and what frees one. For the second, a gate
 * function given to the loader blocks its reads while a shared flag is set, so that slots are
 * counted while the loads surely cannot finish.
 */
#include "app/pack/async_file_load.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "app/pack/pack_dir.h"

namespace {

std::atomic<bool> readsHeld{false};

void HoldReads() {
    while (readsHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string TextOf(const AsyncFileBuffer& buffer) {
    return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

/// Asks until the load is delivered or fails; "<failed>" for a failure.
std::string Load(const std::string& name) {
    std::optional<AsyncFileBuffer> buffer;
    // Up to 5000 tries with sleeps of 1 ms, so a load that never ends gives "<pending>" after some
    // five seconds instead of hanging the test.
    for (int tries = 0; tries < 5000; ++tries) {
        if (!AsyncFileLoad_Request(name, buffer)) return "<failed>";
        if (buffer) return TextOf(*buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return "<pending>";
}

}  // namespace

TEST(AsyncFileLoadTest, LoadsFromTheLevelPackageOrLooseFilesInsideThePackDirectory) {
    PackDir dir;
    dir.Pack("init.pak", {{"sound/a.wav", "from level"}, {"empty", ""}});
    dir.Pack("common.pak", {{"sound/c.wav", "from common"}});
    dir.Loose("sound/loose.wav", "loose bytes");
    dir.Loose("x.wav", "x");
    ASSERT_GT(dir.Scan(), 0);
    ASSERT_TRUE(PackFile_SetLevelPackage("init.pak"));
    EXPECT_EQ(Load("SOUND/A.WAV"), "from level");
    EXPECT_EQ(Load("empty"), "");
    EXPECT_EQ(Load("sound\\loose.wav"), "loose bytes");
    EXPECT_EQ(Load("Sound/Loose.WAV"), "loose bytes");
    EXPECT_EQ(Load("sound/../x.wav"), "x");
    EXPECT_EQ(Load("sound/c.wav"), "<failed>");  // common.pak is not searched
    for (const char* outside :
         {"../init.pak", "sound/../../res/x.wav", "/etc/hostname", "\\x.wav", "c:x.wav", "missing.wav", ""}) {
        EXPECT_EQ(Load(outside), "<failed>") << outside;
    }
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 0);
}

TEST(AsyncFileLoadTest, SixLoadsHoldEverySlotUntilOneIsDeliveredOrDiscarded) {
    PackDir dir;
    dir.Pack("init.pak", {{"a", "1"}});
    for (int i = 0; i < 8; ++i) dir.Loose("s" + std::to_string(i), "sound " + std::to_string(i));
    ASSERT_GT(dir.Scan(), 0);
    AsyncFileLoad_SetReadGate(&HoldReads);
    readsHeld = true;
    std::optional<AsyncFileBuffer> buffer;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(AsyncFileLoad_Request("s" + std::to_string(i), buffer));
        EXPECT_FALSE(buffer);
    }
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 6);
    // With no slot free the request still returns true and leaves the buffer empty: nothing has
    // failed, and the caller has to ask again.
    EXPECT_TRUE(AsyncFileLoad_Request("s6", buffer));
    EXPECT_FALSE(buffer);
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 6);

    // A discarded load frees its slot only once its read has ended.
    AsyncFileLoad_Discard("s0");
    EXPECT_TRUE(AsyncFileLoad_Request("s6", buffer));
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 6);
    readsHeld = false;
    EXPECT_EQ(Load("s1"), "sound 1");
    EXPECT_EQ(Load("s6"), "sound 6");
    // The discarded s0 and the delivered s1 and s6 hold no slot any more, which leaves s2 to s5,
    // requested but not collected.
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 4);
    AsyncFileLoad_WaitAll();
    EXPECT_EQ(AsyncFileLoad_BusySlots(), 0);
    AsyncFileLoad_SetReadGate(nullptr);
}
