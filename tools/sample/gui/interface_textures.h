/// The interface's textures, drawn by code: the skins that the widgets' styles name (buttons, the
/// two frame sets and their backgrounds, highlights, tabs, bars, arrows and slider parts) and the
/// icons and pad symbols the screens show. Each is a DDS file without mipmaps that keeps its one level
/// at every texture quality, so that its texels stay one to one on screen; they live in "common.pak",
/// since the interface outlives every level.
#pragma once

#include "sample_files.h"

SampleFiles InterfaceTextures_Files();
