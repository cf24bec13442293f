// What drawing prepared batches through the Direct3D driver costs against the same draws written
// straight in OpenGL: 5,000 small textured quads, each a batch (or a vertex array) of its own, each
// drawn with its own transform and one of eight textures, into a 256 by 256 target, until the
// device has finished. The driver's draws must take nothing from the heap once warm and upload no
// batch again; each benchmark reports the time of a whole frame of draws and the heap blocks it
// takes, and the driver's its OpenGL calls per draw.
//
// The OpenGL implementation keeps memory of its own for every draw, with malloc, alike for both.
// What the driver itself takes is counted apart: every C++ allocation of this program goes through
// the counting `operator new` below, which the OpenGL implementation, written in C, does not use.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/process.h"
#include "drv/winctx/ctx.h"
#include "platform/event_inject.h"
#include "platform/gpu/gl_context.h"
#include "support/alloc_count.h"
#include "support/compare.h"
#include "support/report_count.h"
#include "util/mem/mem_stack.h"

namespace {

std::atomic<long long> g_cppAllocations{0};

void* CountedNew(std::size_t size) {
    g_cppAllocations.store(g_cppAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedNew(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedNew(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedNew(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedNew(size);
}
// The replacements take their memory from malloc, so free is their match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// The software rasteriser takes and frees large blocks every frame. Above glibc's default thresholds
// each is fresh memory from the kernel, and the page faults then outweigh the drawing (measured here:
// a frame of either side takes about half the time once the blocks stay in the heap).
[[maybe_unused]] const bool kLargeBlocksStayInTheHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

using bench::AllocationCounter;

constexpr int kBatches = 5000;
constexpr int kTextures = 8;
constexpr int kSize = 256;
constexpr int kTexSize = 4;

/// The vertices of quad i, a square in its own clip-space cell before the transform: positions
/// (three floats) and texture coordinates (two).
struct Quad {
    float positions[4][3];
    float coords[4][2];
    std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
};

std::vector<Quad> MakeQuads() {
    std::vector<Quad> quads(kBatches);
    for (int i = 0; i < kBatches; ++i) {
        // Each quad a little different, so that no two batches hold the same data.
        const float e = 0.004f + 0.0000001f * float(i);
        quads[std::size_t(i)] = {{{-e, -e, 0.5f}, {e, -e, 0.5f}, {e, e, 0.5f}, {-e, e, 0.5f}},
                                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    }
    return quads;
}

/// Quad i's transform in the engine's form: moved to its place on a grid of 100 by 50.
v3d_CUtilMat4x4<float> Place(int i, int frame) {
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.At(0, 3) = -0.99f + 0.0198f * float(i % 100) + 0.0001f * float(frame % 2);
    m.At(1, 3) = -0.99f + 0.0396f * float(i / 100);
    return m;
}

std::vector<std::uint32_t> TexturePixels(int t) {
    return std::vector<std::uint32_t>(kTexSize * kTexSize, 0xFF000000u | std::uint32_t(t * 30 + 10));
}

/// The driver on a window of its own over the headless video driver.
class DriverScene {
public:
    bool Make(std::string& error) {
        platform::inject::UseHeadlessVideo();
        m_ctx = new v3d_CDrvWinCtxCtx;
        m_ctx->Init(m_reports.Handler(), "ctx", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        v3d_CDrvD3dGfxEng::Setup setup;
        setup.handler = m_reports.Handler();
        setup.info = "bench";
        setup.ctx = m_ctx.Get();
        setup.memStack = m_stack.Get();
        setup.width = kSize;
        setup.height = kSize;
        setup.depth = 32;
        m_eng = new v3d_CDrvD3dGfxEng(setup);
        m_ctx->PumpMessages();
        if (m_eng->GetDevice() == nullptr) {
            error = "no device";
            return false;
        }
        m_eng->UpdateClientSize(0);
        for (int t = 0; t < kTextures; ++t) {
            m_textures[std::size_t(t)] = m_eng->CreateTex("tile", v3d_DrvGfxTexProp::Comp4, kTexSize, kTexSize, 1);
            m_eng->UpdateTex(m_textures[std::size_t(t)], -1, 0, kTexSize, kTexSize, 1, TexturePixels(t));
        }
        for (Quad& q : m_quads) {
            v3d_CDrvGfxStream streams[2];
            streams[0].source = &m_owner;
            streams[0].type = v3d_DrvGfxElem::Float3;
            streams[0].stride = 12;
            streams[0].data = q.positions;
            streams[0].semantic = v3d_DrvGfxSemantic::Position;
            streams[1].source = &m_owner;
            streams[1].type = v3d_DrvGfxElem::Float2;
            streams[1].stride = 8;
            streams[1].data = q.coords;
            streams[1].semantic = v3d_DrvGfxSemantic::TexCoord;
            v3d_CDrvGfxDrawRec rec;
            rec.name = "quad";
            rec.source = &m_owner;
            rec.prim = v3d_DrvGfxPrim::Triangles;
            rec.vertexArrayLength = 4;
            rec.indices.Set(std::span<const std::uint16_t>(q.indices));
            rec.streams = streams;
            rec.vertexRange = {0, 4};
            rec.indexRange = {0, 6};
            const int id = m_eng->CreateBatch(rec);
            if (id == 0 || !m_eng->IsBatchValid(id)) {
                error = "no batch";
                return false;
            }
            m_batches.push_back(id);
        }
        m_eng->ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        m_eng->ClearLights();
        m_eng->SetMaterialColor({1, 1, 1, 1});
        m_eng->SetDepthTest(false);
        m_eng->SetCullMode(v3d_DrvGfxCull::None);
        m_eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
        m_eng->SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
        return true;
    }

    ~DriverScene() {
        if (m_eng) m_eng->Shutdown();
        m_eng = nullptr;
        if (m_ctx) m_ctx->Done();
    }

    void Frame(int frame) {
        platform::gpu::IDirect3DDevice9* device = m_eng->GetDevice();
        const std::uint64_t before = device->GetGlCallCount();
        m_eng->Clear({0, 0, 0, 1}, 1, 0);
        for (int i = 0; i < kBatches; ++i) {
            m_eng->SetTransf(v3d_DrvGfxTransf::View, 0, Place(i, frame));
            m_eng->SetTex(0, m_textures[std::size_t(i % kTextures)]);
            m_eng->Paint(nullptr, m_batches[std::size_t(i)]);
        }
        m_glCalls += device->GetGlCallCount() - before;
        Finish();
    }

    /// The target's pixels, blue, green, red and alpha, from its top row down.
    std::vector<std::uint8_t> Pixels() {
        namespace gpu = platform::gpu;
        std::vector<std::uint8_t> pixels;
        gpu::IDirect3DDevice9* device = m_eng->GetDevice();
        v3d_CDrvDxCom<gpu::IDirect3DSurface9> target;
        v3d_CDrvDxCom<gpu::IDirect3DSurface9> copy;
        gpu::D3DSURFACE_DESC desc{};
        if (gpu::FAILED(device->GetRenderTarget(0, target.Out())) || gpu::FAILED(target->GetDesc(&desc)) ||
            gpu::FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                            gpu::D3DPOOL_SYSTEMMEM, copy.Out())) ||
            gpu::FAILED(device->GetRenderTargetData(target.Get(), copy.Get())))
            return pixels;
        gpu::D3DLOCKED_RECT locked{};
        if (gpu::FAILED(copy->LockRect(&locked, nullptr, gpu::D3DLOCK_READONLY))) return pixels;
        const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
        for (gpu::UINT y = 0; y < desc.Height; ++y)
            pixels.insert(pixels.end(), rows + std::size_t(y) * std::size_t(locked.Pitch),
                          rows + std::size_t(y) * std::size_t(locked.Pitch) + std::size_t(desc.Width) * 4);
        copy->UnlockRect();
        return pixels;
    }

    /// The OpenGL calls of the frames' clears and draws, not of the waits that end them.
    std::uint64_t GlCalls() const { return m_glCalls; }
    const v3d_CDrvGfxStats& Stats() { return *m_eng->GetInfo(); }
    bool FailOnErrors(benchmark::State& state) const { return m_reports.FailOnErrors(state); }

private:
    /// Until the device has drawn everything: a query issued last answers only then.
    void Finish() {
        if (!m_query && platform::gpu::FAILED(
                            m_eng->GetDevice()->CreateQuery(platform::gpu::D3DQUERYTYPE_OCCLUSION, m_query.Out())))
            return;
        m_query->Issue(platform::gpu::D3DISSUE_BEGIN);
        m_query->Issue(platform::gpu::D3DISSUE_END);
        platform::gpu::DWORD samples = 0;
        while (m_query->GetData(&samples, sizeof samples, platform::gpu::D3DGETDATA_FLUSH) == platform::gpu::S_FALSE) {
        }
    }

    bench::ReportCounter m_reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<v3d_CDrvWinCtxCtx> m_ctx;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> m_eng;
    v3d_CUtilPtrBase m_owner;
    std::vector<Quad> m_quads = MakeQuads();
    std::array<int, kTextures> m_textures{};
    std::vector<int> m_batches;
    v3d_CDrvDxCom<platform::gpu::IDirect3DQuery9> m_query;
    std::uint64_t m_glCalls = 0;
};

/// What the driver's device drew the frames with, read back from its OpenGL context: the texts of
/// the one program it generated, and the bindings and contents of its uniform buffers.
struct DriverProgram {
    std::string vertexText;
    std::string pixelText;
    /// Per binding point, the buffer's bytes; empty where nothing is bound.
    std::vector<std::vector<std::uint8_t>> blocks;
};

/// Reads the program from the driver's context, which must be current, after it has drawn.
DriverProgram ReadDriverProgram() {
    DriverProgram program;
    int vertexShaders = 0;
    int pixelShaders = 0;
    // The device keeps its generated shaders once linked; OpenGL names them from 1 on.
    for (GLuint name = 1; name < 256; ++name) {
        if (!glIsShader(name)) continue;
        GLint type = 0;
        GLint length = 0;
        glGetShaderiv(name, GL_SHADER_TYPE, &type);
        glGetShaderiv(name, GL_SHADER_SOURCE_LENGTH, &length);
        std::string text(std::size_t(std::max(length, 1)), '\0');
        glGetShaderSource(name, length, nullptr, text.data());
        text.resize(std::size_t(std::max(length - 1, 0)));
        if (type == GL_VERTEX_SHADER) {
            program.vertexText = std::move(text);
            ++vertexShaders;
        } else if (type == GL_FRAGMENT_SHADER) {
            program.pixelText = std::move(text);
            ++pixelShaders;
        }
    }
    if (vertexShaders != 1 || pixelShaders != 1) throw std::runtime_error("the driver drew with other programs");
    GLint bindings = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &bindings);
    for (GLint b = 0; b < std::min(bindings, 8); ++b) {
        GLint buffer = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(b), &buffer);
        std::vector<std::uint8_t>& bytes = program.blocks.emplace_back();
        if (buffer == 0) continue;
        glBindBuffer(GL_COPY_READ_BUFFER, GLuint(buffer));
        GLint size = 0;
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        bytes.resize(std::size_t(size));
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, bytes.data());
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return program;
}

GLuint Compile(GLenum type, const char* text) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

/// How the plain OpenGL draws set their transform: as a plain uniform; as the driver does, in a
/// uniform buffer updated with a sub-range write before each draw; or with the driver's own program,
/// its uniform buffers and their contents, writing the transform where the driver writes it.
enum class GlUniforms { Plain, Block, DriverProgram };

/// The same draws in plain OpenGL 3.3: one vertex array a quad, a program with the matrix as a
/// uniform, into a frame buffer of the same size with depth and stencil.
class GlScene {
public:
    explicit GlScene(GlUniforms uniforms = GlUniforms::Plain, DriverProgram driver = {})
        : m_uniforms(uniforms), m_driver(std::move(driver)) {}

    bool Make(std::string& error) {
        if (!platform::gpu::StartGpuVideo(error)) return false;
        m_context = platform::gpu::GlContext::Create(nullptr, error, kSize, kSize);
        if (!m_context) return false;
        m_context->MakeCurrent();
        if (!MakeProgram(error)) return false;
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(2, m_renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        glGenTextures(kTextures, m_textures.data());
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, m_textures[std::size_t(t)]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexSize, kTexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         TexturePixels(t).data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        m_vaos.resize(kBatches);
        m_buffers.resize(2 * kBatches);
        glGenVertexArrays(kBatches, m_vaos.data());
        glGenBuffers(2 * kBatches, m_buffers.data());
        for (int i = 0; i < kBatches; ++i) {
            const Quad& q = m_quads[std::size_t(i)];
            float interleaved[4][5];
            for (int v = 0; v < 4; ++v) {
                for (int c = 0; c < 3; ++c) interleaved[v][c] = q.positions[v][c];
                interleaved[v][3] = q.coords[v][0];
                interleaved[v][4] = q.coords[v][1];
            }
            glBindVertexArray(m_vaos[std::size_t(i)]);
            glBindBuffer(GL_ARRAY_BUFFER, m_buffers[std::size_t(2 * i)]);
            glBufferData(GL_ARRAY_BUFFER, sizeof interleaved, interleaved, GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[std::size_t(2 * i + 1)]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof q.indices, q.indices, GL_STATIC_DRAW);
            glEnableVertexAttribArray(m_positionLocation);
            glVertexAttribPointer(m_positionLocation, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
            glEnableVertexAttribArray(m_coordLocation);
            glVertexAttribPointer(m_coordLocation, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
        }
        glUseProgram(m_program);
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        if (m_uniforms == GlUniforms::DriverProgram) glDisable(GL_DITHER);
        return glGetError() == GL_NO_ERROR;
    }

    ~GlScene() {
        if (!m_context) return;
        m_context->MakeCurrent();
        glDeleteVertexArrays(GLsizei(m_vaos.size()), m_vaos.data());
        glDeleteBuffers(GLsizei(m_buffers.size()), m_buffers.data());
        glDeleteTextures(kTextures, m_textures.data());
        glDeleteRenderbuffers(2, m_renderbuffers);
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteProgram(m_program);
        glDeleteBuffers(GLsizei(m_blockBuffers.size()), m_blockBuffers.data());
    }

    void Frame(int frame) {
        m_context->MakeCurrent();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int i = 0; i < kBatches; ++i) {
            // OpenGL takes the matrix by columns; the engine's rows are those columns transposed.
            const v3d_CUtilMat4x4<float> m = Place(i, frame).GetTransposed();
            switch (m_uniforms) {
                case GlUniforms::Plain: glUniformMatrix4fv(m_transform, 1, GL_FALSE, m.m); break;
                case GlUniforms::Block: glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof m.m, m.m); break;
                case GlUniforms::DriverProgram: {
                    // The driver's world and world-view matrices, side by side at the start of its
                    // transform block, and the same here under an identity view.
                    float both[2][16];
                    std::memcpy(both[0], m.m, sizeof both[0]);
                    std::memcpy(both[1], m.m, sizeof both[1]);
                    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof both, both);
                    break;
                }
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[std::size_t(i % kTextures)]);
            glBindVertexArray(m_vaos[std::size_t(i)]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

    /// The target's pixels as the driver's are read: blue, green, red and alpha, from the first row
    /// the driver's program writes.
    std::vector<std::uint8_t> Pixels() {
        m_context->MakeCurrent();
        std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    bool MakeProgram(std::string& error) {
        const bool driver = m_uniforms == GlUniforms::DriverProgram;
        const std::string vertex = driver                            ? m_driver.vertexText
                                   : m_uniforms == GlUniforms::Block ? kBlockVertexText
                                                                     : kPlainVertexText;
        const std::string pixel = driver ? m_driver.pixelText : kPixelText;
        m_program = glCreateProgram();
        glAttachShader(m_program, Compile(GL_VERTEX_SHADER, vertex.c_str()));
        glAttachShader(m_program, Compile(GL_FRAGMENT_SHADER, pixel.c_str()));
        glLinkProgram(m_program);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (!linked) {
            error = "program does not link";
            return false;
        }
        m_positionLocation = GLuint(glGetAttribLocation(m_program, driver ? "v3d_Position" : "position"));
        m_coordLocation = GLuint(glGetAttribLocation(m_program, driver ? "v3d_TexCoord0" : "coord"));
        m_transform = glGetUniformLocation(m_program, "transform");
        if (m_uniforms == GlUniforms::Block) {
            glUniformBlockBinding(m_program, glGetUniformBlockIndex(m_program, "Transforms"), 0);
            m_driver.blocks = {std::vector<std::uint8_t>(64)};
        }
        if (m_uniforms != GlUniforms::Plain) MakeBlocks();
        if (driver) {
            // The blocks keep the bindings the driver's device gave them.
            static constexpr const char* kBlockNames[] = {"v3d_CommonBlock", "v3d_TransformBlock", "v3d_LightingBlock",
                                                          "v3d_VsConstBlock", "v3d_PsConstBlock"};
            for (GLuint b = 0; b < std::size(kBlockNames); ++b) {
                const GLuint index = glGetUniformBlockIndex(m_program, kBlockNames[b]);
                if (index != GL_INVALID_INDEX) glUniformBlockBinding(m_program, index, b);
            }
            glUseProgram(m_program);
            glUniform1i(glGetUniformLocation(m_program, "v3d_Sampler0"), 0);
        }
        return true;
    }

    /// A uniform buffer for each block, filled as the driver's were, the transform block's left
    /// bound for the writes of the draws.
    void MakeBlocks() {
        const std::vector<std::vector<std::uint8_t>>& blocks = m_driver.blocks;
        m_blockBuffers.assign(blocks.size(), 0);
        glGenBuffers(GLsizei(blocks.size()), m_blockBuffers.data());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (blocks[b].empty()) continue;
            glBindBuffer(GL_COPY_WRITE_BUFFER, m_blockBuffers[b]);
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(blocks[b].size()), blocks[b].data(), GL_DYNAMIC_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(b), m_blockBuffers[b]);
        }
        const std::size_t transforms = m_uniforms == GlUniforms::Block ? 0 : 1;
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_blockBuffers[transforms]);
    }

    static constexpr const char* kPlainVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 coord;
uniform mat4 transform;
out vec2 t;
void main() { gl_Position = transform * vec4(position, 1.0); t = coord; }
)";
    static constexpr const char* kBlockVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 coord;
layout(std140) uniform Transforms { mat4 transform; };
out vec2 t;
void main() { gl_Position = transform * vec4(position, 1.0); t = coord; }
)";
    static constexpr const char* kPixelText = R"(#version 330 core
uniform sampler2D tex;
in vec2 t;
out vec4 colour;
void main() { colour = texture(tex, t); }
)";

    GlUniforms m_uniforms;
    DriverProgram m_driver;
    std::unique_ptr<platform::gpu::GlContext> m_context;
    std::vector<Quad> m_quads = MakeQuads();
    GLuint m_program = 0;
    std::vector<GLuint> m_blockBuffers;
    GLuint m_positionLocation = 0;
    GLuint m_coordLocation = 1;
    GLint m_transform = -1;
    GLuint m_fbo = 0;
    GLuint m_renderbuffers[2] = {};
    std::array<GLuint, kTextures> m_textures{};
    std::vector<GLuint> m_vaos;
    std::vector<GLuint> m_buffers;
};

void BM_DriverBatches(benchmark::State& state) {
    DriverScene scene;
    std::string error;
    if (!scene.Make(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int frame = 0;
    // Warm: every generated shader compiled and every scratch block grown.
    for (int i = 0; i < 3; ++i) scene.Frame(frame++);
    const std::uint64_t glCalls = scene.GlCalls();
    const std::int64_t uploads = scene.Stats().buffers.total;
    long long taken = 0;
    {
        AllocationCounter allocations(state);
        for (auto _ : state) {
            const long long before = g_cppAllocations.load(std::memory_order_relaxed);
            scene.Frame(frame++);
            taken += g_cppAllocations.load(std::memory_order_relaxed) - before;
        }
    }
    if (taken > 0) {
        const std::string text = std::to_string(taken) + " blocks taken by the driver, which must take none";
        state.SkipWithError(text.c_str());
    }
    const double draws = double(state.iterations()) * kBatches;
    state.counters["gl_calls_per_draw"] = double(scene.GlCalls() - glCalls) / draws;
    state.counters["uploads_per_iter"] =
        double(scene.Stats().buffers.total - uploads) / double(std::max<std::int64_t>(state.iterations(), 1));
    scene.FailOnErrors(state);
}

void BM_OpenGlDirect(benchmark::State& state) {
    GlScene scene;
    std::string error;
    if (!scene.Make(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int frame = 0;
    for (int i = 0; i < 3; ++i) scene.Frame(frame++);
    AllocationCounter allocations(state);
    for (auto _ : state) scene.Frame(frame++);
}

/// Both in turns, each frame timed on its own, so that a machine busy with other work slows both
/// alike; the quickest frames of each, and the median of the frame pairs, give the ratio.
void BM_DriverOverOpenGl(benchmark::State& state) {
    GlScene gl;
    DriverScene driver;
    std::string error;
    if (!gl.Make(error) || !driver.Make(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int frame = 0;
    for (int i = 0; i < 3; ++i) {
        gl.Frame(frame);
        driver.Frame(frame++);
    }
    using Clock = std::chrono::steady_clock;
    auto time = [](auto&& run) {
        const Clock::time_point start = Clock::now();
        run();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double glBest = 1e30;
    double driverBest = 1e30;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double glMs = time([&] { gl.Frame(frame); });
        const double driverMs = time([&] { driver.Frame(frame); });
        ++frame;
        glBest = std::min(glBest, glMs);
        driverBest = std::min(driverBest, driverMs);
        ratios.push_back(driverMs / glMs);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["opengl_ms"] = glBest;
    state.counters["driver_ms"] = driverBest;
    state.counters["ratio_of_best"] = driverBest / glBest;
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    driver.FailOnErrors(state);
}

BENCHMARK(BM_OpenGlDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DriverBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DriverOverOpenGl)->Unit(benchmark::kMillisecond)->MinTime(6.0);

// The figure of the README: a frame of the driver's draws against the same frame in plain OpenGL
// that sets its transform the way the driver does, through a uniform buffer, so that the ratio
// shows the driver's own cost rather than the difference between two ways of feeding uniforms.
struct BothScenes {
    GlScene gl{GlUniforms::Block};
    DriverScene driver;
    int frame = 0;
};

BENCH_COMPARE([] {
    auto scenes = std::make_shared<BothScenes>();
    std::string error;
    if (!scenes->gl.Make(error) || !scenes->driver.Make(error)) throw std::runtime_error(error);
    for (int i = 0; i < 3; ++i) {
        scenes->gl.Frame(scenes->frame);
        scenes->driver.Frame(scenes->frame++);
    }
    return bench::Comparison{"driver_5000_draws/opengl_uniform_buffer",
                             {"driver", [scenes] { scenes->driver.Frame(scenes->frame++); }},
                             {"plain OpenGL", [scenes] { scenes->gl.Frame(scenes->frame++); }},
                             31};
});

// The same frame against plain OpenGL that draws with the very program the driver's device generated,
// its uniform buffers as the device filled them and the transform written where the device writes
// it: the same work per vertex and per pixel, so that what the ratio shows is the driver's own cost.
struct SameProgramScenes {
    DriverScene driver;
    std::unique_ptr<GlScene> gl;
    int frame = 0;
};

BENCH_COMPARE([] {
    auto scenes = std::make_shared<SameProgramScenes>();
    std::string error;
    if (!scenes->driver.Make(error)) throw std::runtime_error(error);
    scenes->driver.Frame(scenes->frame++);
    scenes->gl = std::make_unique<GlScene>(GlUniforms::DriverProgram, ReadDriverProgram());
    if (!scenes->gl->Make(error)) throw std::runtime_error(error);
    for (int i = 0; i < 3; ++i) {
        scenes->gl->Frame(scenes->frame);
        scenes->driver.Frame(scenes->frame++);
    }
    // Both drew the same frame last: a peer that draws anything else would not be the same work.
    const std::vector<std::uint8_t> drawn = scenes->driver.Pixels();
    if (drawn.empty() || drawn != scenes->gl->Pixels()) throw std::runtime_error("the peer draws another picture");
    return bench::Comparison{"driver_5000_draws/opengl_same_program",
                             {"driver", [scenes] { scenes->driver.Frame(scenes->frame++); }},
                             {"plain OpenGL", [scenes] { scenes->gl->Frame(scenes->frame++); }},
                             31};
});

}  // namespace
