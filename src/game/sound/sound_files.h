/// Getting sound data from the game's resources into the sound layer: the cache of sound images (one
/// decoded image per file name, shared by every in-memory sound; a game singleton, forgotten at the
/// release), and the virtual sound files through which streamed sounds read a resource while they play.
///
/// A virtual file is a number ("N.wav" or "N.mp3" by its first bytes) standing for an open resource
/// stream. The sound layer's streaming thread reads it through the four file functions installed here,
/// each of which takes the sound lock around the table; so the sound lock comes first, and whatever
/// lock the resource stream takes inside comes after it, never the other way round. A number that is
/// not in the table reads as an empty file. The table and its lock are a singleton released with the
/// drivers; the file functions share it, so a stream still open at the release reads on from its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "game/sound/sound_image.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvResMgr;

namespace sound {

/// The lock around the table of virtual sound files.
std::recursive_mutex& SoundLock();

/// The cached image of the name, loaded from the resources on first use; null without a primary
/// driver, for an empty name or a missing resource (nothing is cached then).
v3d_CUtilPtr<SoundImage> SoundImage_Get(v3d_CDrvResMgr* resources, const v3d_CUtilStr& name);
/// An image made from a file already in memory, cached under the name (replacing what was cached);
/// null without a primary driver.
v3d_CUtilPtr<SoundImage> SoundImage_FromMemory(const v3d_CUtilStr& name, std::span<const std::uint8_t> bytes);
/// The image cached under the name, or null; the cache does not keep images alive.
SoundImage* SoundImage_FindCached(const v3d_CUtilStr& name);
/// Called by an image as it dies: its name leaves the cache when the entry is this image.
void SoundImage_Forget(const SoundImage* image);

/// Opens the resource as a stream and registers it; false when there is none. The virtual name is
/// the file's number followed by ".wav" when the stream starts with "RIFF", else ".mp3".
bool SoundFile_RegisterStream(v3d_CDrvResMgr* resources, const v3d_CUtilStr& name, v3d_CUtilStr& virtualName);
/// How many virtual files are open (registered and not yet closed by the sound layer).
int SoundFile_OpenCount();
/// Empties the table and the cache's index and numbers files from 1 again; for tests.
void SoundFile_Reset();

/// Whole sound files read without blocking the game thread, for sounds played from memory: the
/// application serves it with its asynchronous loads from the level package and the pack directory.
/// Default: every file is missing, so such sounds stay silent.
class SoundFileLoadPort {
public:
    enum class Result { Loaded, Pending, Missing };
    virtual ~SoundFileLoadPort() = default;
    /// Asks for the file; Loaded fills the bytes, Pending means ask again next frame.
    virtual Result Request(std::string_view name, std::vector<std::byte>& bytes) {
        (void)name;
        (void)bytes;
        return Result::Missing;
    }
    /// The file is no longer wanted.
    virtual void Discard(std::string_view name) { (void)name; }
    /// Waits for every read still running; what they read is dropped.
    virtual void WaitAll() {}
};

/// The load port's answer for the name: Loaded makes the image (cached under the name) and answers it.
SoundFileLoadPort::Result SoundFile_LoadImage(const v3d_CUtilStr& name, v3d_CUtilPtr<SoundImage>& image);
void SoundFile_DiscardLoad(const v3d_CUtilStr& name);

}  // namespace sound
