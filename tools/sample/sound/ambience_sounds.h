/// The sample's places as they sound, all made at build time from the sample's own synthesis: the
/// courtyard's wind, its evening (distant birds and a bell) and the water of its pool; the brazier's
/// fire; the door's and the platform's sounds; the gatehouse's dripping basin and the chimes of its
/// shrine; and the music of the courtyard and of the end. Loops are seamless: each ends where it starts.
#pragma once

#include <span>

#include "sample_files.h"

/// A sound of the sample's places: its pack and path, how long it lasts and whether it is made to
/// loop. What plays from memory at a place (the positional sounds) is read from the level's package,
/// so it lies in the level's pack ("init"); what streams (the flat ambience and the music) may lie in
/// any pack, and lies in the common one.
struct SampleAmbienceSound {
    const char* pack;
    const char* path;
    double seconds;
    bool looped;
};

/// The door's rollers squeal at this pitch as it slides, opening or closing, for most of its 1.2 s.
inline constexpr double kDoorSquealHz = 1100.0;

/// Every sound that this generator makes, in the order made.
std::span<const SampleAmbienceSound> SampleAmbience_Sounds();

/// The sound files (WAVE for sounds, MP3 for the music). Throws when the MP3 encoder fails.
SampleFiles SampleAmbience_Files();
