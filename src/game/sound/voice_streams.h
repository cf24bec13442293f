/// Voice lines: a ring of four slots in which a voice file and the lip-sync track that follows it in
/// its voice pack are read with one asynchronous read, decoded, and played at the voice level, either
/// positioned at the speaker or flat. The speech component opens and closes the slots and reads their
/// lip data; the sound engine services them last in its frame, polling the reads without waiting.
///
/// Voice files are found through the finder that the application sets from its voice packs (none set:
/// no voice opens, and a line without a voice goes on by its text timing). A speaker's position is
/// watched: once it dies the voice plays on unpositioned. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "util/base/str.h"

class v3d_CEngPos;

namespace platform {
class File;
}

namespace sound {

/// Where a file lies in a voice pack.
struct VoiceEntry {
    const platform::File* pack = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};
/// Finds a file in the voice packs in their order, or only in the given pack when one is given.
using VoiceFinder = std::function<std::optional<VoiceEntry>(std::string_view name, const platform::File* inPack)>;
void Stream_SetVoiceFinder(VoiceFinder finder);

inline constexpr int kStreamSlotCount = 4;
/// Flag bit 0: a flat voice on the primary driver, with no distances and the slot's own dry level.
inline constexpr int kStreamPlain = 1;
inline constexpr std::uint32_t kVoiceReadUnit = 2048;

/// Starts reading a voice line into a slot: the first free one from the ring's place, or slot 0 (cut
/// off) when all are busy. Answers the slot, or -1 without a driver or when no pack has the file.
/// The environment slot is accepted and not used.
int Stream_Open(const v3d_CUtilStr& name, v3d_CEngPos* position, float dry, float wet, int environmentSlot, int flags);
/// Ends the slot; waits for its read when one is pending. Indices outside 0 to 4 do nothing.
void Stream_Close(int slot);
/// The per-frame step of the four slots; a frame time of 0 (the game paused) holds every voice.
void Stream_Service(float frameTime);
/// Every slot closed; for the drivers' reopening and the location's end.
void Stream_CloseAll();

struct StreamSlotView {
    bool inUse = false;
    bool playing = false;
    std::uint32_t readSize = 0;
    /// The lip-sync bytes that followed the voice file in its pack; empty without them.
    std::span<const std::uint8_t> lip;
};
StreamSlotView Stream_GetSlot(int slot);

}  // namespace sound
