/// Writing the interface's font files (src/game/gui/font_file.h, docs/gui_formats.md).
///
/// The file takes the small form (256 records) when the glyphs fit, else the large one (3,192); the
/// records behind the used ones, and every field the reader skips, are zero. A face name of 128 bytes
/// or more, or more glyphs than the large form holds, throws `std::invalid_argument`.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/font_file.h"

std::vector<std::uint8_t> FontFile_Write(const gui::FontFileData& font);
