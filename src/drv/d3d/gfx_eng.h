/// The Direct3D 9 graphics driver (`v3d_CDrvGfxEng`, drv/interf/gfx_eng.h) on the graphics device layer
/// (platform/gpu/d3d9.h), made by the manager "drv_d3d.gfxmgr" (drv/d3d/gfx_mgr.h).
///
/// Construction makes everything: it asks the window context for the window, picks the first adapter
/// that offers a mode, makes the device for the requested mode (or, failing that, for 1024 by 768 at 32
/// bits) and re-issues every device state. When no adapter offers a mode, or no device can be made,
/// construction shows a box and ends the process with exit code 1 after flushing the log: the program
/// cannot run without its device. A context that is not a window context is reported; the engine then
/// has no device and every operation does what it does without one.
///
/// States: every render, sampler and texture-stage state the engine sets is shadowed
/// (drv/d3d/eng_records.h) and reaches the device only when it changes; transforms, the material and
/// the lights are recorded and sent by the drawing operations. A device reset (mode change, lost
/// device, new client size) re-issues every state itself (`ResetDeviceState`), and ids of textures,
/// programs, batches and tests stay valid through it. `SaveState` keeps the device's states in a state
/// block (platform/gpu/state_block.h) beside copies of the shadows and records, and `RestoreState`
/// puts both back, so that they agree again; a reset in between drops what was kept.
///
/// Frames: the device is inside a scene between `EndRender` calls. Each present hands a copy of the
/// frame to the window, for screenshots; `GetScreenshot` samples that last presented frame.
///
/// Ownership: the engine holds counted references to its environment, the window context, its device
/// objects and every resource it hands out ids for; `Shutdown` (also run by the destructor) releases
/// them all. Device failures are reported through the guarded call (drv/d3d/dx_call.h) and never
/// thrown. Main thread only.
///
/// The operations are spread over files by concern: gfx_eng.cpp (life, frames, targets),
/// gfx_eng_create.cpp (device creation), gfx_eng_reissue.cpp (state re-issue), gfx_eng_states.cpp
/// (render states and transforms), gfx_eng_stages.cpp (texture stages, lighting, material),
/// gfx_eng_desc.cpp (description, commands, queries), gfx_eng_visib.cpp (visibility tests and small
/// operations), d3d_tex.cpp and d3d_res.cpp (textures and resource ids), d3d_paint.cpp (drawing).
#pragma once

#include <span>
#include <string_view>

#include "drv/d3d/dx_call.h"
#include "drv/d3d/dx_com.h"
#include "drv/d3d/eng_records.h"
#include "drv/d3d/param.h"
#include "drv/interf/ctx.h"
#include "drv/interf/gfx_eng.h"
#include "platform/gpu/d3d9.h"
#include "platform/gpu/state_block.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvD3dEnumAdapter;
struct v3d_CDrvD3dBoneList;
struct v3d_CDrvD3dGroups;
struct v3d_CDrvD3dProgDraw;
class v3d_CDrvResMgr;
class v3d_CUtilMemStack;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

inline constexpr v3d_UtilMsgDef kDrvD3dWrongContext{"drv_imp/directx/drv_d3d.wrong_context",
                                                    "[0:]Direct3D: No Win32 context."};
inline constexpr v3d_UtilMsgDef kDrvD3dNoAdapter{"drv/imp/directx/drv_d3d_eng.no_adapter_found",
                                                 "[0:]No Direct3D adapter found."};
inline constexpr v3d_UtilMsgDef kDrvD3dCreateD3d{"drv_imp/directx/drv_d3d.created3d.",
                                                 "[0:]Direct3D: Cannot create Direct3D object."};
inline constexpr v3d_UtilMsgDef kDrvD3dDeviceCaps{"drv_imp/directx/drv_d3d.device_caps.",
                                                  "[0:]Direct3D: DeviceCaps=0x[1]."};
// The sampler counts and the vertex shader capability share one key (see kDrvD3dVertexCap); the texts
// tell them apart.
inline constexpr v3d_UtilMsgDef kDrvD3dSamplerCount{"drv_imp/directx/drv_d3d.vertexshader",
                                                    "[0:]Direct3D: [1] SamplerCt and [2] TexCoordCt."};
inline constexpr v3d_UtilMsgDef kDrvD3dNeedSoftware{
    "drv_imp/directx/drv_d3d.need_software",
    "[0:]Direct3D:  \"[1]\" does not support hardware acceleration. You only can use software renderer. "};
inline constexpr v3d_UtilMsgDef kDrvD3dVertexCap{"drv_imp/directx/drv_d3d.vertexshader",
                                                 "[0:]Direct3D: Vertex shader capability '[1]'."};
inline constexpr v3d_UtilMsgDef kDrvD3dPixelCap{"drv_imp/directx/drv_d3d.pixexshader",
                                                "[0:]Direct3D: Pixel shader capability '[1]'."};
inline constexpr v3d_UtilMsgDef kDrvD3dAlphakey{"drv_imp/directx/drv_d3d.dxinfo.",
                                                "[0:]Direct3D: Alphakeying workaround enabled."};

/// The texts of the two boxes before the process ends, and their caption.
inline constexpr const char* kDrvD3dAbortCaption = "Velmora";
inline constexpr const char* kDrvD3dNoModes = "No usefull screenmodes found or not correct DirectX version. Aborting.";
inline constexpr const char* kDrvD3dNoDevice = "Failed to initialize Direct3D. Aborting.";

/// How construction ends the process when the driver cannot run: shows the box and exits with code
/// 1. Tests replace it; a replacement that returns leaves the engine without a device.
using v3d_DrvD3dAbortFn = void (*)(v3d_CUtilMsgHandler* handler, const char* text);
void v3d_DrvD3dSetAbort(v3d_DrvD3dAbortFn abort);

class v3d_CDrvD3dGfxEng : public v3d_CDrvGfxEng {
public:
    /// Everything the engine needs, from the manager's `Init` and `CreateGfxEng` (drv/d3d/gfx_mgr.h).
    struct Setup {
        v3d_CUtilMsgHandler* handler = nullptr;
        v3d_CUtilStr info;
        v3d_CCompFactoryDisp* factory = nullptr;
        v3d_CUtilMemStack* memStack = nullptr;
        v3d_CDrvResMgr* resMgr = nullptr;
        v3d_CUtilStorageMgr* storage = nullptr;
        v3d_CDrvCtx* ctx = nullptr;
        v3d_CUtilQlmChunk* settings = nullptr;
        v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None;
        int width = 0;
        int height = 0;
        int depth = 0;
        int frequency = 0;
        int multisample = 0;
    };

    explicit v3d_CDrvD3dGfxEng(const Setup& setup);
    /// `Shutdown`.
    ~v3d_CDrvD3dGfxEng() override;

    // v3d_CDrvGfxEng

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
    std::uint32_t GetAdapterVendor() override;
    /// A video texture of that size for the game's video player (format `Comp3`), stored under a new
    /// id (the answer); 0 without a device.
    int CreateSpecialVideoTex(const v3d_CUtilStr& name, int width, int height) override;
    v3d_DrvVideoFrameKind GetVideoFrameKind(int id) override;
    bool LockVideoFrame(int id, v3d_SDrvVideoFrame& out) override;
    void UnlockVideoFrame(int id) override;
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

    // The engine's own operations, used by its drawing, its texture objects and the game.

    /// The device object, which the game asks for the adapter's identification; null after `Shutdown`.
    platform::gpu::IDirect3D9* GetD3d() const { return m_d3d.Get(); }
    platform::gpu::IDirect3DDevice9* GetDevice() const { return m_device.Get(); }
    const v3d_CDrvD3dDeviceInfo& GetDeviceInfo() const { return m_info; }
    const v3d_CDrvD3dParam& GetParam() const { return m_param; }
    const v3d_CDrvD3dTrace& GetTrace() const { return m_trace; }
    const v3d_CDrvD3dRenderShadow& GetRenderShadow() const { return m_rs; }
    const v3d_CDrvD3dTransforms& GetTransforms() const { return m_transf; }
    const v3d_CDrvD3dLighting& GetLighting() const { return m_lighting; }
    std::span<const v3d_CUtilVec4<float>> GetProgParams() const { return m_progs.params; }
    int GetTexQuality() const { return m_textures.quality; }
    int GetStageCount() const { return m_info.stageCount; }

    /// Makes the device for the adapter and mode, and evaluates its capabilities; afterwards the
    /// engine has a device or has none.
    void CreateDevice(const v3d_CDrvD3dEnumAdapter& adapter, int width, int height, int colourBits, int refreshRate,
                      int multisample);
    /// Puts every shadow into its known state and sends the fixed list of device states.
    void ResetDeviceState();
    /// Resets the device with the current presentation parameters; false when that fails.
    bool ResetDevice();

    void SetStageOp(int stage, int op);
    void SetStageArg1(int stage, int value);
    void SetStageArg2(int stage, int value);
    void SetStageTexTransfFlags(int stage, int flags);
    void SetLighting(bool on);
    /// Blend weights of the fixed-function vertex processing, 0 to 3.
    void SetVertexBlend(int weights);
    void SetNormalizeNormals(bool on);
    /// Sets the current colour and depth surfaces on the device.
    void ApplyTargetSurfaces();
    /// Unbinds every sampler, then empties the texture table and its ids.
    void ReleaseAllTextures();
    /// Clears every sampler whose texture on the device is this one, so that the next draw sets it again.
    void ForgetTexture(const v3d_CDrvD3dTex* tex);
    /// Sets on the device the textures `SetTex` asked for samplers 0 to count - 1 where the device
    /// holds another, for the draw that follows.
    void ApplyTextures(int count);
    /// The formats of a new texture of these properties (drv/d3d/tex_formats.h).
    v3d_CDrvD3dTexFormats ChooseTexFormats(v3d_DrvGfxTexProp props);
    /// The top-level surface of the video texture of the id; null when the id names none or it has
    /// no device side.
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> VideoSurface(int id);

    /// Stores the texture under a new id; its id.
    int StoreTex(v3d_CDrvD3dTex* tex);
    /// The texture of the id, or null.
    v3d_CDrvD3dTex* FindTex(int id) const;
    int StoreProg(v3d_CDrvD3dProgObj* prog);
    v3d_CDrvD3dProgObj* FindProg(int id) const;
    int StoreBatch(v3d_CDrvD3dGfxEngBatch* batch);
    v3d_CDrvD3dGfxEngBatch* FindBatch(int id) const;
    /// The bone's matrix as set by `SetTransf` (identity for bones never set and for 255 and above).
    const platform::gpu::D3DMATRIX& GetBoneMatrix(int bone) const;

    /// The multisample level the adapter offers for a request of n: 0 for none.
    int ClampMultisample(int n, platform::gpu::UINT adapter, platform::gpu::D3DDEVTYPE devType);
    /// Releases the device's surfaces and then the device.
    void ReleaseDeviceObjects();
    /// Releases all textures, the drawing buffers and the device object.
    void ReleaseD3d();
    /// The dynamic vertex and index buffers of the drawing; made again when next needed.
    void ReleaseDynBufs();

    // Drawing (d3d_paint*.cpp): draw records into device vertices and indices, the draw calls and
    // the set-up before them. The conversions throw `v3d_CDrvDxError` for a stream or index format
    // they cannot convert; the drawing operations report it and draw nothing.

    /// Writes count interleaved vertices of the layout, from the record's vertex firstVertex on;
    /// skipStatic leaves out the streams that have a source object.
    void ConvertVertices(const v3d_CDrvD3dVertLayout& layout, void* dst, int firstVertex, int count,
                         const v3d_CDrvGfxDrawRec& rec, bool skipStatic);
    /// Converts into the buffer from vertex slot firstSlot on; false, with nothing written, when the
    /// buffer does not lock.
    bool FillVertexBuffer(const v3d_CDrvD3dVertLayout& layout, platform::gpu::IDirect3DVertexBuffer9* buffer,
                          int firstSlot, int firstVertex, int count, const v3d_CDrvGfxDrawRec& rec, bool skipStatic,
                          bool discard);
    /// The vertex range of the record in the layout, for a draw from memory: the record's own
    /// positions where they are the whole layout, else temporary memory of the draw.
    const void* GetVertexSource(const v3d_CDrvD3dVertLayout& layout, const v3d_CDrvGfxDrawRec& rec);
    platform::gpu::D3DFORMAT ChooseIndexFormat(std::string_view info, int vertexCount, bool allow32);
    void ConvertIndices(platform::gpu::D3DFORMAT format, void* dst, int baseVertex, int firstIndex, int count,
                        const v3d_CDrvGfxDrawRec& rec);
    bool FillIndexBuffer(platform::gpu::D3DFORMAT format, platform::gpu::IDirect3DIndexBuffer9* buffer, int firstSlot,
                         int baseVertex, int firstIndex, int count, const v3d_CDrvGfxDrawRec& rec, bool discard);
    /// The index range of the record in the format, relative to its first vertex.
    const void* GetIndexSource(platform::gpu::D3DFORMAT format, const v3d_CDrvGfxDrawRec& rec);
    /// The record's palette list from its first palette index on, into the batch's index object.
    void CopyBoneList(v3d_CDrvD3dIndexBufObj& obj, const v3d_CDrvGfxDrawRec& rec);
    /// The bones' matrices as the palette of the current program.
    void UploadBonePalette(int count, const v3d_CDrvD3dBoneList& bones);
    /// Draws the groups from the stream source and index buffer set on the device.
    void DrawGroups(v3d_DrvGfxPrim prim, const v3d_CDrvD3dGroups& groups, int firstVertex, int firstIndex,
                    const v3d_CDrvD3dVertLayout& layout);
    /// Draws the groups from memory: the results of `GetVertexSource` and `GetIndexSource`.
    void DrawGroupsUP(v3d_DrvGfxPrim prim, const void* vertices, const void* indices, const v3d_CDrvD3dGroups& groups,
                      const v3d_CDrvD3dVertLayout& layout, platform::gpu::D3DFORMAT indexFormat);
    /// Stages, textures, transforms and material for a draw without a vertex program.
    void SetupFixedFunction(const v3d_CDrvD3dVertLayout& layout);

private:
    template <class F>
    auto Dx(std::string_view call, F&& body, int line = __builtin_LINE()) {
        return v3d_DrvD3dCall(m_trace, call, std::forward<F>(body), line);
    }
    void SetRenderState(platform::gpu::D3DRENDERSTATETYPE state, platform::gpu::DWORD value,
                        int line = __builtin_LINE());
    void SetSamplerState(int sampler, platform::gpu::D3DSAMPLERSTATETYPE type, platform::gpu::DWORD value,
                         int line = __builtin_LINE());
    void SetTextureStageState(int stage, platform::gpu::D3DTEXTURESTAGESTATETYPE type, platform::gpu::DWORD value,
                              int line = __builtin_LINE());

    // Construction
    void Construct(const Setup& setup);
    bool OpenWindow(const Setup& setup, platform::gpu::HMONITOR monitor);
    void Abort(const char* text);
    void InstallPresentHook();
    /// Has the window read the frame presented last, if it has not yet, while the device still holds it.
    void KeepPresentedFrame();

    // Device creation
    void ReadCaps();
    bool SetCounts();
    void ChoosePresentation(int width, int height, int colourBits, int refreshRate, int multisample);
    void ReadAdapterIdentity();
    void ChooseBehaviour();
    bool MakeDevice();
    void MakeCursor();
    void EvaluateFeatures();
    void FetchBackSurfaces();
    void MakeProgramContext();
    void BuildTexEnv();

    // Re-issue
    void ResetShadows();
    void ResetTransforms();
    void ResetResourceCaches();
    void SendRenderStates();
    void SendStageStates();

    // Frames and targets
    void ClientSize(int& width, int& height) const;
    void SetTargetSize(int width, int height);
    void ReleaseDefaultPoolObjects();
    bool EnsureTargetDepth(int width, int height);
    void InstallCursor();
    void SendChanged(platform::gpu::D3DRENDERSTATETYPE state, int value, int& shadow);
    void SendStencilFunc(platform::gpu::D3DRENDERSTATETYPE state, int value, int& shadow);
    void SendStencilOp(platform::gpu::D3DRENDERSTATETYPE state, int value, int& shadow);

    // Drawing
    void PaintBatch(v3d_CDrvD3dGfxEngBatch& batch, const v3d_CDrvGfxDrawRec* rec);
    void PaintRecord(const v3d_CDrvGfxDrawRec& rec);
    int MakeBatch(const v3d_CDrvGfxDrawRec& rec);
    /// The program the draw asks for, or null for none or one that did not compile.
    v3d_CDrvD3dProgObj* ProgramOf(int progId) const;
    bool BuildLayout(const v3d_CDrvGfxDrawRec& rec, v3d_CDrvD3dProgObj* prog, v3d_CDrvD3dVertLayout& layout);
    platform::gpu::IDirect3DVertexDeclaration9* DeclarationOf(const v3d_CDrvD3dVertLayout& layout);
    /// The set-up of a draw of the layout; the declaration is looked up when not given.
    bool BeginDraw(const v3d_CDrvD3dVertLayout& layout, v3d_CDrvD3dProgObj* prog,
                   platform::gpu::IDirect3DVertexDeclaration9* decl = nullptr);
    /// Whether the caller has lighting on (`SetLights`), not only the material colour's draws.
    bool IsLitByCaller();
    void SetupProgram(v3d_CDrvD3dProg* prog, const v3d_CDrvD3dVertLayout& layout);
    void EndProgram();
    void SendFixedTransforms();
    void SendFixedMaterial(bool fromColour);
    void SendTexTransforms(const v3d_CDrvD3dVertLayout& layout, int stages);
    void PlaceClipPlane(bool clipSpace);
    platform::gpu::D3DMATRIX DrawProjection() const;
    void BindBuffers(platform::gpu::IDirect3DVertexBuffer9* vertices, int stride,
                     platform::gpu::IDirect3DIndexBuffer9* indices);
    bool MakeDynBuffers(int vertexBytes, platform::gpu::D3DFORMAT format, int indexBytes,
                        platform::gpu::IDirect3DVertexBuffer9*& vb, platform::gpu::IDirect3DIndexBuffer9*& ib);
    void* Scratch(int slot, std::size_t bytes);
    void CountDraw(const v3d_CDrvD3dGroups& groups, int vertices, bool fromBatch, int buffers);

    // Environment
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_infoText;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_factory;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> m_storage;
    v3d_CUtilPtr<v3d_CDrvCtx> m_ctx;
    /// The window side of the context; borrows the context's reference.
    v3d_CDrvWin32CtxInterf* m_win = nullptr;
    v3d_DrvWnd m_wnd = v3d_DrvWnd::None;
    v3d_CDrvD3dParam m_param;
    v3d_CDrvD3dTrace m_trace;
    v3d_DrvGfxFlag m_flags = v3d_DrvGfxFlag::None;

    // Device
    v3d_CDrvDxCom<platform::gpu::IDirect3D9> m_d3d;
    v3d_CDrvDxCom<platform::gpu::IDirect3DDevice9> m_device;
    v3d_CDrvD3dDeviceInfo m_info;
    v3d_CDrvD3dSurfaces m_surfaces;
    bool m_inScene = false;
    bool m_shutdown = false;
    int m_presentCount = 0;

    // State
    v3d_CDrvD3dRenderShadow m_rs;
    v3d_CUtilArray<v3d_CDrvD3dSamplerShadow> m_samplers;
    v3d_CUtilArray<v3d_CDrvD3dStageShadow> m_stages;
    v3d_CDrvD3dTransforms m_transf;
    v3d_CDrvD3dLighting m_lighting;

    /// What `SaveState` kept: the device's own states and the engine's records that describe them.
    struct SavedState {
        int depth = 0;
        /// False when nothing was kept, or a device reset made the kept states meaningless.
        bool kept = false;
        platform::gpu::DeviceStateBlock device;
        v3d_CDrvD3dRenderShadow rs;
        v3d_CUtilArray<v3d_CDrvD3dSamplerShadow> samplers;
        v3d_CUtilArray<v3d_CDrvD3dStageShadow> stages;
        v3d_CDrvD3dTransforms transf;
        v3d_CDrvD3dLighting lighting;
        v3d_CUtilArray<v3d_CDrvD3dTex*> requested;
        v3d_CUtilArray<v3d_CDrvD3dTex*> onDevice;
        bool changedFixed = true;
        bool changedProg = true;
        int enabledFixedStages = 0;
        v3d_CUtilPtr<v3d_CDrvD3dProgObj> program;
        v3d_CUtilArray<v3d_CUtilVec4<float>> params;
        v3d_CDrvD3dBound bound;
        bool clipPlaneInClipSpace = false;
        bool viewIsIdentity = false;
        bool colourLighting = false;
    };
    SavedState m_saved;

    // Resources
    v3d_CDrvD3dTextures m_textures;
    v3d_CDrvD3dPrograms m_progs;
    v3d_CDrvD3dGeometry m_geom;
    v3d_CDrvD3dVisibTests m_visib;
};
