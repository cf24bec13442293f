// The sample's sounds as the build makes them: every sound decodes, the sound groups name sounds that
// are there, and a voice line of the generated English voice pack plays with its lip track exposed
// to the speech, frame for frame as the lip writer wrote it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "ambience_sounds.h"
#include "app/pack/pack_file.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_group.h"
#include "game/sound/sound_image.h"
#include "game/sound/voice_streams.h"
#include "lip_track.h"
#include "pack_writer.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/encoder.h"
#include "platform/audio/memory.h"
#include "platform/audio/output.h"
#include "platform/audio/wav.h"
#include "platform/temp_dir.h"
#include "sample_sounds.h"
#include "sound_synth.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace fs = std::filesystem;
namespace audio = platform::audio;

// A file that can't be opened gives an empty vector and no error, so callers check for emptiness
// or see the decoding fail.
std::vector<std::uint8_t> StagedFile(const std::string& pack, const std::string& path) {
    std::ifstream in(fs::path(VELMORA_SAMPLE) / pack / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Copies the bytes into a block of the audio allocator and hands that block to the decoder; it is
// not freed here. For empty input nothing is copied. Callers tell a failed decode by null data in
// the image, not by a null image.
v3d_CUtilPtr<sound::SoundImage> Decoded(std::span<const std::uint8_t> bytes) {
    void* block = audio::AllocateBlock(bytes.size());
    if (block != nullptr && !bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return sound::SoundImage::Decode(block, bytes.size(), v3d_CUtilStr("sample"));
}

/// The pairs of a lip frame as the speech reads them: from bit 0 up, while the viseme is not 0.
LipFrame Unpacked(std::uint32_t word) {
    // Starts zeroed, so pairs after the stopping one read as viseme 0 with weight 0.
    LipFrame frame{};
    for (int p = 0; p < 3; ++p) {
        // A pair takes ten bits, the viseme in the low four and the weight in the six above. The
        // word 643 gives viseme 3 and weight 40, and its next pair is 0, which ends the frame.
        const std::uint32_t pair = (word >> (10 * p)) & 0x3FF;
        if ((pair & 0xF) == 0) break;
        frame[std::size_t(p)] = {int(pair & 0xF), int(pair >> 4)};
    }
    return frame;
}

// Puts four bytes together with the lowest first, whatever the byte order or alignment of the
// machine: 83 02 00 00 in hex gives 0x283, or 643. The index counts words, not bytes, and the
// caller keeps it within size / 4. The casts come before the shifts because a byte shifted by 24
// as an int could reach the sign bit.
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t* b = bytes.data() + 4 * i;
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

class SampleSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the output is opened. The last argument 0 keeps a value already set
        // in the environment, so a driver can still be chosen from outside.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // Loopback gives the mixed sound to the test instead of a device, which is how the
        // loudness below is measured.
        ASSERT_TRUE(audio::OpenOutput(audio::OutputKind::Loopback));
        ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
        sound::GetSoundEngState().masterFadeLevel = 1.0f;
    }
    // The order matters: streams are closed while the finder and the packs they read from are
    // still there, and the packs go last because the finder's entries point at their files.
    void TearDown() override {
        sound::Stream_CloseAll();
        sound::Stream_SetVoiceFinder({});
        sound::SoundEng_Reset();
        PackFile_Reset();
    }
    /// The voice packs of the language in the directory, found as the program finds them.
    static bool UseVoicePacks(const fs::path& dir) {
        // The packs have to be scanned before their voice languages, and the languages before one
        // can be selected. False means that there is no pack or no English voice, and then no
        // finder is set.
        if (PackFile_ScanPacksIn(dir.string()) == 0) return false;
        PackFile_ScanVoiceLanguages();
        if (!PackFile_SelectVoiceLanguage("en")) return false;
        sound::Stream_SetVoiceFinder(
            [](std::string_view name, const platform::File* inPack) -> std::optional<sound::VoiceEntry> {
                // Walks the list of packs at each call, and the first pack that has the name wins.
                // With inPack given, the search is limited to the pack of exactly that file; null
                // searches them all.
                for (const VoicePack& voice : PackFile_GetVoicePacks()) {
                    if (inPack != nullptr && &voice.pack->file != inPack) continue;
                    // The entry carries a pointer to the pack's file with offset and size, so it
                    // is good only as long as the pack stays loaded.
                    if (const auto span = voice.index.Find(name))
                        return sound::VoiceEntry{&voice.pack->file, span->offset, span->size};
                }
                return std::nullopt;
            });
        return true;
    }
    /// Opens the line and services it until it plays; the slot, or -1.
    static int PlayLine(const char* path) {
        // A negative slot skips the waiting loop and is returned as it is. A slot is also returned
        // when the time runs out, so callers check both the slot and its playing flag. The stream
        // stays open for the caller.
        const int slot = sound::Stream_Open(v3d_CUtilStr(path), nullptr, 1.0f, 0.0f, 0, sound::kStreamPlain);
        // The line is read by a thread, which a busy machine may run late: up to half a minute.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (slot >= 0 && !sound::Stream_GetSlot(slot).playing && std::chrono::steady_clock::now() < deadline) {
            // Playing begins only through this call, so the loop has to keep servicing the stream
            // and can't just sleep.
            sound::Stream_Service(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return slot;
    }
};

TEST_F(SampleSoundTest, TheLipWriterRoundTripsThroughAVoicePackAndTheVoiceSlots) {
    // Hand-packed words: viseme | weight << 4, pairs at bits 0, 10 and 20, stopping at viseme 0.
    const struct {
        LipFrame frame;
        std::uint32_t word;
    } cases[] = {{{{{3, 40}}}, 3 | 40 << 4},
                 {{{{1, 63}, {12, 1}, {5, 0}}}, (1 | 63 << 4) | (12 | 1 << 4) << 10 | 5u << 20},
                 {{{{0, 50}, {4, 4}}}, 0},
                 {{{{2, 99}, {13, 9}, {4, 4}}}, 2 | 63 << 4},
                 {{}, 0}};
    std::vector<LipFrame> frames;
    // The cases fix the limits of the writer: a weight of 99 is cut to 63, the most that six bits
    // hold, and viseme 13 ends the word just as 0 does, so the good pair {4, 4} behind it is lost
    // as well.
    for (const auto& c : cases) {
        EXPECT_EQ(LipTrack_Encode(c.frame), c.word);
        frames.push_back(c.frame);
    }
    // Forty more frames run through the visemes 1 to 12 with rising and falling weights; k = 0
    // gives {1, 0} and {6, 63}. Together with the five cases that makes 45 frames.
    for (int k = 0; k < 40; ++k) frames.push_back({{{1 + k % 12, k}, {1 + (k + 5) % 12, 63 - k}}});
    const std::vector<std::uint8_t> lip = LipTrack_Write(frames);
    // One word of four bytes a frame, so 180 bytes here.
    ASSERT_EQ(lip.size(), frames.size() * 4);

    TempDir dir;
    const auto line =
        audio::EncodeSound(SoundSynth(1.0).Add(SynthTone{.length = 1.0, .hz = 440, .endHz = 440}).Samples(), 1,
                           kSynthRate, audio::Encoding::Mp3);
    ASSERT_FALSE(line.empty());
    PackWriter voices;
    voices.Add("v/line.lip", lip);
    voices.Add("v/line.mp3", line);
    // A second track of another length, so that picking the wrong entry shows up in the size check
    // below.
    voices.Add("v/a.lip", {1, 2, 3, 4});
    PackWriter init;
    init.Add("x", {1});
    for (const auto& [name, writer] : {std::pair{"init.pak", &init}, std::pair{"vox_en_00.pak", &voices}}) {
        const std::vector<std::uint8_t> bytes = writer->Build().bytes;
        dir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    ASSERT_TRUE(UseVoicePacks(dir.Path("")));

    // Only the sound is named; the stream finds the track that has the same path with the ending
    // .lip.
    const int slot = PlayLine("v/line.mp3");
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(sound::Stream_GetSlot(slot).playing);
    // A view of the slot's own data, which is why the stream is left open here and closed in
    // TearDown.
    const std::span<const std::uint8_t> shown = sound::Stream_GetSlot(slot).lip;
    ASSERT_EQ(shown.size(), lip.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Both sides are encoded again because a frame that was cut does not come back as it went
        // in: {2, 99} returns as {2, 63}, yet both give the same word.
        EXPECT_EQ(LipTrack_Encode(Unpacked(WordAt(shown, k))), LipTrack_Encode(frames[k])) << k;
    }
}

TEST_F(SampleSoundTest, TheGeneratedVoiceLinesPlayWithTheirLipTracks) {
    ASSERT_TRUE(UseVoicePacks(fs::path(VELMORA_PROGRAM).parent_path() / "bin" / "res"));
    for (const SampleVoiceLine& line : SampleSounds_VoiceLines()) {
        // Cuts the last four characters and puts .lip in their place, so a path must end in a dot
        // and three letters: "v/line.mp3" becomes "v/line.lip".
        const std::string lipPath = std::string(line.path).substr(0, std::strlen(line.path) - 4) + ".lip";
        // Read from the staged folder and not from the pack, so the comparison below covers the
        // packing as well as the stream.
        const std::vector<std::uint8_t> lip = StagedFile(kSampleVoicePack, lipPath);
        ASSERT_FALSE(lip.empty()) << lipPath;
        ASSERT_EQ(lip.size() % 4, 0u);
        const int slot = PlayLine(line.path);
        ASSERT_GE(slot, 0) << line.path;
        ASSERT_TRUE(sound::Stream_GetSlot(slot).playing) << line.path;
        const std::span<const std::uint8_t> shown = sound::Stream_GetSlot(slot).lip;
        // With both ends given, a track of another length fails too, not just one with other
        // bytes.
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), lip.begin(), lip.end())) << line.path;
        // Speech opens the mouth somewhere in the line.
        bool open = false;
        // Looks at the first pair of each frame only, with a weight above 20 out of at most 63.
        for (std::size_t k = 0; k < shown.size() / 4; ++k) open = open || Unpacked(WordAt(shown, k))[0].weight > 20;
        EXPECT_TRUE(open) << line.path;
        double loudest = 0;
        // Renders 0.4 seconds in eight pieces and keeps the loudest, as a line may begin with
        // silence.
        for (int i = 0; i < 8; ++i) {
            sound::Stream_Service(0.05f);
            loudest = std::max(loudest, audio_test::Render(0.05).Level());
        }
        EXPECT_GT(loudest, 0.01) << "the line is heard: " << line.path;
        // Closed before the next line, so that its sound can't pass for that of its successor.
        sound::Stream_Close(slot);
    }
}

TEST_F(SampleSoundTest, EverySampleSoundDecodesAndTheGroupsNameThem) {
    const std::vector<std::string> sounds = {"sound/gui/death_music.mp3",
                                             "sound/gui/effectvolume.wav",
                                             "sound/gui/gui_button_scroll_01.wav",
                                             "sound/gui/gui_valid_combine.wav",
                                             "sound/gui/gui_invalid_combine.wav",
                                             "sound/minigames/lockpick_break.wav",
                                             "sound/minigames/lockpick_giveup.wav",
                                             "sound/minigames/lockpick_match.wav",
                                             "sound/minigames/lockpick_rotate.wav",
                                             "sound/minigames/lockpick_solved.wav",
                                             "sound/minigames/lockpick_start.wav",
                                             "sound/symbol_puzzle/completion.wav",
                                             "sound/symbol_puzzle/correct.wav",
                                             "sound/symbol_puzzle/move_cursor.wav",
                                             "sound/symbol_puzzle/reset_positions.wav",
                                             "sound/symbol_puzzle/wrong.wav"};
    for (const std::string& name : sounds) {
        const auto image = Decoded(StagedFile(kSampleSoundPack, name));
        ASSERT_NE(image->GetData(), nullptr) << name;
        // The decoded image is a WAVE file whatever the source was, so the MP3 in the list goes
        // through the same check as the others.
        const auto info = audio::ParseWav({static_cast<const std::uint8_t*>(image->GetData()), image->GetSize()});
        ASSERT_TRUE(info) << name;
        // More than 1000 bytes of samples, so a bare header with next to no sound does not pass.
        EXPECT_GT(info->data.size(), 1000u) << name;
    }

    MsgRecorder rec;
    const std::vector<std::uint8_t> file = StagedFile(kSampleSoundPack, kSampleSoundGroupFile);
    v3d_CUtilPtr<ByteStream> in = new ByteStream(file, rec.Handler());
    // The reader is a temporary that lives until the end of this statement, which is long enough
    // because the groups are returned complete.
    const auto groups = sound::SoundGroup_ReadFile(*v3d_UtilQlmOpenSeqRead(rec.Handler(), "groups", in.Get(), true));
    EXPECT_TRUE(rec.errors.empty());
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& group : groups) {
        EXPECT_GE(group->files.size(), 3u) << group->id;
        // A group that names a file which is not there gets empty bytes from StagedFile, and the
        // check for decoded data is what catches it.
        for (const v3d_CUtilStr& name : group->files)
            EXPECT_NE(Decoded(StagedFile(kSampleSoundPack, std::string(name.View())))->GetData(), nullptr)
                << name.View();
    }
}

TEST_F(SampleSoundTest, ThePlacesSoundsDecodeAtTheirLengthsAndTheirLoopsRunOnWithoutAClick) {
    for (const SampleAmbienceSound& sound : SampleAmbience_Sounds()) {
        const auto image = Decoded(StagedFile(sound.pack, sound.path));
        ASSERT_NE(image->GetData(), nullptr) << sound.path;
        const auto info = audio::ParseWav({static_cast<const std::uint8_t*>(image->GetData()), image->GetSize()});
        // The arithmetic below takes two bytes as one sample, which holds only for one channel of
        // 16 bits.
        ASSERT_TRUE(info && info->channels == 1 && info->bitsPerSample == 16) << sound.path;
        const std::size_t count = info->data.size() / 2;
        // Joins the low and the high byte, reads them as signed and scales to -1 up to just below
        // 1: the bytes 00 40 in hex are 16384, which gives 0.5.
        const auto at = [&](std::size_t i) {
            return double(std::int16_t(std::uint16_t(info->data[2 * i] | info->data[2 * i + 1] << 8))) / 32768.0;
        };
        // The MP3 encoder adds a little silence at either end.
        EXPECT_NEAR(double(count) / info->rate, sound.seconds, 0.1) << sound.path;
        double peak = 0;
        double steps = 0;
        for (std::size_t i = 0; i < count; ++i) {
            peak = std::max(peak, std::abs(at(i)));
            // Adds up the distances between neighbours; the first sample has none before it, so
            // there are count - 1 of them, the divisor of the mean below.
            if (i > 0) steps += std::abs(at(i) - at(i - 1));
        }
        EXPECT_GT(peak, 0.3) << sound.path << " is heard";
        EXPECT_LE(peak, 0.9) << sound.path << " is not clipped";
        // A WAVE loop goes from its last sample to its first as from one sample to the next: no step
        // larger than a few times the mean step, which a cut in mid-sound would be.
        if (sound.looped && std::string_view(sound.path).ends_with(".wav")) {
            // With a mean step of 0.005, the jump from the end to the start may be up to 8 * 0.005
            // + 0.01 = 0.05. The fixed part leaves room for very smooth sounds, whose mean step is
            // close to 0.
            EXPECT_LT(std::abs(at(0) - at(count - 1)), 8 * steps / double(count - 1) + 0.01) << sound.path;
        }
    }
}

TEST_F(SampleSoundTest, DamagedSampleSoundsAreRefusedOrDecodedAsFarAsTheyGo) {
    // The image is thrown away, since refusing damaged bytes and decoding part of them are both
    // fine; what counts as a failure is left to the runs below.
    const MutationReader read = [](std::span<const std::uint8_t> bytes) { Decoded(bytes); };
    // Short files, or the start of a long one, keep every prefix affordable.
    for (const char* name : {"sound/gui/gui_button_scroll_01.wav", "sound/gui/death_music.mp3"}) {
        std::vector<std::uint8_t> file = StagedFile(kSampleSoundPack, name);
        ASSERT_FALSE(file.empty()) << name;
        // The cut comes before both runs, so the mutations also work on the shortened bytes.
        if (file.size() > 3000) file.resize(3000);
        const MutationReport mutated = RunMutations(file, 5, 120, read);
        EXPECT_TRUE(mutated.failures.empty()) << name << ": " << mutated.Summary();
        const MutationReport truncated = RunTruncations(file, read);
        EXPECT_TRUE(truncated.failures.empty()) << name << ": " << truncated.Summary();
    }
}

}  // namespace
