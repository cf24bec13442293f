/// Counts the heap blocks that our own code takes, apart from those of the libraries it calls: a
/// stretch of a benchmark can show that the engine and the game allocate nothing although the
/// OpenGL driver, the window system and the sound library allocate in the same calls.
///
/// While recording, every block counted (alloc_count.h) has its stack unwound, and the innermost
/// frame that is neither the C and C++ run time nor this counter decides whose it is: a frame of this
/// program (which links the engine and the game statically) makes it ours, a frame of another shared
/// library foreign. A stack that ends before either, or runs through code of no module (a driver's
/// generated code), counts as neither. The places of ours are kept by their innermost frames of ours
/// (the engine's own allocation functions are ours too, so their callers say what asked), as offsets
/// in the program, for `addr2line -f -C -i -e <program>`.
///
/// One recording at a time in the process. The modules are read at `Begin`: a library loaded later
/// counts as of no module. Not under the address sanitizer, whose counting calls no hook: there
/// `Available` is false and nothing is recorded (tests/app/heap_census.h serves that build).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct OwnAllocations {
    long long ours = 0;
    long long foreign = 0;
    long long neither = 0;
    /// Frames of ours kept for a place: the innermost first, then its callers of ours.
    static constexpr std::size_t kPlaceDepth = 6;
    /// The program offsets of the innermost frames of ours (0 past the last), with their blocks, the
    /// most first.
    struct Place {
        std::array<std::uintptr_t, kPlaceDepth> frames{};
        long long blocks = 0;
    };
    std::vector<Place> places;
    bool placesOverflowed = false;  ///< more places than kept: those not kept count in `ours` only

    /// "ours N, foreign N, neither N; ours at 0x... (N) ...", for a benchmark's label or error.
    std::string Text(std::size_t shown = 6) const;
};

/// Whether the program can record.
bool CanRecordOwnAllocations();

/// Reads the modules and starts recording.
void BeginOwnAllocations();

/// Stops recording and answers what was recorded since `BeginOwnAllocations`.
OwnAllocations EndOwnAllocations();

}  // namespace bench
