/// The sample's sounds, all made at build time: the interface's and the minigames' sounds and the
/// footstep and impact variants, synthesised (sound_synth.h) as WAVE files, the death music as MP3;
/// the sound-group data file "sound/sound_groups.qlm" over the variants; and the voice pack
/// "vox_en_00" whose English lines (the story's voiced lines, story_texts.h) espeak-ng speaks, each
/// speaker in a voice of their own, each line encoded to MP3 and followed in the pack by its lip
/// track (lip_track.h), derived from the spoken samples.
#pragma once

#include <string_view>
#include <vector>

#include "sample_files.h"

/// The pack of the sounds and of the group file, and the voice pack.
inline constexpr const char* kSampleSoundPack = "common";
inline constexpr const char* kSampleVoicePack = "vox_en_00";
inline constexpr const char* kSampleSoundGroupFile = "sound/sound_groups.qlm";

struct SampleVoiceLine {
    /// Inside the voice pack; the lip track has the same name ending in ".lip".
    const char* path;
    const char* text;
    /// The espeak-ng voice that speaks it.
    const char* voice;
};

std::vector<SampleVoiceLine> SampleSounds_VoiceLines();

/// Every synthesised sound, the group file and every voice line with its lip track. Throws when
/// espeak-ng or the MP3 encoder fails.
SampleFiles SampleSounds_Files();
