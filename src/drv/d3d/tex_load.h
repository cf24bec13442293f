/// Textures of the Direct3D driver from image files held in a stream: DDS files (2D textures with
/// their mipmap levels, cube maps, volumes), which the device layer's image loading reads, and the
/// engine's own normal-map format (drv/d3d/tex_nrm.h), which is decoded here into an A8R8G8B8
/// texture. The file kind goes by the first four bytes.
///
/// Texture quality (-1, or 0 to 3 from the driver command "quality %d") leaves out the largest
/// mipmap levels of 2D textures: none at 3 or -1, more at lower values, as `v3d_DrvD3dSkipLevels`
/// counts them. A DDS file carries two hints in its header's reserved bytes: byte 32 is its skip
/// request, and a byte 34 that is not 0 forbids leaving levels out.
///
/// Failure: a stream that is not open, an unknown magic, a file that contradicts itself or the
/// stream (counts, extents and sizes of the own format are checked against the stream, against the
/// first level's buffer and against the level the device locks), and device refusals give no
/// texture and no message of their own; device errors are reported by the guarded call. Memory for
/// the file comes from the memory stack (or the heap without one) and is given back on every path.
#pragma once

#include "drv/d3d/tex.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CUtilMemStack;
class v3d_CUtilStream;

/// What loading takes of its engine.
struct v3d_CDrvD3dTexLoad {
    v3d_CDrvD3dGfxEngTexEnv* env = nullptr;
    /// May be null.
    v3d_CUtilMemStack* memStack = nullptr;
    int quality = -1;
    /// "preload_resources": each new texture is asked to preload.
    bool preload = false;
};

/// The texture of the image file in the stream, read from its start; null when none can be made.
v3d_CUtilPtr<v3d_CDrvD3dTex> v3d_DrvD3dLoadTex(const v3d_CDrvD3dTexLoad& load, const v3d_CUtilStr& name,
                                               v3d_CUtilStream& stream);

/// The largest levels to leave out of a chain of levels for the quality, the file's skip request,
/// the full extents and its no-drop hint: none at quality -1 or with the hint; else a base count
/// (request - 1, or without a request 3 for extents of at least 1024 by 1024 and 2 below) less
/// quality thirds of it, at least 0 and at most levels - 1.
int v3d_DrvD3dSkipLevels(int quality, int request, int width, int height, bool noDrop, int levels);
