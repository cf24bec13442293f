/// An OpenGL 3.3 core context on a window of the window system, internal to src/platform/gpu.
///
/// The window is either the caller's (the window layer's, made able to take OpenGL) or a hidden
/// window the context makes and owns, for devices that only draw off screen. The context owns the
/// OpenGL context; everything made in it dies with it. `Create` answers null with the reason when
/// the window cannot take an OpenGL 3.3 core context. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace platform::gpu {

/// Starts the window system's video as the window layer does and keeps OpenGL loaded for the rest of
/// the run; false, with the reason, without a display.
bool StartGpuVideo(std::string& error);

class GlContext {
public:
    /// A null window: a hidden one of its own, of the given size and caption.
    static std::unique_ptr<GlContext> Create(SDL_Window* window, std::string& error, int width = 16, int height = 16,
                                             std::string_view caption = {});
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    /// Makes the context current when it is not.
    void MakeCurrent();
    SDL_Window* GetWindow() const { return m_window; }
    bool OwnsWindow() const { return m_ownWindow; }
    /// The window's drawable in pixels; at least 1 by 1.
    void GetDrawableSize(int& width, int& height) const;
    void SetSwapInterval(int interval);
    /// Resizes the window when it is the context's own.
    void FitOwnWindow(int width, int height);
    void Swap();

private:
    GlContext() = default;

    SDL_Window* m_window = nullptr;
    bool m_ownWindow = false;
    void* m_context = nullptr;
};

/// What the OpenGL implementation offers, read once from a context of its own.
struct GlLimits {
    bool available = false;
    std::string renderer;
    std::string version;
    int maxTextureSize = 0;
    int max3dTextureSize = 0;
    int maxCubeTextureSize = 0;
    /// Sample counts above 1 that colour and depth-stencil targets both really get, ascending.
    std::vector<int> sampleCounts;
    bool s3tc = false;
};

/// The samples a multisample type and quality give: 0 for none, -1 for what is not offered.
int SampleCountFor(unsigned type, unsigned quality);

/// Probes on first use; `available` false when no context can be made at all.
const GlLimits& GetGlLimits();

/// Whether compressed textures go to OpenGL as they are; off, they are decoded on the processor.
/// On by default where OpenGL has S3TC; tests turn it off to check the decoder against OpenGL.
bool UseS3tc();
void SetS3tcAllowed(bool allowed);

}  // namespace platform::gpu
