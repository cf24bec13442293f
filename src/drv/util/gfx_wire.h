/// The wireframe decorator: a graphics driver around another (its target) that passes every call on
/// and can add a wireframe overlay, or show the scene as wireframe only.
///
/// For every indexed draw with three-float positions and 32-bit indices it keeps a copy of the
/// positions and indices, with the viewport and the projection and view matrices set when the draw was
/// made; just before the render target changes (`EndTarget`, `BeginTarget`, `EndTargetAlt`) it draws
/// all copies again as white lines, with depth testing, blending, fog, lighting and textures out of the
/// way, and forgets them. Draws after the last target change of a frame are drawn at the first change
/// of a later one. A draw whose positions or indices are missing, or whose ranges leave its arrays,
/// gets no copy and is drawn only normally.
///
/// Commands (whole text, after the target has seen it): "normal_off", "normal_on", "normal_toggle"
/// switch the normal drawing, "wire_off", "wire_on", "wire_toggle" the overlay; both start on.
/// Deviations from forwarding: `SetMode` answers true, `GetTexBitmap` null, the device queries false,
/// and `EnableFog` does nothing, none of them forwarded; batches are refused (`CreateBatch` answers 0),
/// so callers draw records. The decorator holds its target counted and every copy on its own memory
/// stack, freed at once per overlay pass; construction without a target throws
/// "drv/util/drv_util_gfxwire.no_target". Main thread only.
#pragma once

#include "drv/interf/gfx_eng.h"
#include "util/base/ptr.h"
#include "util/math/mat4x4.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CDrvUtilGfxWire final : public v3d_CDrvGfxEng {
public:
    explicit v3d_CDrvUtilGfxWire(v3d_CDrvGfxEng* target);
    ~v3d_CDrvUtilGfxWire() override;

    v3d_CDrvGfxEng* GetTarget() const noexcept { return m_target.Get(); }
    bool IsNormalOn() const noexcept { return m_normal; }
    bool IsWireOn() const noexcept { return m_wire; }
    /// Draws waiting for the next overlay pass.
    int GetQueuedCount() const noexcept { return m_queue.GetCount(); }

    void Shutdown() override;
    void GetDesc(v3d_CUtilStrBuf& out) override;
    void GetDescFlags(v3d_CUtilStrBuf& out) override;
    void Command(std::string_view text) override;
    v3d_DrvGfxCap GetCapFlags() override;
    bool TestCap(std::string_view name) override;
    bool SetMode(int display, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                 int multisample) override;
    v3d_CDrvGfxStats* GetInfo() override;
    int GetSamplerCount() override;
    int GetStencilBits() override;
    int CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) override;
    int CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) override;
    int CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) override;
    int CreateTexRaw(const v3d_CUtilStr& identifier) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> GetTexBitmap(int id, int part) override;
    bool GetScreenshot(v3d_CUtilBitmap& out, int x, int y, int width, int height) override;
    void DestroyTex(int id) override;
    void SetTex(int stage, int id) override;
    void ResetTex(int firstStage) override;
    void AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) override;
    void UpdateTex(int id, int face, int level, int width, int height, int depth,
                   std::span<const std::uint32_t> pixels) override;
    void GetTexExtent(int id, int& width, int& height, int& depth) override;
    int CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) override;
    void DestroyProg(int id) override;
    bool IsProgValid(int id) override;
    int GetProgVertFlag(int id) override;
    void SetProgParam(std::span<const v3d_CUtilVec4<float>> values) override;
    void GetScreenSize(int& width, int& height) override;
    int GetColorBits() override;
    void EndRender() override;
    bool IsDeviceLost() override;
    bool IsMultisampled() override;
    bool NeedsChipWorkaround() override;
    void GetTargetSize(int& width, int& height) override;
    void UpdateClientSize(int target) override;
    void EndTarget() override;
    void BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) override;
    void EndTargetAlt() override;
    void CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) override;
    void StoreNextScreenshot() override;
    void SaveState() override;
    void RestoreState() override;
    void SetViewport(float left, float top, float right, float bottom) override;
    void SetDepthRange(float minZ, float maxZ) override;
    void Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) override;
    void SetCullMode(v3d_DrvGfxCull mode) override;
    void SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) override;
    void SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) override;
    void SetDepthFunc(v3d_DrvGfxCompare compare) override;
    void SetDepthWrite(bool on) override;
    void SetAlphaWrite(bool on) override;
    void SetDepthTest(bool on) override;
    void SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc, int writeMask,
                    v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail, v3d_DrvGfxStencilOp frontPass,
                    v3d_DrvGfxStencilOp backFail, v3d_DrvGfxStencilOp backDepthFail,
                    v3d_DrvGfxStencilOp backPass) override;
    void SetAlphaTest(v3d_DrvGfxCompare compare, float ref) override;
    void SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) override;
    void SetFillMode(v3d_DrvGfxFill mode) override;
    void SetPaintExt(float ext) override;
    void SetEyeValues(const v3d_CUtilVec3<float>& values) override;
    void SetDepthBias(int bias) override;
    void BeginVisibTest() override;
    int EndVisibTest() override;
    bool PollVisibTest(int id) override;
    bool GetVisibTestResult(int id, bool flush) override;
    void ClearFog() override;
    void EnableFog(bool on) override;
    void SetFog(float density, const v3d_CUtilVec3<float>& colour) override;
    void SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) override;
    void ResetTransf(v3d_DrvGfxTransf kind, int index) override;
    void SetClipPlane(const v3d_CUtilVec4<float>& plane) override;
    void ClearLights() override;
    void SetLights(std::span<const v3d_CDrvGfxLight> lights) override;
    void SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                     const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission, float specularPower,
                     float alpha) override;
    void SetMaterialColor(const v3d_CUtilVec4<float>& colour) override;
    void GetPrimLimits(int& maxIndex, int& maxPrimitives) override;
    int CreateBatch(const v3d_CDrvGfxDrawRec& rec) override;
    void DestroyBatch(int id) override;
    bool IsBatchValid(int id) override;
    void Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) override;

private:
    /// The viewport as `SetViewport` takes it.
    struct Viewport {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;

        bool operator==(const Viewport&) const = default;
    };

    /// One queued copy and the state it was drawn with; lives on the own memory stack.
    struct Entry {
        Viewport viewport;
        v3d_CUtilMat4x4<float> projection;
        v3d_CUtilMat4x4<float> view;
        const v3d_CDrvGfxDrawRec* rec;
    };

    void Queue(const v3d_CDrvGfxDrawRec& rec);
    void DrawWirePass();
    void SetWireState(v3d_CDrvGfxEng& target);
    void StartQueue();

    v3d_CUtilPtr<v3d_CDrvGfxEng> m_target;
    bool m_normal = true;
    bool m_wire = true;
    Viewport m_viewport;
    v3d_CUtilMat4x4<float> m_projection;
    v3d_CUtilMat4x4<float> m_view;
    v3d_CUtilPtr<v3d_CUtilMemStackStd> m_memStack;
    v3d_CUtilMemStackArray<Entry*> m_queue;
};
