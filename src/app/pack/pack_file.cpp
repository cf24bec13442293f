/*
 * Owns the open pack files and the indexes built over them, in one state object created on first
 * use. A scan fills the list of packs; the common pack, the level package and the voice packs are
 * then chosen from that list by name, and their indexes are read through the shared cache. The
 * chosen packs are plain pointers into the list, so they hold until the reset that each scan
 * begins with. Changes of the chosen packs happen under the cache's lock.
 */
#include "app/pack/pack_file.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "app/pack/async_file_load.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/message_box.h"
#include "util/base/char_class.h"
#include "util/base/msg.h"

namespace {

constexpr std::string_view kPackSubdir = "bin/res/";
constexpr std::string_view kFirstLevelPackage = "init.pak";
constexpr std::string_view kCommonPack = "common.pak";
/// Voice packs of one language are numbered 00 to 15.
constexpr int kVoicePacksPerLanguage = 16;

constexpr std::string_view kBrokenCaption = "Broken installation";
constexpr std::string_view kBrokenText = "Pack files expected in 'bin\\res\\', but not found.";
constexpr std::string_view kAccessCaption = "File access error";

struct PackState {
    std::string dir;
    // Owns the records. Each is allocated on its own, so its address stays the same while the
    // vector grows, and the pointers below and those handed to callers remain good.
    std::vector<std::unique_ptr<PackFileRec>> packs;
    // Non-null only while `commonIndex` holds this pack's successfully loaded index; `level` and
    // `levelIndex` keep the same rule.
    const PackFileRec* common = nullptr;
    PackIndex commonIndex;
    const PackFileRec* level = nullptr;
    PackIndex levelIndex;
    std::vector<std::string> voiceLanguages;
    std::string voiceLanguage;
    std::vector<VoicePack> voicePacks;
    PackReadCache cache;
};

PackState& State() {
    static PackState state;
    return state;
}

// Lowers the text alone, so the prefix must already be in lower case. The suffix test below passes
// its argument on and has the same need.
bool HasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (v3d_UtilToLowerAscii(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool HasSuffixIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && HasPrefixIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (v3d_UtilToLowerAscii(static_cast<unsigned char>(a[i])) !=
            v3d_UtilToLowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string WithSeparator(std::string_view dir) {
    std::string path = platform::NativePath(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Answers 0, the scan's count for a broken installation, so a scan can show the box and return in
// one statement.
int Broken(std::string_view caption, std::string_view text) {
    platform::ShowMessageBox({caption, text, platform::MessageBoxIcon::Error, platform::MessageBoxButtons::Ok});
    return 0;
}

int CannotOpen(const std::string& path, std::string_view reason) {
    const std::string text = "Error opening " + path + ": " + std::string(reason);
    return Broken(kAccessCaption, text);
}

}  // namespace

// `Open` gives an error code, so the negated test means that the probe opened. Otherwise the
// program's path is cut after its last slash: "/games/zt/run" gives "/games/zt/bin/res/". A path
// without a slash leaves the relative directory.
std::string PackFile_FindPackDir() {
    platform::File probe;
    if (!probe.Open(std::string(kPackSubdir) + std::string(kFirstLevelPackage), platform::OpenMode::Read)) {
        return std::string(kPackSubdir);
    }
    const std::string program = platform::ModulePath();
    const std::size_t slash = program.rfind('/');
    return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + std::string(kPackSubdir);
}

int PackFile_ScanPacks() {
    return PackFile_ScanPacksIn(PackFile_FindPackDir());
}

// The reset clears the stored directory before `dir` is read, so `dir` must not be a view of what
// `PackFile_GetPackDir` returns.
int PackFile_ScanPacksIn(std::string_view dir) {
    PackFile_Reset();
    PackState& state = State();
    state.dir = WithSeparator(dir);
    const auto listed = platform::ListFiles(state.dir.empty() ? "." : state.dir);
    for (const std::string& name : listed.value) {
        if (!HasSuffixIgnoringCase(name, ".pak")) continue;
        auto pack = std::make_unique<PackFileRec>();
        pack->name = name;
        const std::string path = state.dir + name;
        const platform::OsError opened = pack->file.Open(path, platform::OpenMode::Read);
        // An open error is carried into the size result, so the one check below covers both a
        // failed open and a failed size query. Either one ends the whole scan, not just this pack.
        const auto size = opened ? platform::OsResult<std::int64_t>{0, opened} : pack->file.GetSize();
        if (size.error) return CannotOpen(path, platform::ErrorText(size.error.code));
        pack->size = static_cast<std::uint64_t>(size.value);
        state.packs.push_back(std::move(pack));
    }
    if (state.packs.empty()) return Broken(kBrokenCaption, kBrokenText);
    // The first level package must be there and sound, or nothing the game needs can be found.
    const PackFileRec* first = PackFile_FindPack(kFirstLevelPackage);
    if (first == nullptr) return Broken(kBrokenCaption, kBrokenText);
    // A throwaway index: loading it shows whether the first package is usable, without making it
    // the level package.
    PackIndex probe;
    const PackIndexFault fault = PackFile_LoadIndex(probe, first);
    if (fault != PackIndexFault::None) return CannotOpen(state.dir + first->name, PackFile_IndexFaultText(fault));
    return static_cast<int>(state.packs.size());
}

const std::string& PackFile_GetPackDir() {
    return State().dir;
}

const PackFileRec* PackFile_FindPack(std::string_view fileName) {
    for (const auto& pack : State().packs) {
        if (pack->name == fileName) return pack.get();
    }
    return nullptr;
}

const PackFileRec* PackFile_FindPackCaseBlind(std::string_view fileName) {
    // The exact name is tried over the whole list first, so a pack that differs only in case
    // cannot win by being listed earlier.
    if (const PackFileRec* exact = PackFile_FindPack(fileName)) return exact;
    for (const auto& pack : State().packs) {
        if (EqualIgnoringCase(pack->name, fileName)) return pack.get();
    }
    return nullptr;
}

PackIndexFault PackFile_LoadIndex(PackIndex& index, const PackFileRec* pack) {
    if (pack == nullptr) {
        index.Clear();
        return PackIndexFault::ReadFailed;
    }
    // The index pulls its bytes through the shared cache, so loading one may replace the cached
    // block. The pack's size goes along for the check against the file size.
    return index.Load(
        [pack](std::uint64_t offset, std::span<std::uint8_t> into) {
            return PackFile_ReadAt(std::as_writable_bytes(into), pack, offset);
        },
        pack->size);
}

PackIndexFault PackFile_OpenCommonPack() {
    PackState& state = State();
    // Held across the index load, whose reads take the same lock again; this works because the
    // lock is recursive.
    std::lock_guard guard(state.cache.GetLock());
    state.common = nullptr;
    state.commonIndex.Clear();
    const PackFileRec* pack = PackFile_FindPack(kCommonPack);
    // A missing common pack is no fault and answers the same as a good one;
    // `PackFile_GetCommonPack` tells the two apart by giving null.
    if (pack == nullptr) return PackIndexFault::None;
    const PackIndexFault fault = PackFile_LoadIndex(state.commonIndex, pack);
    if (fault == PackIndexFault::None) state.common = pack;
    return fault;
}

const PackFileRec* PackFile_GetCommonPack() {
    return State().common;
}

const PackIndex& PackFile_GetCommonIndex() {
    return State().commonIndex;
}

bool PackFile_SetLevelPackage(std::string_view fileName) {
    PackState& state = State();
    std::lock_guard guard(state.cache.GetLock());
    // The old package is dropped before the new one is looked up, so each failure below leaves no
    // level package rather than the previous one. The pointer is set last, once the index is good.
    state.level = nullptr;
    state.levelIndex.Clear();
    if (fileName.empty()) return false;
    const PackFileRec* pack = PackFile_FindPackCaseBlind(fileName);
    if (pack == nullptr) return false;
    if (PackFile_LoadIndex(state.levelIndex, pack) != PackIndexFault::None) return false;
    state.level = pack;
    return true;
}

const PackFileRec* PackFile_GetLevelPack() {
    return State().level;
}

const PackIndex& PackFile_GetLevelIndex() {
    return State().levelIndex;
}

void PackFile_ScanVoiceLanguages() {
    PackState& state = State();
    state.voiceLanguages.clear();
    for (const auto& pack : state.packs) {
        // Ten characters are "vox_" (4), the code (2) and ".pak" (4); the scan has already checked
        // the ending. "vox_en_00.pak" gives "en", and further packs of that code add nothing. The
        // code keeps the letter case of the file name.
        const std::string_view name = pack->name;
        // "vox_" and ".pak" around a code of two characters at least.
        if (!HasPrefixIgnoringCase(name, "vox_") || name.size() < 10) continue;
        const std::string code(name.substr(4, 2));
        if (std::find(state.voiceLanguages.begin(), state.voiceLanguages.end(), code) == state.voiceLanguages.end()) {
            state.voiceLanguages.push_back(code);
        }
    }
}

std::span<const std::string> PackFile_GetVoiceLanguages() {
    return State().voiceLanguages;
}

bool PackFile_SelectVoiceLanguage(std::string_view code) {
    PackState& state = State();
    // A copy, so the argument may be the stored language itself, which is cleared below. Longer
    // codes are cut: "english" becomes "en".
    const std::string language(code.substr(0, 2));
    if (!state.voicePacks.empty() && language == state.voiceLanguage) return true;
    // An empty code leaves the loaded language alone, whereas a code without usable packs has
    // already unloaded it by the time the answer is false.
    if (language.empty()) return false;
    std::lock_guard guard(state.cache.GetLock());
    state.voicePacks.clear();
    state.voiceLanguage.clear();
    for (int k = 0; k < kVoicePacksPerLanguage; ++k) {
        // "_15.pak" has seven characters, which with the terminating zero fill the array exactly;
        // a longer number would be cut off.
        char number[8];
        std::snprintf(number, sizeof number, "_%02d.pak", k);
        const PackFileRec* pack = PackFile_FindPack("vox_" + language + number);
        // A gap in the numbers ends the search: with 00, 01 and 03 present, 03 is not loaded. A
        // pack with a bad index is skipped and the count goes on.
        if (pack == nullptr) break;
        VoicePack voice;
        voice.pack = pack;
        if (PackFile_LoadIndex(voice.index, pack) == PackIndexFault::None) state.voicePacks.push_back(std::move(voice));
    }
    // Set only when a pack was loaded, so the language and the pack list are empty together, which
    // the early answer above relies on.
    if (!state.voicePacks.empty()) state.voiceLanguage = language;
    return !state.voicePacks.empty();
}

const std::string& PackFile_GetVoiceLanguage() {
    return State().voiceLanguage;
}

std::span<const VoicePack> PackFile_GetVoicePacks() {
    return State().voicePacks;
}

bool PackFile_LoadBlock(std::uint64_t offset, const PackFileRec* pack) {
    return State().cache.LoadBlock(offset, pack);
}

bool PackFile_ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset) {
    return State().cache.ReadAt(into, pack, offset);
}

bool PackFile_ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset,
                     std::uint64_t resourceEnd) {
    return State().cache.ReadAt(into, pack, offset, resourceEnd);
}

v3d_CUtilLock& PackFile_GetLock() {
    return State().cache.GetLock();
}

void PackFile_RaiseSystemError(int code) {
    // The system's own text, without a key of ours.
    static constexpr v3d_UtilMsgDef kSystemError{"", "[#0]"};
    v3d_UtilMsgThrow(kSystemError, platform::ErrorText(code));
}

void PackFile_SetLoadingHook(PackLoadingHook hook) {
    State().cache.SetLoadingHook(hook);
}

// Records the calling thread, so it must be called on the thread that is to draw the loading
// screen.
void PackFile_SetMainThread() {
    State().cache.SetMainThread(std::this_thread::get_id());
}

void PackFile_DrawLoading() {
    State().cache.DrawLoading();
}

void PackFile_Reset() {
    // Running loads may be reading the level package's file through its record, so they must end
    // before the records are destroyed below.
    AsyncFileLoad_WaitAll();
    PackState& state = State();
    std::lock_guard guard(state.cache.GetLock());
    state.cache.Clear();
    state.common = nullptr;
    state.commonIndex.Clear();
    state.level = nullptr;
    state.levelIndex.Clear();
    state.voiceLanguages.clear();
    state.voiceLanguage.clear();
    state.voicePacks.clear();
    // Destroys the records, so every pack pointer handed out earlier is dangling from here on. The
    // state's own pointers to them were cleared above.
    state.packs.clear();
    state.dir.clear();
}
