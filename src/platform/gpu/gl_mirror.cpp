/*
 * Shadows OpenGL state in members and passes a change on only when it differs from the shadow.
 * Init brings both to a common start; after that the setters compare, store and call. A direct
 * OpenGL call that changes a tracked state would make the two disagree, and a later setter could
 * then wrongly skip its call. Vertex attributes take one of two paths chosen in Init: shared
 * binding points, or a glVertexAttribPointer call for each location. The Forget methods drop freed
 * names, so that a new object with the same number is not taken for the old one.
 */
#include "platform/gpu/gl_mirror.h"

#include <atomic>

namespace platform::gpu {

namespace {

// Init copies this into the mirror, which then keeps to one path. Switching midway would upset
// m_bindings, because glVertexAttribPointer also rewrites the binding point of its own location.
std::atomic<bool> g_separateBindingsAllowed{true};

void Toggle(GLenum cap, bool on) {
    if (on) {
        V3D_GL(glEnable(cap));
    } else {
        V3D_GL(glDisable(cap));
    }
}

/// The distance of an attribute's values packed one after the other, which a stride of 0 stands for.
GLsizei PackedStride(const GlAttrib& attrib) {
    if (attrib.size == GL_BGRA) return 4;
    return attrib.size * (attrib.type == GL_FLOAT ? 4 : 1);
}

}  // namespace

void AllowSeparateVertexBindings(bool allowed) noexcept {
    g_separateBindingsAllowed = allowed;
}

// The reset comes first, since the calls below read the fresh members. Where a call passes a
// literal instead, it has to match the member's default in the header: change one and the other
// must follow. The program, the bindings and the depth range are not set here and rest on the
// initial values of a context, so this belongs on one where they are untouched.
void GlMirror::Init() {
    *this = GlMirror{};
    // The version query needs the current context; 43 stands for OpenGL 4.3.
    m_separateBindings = g_separateBindingsAllowed &&
                         (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_vertex_attrib_binding"));
    V3D_GL(glDisable(GL_BLEND));
    V3D_GL(glBlendFunc(m_blendSrc, m_blendDst));
    V3D_GL(glBlendEquation(GL_FUNC_ADD));
    V3D_GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    V3D_GL(glDisable(GL_DEPTH_TEST));
    V3D_GL(glDepthFunc(m_depthFunc));
    V3D_GL(glDepthMask(GL_TRUE));
    V3D_GL(glDisable(GL_STENCIL_TEST));
    V3D_GL(glStencilFuncSeparate(GL_FRONT, m_front.func, m_front.ref, m_front.mask));
    V3D_GL(glStencilFuncSeparate(GL_BACK, m_back.func, m_back.ref, m_back.mask));
    V3D_GL(glStencilOpSeparate(GL_FRONT, m_front.fail, m_front.depthFail, m_front.pass));
    V3D_GL(glStencilOpSeparate(GL_BACK, m_back.fail, m_back.depthFail, m_back.pass));
    V3D_GL(glStencilMask(m_stencilWriteMask));
    V3D_GL(glDisable(GL_CULL_FACE));
    V3D_GL(glCullFace(m_cullFace));
    // Fixed once: clockwise on the final image is counter-clockwise in the frame buffers' coordinates,
    // whose row 0 is the image's top row.
    V3D_GL(glFrontFace(GL_CCW));
    V3D_GL(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
    V3D_GL(glDisable(GL_CLIP_DISTANCE0));
    V3D_GL(glEnable(GL_MULTISAMPLE));
    V3D_GL(glDisable(GL_SCISSOR_TEST));
    V3D_GL(glDisable(GL_DITHER));
    // Rows are packed without padding: OpenGL's default alignment of 4 would expect a row of five
    // one-byte pixels to take 8 bytes instead of 5. The mirror does not track the alignment, so
    // code that changes it has to put it back.
    V3D_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    V3D_GL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    V3D_GL(glActiveTexture(GL_TEXTURE0));
}

void GlMirror::SetBlend(bool on) {
    if (m_blend == on) return;
    m_blend = on;
    Toggle(GL_BLEND, on);
}

void GlMirror::SetBlendFunc(GLenum src, GLenum dst) {
    if (m_blendSrc == src && m_blendDst == dst) return;
    m_blendSrc = src;
    m_blendDst = dst;
    V3D_GL(glBlendFunc(src, dst));
}

// Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so 7 writes colour and leaves alpha
// alone. glClear obeys this mask too, as it does the depth and stencil write masks.
void GlMirror::SetColorMask(std::uint8_t mask) {
    if (m_colorMask == mask) return;
    m_colorMask = mask;
    V3D_GL(glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                       mask & 8 ? GL_TRUE : GL_FALSE));
}

void GlMirror::SetDepthTest(bool on) {
    if (m_depthTest == on) return;
    m_depthTest = on;
    Toggle(GL_DEPTH_TEST, on);
}

void GlMirror::SetDepthFunc(GLenum func) {
    if (m_depthFunc == func) return;
    m_depthFunc = func;
    V3D_GL(glDepthFunc(func));
}

void GlMirror::SetDepthMask(bool on) {
    if (m_depthMask == on) return;
    m_depthMask = on;
    V3D_GL(glDepthMask(on ? GL_TRUE : GL_FALSE));
}

void GlMirror::SetStencilTest(bool on) {
    if (m_stencilTest == on) return;
    m_stencilTest = on;
    Toggle(GL_STENCIL_TEST, on);
}

// Compares the test and the operations of each face separately, so a new reference value alone
// costs one call for that face. The shadow is replaced only after both comparisons.
void GlMirror::SetStencil(const GlStencilSide& front, const GlStencilSide& back) {
    auto apply = [](GLenum face, GlStencilSide& shadow, const GlStencilSide& side) {
        if (shadow.func != side.func || shadow.ref != side.ref || shadow.mask != side.mask) {
            V3D_GL(glStencilFuncSeparate(face, side.func, side.ref, side.mask));
        }
        if (shadow.fail != side.fail || shadow.depthFail != side.depthFail || shadow.pass != side.pass) {
            V3D_GL(glStencilOpSeparate(face, side.fail, side.depthFail, side.pass));
        }
        shadow = side;
    };
    apply(GL_FRONT, m_front, front);
    apply(GL_BACK, m_back, back);
}

void GlMirror::SetStencilWriteMask(GLuint mask) {
    if (m_stencilWriteMask == mask) return;
    m_stencilWriteMask = mask;
    V3D_GL(glStencilMask(mask));
}

// While culling is off the face is neither sent nor stored, so m_cullFace keeps what OpenGL last
// received. After off with GL_FRONT, turning it on with GL_FRONT still sees the old GL_BACK and
// sends the change.
void GlMirror::SetCull(bool on, GLenum face) {
    if (m_cull != on) {
        m_cull = on;
        Toggle(GL_CULL_FACE, on);
    }
    if (on && m_cullFace != face) {
        m_cullFace = face;
        V3D_GL(glCullFace(face));
    }
}

void GlMirror::SetPolygonMode(GLenum mode) {
    if (m_polygonMode == mode) return;
    m_polygonMode = mode;
    V3D_GL(glPolygonMode(GL_FRONT_AND_BACK, mode));
}

void GlMirror::SetClipDistance(bool on) {
    if (m_clipDistance == on) return;
    m_clipDistance = on;
    Toggle(GL_CLIP_DISTANCE0, on);
}

void GlMirror::SetMultisample(bool on) {
    if (m_multisample == on) return;
    m_multisample = on;
    Toggle(GL_MULTISAMPLE, on);
}

void GlMirror::SetScissor(bool on, const std::array<GLint, 4>& box) {
    if (m_scissor != on) {
        m_scissor = on;
        Toggle(GL_SCISSOR_TEST, on);
    }
    // As with the cull face, a box given while the test is off is ignored, and the shadow stays at
    // the last box sent.
    if (on && m_scissorBox != box) {
        m_scissorBox = box;
        V3D_GL(glScissor(box[0], box[1], box[2], box[3]));
    }
}

void GlMirror::SetViewport(const std::array<GLint, 4>& box) {
    if (m_viewport == box) return;
    m_viewport = box;
    V3D_GL(glViewport(box[0], box[1], box[2], box[3]));
}

void GlMirror::SetDepthRange(float nearZ, float farZ) {
    if (m_depthNear == nearZ && m_depthFar == farZ) return;
    m_depthNear = nearZ;
    m_depthFar = farZ;
    V3D_GL(glDepthRange(nearZ, farZ));
}

void GlMirror::UseProgram(GLuint program) {
    if (m_program == program) return;
    m_program = program;
    V3D_GL(glUseProgram(program));
}

void GlMirror::BindDrawFramebuffer(GLuint fbo) {
    if (m_drawFbo == fbo) return;
    m_drawFbo = fbo;
    V3D_GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo));
}

void GlMirror::BindReadFramebuffer(GLuint fbo) {
    if (m_readFbo == fbo) return;
    m_readFbo = fbo;
    V3D_GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo));
}

void GlMirror::ActiveUnit(int unit) {
    if (m_activeUnit == unit) return;
    m_activeUnit = unit;
    V3D_GL(glActiveTexture(GL_TEXTURE0 + unit));
}

// Takes units 0 to kEditUnit without a check. When the binding already matches it returns without
// touching the active unit, so a caller that goes on to edit the texture cannot rely on that unit
// being active.
void GlMirror::BindTexture(int unit, GLenum target, GLuint name) {
    GLuint& bound = m_textures[unit];
    GLenum& boundTarget = m_textureTargets[unit];
    // For name 0 the target does not matter: the shadow says that the unit already holds nothing.
    if (bound == name && (name == 0 || boundTarget == target)) return;
    ActiveUnit(unit);
    if (bound != 0 && boundTarget != target) {
        // A unit holds one name per target: leave nothing of the old kind behind.
        V3D_GL(glBindTexture(boundTarget, 0));
    }
    V3D_GL(glBindTexture(target, name));
    bound = name;
    boundTarget = target;
}

void GlMirror::BindTextureForEdit(GLenum target, GLuint name) {
    BindTexture(kEditUnit, target, name);
    // Needed although BindTexture selects units itself: it returns early when the texture is
    // already bound here, and another unit may be active by then.
    ActiveUnit(kEditUnit);
}

void GlMirror::BindSampler(int unit, GLuint sampler) {
    if (m_samplers[unit] == sampler) return;
    m_samplers[unit] = sampler;
    V3D_GL(glBindSampler(unit, sampler));
}

void GlMirror::BindArrayBuffer(GLuint buffer) {
    if (m_arrayBuffer == buffer) return;
    m_arrayBuffer = buffer;
    V3D_GL(glBindBuffer(GL_ARRAY_BUFFER, buffer));
}

void GlMirror::BindCopyWriteBuffer(GLuint buffer) {
    if (m_copyWriteBuffer == buffer) return;
    m_copyWriteBuffer = buffer;
    V3D_GL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer));
}

// This binding belongs to the bound vertex array object, as the attributes do, so the shadow holds
// only while the same one stays bound.
void GlMirror::BindElementBuffer(GLuint buffer) {
    if (m_elementBuffer == buffer) return;
    m_elementBuffer = buffer;
    V3D_GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer));
}

void GlMirror::SetAttrib(int location, const GlAttrib& attrib) {
    GlAttrib& shadow = m_attribs[location];
    // A binding point another location shares may have moved on since: only its own check settles it.
    if (shadow == attrib && !(m_separateBindings && attrib.enabled)) return;
    // Only the flag is recorded; the other fields of the request are dropped. Enabling the
    // location again sends the whole format anew, because formatChanged is also true for a
    // disabled shadow.
    if (!attrib.enabled) {
        if (shadow.enabled) V3D_GL(glDisableVertexAttribArray(location));
        shadow.enabled = false;
        return;
    }
    if (!shadow.enabled) V3D_GL(glEnableVertexAttribArray(location));
    const bool formatChanged = shadow.size != attrib.size || shadow.type != attrib.type ||
                               shadow.normalized != attrib.normalized || !shadow.enabled;
    if (m_separateBindings) {
        // The attributes of a stream read through its binding point, so that a draw from another
        // buffer of the same layout changes only the point: one call for all of them.
        if (formatChanged || shadow.relativeOffset != attrib.relativeOffset) {
            V3D_GL(glVertexAttribFormat(location, attrib.size, attrib.type, attrib.normalized, attrib.relativeOffset));
        }
        if (!shadow.enabled || shadow.binding != attrib.binding)
            V3D_GL(glVertexAttribBinding(location, attrib.binding));
        // The binding point takes the part of the offset that its attributes share: offsets 44 and
        // 52 with relative offsets 12 and 20 both give 32, so the second attribute makes no call.
        // Attributes on one point therefore have to agree on buffer, base and stride, and offset
        // must not be below relativeOffset. A stride of 0 is replaced, since glBindVertexBuffer
        // takes it as no advance at all, unlike glVertexAttribPointer.
        BindVertexBuffer(attrib.binding, attrib.buffer, attrib.offset - attrib.relativeOffset,
                         attrib.stride != 0 ? attrib.stride : PackedStride(attrib));
    } else if (formatChanged || shadow.buffer != attrib.buffer || shadow.stride != attrib.stride ||
               shadow.offset != attrib.offset) {
        // glVertexAttribPointer takes its buffer from GL_ARRAY_BUFFER at the time of the call, so
        // the bind has to come first.
        BindArrayBuffer(attrib.buffer);
        V3D_GL(glVertexAttribPointer(location, attrib.size, attrib.type, attrib.normalized, attrib.stride,
                                     reinterpret_cast<const void*>(attrib.offset)));
    }
    // Stored last, since the comparisons above need the old values, the enabled flag among them.
    shadow = attrib;
}

void GlMirror::BindVertexBuffer(GLuint binding, GLuint buffer, std::uintptr_t offset, GLsizei stride) {
    VertexBinding& shadow = m_bindings[binding];
    if (shadow.buffer == buffer && shadow.offset == offset && shadow.stride == stride) return;
    shadow = {buffer, offset, stride};
    V3D_GL(glBindVertexBuffer(binding, buffer, static_cast<GLintptr>(offset), stride));
}

// Deleting a texture resets its bindings in the current context to 0, and the shadow follows. The
// target may stay, as BindTexture looks at the old target only for a name other than 0.
void GlMirror::ForgetTexture(GLuint name) {
    for (auto& t : m_textures) {
        if (t == name) t = 0;
    }
}

void GlMirror::ForgetBuffer(GLuint name) {
    // Deletion returns these three bindings to 0 in OpenGL, unlike the attribute arrays below.
    if (m_arrayBuffer == name) m_arrayBuffer = 0;
    if (m_copyWriteBuffer == name) m_copyWriteBuffer = 0;
    if (m_elementBuffer == name) m_elementBuffer = 0;
    for (auto& a : m_attribs) {
        // OpenGL keeps the storage of a deleted buffer an enabled array still points at; respecify it.
        if (a.buffer == name) a = GlAttrib{.enabled = a.enabled, .buffer = ~0u};
    }
    for (auto& b : m_bindings) {
        // The name ~0u stands for no real buffer, so the next BindVertexBuffer on this point
        // reaches OpenGL even if a new buffer has the freed number, offset and stride.
        if (b.buffer == name) b = VertexBinding{.buffer = ~0u};
    }
}

// OpenGL falls back to framebuffer 0 when a bound one is deleted, so the shadows do the same.
void GlMirror::ForgetFramebuffer(GLuint name) {
    if (m_drawFbo == name) m_drawFbo = 0;
    if (m_readFbo == name) m_readFbo = 0;
}

void GlMirror::ForgetProgram(GLuint name) {
    // Changes only the shadow: the next UseProgram with a name other than 0 reaches OpenGL, even
    // when that name is the freed number given out again.
    if (m_program == name) m_program = 0;
}

}  // namespace platform::gpu
