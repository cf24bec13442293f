/// OpenGL for the graphics layer, internal to src/platform/gpu. Every OpenGL call of the layer is
/// written `V3D_GL(glSomething(...))`, which counts it, so that tests and benchmarks can tell how
/// many calls a sequence of device operations really made.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace platform::gpu::detail {

/// All OpenGL calls the layer has made in this process.
extern std::uint64_t g_glCallCount;

}  // namespace platform::gpu::detail

#define V3D_GL(call) ((void)++::platform::gpu::detail::g_glCallCount, call)
