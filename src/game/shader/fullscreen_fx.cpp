/*
 * Keeps two bounded lists of borrowed jobs, one for each effect method, until the effect has used
 * them. The methods are set first, because FullscreenFx_AddJob compares against them, then jobs
 * are added, read through spans and cleared. All functions work on the one Collector that Held
 * returns.
 */
#include "game/shader/fullscreen_fx.h"

#include <array>

#include "game/base/singletons.h"

namespace shader {

namespace {

struct Table {
    std::array<FullscreenFxEntry, kFullscreenFxTableSize> entries;
    int count = 0;

    void Add(const FullscreenFxEntry& entry) {
        if (count < kFullscreenFxTableSize) entries[static_cast<std::size_t>(count++)] = entry;
    }
    std::span<const FullscreenFxEntry> Used() const { return {entries.data(), static_cast<std::size_t>(count)}; }
};

struct Collector {
    Table glow;
    Table distort;
    int glowMethod = 0;
    int distortMethod = 0;
    std::uint32_t (*frameSource)() = nullptr;
};

Collector& Held() {
    return base::GameValue<Collector>();
}

}  // namespace

void FullscreenFx_AddJob(int method, int passCount, v3d_CEngShaderJob* job, v3d_CEngRenderJob* renderJob) {
    Collector& c = Held();
    if (method == 0) return;
    // The stamp is taken at registration, so a reader can tell old entries from those of the
    // current frame.
    const FullscreenFxEntry entry{passCount, job, renderJob, FullscreenFx_FrameNumber()};
    // Two separate tests: a method set for both effects puts the entry in both tables.
    if (method == c.glowMethod) c.glow.Add(entry);
    if (method == c.distortMethod) c.distort.Add(entry);
}

void FullscreenFx_SetMethods(int glowMethod, int distortMethod) {
    Held().glowMethod = glowMethod;
    Held().distortMethod = distortMethod;
}

int FullscreenFx_GetGlowMethod() {
    return Held().glowMethod;
}

int FullscreenFx_GetDistortMethod() {
    return Held().distortMethod;
}

std::span<const FullscreenFxEntry> FullscreenFx_GlowJobs() {
    return Held().glow.Used();
}

std::span<const FullscreenFxEntry> FullscreenFx_DistortJobs() {
    return Held().distort.Used();
}

void FullscreenFx_ClearJobs() {
    // Only the counts are reset. Old pointers stay in the arrays but fall outside the spans Used
    // returns.
    Held().glow.count = 0;
    Held().distort.count = 0;
}

std::uint32_t FullscreenFx_FrameNumber() {
    // Without a source every entry is stamped 0.
    return Held().frameSource != nullptr ? Held().frameSource() : 0;
}

void FullscreenFx_SetFrameSource(std::uint32_t (*source)()) {
    Held().frameSource = source;
}

void FullscreenFx_Reset() {
    Collector& c = Held();
    FullscreenFx_ClearJobs();
    c.glowMethod = c.distortMethod = 0;
    c.frameSource = nullptr;
}

}  // namespace shader
