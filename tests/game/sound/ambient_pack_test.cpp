// A streamed ambient loop read from a real pack through the pack-file manager while the game thread is
// held in a level load that reads the same packs: the streaming thread and the loader share the pack
// lock, and what is heard has no gap.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/pack/pack_dir.h"
#include "app/pack/pack_file_mgr.h"
#include "comp/util/factory_disp.h"
#include "game/sound/ambient_sound.h"
#include "platform/audio/audio_fixture.h"
#include "sound_objects_fixture.h"

namespace {

class AmbientPackTest : public SoundObjectsTest {};

TEST_F(AmbientPackTest, AStreamedLoopFromAPackPlaysThroughABlockingLevelLoad) {
    const std::vector<std::uint8_t> loop = audio_test::ToneWav(330, 0.5);
    std::string big(4 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    PackDir dir;
    dir.Pack("init.pak", {{"sound/amb/loop.wav", std::string(loop.begin(), loop.end())}, {"level/big.bin", big}});
    dir.Pack("common.pak", {{"x", "x"}});
    ASSERT_GT(dir.Scan(), 0);
    v3d_CUtilPtr<PackFileMgr> packs = PackFileMgr_Create();
    v3d_CUtilPtr<v3d_CCompFactoryDisp> factories = new v3d_CCompFactoryDisp;
    packs->Init(rec.Handler(), "", factories.Get(), nullptr, nullptr, nullptr, nullptr);

    Listen(0, 0, 1);
    sound::AmbientSound sound;
    sound.SetResources(packs.Get());
    sound.SetLoopCount(0);
    sound.SetWave(v3d_CUtilStr("sound/amb/loop.wav"));
    ASSERT_TRUE(sound.wrapper);
    sound.Play(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::atomic<bool> loading{true};
    audio_test::Capture heard;
    std::thread device([&] {
        while (loading) {
            audio_test::Capture c = audio_test::Render(0.02);
            heard.frames.insert(heard.frames.end(), c.frames.begin(), c.frames.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The load: 1.5 s of reads through the same packs, one block at a time, with no sound step between.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::vector<char> buffer(64 << 10);
    std::uint64_t read = 0;
    while (std::chrono::steady_clock::now() < end) {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;
        packs->GetResource(stream, final, nullptr, "load", "level/big.bin", true, v3d_DrvResGenerosity::WantFinal);
        ASSERT_TRUE(stream);
        while (!stream->IsAtEnd() && std::chrono::steady_clock::now() < end)
            read += std::uint64_t(std::max(stream->ReadPartial(int(buffer.size()), buffer.data()), 0));
    }
    loading = false;
    device.join();
    EXPECT_GT(read, std::uint64_t(big.size())) << "the load really read";
    ASSERT_GT(heard.Count(), std::size_t(audio_test::kRate));
    constexpr std::size_t kTenth = audio_test::kRate / 10;
    for (std::size_t from = 0; from + kTenth <= heard.Count(); from += kTenth)
        EXPECT_GT(heard.Level(from, from + kTenth), 0.1) << "a gap at frame " << from;
    EXPECT_NEAR(heard.Frequency(), 330, 15);
    sound.Unload();
    audio::CloseAllStreams();
}

}  // namespace
