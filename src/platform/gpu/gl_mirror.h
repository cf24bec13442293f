/// What OpenGL currently holds of the states the layer changes, so that each change reaches OpenGL
/// only when it differs. Internal to src/platform/gpu; every setter counts its OpenGL call.
///
/// The mirror starts by setting every state it tracks once, so that afterwards it and OpenGL agree.
/// Names that OpenGL frees are forgotten (`Forget...`), since OpenGL hands the same number out again.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gpu/gl_api.h"

namespace platform::gpu {

/// Texture unit the layer binds on while it fills textures, beyond the 16 of the samplers.
inline constexpr int kEditUnit = 16;
inline constexpr int kSamplerCount = 16;
inline constexpr int kAttribCount = 16;

struct GlStencilSide {
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint mask = 0xFF;
    GLenum fail = GL_KEEP;
    GLenum depthFail = GL_KEEP;
    GLenum pass = GL_KEEP;
    friend bool operator==(const GlStencilSide&, const GlStencilSide&) = default;
};

/// Where an attribute location reads and in what format. With separate vertex bindings the buffer,
/// the stride and the offset less `relativeOffset` belong to the binding point `binding`, which the
/// attributes of one vertex stream share; without them each location takes all of it itself.
struct GlAttrib {
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    std::uintptr_t offset = 0;
    GLuint binding = 0;
    GLuint relativeOffset = 0;
    friend bool operator==(const GlAttrib&, const GlAttrib&) = default;
};

/// The offsets within a vertex that every implementation with separate vertex bindings takes.
inline constexpr GLuint kMaxRelativeOffset = 2047;

/// Whether mirrors set up from now on feed attributes through separate vertex bindings where OpenGL
/// has them; true at start. Without them each attribute names its buffer in a call of its own, as on
/// contexts that lack them: turned off, that path runs on any context, for tests.
void AllowSeparateVertexBindings(bool allowed) noexcept;

class GlMirror {
public:
    /// Puts OpenGL into the mirror's starting state; the context must be current.
    void Init();

    void SetBlend(bool on);
    void SetBlendFunc(GLenum src, GLenum dst);
    void SetColorMask(std::uint8_t mask);
    void SetDepthTest(bool on);
    void SetDepthFunc(GLenum func);
    void SetDepthMask(bool on);
    void SetStencilTest(bool on);
    void SetStencil(const GlStencilSide& front, const GlStencilSide& back);
    void SetStencilWriteMask(GLuint mask);
    void SetCull(bool on, GLenum face);
    void SetPolygonMode(GLenum mode);
    void SetClipDistance(bool on);
    void SetMultisample(bool on);
    void SetScissor(bool on, const std::array<GLint, 4>& box);
    void SetViewport(const std::array<GLint, 4>& box);
    void SetDepthRange(float nearZ, float farZ);
    void UseProgram(GLuint program);
    void BindDrawFramebuffer(GLuint fbo);
    void BindReadFramebuffer(GLuint fbo);
    void BindTexture(int unit, GLenum target, GLuint name);
    /// Binds the texture on `kEditUnit` and makes that unit the active one, so that the texture calls
    /// that follow act on it whichever unit a draw left active.
    void BindTextureForEdit(GLenum target, GLuint name);
    void BindSampler(int unit, GLuint sampler);
    void BindArrayBuffer(GLuint buffer);
    /// The binding through which buffers are filled.
    void BindCopyWriteBuffer(GLuint buffer);
    void BindElementBuffer(GLuint buffer);
    void SetAttrib(int location, const GlAttrib& attrib);

    GLuint GetDrawFramebuffer() const { return m_drawFbo; }
    GLuint GetReadFramebuffer() const { return m_readFbo; }

    void ForgetTexture(GLuint name);
    void ForgetBuffer(GLuint name);
    void ForgetFramebuffer(GLuint name);
    void ForgetProgram(GLuint name);

private:
    void ActiveUnit(int unit);
    void BindVertexBuffer(GLuint binding, GLuint buffer, std::uintptr_t offset, GLsizei stride);

    bool m_blend = false;
    GLenum m_blendSrc = GL_ONE;
    GLenum m_blendDst = GL_ZERO;
    std::uint8_t m_colorMask = 0xF;
    bool m_depthTest = false;
    GLenum m_depthFunc = GL_LESS;
    bool m_depthMask = true;
    bool m_stencilTest = false;
    GlStencilSide m_front;
    GlStencilSide m_back;
    GLuint m_stencilWriteMask = 0xFF;
    bool m_cull = false;
    GLenum m_cullFace = GL_BACK;
    GLenum m_polygonMode = GL_FILL;
    bool m_clipDistance = false;
    bool m_multisample = true;
    bool m_scissor = false;
    std::array<GLint, 4> m_scissorBox{};
    std::array<GLint, 4> m_viewport{};
    float m_depthNear = 0;
    float m_depthFar = 1;
    GLuint m_program = 0;
    GLuint m_drawFbo = 0;
    GLuint m_readFbo = 0;
    int m_activeUnit = 0;
    std::array<GLuint, kEditUnit + 1> m_textures{};
    std::array<GLenum, kEditUnit + 1> m_textureTargets{};
    std::array<GLuint, kSamplerCount> m_samplers{};
    GLuint m_arrayBuffer = 0;
    GLuint m_copyWriteBuffer = 0;
    GLuint m_elementBuffer = 0;
    std::array<GlAttrib, kAttribCount> m_attribs{};
    /// Whether attributes take their format and their buffer in separate calls (OpenGL 4.3).
    bool m_separateBindings = false;
    struct VertexBinding {
        GLuint buffer = 0;
        std::uintptr_t offset = 0;
        GLsizei stride = 0;
    };
    std::array<VertexBinding, kAttribCount> m_bindings{};
};

}  // namespace platform::gpu
