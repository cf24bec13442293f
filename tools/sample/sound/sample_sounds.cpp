/*
 * Makes the interface, minigame, footstep and knock sounds and the spoken story lines as files in
 * memory. The effects are tones and noise added to a SoundSynth and stored as WAVE, while the
 * death music goes through the MP3 encoder. Spoken lines come from running espeak-ng, and the same
 * samples feed both the MP3 and its lip track. SampleSounds_Files runs the four Add functions in
 * turn on one list, and a failed encoding or an unusable espeak-ng result ends the whole run with
 * an exception.
 */
#include "sample_sounds.h"

#include <stdexcept>
#include <string>

#include "lip_track.h"
#include "platform/audio/encoder.h"
#include "platform/audio/wav.h"
#include "run_program.h"
#include "sound_synth.h"
#include "story_texts.h"

namespace {

namespace audio = platform::audio;

/// The voice espeak-ng gives each of the story's speakers.
const char* SpeakerVoice(int speaker) {
    switch (speaker) {
        case kStoryNameIlsa: return "en+f3";
        case kStoryNameCorin: return "en+m7";
        case kStoryNameGuard: return "en+m3";
        // Any other speaker falls back to the plain English voice, so a new speaker still gets a
        // voice without an entry here.
        default: return "en";
    }
}

/// The story's voiced lines (story_texts.h), in the order of their text ids.
std::vector<SampleVoiceLine> VoiceLines() {
    std::vector<SampleVoiceLine> voiced;
    // A text with a null voice has no spoken line and is left out, so the result can be shorter
    // than the list of texts.
    for (const StoryText& text : StoryTexts())
        if (text.voice != nullptr) voiced.push_back({text.voice, text.english, SpeakerVoice(text.speaker)});
    return voiced;
}

/// Footsteps on stone, on gravel and knocks on wood: the groups' variants differ in pitch and noise.
struct Variant {
    // The path in the pack; the group text below names the same file, so a renamed or added
    // variant has to be changed in both places.
    const char* path;
    double hz;
    // Differs for each variant in the tables below, so that no two of them ask for the same noise.
    std::uint32_t seed;
};
constexpr Variant kStoneSteps[] = {{"sound/footsteps/stone_01.wav", 95, 11},
                                   {"sound/footsteps/stone_02.wav", 105, 12},
                                   {"sound/footsteps/stone_03.wav", 88, 13},
                                   {"sound/footsteps/stone_04.wav", 112, 14}};
constexpr Variant kGravelSteps[] = {{"sound/footsteps/gravel_01.wav", 140, 21},
                                    {"sound/footsteps/gravel_02.wav", 150, 22},
                                    {"sound/footsteps/gravel_03.wav", 130, 23}};
constexpr Variant kWoodKnocks[] = {{"sound/impacts/wood_01.wav", 180, 31},
                                   {"sound/impacts/wood_02.wav", 205, 32},
                                   {"sound/impacts/wood_03.wav", 165, 33}};

// The three groups list, path by path, what AddGroupSounds makes from the variant tables. Nothing
// here checks that the two agree.
constexpr const char* kGroupFileText = R"(sound_group {
    id 1001 name "footsteps_stone" min_distance 1.0 max_distance 12.0 pitch_range 1.5 soundclass 4
    sounds "sound/footsteps/stone_01.wav" "sound/footsteps/stone_02.wav" "sound/footsteps/stone_03.wav"
        "sound/footsteps/stone_04.wav"
} {
    id 1002 name "footsteps_gravel" min_distance 1.0 max_distance 12.0 pitch_range 2.0 soundclass 4
    sounds "sound/footsteps/gravel_01.wav" "sound/footsteps/gravel_02.wav" "sound/footsteps/gravel_03.wav"
} {
    id 1003 name "impact_wood" min_distance 2.0 max_distance 20.0 pitch_range 1.0 soundclass 5
    sounds "sound/impacts/wood_01.wav" "sound/impacts/wood_02.wav" "sound/impacts/wood_03.wav"
}
)";

// The header is written for one channel at kSynthRate, so this suits synthesised sounds only;
// spoken lines have a rate of their own and go through Mp3.
SampleFile Wave(const std::string& path, const SoundSynth& synth) {
    return {kSampleSoundPack, path, audio::WritePcmWav(synth.Samples(), 1, kSynthRate)};
}

// An empty result from the encoder becomes an exception that names the sound, so that no empty
// file gets into the list. The rate is a parameter because the music uses kSynthRate and the voice
// lines use the rate espeak-ng reports.
std::vector<std::uint8_t> Mp3(std::span<const std::int16_t> samples, int rate, const std::string& what) {
    std::vector<std::uint8_t> mp3 = audio::EncodeSound(samples, 1, rate, audio::Encoding::Mp3);
    if (mp3.empty()) throw std::runtime_error("the MP3 encoder gave nothing for " + what);
    return mp3;
}

// A short thump that drops to 0.7 of its pitch (95 Hz falls to 66.5 Hz) under a longer burst of
// noise. The noise corner is what tells the grounds apart: AddGroupSounds passes 1800 for stone
// and 6000 for gravel.
SoundSynth Step(const Variant& v, double noiseCorner) {
    SoundSynth synth(0.3);
    synth.Add(SynthTone{.length = 0.12, .hz = v.hz, .endHz = v.hz * 0.7, .level = 0.5, .decay = 30});
    synth.Add(SynthNoise{.length = 0.25, .cornerHz = noiseCorner, .level = 0.6, .decay = 18, .seed = v.seed});
    return synth;
}

// Unlike a step, the tone holds its pitch, has harmonics and outlasts the noise, which covers only
// the first 0.05 s as the hit itself.
SoundSynth Knock(const Variant& v) {
    SoundSynth synth(0.35);
    synth.Add(SynthTone{.length = 0.3, .hz = v.hz, .endHz = v.hz, .level = 0.6, .decay = 14, .harmonics = 2});
    synth.Add(SynthNoise{.length = 0.05, .cornerHz = 3000, .level = 0.4, .decay = 60, .seed = v.seed});
    return synth;
}

/// Notes one after another, each `step` seconds after the previous.
SoundSynth Notes(std::initializer_list<double> hz, double step, double length, double level, double decay,
                 int harmonics = 0) {
    // Long enough for the last note to end: four notes with step 0.12 and length 0.6 need 0.36 +
    // 0.6 = 0.96 s. The list must hold at least one note, as size() - 1 is unsigned. Where length
    // exceeds step, neighbouring notes overlap.
    SoundSynth synth(step * double(hz.size() - 1) + length);
    double at = 0;
    for (const double f : hz) {
        synth.Add(SynthTone{
            .at = at, .length = length, .hz = f, .endHz = f, .level = level, .decay = decay, .harmonics = harmonics});
        at += step;
    }
    return synth;
}

// Tone and noise both span the whole length, and their steep decay makes the click; the length
// mainly sets where it is cut off.
SoundSynth Click(double hz, double length, std::uint32_t seed) {
    SoundSynth synth(length);
    synth.Add(SynthTone{.length = length, .hz = hz, .endHz = hz * 0.9, .level = 0.4, .decay = 60});
    synth.Add(SynthNoise{.length = length, .cornerHz = 6000, .level = 0.3, .decay = 80, .seed = seed});
    return synth;
}

void AddInterfaceSounds(SampleFiles& files) {
    // With a single note the step is multiplied by zero, so 0 is passed and the sound lasts just
    // its length.
    files.push_back(Wave("sound/gui/effectvolume.wav", Notes({660}, 0, 0.3, 0.5, 6)));
    files.push_back(Wave("sound/gui/gui_button_scroll_01.wav", Click(1500, 0.04, 41)));
    files.push_back(Wave("sound/gui/gui_valid_combine.wav", Notes({523.25, 783.99}, 0.12, 0.2, 0.45, 8)));
    SoundSynth invalid(0.35);
    invalid.Add(SynthTone{.length = 0.35, .hz = 220, .endHz = 160, .level = 0.4, .decay = 3, .harmonics = 3});
    files.push_back(Wave("sound/gui/gui_invalid_combine.wav", invalid));

    // Eight seconds of slow minor chords: A minor, F, D minor, E.
    SoundSynth music(8.0);
    const double chords[4][3] = {
        {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {146.83, 174.61, 220.0}, {164.81, 207.65, 246.94}};
    // Chord c starts at 2.0 * c and lasts 2 s, so the last one runs from 6 to 8 s and fills the
    // synth exactly. More or longer chords need a longer synth.
    for (int c = 0; c < 4; ++c) {
        for (const double f : chords[c]) {
            music.Add(SynthTone{
                .at = 2.0 * c, .length = 2.0, .hz = f, .endHz = f, .level = 0.18, .decay = 0.6, .harmonics = 1});
        }
    }
    const std::vector<std::int16_t> musicSamples = music.Samples();
    files.push_back({kSampleSoundPack, "sound/gui/death_music.mp3", Mp3(musicSamples, kSynthRate, "the death music")});
}

void AddMinigameSounds(SampleFiles& files) {
    const std::string lockpick = "sound/minigames/lockpick_";
    SoundSynth start(0.25);
    start.Add(SynthNoise{.length = 0.08, .cornerHz = 5000, .level = 0.5, .decay = 40, .seed = 51});
    start.Add(SynthTone{.length = 0.25, .hz = 2100, .endHz = 2100, .level = 0.25, .decay = 16});
    files.push_back(Wave(lockpick + "start.wav", start));
    files.push_back(Wave(lockpick + "rotate.wav", Click(900, 0.08, 52)));
    files.push_back(Wave(lockpick + "match.wav", Notes({1760}, 0, 0.3, 0.35, 10)));
    SoundSynth broken(0.4);
    broken.Add(SynthNoise{.length = 0.3, .cornerHz = 7000, .level = 0.7, .decay = 12, .seed = 53});
    broken.Add(SynthTone{.length = 0.4, .hz = 1200, .endHz = 300, .level = 0.3, .decay = 6});
    files.push_back(Wave(lockpick + "break.wav", broken));
    files.push_back(Wave(lockpick + "giveup.wav", Notes({392.0, 329.63, 261.63}, 0.15, 0.25, 0.4, 6)));
    // Built by hand because Notes can neither put noise first nor hold its last note longer. The
    // final tone starts at 0.4 and lasts 0.4, which ends it at the synth's 0.8 s.
    SoundSynth solved(0.8);
    solved.Add(SynthNoise{.length = 0.1, .cornerHz = 1500, .level = 0.6, .decay = 30, .seed = 54});
    solved.Add(SynthTone{.at = 0.1, .length = 0.2, .hz = 523.25, .endHz = 523.25, .level = 0.35, .decay = 5});
    solved.Add(SynthTone{.at = 0.25, .length = 0.2, .hz = 659.25, .endHz = 659.25, .level = 0.35, .decay = 5});
    solved.Add(SynthTone{.at = 0.4, .length = 0.4, .hz = 783.99, .endHz = 783.99, .level = 0.35, .decay = 4});
    files.push_back(Wave(lockpick + "solved.wav", solved));

    const std::string puzzle = "sound/symbol_puzzle/";
    files.push_back(Wave(puzzle + "move_cursor.wav", Notes({900}, 0, 0.06, 0.35, 30)));
    files.push_back(Wave(puzzle + "correct.wav", Notes({659.25, 987.77}, 0.1, 0.18, 0.4, 8)));
    files.push_back(Wave(puzzle + "wrong.wav", Notes({196.0}, 0, 0.35, 0.4, 4, 3)));
    SoundSynth reset(0.6);
    reset.Add(SynthNoise{.length = 0.6, .cornerHz = 2500, .level = 0.6, .decay = 3, .seed = 55});
    reset.Add(SynthTone{.length = 0.6, .hz = 300, .endHz = 900, .level = 0.15, .decay = 2});
    files.push_back(Wave(puzzle + "reset_positions.wav", reset));
    files.push_back(Wave(puzzle + "completion.wav", Notes({523.25, 659.25, 783.99, 1046.5}, 0.12, 0.6, 0.3, 3)));
}

void AddGroupSounds(SampleFiles& files) {
    for (const Variant& v : kStoneSteps) files.push_back(Wave(v.path, Step(v, 1800)));
    for (const Variant& v : kGravelSteps) files.push_back(Wave(v.path, Step(v, 6000)));
    for (const Variant& v : kWoodKnocks) files.push_back(Wave(v.path, Knock(v)));
    // The group text goes into the same pack as the sounds it names.
    files.push_back(SampleFile_Text(kSampleSoundPack, kSampleSoundGroupFile, kGroupFileText));
}

/// The 16-bit mono samples of a spoken line, read field by field from espeak-ng's WAVE output.
std::vector<std::int16_t> Speak(const char* text, const char* voice, int& rate) {
    // The arguments are passed as a list, with the text as one element, so its blanks and quotes
    // need no escaping here. --stdout makes espeak-ng write the WAVE to its output, which
    // RunProgram hands back as a string.
    const std::string wav = RunProgram({VORAK_SAMPLE_ESPEAK, "-v", voice, "-s", "150", "--stdout", text});
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size());
    const std::optional<audio::WavInfo> info = audio::ParseWav(bytes);
    // Format tag 1 is plain PCM. The loop below reads two bytes per sample and knows no channels,
    // so other layouts would turn into noise; they are refused here instead.
    if (!info || info->formatTag != 1 || info->channels != 1 || info->bitsPerSample != 16) {
        throw std::runtime_error(std::string("espeak-ng gave no 16-bit mono WAVE for \"") + text + "\"");
    }
    // The caller needs this rate for both the MP3 and the lip track; a wrong one would shift the
    // mouth against the voice.
    rate = info->rate;
    std::vector<std::int16_t> samples(info->data.size() / 2);
    // WAVE stores the low byte first. Joining the bytes by hand gives the same value on any host:
    // 0x34 and 0x12 become 0x1234, and 0xFF twice becomes -1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(std::uint16_t(info->data[2 * i] | info->data[2 * i + 1] << 8));
    return samples;
}

void AddVoiceLines(SampleFiles& files) {
    for (const SampleVoiceLine& line : VoiceLines()) {
        int rate = 0;
        const std::vector<std::int16_t> samples = Speak(line.text, line.voice, rate);
        const std::string path = line.path;
        files.push_back({kSampleVoicePack, path, Mp3(samples, rate, path)});
        // The last four characters of the path are replaced, so a voice path must end in a dot and
        // three letters, as in "a.mp3", which gives "a.lip". The track is measured on the samples
        // before MP3 encoding.
        files.push_back({kSampleVoicePack, path.substr(0, path.size() - 4) + ".lip",
                         LipTrack_Write(LipTrack_FromVoice(samples, rate))});
    }
}

}  // namespace

// The same list that AddVoiceLines works through, so each line named here has its two files in
// SampleSounds_Files.
std::vector<SampleVoiceLine> SampleSounds_VoiceLines() {
    return VoiceLines();
}

// Files come in a fixed order, with the spoken lines last. If one step throws, the caller gets no
// partial list.
SampleFiles SampleSounds_Files() {
    SampleFiles files;
    AddInterfaceSounds(files);
    AddMinigameSounds(files);
    AddGroupSounds(files);
    AddVoiceLines(files);
    return files;
}
