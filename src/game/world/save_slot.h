/// One entry of the list of saved games, as the save-game manager lists, labels and loads them and as
/// the front end's save and load screens show them: which file it is, what its header says, and the
/// thumbnail texture it holds while it is on screen.
///
/// A plain value; copying it copies the texts and the texture handle, not the texture (the thumbnail
/// table of the save-game manager owns the textures and knows which entry holds one, by file name).
#pragma once

#include "game/world/identity.h"
#include "util/base/str.h"

namespace world {

/// Which file an entry names.
enum class SaveKind : int {
    Slot = 0,        // a numbered slot, "velmora_%02d.sav"
    Restart = 1,     // "restart.sav"
    Checkpoint = 2,  // "checkpoint.sav"
    Options = 3,     // "options.cfg"
    Dummy = 4,       // "dummy.sav"; every other kind names it too
};

/// The highest numbered slot; slots run from 1.
inline constexpr int kMaxSaveSlot = 300;

struct SaveSlot {
    /// The file's "version".
    int version = 0;
    SaveKind kind = SaveKind::Slot;
    /// The slot number of `SaveKind::Slot`.
    int number = 0;
    /// Kept with the entry for the front end; the manager never reads it.
    v3d_CUtilStr spareText;
    /// Shown under the placeholder text in a placeholder's label.
    v3d_CUtilStr extraText;
    /// The file's "date": seconds since 1970-01-01 UTC, read as a signed 32-bit int.
    int date = 0;
    /// The file's "chapter".
    float chapter = 0.0f;
    /// The file's "locnameid" and "descid"; null when not read.
    Identity locationName = kNoIdentity;
    Identity description = kNoIdentity;
    /// False when the file's version is not one of the allowed versions.
    bool usable = true;
    /// Stands for no file (set by the front end); never loaded.
    bool placeholder = false;
    bool headerRead = false;
    /// A placeholder that gets the ordinary label.
    bool placeholderShownAsSave = false;
    /// The file ends in a thumbnail of `thumbnailWidth` by `thumbnailHeight` pixels, each 1 to 256.
    bool hasThumbnail = false;
    /// The driver's texture holding the thumbnail; 0 for none.
    int thumbnailTexture = 0;
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;

    /// The file name inside the saves folder: made from the kind and number on first use and kept, so a
    /// name set before (a save or load by file name) stays.
    const v3d_CUtilStr& GetFileName();
    void SetFileName(const v3d_CUtilStr& name) { m_fileName = name; }

private:
    v3d_CUtilStr m_fileName;
};

/// The file name of a kind and slot number, as `SaveSlot::GetFileName` makes it.
v3d_CUtilStr SaveFileName(SaveKind kind, int number);

/// True for a name that stays inside the saves folder: not empty, no "/", "\" or ":", and neither "."
/// nor "..". Names of saves and loads by file name come from scripts and input bindings, so anything
/// else is refused before it reaches a path.
bool IsPlainSaveFileName(std::string_view name);

}  // namespace world
