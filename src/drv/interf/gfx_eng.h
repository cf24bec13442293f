/// The graphics driver: the only road from the engine to the graphics hardware. The renderer, the shader
/// modules, the quad batches, the overlays and the game draw through one `v3d_CDrvGfxEng`, made by a
/// `v3d_CDrvGfxMgr` (drv/interf/gfx_mgr.h).
///
/// The interface is stateful and immediate: render states, transforms, fog, clip plane, material and
/// lights are set one call at a time and persist across frames until changed; then a draw record goes to
/// `Paint`. After a lost device is restored, or after `SetMode`, the driver re-issues every state itself.
///
/// Ownership: textures, programs, batches and visibility tests live inside the driver, named by small
/// integer ids from 1 up, 0 meaning none; they stay valid until destroyed or until `Shutdown`, which (like
/// the destructor) releases them all. Callers own every record they pass, and the driver reads it only
/// during the call. Bitmaps handed out carry one reference for the caller.
///
/// Spaces and units: matrices are `v3d_CUtilMat4x4<float>` acting on column vectors (see the conventions
/// in docs/architecture.md); viewports are fractions 0 to 1 of the current target from its top left;
/// extents are pixels; colours are linear floats 0 to 1.
///
/// Failure: no operation throws for a failed device call; device errors go to the message handler given
/// to the manager's `Init`, and the driver goes on. Ids never assigned, or destroyed, are ignored and
/// answer the neutral result (0, null, false), except the two visibility-test queries, which answer true
/// (visible). Called from the main thread only; nothing locks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_draw_rec.h"
#include "drv/interf/gfx_light.h"
#include "drv/interf/gfx_stats.h"
#include "drv/interf/gfx_types.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"

class v3d_CDrvVideo;
class v3d_CUtilBitmap;
class v3d_CUtilNotifyStore;
class v3d_CUtilQlmChunk;
class v3d_CUtilStrBuf;
class v3d_CUtilStream;

/// One frame of a video texture open for writing: `height` rows of `width` 32-bit pixels whose memory
/// order is blue, green, red, alpha, `pitch` bytes apart.
struct v3d_SDrvVideoFrame {
    void* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

/// What the device side of a video texture holds: none yet, pixels of another format, or 32-bit
/// blue, green, red, alpha pixels, which a video can write.
enum class v3d_DrvVideoFrameKind { None, Other, Bgra32 };

class v3d_CDrvGfxEng : public v3d_CCompObj {
public:
    ~v3d_CDrvGfxEng() override;

    /// Releases every device object, the program environment and the window hooks; the object stays
    /// alive but unusable.
    virtual void Shutdown() = 0;

    // Description and capabilities

    /// Appends a one-line description of the driver.
    virtual void GetDesc(v3d_CUtilStrBuf& out) = 0;
    /// Appends the device-creation flags as words, each followed by a blank.
    virtual void GetDescFlags(v3d_CUtilStrBuf& out) = 0;
    /// Executes a driver command given as text; unknown commands are ignored.
    virtual void Command(std::string_view text) = 0;
    virtual v3d_DrvGfxCap GetCapFlags() = 0;
    /// Tests one named capability, as written after "cap:" in a capability expression.
    virtual bool TestCap(std::string_view name) = 0;
    /// Applies a display mode (width, height, colour bits and frequency go to the window context; display
    /// is not used, callers pass 0), resets the device with the multisample level clamped to what it
    /// offers (0 or less: none) and begins the first scene; false when the device cannot be reset.
    virtual bool SetMode(int display, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                         int multisample) = 0;
    /// The statistics the drawing adds to, which the caller may zero; null when the driver keeps none.
    virtual v3d_CDrvGfxStats* GetInfo() = 0;
    /// Texture samplers usable at once.
    virtual int GetSamplerCount() = 0;
    virtual int GetStencilBits() = 0;

    // Textures

    /// An empty texture; the name is used in messages only. Rect with Mipmap is reported and refused.
    virtual int CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) = 0;
    /// A texture from the image file the stream delivers; 0 when none could be made.
    virtual int CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) = 0;
    /// A texture that the video writes into as it plays.
    virtual int CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) = 0;
    /// A texture from raw data named by an identifier; drivers that do not support it answer 0.
    virtual int CreateTexRaw(const v3d_CUtilStr& identifier) = 0;
    /// A copy of the texture's pixels; part is handed to the texture unchanged (callers pass 0).
    virtual v3d_CUtilPtr<v3d_CUtilBitmap> GetTexBitmap(int id, int part) = 0;
    /// Samples the rectangle of the last image this driver presented into out, whose size fixes the
    /// output: pixels of that image from its top left (the back-buffer size of `GetScreenSize`), never
    /// the desktop around a window nor other windows over it; nearest sampling, row j and column i taken
    /// from y + trunc(j * height / out height) and x + trunc(i * width / out width), clamped to the image;
    /// bytes red, green, blue, 255. Valid at any point of a frame, between targets and with a target
    /// begun alike: what has been drawn since the last present does not enter. False, with out
    /// unchanged, before the first present and when unavailable, as in this base.
    virtual bool GetScreenshot(v3d_CUtilBitmap& out, int x, int y, int width, int height);
    virtual void DestroyTex(int id) = 0;
    /// Binds the texture, or unbinds the stage for 0.
    virtual void SetTex(int stage, int id) = 0;
    /// Unbinds every stage from firstStage to the last sampler.
    virtual void ResetTex(int firstStage) = 0;
    /// Rounds and clamps requested extents to what the device supports for such textures.
    virtual void AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) = 0;
    /// Writes pixels (32-bit, as `v3d_CUtilBitmap` holds them, row by row from the top) into a face (-1
    /// for textures that are not cubes) and mip level (-1 or less: the top) of an existing texture.
    virtual void UpdateTex(int id, int face, int level, int width, int height, int depth,
                           std::span<const std::uint32_t> pixels) = 0;
    /// All 0 for an id that names no texture.
    virtual void GetTexExtent(int id, int& width, int& height, int& depth) = 0;

    // Programs

    /// A shader program from its description chunk. The program exists even when it failed to compile
    /// (`IsProgValid`). The driver may add the files the program depends on to the change store.
    virtual int CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc,
                           v3d_CUtilNotifyStore* changes = nullptr) = 0;
    /// Ids below 1 are ignored.
    virtual void DestroyProg(int id) = 0;
    virtual bool IsProgValid(int id) = 0;
    /// The vertex part's answer for a program with one; otherwise whether fixed-function blending takes
    /// more than three matrices. Bit 0 clear asks the renderer for processor-skinned geometry.
    virtual int GetProgVertFlag(int id) = 0;
    /// Replaces the global program parameters by a copy; empty clears them.
    virtual void SetProgParam(std::span<const v3d_CUtilVec4<float>> values) = 0;

    // Frames and targets

    /// Size of the back buffer in pixels.
    virtual void GetScreenSize(int& width, int& height) = 0;
    virtual int GetColorBits() = 0;
    /// Ends the scene, presents, restores a lost device and begins the next scene.
    virtual void EndRender() = 0;
    /// False in this base.
    virtual bool IsDeviceLost();
    /// False in this base.
    virtual bool IsMultisampled();
    /// Whether the adapter was flagged for a chip workaround; false in this base.
    virtual bool NeedsChipWorkaround();
    /// The PCI vendor id of the first adapter, for choices that depend on the maker; 0 when unknown
    /// (in this base, and without a graphics object).
    virtual std::uint32_t GetAdapterVendor();
    /// A texture of one level, width by height, that the game's video player writes its frames into,
    /// stored under a new id (the answer); 0 in this base and without a device.
    virtual int CreateSpecialVideoTex(const v3d_CUtilStr& name, int width, int height);
    /// What the device side of the video texture of the id holds; None in this base and for an id
    /// that names no video texture.
    virtual v3d_DrvVideoFrameKind GetVideoFrameKind(int id);
    /// Opens the top level of the video texture of the id for writing one frame. False, with nothing
    /// to unlock, when its pixels are not `v3d_DrvVideoFrameKind::Bgra32` or the lock fails; false in
    /// this base.
    virtual bool LockVideoFrame(int id, v3d_SDrvVideoFrame& out);
    /// Ends the writing that a successful `LockVideoFrame` of the id opened; nothing in this base.
    virtual void UnlockVideoFrame(int id);
    /// Size of the current render target, to which viewports are relative.
    virtual void GetTargetSize(int& width, int& height) = 0;
    /// Makes the main target current again and adapts the back buffer to the window's client size.
    virtual void UpdateClientSize(int target) = 0;
    virtual void EndTarget() = 0;
    /// Starts rendering into the textures; an empty list does nothing. The target size becomes width by
    /// height and the viewport the whole target.
    virtual void BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) = 0;
    /// A second end of rendering into a texture, which drivers treat as `EndTarget`.
    virtual void EndTargetAlt() = 0;
    /// Copies the whole current target into the top level of the texture; nothing without one.
    virtual void CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) = 0;
    /// Asks the window context to store a screenshot file now.
    virtual void StoreNextScreenshot() = 0;

    // Keeping the state

    /// Keeps every state a caller can set (render states, sampler and stage settings, transforms,
    /// material, lights, fog, clip plane, bound textures, program parameters, viewport), so that a
    /// drawer coming in the middle of another's render can put that render's state back with
    /// `RestoreState`. Pairs nest: only the outermost pair keeps and puts back. Render targets are not
    /// part of it. Nothing in this base.
    virtual void SaveState();
    /// Puts back what the outermost `SaveState` kept; nothing without one.
    virtual void RestoreState();

    // Render states

    /// Fractions 0 to 1 of the current target, from its top left.
    virtual void SetViewport(float left, float top, float right, float bottom) = 0;
    virtual void SetDepthRange(float minZ, float maxZ) = 0;
    /// Clears the whole target. A colour whose first component, a depth or a stencil at or below
    /// v3d_DrvGfxClearKeep leaves that buffer alone. First resets viewport (0, 0, 1, 1), depth range
    /// (0, 1), depth writes on, alpha writes off, blending (One, Zero) and stencil off.
    virtual void Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) = 0;
    virtual void SetCullMode(v3d_DrvGfxCull mode) = 0;
    virtual void SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) = 0;
    virtual void SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) = 0;
    virtual void SetDepthFunc(v3d_DrvGfxCompare compare) = 0;
    virtual void SetDepthWrite(bool on) = 0;
    /// Whether alpha is written; colour channels are always written.
    virtual void SetAlphaWrite(bool on) = 0;
    virtual void SetDepthTest(bool on) = 0;
    /// Front function Always with three Keep front operations switches stencil off whatever the back
    /// settings; different front and back settings use two-sided stencil where available.
    virtual void SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc,
                            int writeMask, v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail,
                            v3d_DrvGfxStencilOp frontPass, v3d_DrvGfxStencilOp backFail,
                            v3d_DrvGfxStencilOp backDepthFail, v3d_DrvGfxStencilOp backPass) = 0;
    /// ref from 0 to 1; Always switches the test off.
    virtual void SetAlphaTest(v3d_DrvGfxCompare compare, float ref) = 0;
    /// (One, Zero) switches blending off.
    virtual void SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) = 0;
    virtual void SetFillMode(v3d_DrvGfxFill mode) = 0;
    /// The paint pass's line width or point size; drivers may ignore it.
    virtual void SetPaintExt(float ext) = 0;
    /// Three eye values of the lighting and pass set-up; drivers may ignore them.
    virtual void SetEyeValues(const v3d_CUtilVec3<float>& values) = 0;
    /// The depth bias of the following draws: the view's base value plus the pass's "depth_bias".
    virtual void SetDepthBias(int bias) = 0;

    // Visibility tests

    /// Starts a test around the following draws; nothing when tests are unavailable.
    virtual void BeginVisibTest() = 0;
    /// The id of the test just ended; 0 when none runs or tests are unavailable.
    virtual int EndVisibTest() = 0;
    /// Lets the test progress without waiting; true also for unknown ids and without tests.
    virtual bool PollVisibTest(int id) = 0;
    /// Frees the test; true when any pixel passed, when no result is available, for unknown ids and
    /// without tests.
    virtual bool GetVisibTestResult(int id, bool flush) = 0;

    // Fog, transforms, clipping, lights, material

    /// Fog off; its density is forgotten.
    virtual void ClearFog() = 0;
    /// Allows or suppresses fog without forgetting its parameters; nothing in this base.
    virtual void EnableFog(bool on);
    /// Exponential fog.
    virtual void SetFog(float density, const v3d_CUtilVec3<float>& colour) = 0;
    virtual void SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) = 0;
    /// `SetTransf` with the identity.
    virtual void ResetTransf(v3d_DrvGfxTransf kind, int index) = 0;
    /// One user clip plane; all four components zero switch clipping off.
    virtual void SetClipPlane(const v3d_CUtilVec4<float>& plane) = 0;
    /// Fixed-function lighting off.
    virtual void ClearLights() = 0;
    /// Lighting on with up to the device's number of lights, the first ones of the list.
    virtual void SetLights(std::span<const v3d_CDrvGfxLight> lights) = 0;
    /// alpha is the fourth component of the ambient and diffuse colours.
    virtual void SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                             const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission,
                             float specularPower, float alpha) = 0;
    /// The colour put into all four material colours (specular power 0) where the driver draws without
    /// the paint's material.
    virtual void SetMaterialColor(const v3d_CUtilVec4<float>& colour) = 0;

    // Drawing

    /// Largest usable vertex index and primitive count of one draw.
    virtual void GetPrimLimits(int& maxIndex, int& maxPrimitives) = 0;
    /// Prepares the record as a driver-side batch for repeated drawing; 0 when not possible.
    virtual int CreateBatch(const v3d_CDrvGfxDrawRec& rec) = 0;
    virtual void DestroyBatch(int id) = 0;
    virtual bool IsBatchValid(int id) = 0;
    /// With a batch id draws the batch (rec may be null or add per-draw settings); otherwise draws the
    /// record's arrays. A record without indices draws nothing.
    virtual void Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) = 0;
};
