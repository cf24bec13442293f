// The player's stored settings a run of the real program starts from. The program opens in the size
// of its "prefs.dat", which a first start writes with the preferences' defaults (1024 x 768, full
// screen); the runs of the tests open in a window of 800 x 600 instead, as if the player had chosen
// it, unless a test asks for a first start.
#pragma once

#include <filesystem>
#include <fstream>

/// What "prefs.dat" the program's folder holds when a run starts.
enum class StoredPrefs {
    Windowed,  // a windowed 800 x 600 "prefs.dat", in place of whatever an earlier run left
    AsOnDisk,  // the folder as it is: without a "prefs.dat", a first start
};

/// Width, height and mode; every other setting keeps its default.
inline constexpr const char* kWindowedPrefs = "width 800\nheight 600\nfullscreen 0\n";

/// Writes the windowed "prefs.dat" into the folder the program runs in, for `StoredPrefs::Windowed`.
inline void WriteStoredPrefs(const std::filesystem::path& folder, StoredPrefs prefs) {
    if (prefs != StoredPrefs::Windowed) return;
    std::ofstream(folder / "prefs.dat", std::ios::binary | std::ios::trunc) << kWindowedPrefs;
}
