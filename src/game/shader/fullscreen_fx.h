/// The collector of the full-screen effect: other shaders do not draw their glow and distortion passes
/// into the scene, they register their jobs here while they enlist, and the full-screen effect
/// performs them into its own targets.
///
/// Two process-wide tables of 100 entries each, one for the current glow method and one for the
/// current distortion method (set by the full-screen effect from its definition whenever it makes a
/// job). Each entry is stamped with the frame number it was registered in; entries of other frames
/// are skipped by the effect. A full table drops further registrations without a report. The jobs and
/// render jobs are borrowed for the frame: both live on the frame's allocator or in their instances.
/// Main thread only.
#pragma once

#include <cstdint>
#include <span>

class v3d_CEngRenderJob;
class v3d_CEngShaderJob;

namespace shader {

inline constexpr int kFullscreenFxTableSize = 100;

struct FullscreenFxEntry {
    int passCount = 0;
    v3d_CEngShaderJob* job = nullptr;
    v3d_CEngRenderJob* renderJob = nullptr;
    std::uint32_t frame = 0;
};

/// Appends (pass count, job, render job, current frame) to the glow table when the method is the
/// current glow method and to the distortion table when it is the current distortion method, each
/// while it has room.
void FullscreenFx_AddJob(int method, int passCount, v3d_CEngShaderJob* job, v3d_CEngRenderJob* renderJob);

/// The methods under which glow and distortion jobs register; 0 for none (nothing registers under 0).
void FullscreenFx_SetMethods(int glowMethod, int distortMethod);
int FullscreenFx_GetGlowMethod();
int FullscreenFx_GetDistortMethod();

std::span<const FullscreenFxEntry> FullscreenFx_GlowJobs();
std::span<const FullscreenFxEntry> FullscreenFx_DistortJobs();
/// Empties both tables.
void FullscreenFx_ClearJobs();

/// The frame number that stamps new entries: the shell's frame counter once connected, else 0.
std::uint32_t FullscreenFx_FrameNumber();
void FullscreenFx_SetFrameSource(std::uint32_t (*source)());

/// Tables emptied, methods 0, no frame source: for tests.
void FullscreenFx_Reset();

}  // namespace shader
