/// The sample's video, made at build time: the clip that plays on the courtyard's screen, written by
/// the platform's clip writer (platform/video/clip_writer.h): 160 x 120 pictures, 4:3 like the screen,
/// each showing its own number as eight bars, with a steady tone as its sound. Videos lie loose in the
/// pack directory, so the file belongs to no pack.
#pragma once

#include "platform/video/clip_writer.h"
#include "sample_files.h"

/// The clip's path in the pack directory and its layout.
inline constexpr const char* kSampleVideoPath = "video/courtyard.bik";
inline constexpr platform::video::ClipLayout kSampleVideoClip{
    .width = 160, .height = 120, .frames = 60, .framesPerSecond = 12, .toneHertz = 330};

/// The clip, as a loose file. Throws when the writer fails.
SampleFiles SampleVideo_Files();
