/// Whether OpenGL runs here and on which renderer, for choosing a graphics driver before any device
/// exists. The probe makes a hidden window of its own with a context, reads the renderer's name and
/// destroys both; the caller's current context stays current. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace platform::gpu {

struct RendererProbe {
    /// Whether OpenGL could be loaded at all (it cannot without a display).
    bool library = false;
    /// The renderer's name; empty when no context could be made.
    std::string renderer;
};

RendererProbe ProbeRenderer(std::string_view caption, int width, int height);

}  // namespace platform::gpu
