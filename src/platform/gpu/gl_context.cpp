/*
 * Makes OpenGL 3.3 core contexts through SDL and finds out what the implementation can do.
 * GlContext::Create starts video, sets the attributes, makes a hidden window when given none and
 * checks the version with the new context current. The two probes each make a short-lived context
 * this way and afterwards restore the one that was current. GetGlLimits keeps the result of its
 * probe, on which SampleCountFor and UseS3tc rest.
 */
#include "platform/gpu/gl_context.h"
#include "platform/gpu/renderer_probe.h"

#include <SDL.h>

#include <algorithm>

#include "platform/gpu/gl_api.h"
#include "platform/sdl_session.h"

namespace platform::gpu {

namespace detail {
std::uint64_t g_glCallCount = 0;
}  // namespace detail

namespace {

bool g_s3tcAllowed = true;

bool IsCoreAtLeast33() {
    GLint major = 0;
    GLint minor = 0;
    V3D_GL(glGetIntegerv(GL_MAJOR_VERSION, &major));
    V3D_GL(glGetIntegerv(GL_MINOR_VERSION, &minor));
    return major > 3 || (major == 3 && minor >= 3);
}

// SDL reads these attributes when it creates a window and its context, so they have to be set
// before both. They are global to SDL and stay set for windows made later.
void RequestCoreContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // The layer draws into frame buffers of its own; the window only receives finished frames.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

/// Keeps whichever context was current before a probe current again afterwards.
class CurrentContextKeeper {
public:
    CurrentContextKeeper() : m_window(SDL_GL_GetCurrentWindow()), m_context(SDL_GL_GetCurrentContext()) {}
    ~CurrentContextKeeper() {
        if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
    }
    CurrentContextKeeper(const CurrentContextKeeper&) = delete;
    CurrentContextKeeper& operator=(const CurrentContextKeeper&) = delete;

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

// Tries a small renderbuffer, because GL_MAX_SAMPLES alone does not tell what a given format gets.
// OpenGL may round a request up, so only an exact match counts: a request for 2 that yields 4 is
// refused.
bool RenderbufferGetsSamples(GLenum format, int samples) {
    GLuint rb = 0;
    V3D_GL(glGenRenderbuffers(1, &rb));
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, rb));
    V3D_GL(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, 4, 4));
    GLint got = 0;
    V3D_GL(glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got));
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    V3D_GL(glDeleteRenderbuffers(1, &rb));
    const bool ok = V3D_GL(glGetError()) == GL_NO_ERROR && got == samples;
    return ok;
}

GlLimits Probe() {
    GlLimits limits;
    std::string error;
    if (!StartGpuVideo(error)) return limits;
    // Declared before the context and so destroyed after it: the earlier context becomes current
    // again once the probe's own is gone.
    CurrentContextKeeper keeper;
    auto context = GlContext::Create(nullptr, error);
    if (!context) return limits;
    limits.available = true;
    limits.renderer = reinterpret_cast<const char*>(V3D_GL(glGetString(GL_RENDERER)));
    limits.version = reinterpret_cast<const char*>(V3D_GL(glGetString(GL_VERSION)));
    V3D_GL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize));
    V3D_GL(glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limits.max3dTextureSize));
    V3D_GL(glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &limits.maxCubeTextureSize));
    GLint maxSamples = 0;
    V3D_GL(glGetIntegerv(GL_MAX_SAMPLES, &maxSamples));
    // Doubles from 2, so a maximum of 8 tries 2, 4 and 8. The rising order matters, since
    // SampleCountFor indexes the list by quality.
    for (int samples = 2; samples <= std::min(maxSamples, 16); samples *= 2) {
        if (RenderbufferGetsSamples(GL_RGBA8, samples) && RenderbufferGetsSamples(GL_DEPTH24_STENCIL8, samples)) {
            limits.sampleCounts.push_back(samples);
        }
    }
    limits.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    return limits;
}

}  // namespace

bool StartGpuVideo(std::string& error) {
    // Set only by a successful load, so a failed one is tried again at the next call, while later
    // calls do not load a second time.
    static bool libraryLoaded = false;
    if (!sdl::StartVideo(error)) return false;
    // Held for the whole run: the window system would otherwise unload OpenGL with the last window
    // and load it again, slowly, for the next device.
    if (!libraryLoaded) libraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    return true;
}

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window, std::string& error, int width, int height,
                                             std::string_view caption) {
    if (!StartGpuVideo(error)) return nullptr;
    // Owns whatever has been made so far: each early return below runs the destructor, which
    // removes the context and a window of its own but leaves the caller's window alone.
    std::unique_ptr<GlContext> context(new GlContext);
    RequestCoreContext();
    if (!window) {
        const std::string title(caption);
        window = SDL_CreateWindow(title.c_str(), 0, 0, std::max(width, 1), std::max(height, 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = SDL_GetError();
            return nullptr;
        }
        context->m_ownWindow = true;
    }
    context->m_window = window;
    context->m_context = SDL_GL_CreateContext(window);
    if (!context->m_context) {
        error = SDL_GetError();
        return nullptr;
    }
    // The version can only be asked of a current context, so this comes before the check. On
    // success the new context is left current.
    SDL_GL_MakeCurrent(window, context->m_context);
    if (!IsCoreAtLeast33()) {
        error = "OpenGL 3.3 core is not available";
        return nullptr;
    }
    return context;
}

// The context goes before the window it was made on, and is released first when it is current.
GlContext::~GlContext() {
    if (m_context) {
        if (SDL_GL_GetCurrentContext() == m_context) SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    if (m_ownWindow && m_window) SDL_DestroyWindow(m_window);
}

void GlContext::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, m_context);
}

void GlContext::GetDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void GlContext::SetSwapInterval(int interval) {
    // SDL applies the interval to whichever context is current, so MakeCurrent has to come first.
    SDL_GL_SetSwapInterval(interval);
}

void GlContext::FitOwnWindow(int width, int height) {
    if (m_ownWindow) SDL_SetWindowSize(m_window, std::max(width, 1), std::max(height, 1));
}

void GlContext::Swap() {
    SDL_GL_SwapWindow(m_window);
}

// Fills the result in stages: library once video has started, renderer only once a context exists
// and gives a name. It does not use the kept limits, so each call makes a new window with the
// caption and size given.
RendererProbe ProbeRenderer(std::string_view caption, int width, int height) {
    RendererProbe probe;
    std::string error;
    if (!StartGpuVideo(error)) return probe;
    probe.library = true;
    CurrentContextKeeper keeper;
    const auto context = GlContext::Create(nullptr, error, width, height, caption);
    if (!context) return probe;
    const auto* name = reinterpret_cast<const char*>(V3D_GL(glGetString(GL_RENDERER)));
    if (name != nullptr) probe.renderer = name;
    return probe;
}

const GlLimits& GetGlLimits() {
    // A failed probe is kept as well: later calls get the same limits without another try.
    static const GlLimits limits = Probe();
    return limits;
}

// Type 1 picks by quality from the list: with counts 2, 4 and 8, quality 1 gives 4 and quality 3
// gives -1. A higher type is itself the sample count and takes only quality 0, so type 4 gives 4
// and type 3 gives -1.
int SampleCountFor(unsigned type, unsigned quality) {
    const std::vector<int>& counts = GetGlLimits().sampleCounts;
    if (type == 0) return 0;
    if (type == 1) return quality < counts.size() ? counts[quality] : -1;
    return std::find(counts.begin(), counts.end(), static_cast<int>(type)) != counts.end() && quality == 0
               ? static_cast<int>(type)
               : -1;
}

bool UseS3tc() {
    // The switch is tested first, so with S3TC turned off this call does not start a probe.
    return g_s3tcAllowed && GetGlLimits().s3tc;
}

void SetS3tcAllowed(bool allowed) {
    g_s3tcAllowed = allowed;
}

}  // namespace platform::gpu
