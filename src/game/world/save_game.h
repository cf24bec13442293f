/// `SaveGame`: the one object through which every part of the game writes its state into a saved game
/// and reads it back, and the constants of the save file's layout.
///
/// A `SaveGame` is a counted component object holding one Quilm chunk and the version of the file being
/// written or read. The save-game manager hands one to each saving actor with `callObj` "save" or
/// "load"; the actor writes and reads named fields of the chunk and touches no file. Whoever receives
/// an object call takes the object with `AsSaveGame`, and an object of another class is ignored.
///
/// Readers never trust a chunk: the `Read...` helpers answer false, and leave the out value as it was,
/// when the field is missing or holds fewer values of that kind than the index asks for, so a damaged
/// or foreign save can only count as absent fields. Writers use `SetInt` and the like, which replace a
/// field's values, or `GetOrAddField` to append values themselves.
#pragma once

#include <string_view>

#include "comp/core/comp_obj.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class SaveGame final : public v3d_CCompObj {
public:
    /// For saving: an empty chunk of its own.
    explicit SaveGame(int version);
    /// For loading: over an existing chunk, shared with the caller; a null chunk reads as an empty one.
    SaveGame(v3d_CUtilQlmChunkPtr chunk, int version);

    v3d_CUtilQlmChunk* GetChunk() const noexcept { return m_chunk.Get(); }
    const v3d_CUtilQlmChunkPtr& GetChunkPtr() const noexcept { return m_chunk; }
    int GetVersion() const noexcept { return m_version; }
    void SetVersion(int version) noexcept { m_version = version; }
    /// True when the chunk has at least one field.
    bool HasFields() const noexcept;

    /// The first field of the name, or null.
    v3d_CUtilQlmField* FindField(std::string_view name) const noexcept;
    /// The first field of the name, appended empty when missing.
    v3d_CUtilQlmField* GetOrAddField(std::string_view name);

    /// The field cleared and given the one value.
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetStr(std::string_view name, const v3d_CUtilStr& value);

    /// Value i of that kind of the first field of the name; false, and out unchanged, when absent.
    bool ReadInt(std::string_view name, int& out, int i = 0) const noexcept;
    bool ReadFloat(std::string_view name, float& out, int i = 0) const noexcept;
    bool ReadStr(std::string_view name, v3d_CUtilStr& out, int i = 0) const noexcept;
    /// Sub-chunk i of the first field of the name, or null.
    v3d_CUtilQlmChunk* ReadChunk(std::string_view name, int i = 0) const noexcept;

private:
    v3d_CUtilQlmChunkPtr m_chunk;
    int m_version;
};

/// The object of a "save" or "load" call as a `SaveGame`; null for null and for any other class.
SaveGame* AsSaveGame(v3d_CCompObj* object) noexcept;

/// The same readers over any chunk (a null chunk or field has no values).
bool QlmReadInt(const v3d_CUtilQlmChunk* chunk, std::string_view name, int& out, int i = 0) noexcept;
bool QlmReadFloat(const v3d_CUtilQlmChunk* chunk, std::string_view name, float& out, int i = 0) noexcept;
bool QlmReadStr(const v3d_CUtilQlmChunk* chunk, std::string_view name, v3d_CUtilStr& out, int i = 0) noexcept;
v3d_CUtilQlmChunk* QlmReadChunk(const v3d_CUtilQlmChunk* chunk, std::string_view name, int i = 0) noexcept;

/// The save file: one chunk in the binary Quilm form with these fields, written in this order (the
/// header reader relies on it), then, when "hasbitmap" is present, exactly sx x sy pixels of 4 bytes,
/// row after row from the top.
namespace SaveFile {

inline constexpr const char* kVersion = "version";
inline constexpr const char* kHasBitmap = "hasbitmap";
/// Seconds since 1970-01-01 UTC, the low 32 bits, read back as a signed int.
inline constexpr const char* kDate = "date";
inline constexpr const char* kChapter = "chapter";
inline constexpr const char* kLocNameId = "locnameid";
inline constexpr const char* kDescId = "descid";
inline constexpr const char* kWidth = "sx";
inline constexpr const char* kHeight = "sy";
/// One chunk per saved actor: "name" (its path as configured) and "data" (what it saved).
inline constexpr const char* kActors = "actors";
inline constexpr const char* kActorName = "name";
inline constexpr const char* kActorData = "data";

/// A thumbnail is at most this wide and high.
inline constexpr int kMaxThumbnailSide = 256;
inline constexpr int kThumbnailBytesPerPixel = 4;

/// The folder of the save files, relative to the working directory unless a setting moves it.
inline constexpr const char* kFolder = "saves";
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 300;
inline constexpr const char* kCheckpoint = "checkpoint.sav";
inline constexpr const char* kRestart = "restart.sav";
inline constexpr const char* kOptions = "options.cfg";
inline constexpr const char* kDummy = "dummy.sav";

/// "velmora_%02d.sav" for a slot 1 to 300; empty for any other number.
v3d_CUtilStr SlotFileName(int slot);

}  // namespace SaveFile
