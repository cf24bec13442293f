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
///
/// Identities. A word identity is a number that holds only for one run (words are numbered in the
/// order the run first meets them), so a save keeps the word of every identity it holds, and a load
/// turns each saved word back into this run's number. Every saver writes and reads an `Identity`
/// through these calls, never as a plain int:
///
///     save.SetId("target", m_target);                  // one identity as the field's only value
///     save.AppendId("members", id);                    // appended to an int field
///     record->m_Ints.PushBack(save.WriteId(id));       // the int to store anywhere else
///
///     save.ReadId("target", m_target);                 // false, out unchanged, when absent
///     const Identity id = save.LoadId(field->m_Ints[i]);   // any int that a saver wrote with WriteId
///
/// A part of the save that is filled or read by someone else (one object of many, one record) is a
/// `SaveGame` made by `NewPart` or `PartOver`, which share the save's words; never make a fresh
/// `SaveGame` for such a part. Numbers (and null) are written as they are and load as they are; a save
/// written without words loads its ints unchanged. The save-game manager writes the words as the
/// file's last field, "idnames", and reads them before any actor loads.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "comp/core/comp_obj.h"
#include "game/world/identity.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

namespace world {

/// The words behind the identities of one save: while saving, the word identities written so far;
/// while loading, each saved int that had a word and this run's identity of that word. Shared by the
/// `SaveGame`s of one save.
class SaveIdNames final : public v3d_CUtilPtrBase {
public:
    /// Saving: the int that stands for the id in the file; a word is noted.
    int Write(Identity id);
    /// Loading: this run's identity for a saved int; an int without a word stands for itself.
    Identity Load(int saved) const noexcept;

    /// Appends the noted words as the field: its ints the written ids, ascending, and one string, their
    /// words in the same order, each ended by a newline ("\\" and "\n" inside a word stand for a
    /// backslash and a newline). One string costs the file's writer and reader far less than one a
    /// word. Nothing when no word was noted.
    void WriteField(v3d_CUtilQlmChunk& chunk, std::string_view name) const;
    /// Takes the words of the field (none when it is missing), each through `Identity::FromName`.
    /// False, and no words taken, when the field is damaged: not exactly one string, floats or chunks
    /// in it, a string that is not words each ended by a newline or holds another escape, words and
    /// ints that differ in number, an int that is negative or twice, or a word that is empty, holds a
    /// zero byte or reads as a number.
    bool ReadField(const v3d_CUtilQlmChunk& chunk, std::string_view name);

private:
    static constexpr int kUnmapped = -2;
    static constexpr std::size_t kDirectSlack = 4096;

    /// Saving: a mark for each word written, by its identity, and how many there are.
    std::vector<bool> m_noted;
    int m_written = 0;
    /// Saved int and this run's identity, ascending by the saved int.
    std::vector<std::pair<int, int>> m_loaded;
    /// The same by the saved int, when those ints are few and small; `kUnmapped` where none is.
    std::vector<int> m_direct;
};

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

    /// Identities (see above). The field cleared and given the id.
    void SetId(std::string_view name, Identity id);
    /// The id appended to the ints of the field.
    void AppendId(std::string_view name, Identity id);
    /// The int to store for the id; its word is kept with the save.
    int WriteId(Identity id) { return m_names->Write(id); }
    /// Int i of the field as this run's identity; false, and out unchanged, when absent.
    bool ReadId(std::string_view name, Identity& out, int i = 0) const noexcept;
    /// This run's identity for an int that a saver stored with `WriteId`.
    Identity LoadId(int saved) const noexcept { return m_names->Load(saved); }

    /// A new empty part of this save (same version and words), for a record that another saver fills.
    v3d_CUtilPtr<SaveGame> NewPart() const;
    /// A part over a chunk of this save (same version and words), for a record that another loader reads.
    v3d_CUtilPtr<SaveGame> PartOver(v3d_CUtilQlmChunkPtr chunk) const;

    /// The words of every identity written through this save or its parts, appended as "idnames".
    void WriteNames() const;
    /// Takes the words of the chunk's "idnames" for this save and its parts; false when that field is
    /// damaged (then no word is taken and nothing of the save should be used).
    bool ReadNames();
    const SaveIdNames& GetNames() const noexcept { return *m_names; }

private:
    SaveGame(v3d_CUtilQlmChunkPtr chunk, int version, v3d_CUtilPtr<SaveIdNames> names);

    v3d_CUtilQlmChunkPtr m_chunk;
    int m_version;
    v3d_CUtilPtr<SaveIdNames> m_names;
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
/// The words of the word identities in the save: the ints as written, and one string of their words
/// in the same order, each ended by a newline (`SaveIdNames::WriteField`).
inline constexpr const char* kIdNames = "idnames";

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

}  // namespace world
