/// Screenshot files: the name that a file pattern gives the next screenshot, and the Windows bitmap
/// file of a frame.
///
/// The pattern's first run of "#" is the counter field, written in decimal with leading zeros to at
/// least its length (more digits when the counter needs them); later "#" stay as they are, and a
/// pattern without "#" names one file that every screenshot overwrites. The counter moves past every
/// name that is taken; it is not moved past the name chosen, so the next search starts there again.
///
/// The bitmap is 24 bits per pixel, bottom-up: a 14-byte file header, a 40-byte information header
/// and the rows of blue, green and red bytes, each row padded with zeros to a multiple of 4 bytes;
/// all numbers little-endian. Pure functions; no failure beyond running out of memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "util/base/str.h"

/// The name for the counter's value, after moving it past the names `isTaken` answers true for.
v3d_CUtilStr v3d_DrvWinCtxScreenshotName(std::string_view pattern, int& counter,
                                         const std::function<bool(const v3d_CUtilStr&)>& isTaken);

/// The whole file for a frame given as rows from the top of 4-byte red, green, blue, alpha pixels;
/// empty when the pixels are fewer than width times height.
std::vector<std::uint8_t> v3d_DrvWinCtxBitmapFile(int width, int height, std::span<const std::uint8_t> rgba);
