/// The process-wide pack state: the pack directory and its open pack files, the common pack, the level
/// package, the voice packs of one language and the read cache, with the functions that fill and read
/// them. The resource manager over them is pack_file_mgr.h; the asynchronous whole-file loads are
/// async_file_load.h.
///
/// The state lives in one place for the whole run: `PackFile_ScanPacks` opens every "*.pak" of the pack
/// directory once, and the files stay open until `PackFile_Reset` (which tests use to start afresh).
/// Every pack is checked against its magic and its file size before its index is used; a bad pack is not
/// used. Reads go through the one cache under its recursive lock (pack_read_cache.h), which any thread may
/// use; the level package is switched under that lock too. Everything else here belongs to the main thread.
/// A look-up that finds nothing is silent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/pack/pack_index.h"
#include "app/pack/pack_read_cache.h"
#include "platform/file.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/os/lock.h"
#include "util/stream/stream.h"

/// One open pack file, as the directory listing named it. Rows stay where they are until the reset, so
/// a pointer to one is the pack's handle; null is the invalid handle.
struct PackFileRec {
    std::string name;
    platform::File file;
    std::uint64_t size = 0;
};

struct VoicePack {
    PackIndex index;
    const PackFileRec* pack = nullptr;
};

/// Where the packs are: "bin/res/" under the current directory when "bin/res/init.pak" opens there,
/// else "bin/res/" under the directory of the program file.
std::string PackFile_FindPackDir();

/// Opens every pack of the directory that `PackFile_FindPackDir` chooses and answers how many there are.
/// A broken installation (no packs, a pack that cannot be opened, no "init.pak", or an "init.pak" that is
/// not a usable pack) shows its box and answers 0: the caller then ends the process with exit code 1.
int PackFile_ScanPacks();
/// The same for a given directory ("/" is added when it lacks one); forgets every earlier pack first.
int PackFile_ScanPacksIn(std::string_view dir);
/// The pack directory, ending in "/"; empty before a scan.
const std::string& PackFile_GetPackDir();
/// The pack whose listed file name equals the text exactly, letter case included; null when none does.
const PackFileRec* PackFile_FindPack(std::string_view fileName);
/// The pack of exactly that name, or else the first in the listing's order whose name differs from it
/// only in ASCII letter case; null when none does.
const PackFileRec* PackFile_FindPackCaseBlind(std::string_view fileName);
/// Reads the index of a pack; a pack that fails the checks leaves the index empty.
PackIndexFault PackFile_LoadIndex(PackIndex& index, const PackFileRec* pack);

/// Loads the index of "common.pak" when there is one; a bad one is not used. Answers the fault.
PackIndexFault PackFile_OpenCommonPack();
const PackFileRec* PackFile_GetCommonPack();
const PackIndex& PackFile_GetCommonIndex();

/// Makes the named pack the level package, found as `PackFile_FindPackCaseBlind` finds it, like every
/// name of the game's data. False, and no level package active, for an empty name, a
/// name no pack has, or a pack that fails the checks; the caller then falls back on another package.
bool PackFile_SetLevelPackage(std::string_view fileName);
/// Null while no level package is active.
const PackFileRec* PackFile_GetLevelPack();
const PackIndex& PackFile_GetLevelIndex();

/// Collects the language codes of the voice packs "vox_xx_NN.pak" (found without regard to letter
/// case), each code once, in the order of the sorted listing.
void PackFile_ScanVoiceLanguages();
std::span<const std::string> PackFile_GetVoiceLanguages();
/// Loads "vox_<code>_00.pak" and the following numbers up to 15, until one is missing; bad packs are
/// left out. True when at least one pack of the language is loaded; asking again for the loaded
/// language answers true without reloading. The code is its first two characters; an empty code is false.
bool PackFile_SelectVoiceLanguage(std::string_view code);
/// The language whose voice packs are loaded; empty when none are.
const std::string& PackFile_GetVoiceLanguage();
std::span<const VoicePack> PackFile_GetVoicePacks();

/// The cache's operations (pack_read_cache.h) on the one process-wide cache.
bool PackFile_LoadBlock(std::uint64_t offset, const PackFileRec* pack);
bool PackFile_ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset);
bool PackFile_ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset,
                     std::uint64_t resourceEnd);
/// The lock of the read cache, for callers that must keep a pack read and what follows together.
v3d_CUtilLock& PackFile_GetLock();
/// Throws the system's text for the error code as a message with an empty key.
[[noreturn]] void PackFile_RaiseSystemError(int code);

/// The hook that draws the loading screen while the main thread waits for a pack; null for none.
void PackFile_SetLoadingHook(PackLoadingHook hook);
/// The main thread is the one that created the resource manager.
void PackFile_SetMainThread();
/// Runs the loading hook when called on the main thread.
void PackFile_DrawLoading();

/// Opens the resource through the one `PackFileMgr` (as "missing is an error", wanting the final
/// version) and answers whether there is a stream; false while no manager exists.
bool PackFile_OpenStream(v3d_CUtilPtr<v3d_CUtilStream>& stream, const v3d_CUtilStr& name);
/// Where pack streams report; the manager sets its handler at `Init` and clears it when it dies. Null
/// makes the reports thrown.
void PackFile_SetReportHandler(v3d_CUtilMsgHandler* handler);
v3d_CUtilMsgHandler* PackFile_GetReportHandler();

/// Closes every pack and forgets the directory, the indexes, the voice language and the cached block,
/// after the asynchronous loads have ended. The loading hook and the main thread stay.
void PackFile_Reset();
