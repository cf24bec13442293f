/*
 * Decides whether OpenGL runs on a hardware renderer. A replaceable probe function gathers the
 * facts, and `v3d_DrvGfxDetectProbeOpenGl` reports them and turns them into a yes or no. The probe
 * runs afresh on each call, as no result is kept.
 */
#include "drv/gfxdetect/gl_probe.h"

#include <initializer_list>
#include <utility>

#include "platform/gpu/renderer_probe.h"

namespace {

// The hidden window the probe makes is never shown; its caption only names it to window tools.
constexpr const char* kProbeCaption = "vorak3d_gfxdetect";

v3d_DrvGfxDetectGlFound FindOpenGl() {
    platform::gpu::RendererProbe probe = platform::gpu::ProbeRenderer(kProbeCaption, 640, 480);
    // The default result already stands for NoLibrary. This probe never answers NoEntryPoints;
    // that stage can come only from one set by `v3d_DrvGfxDetectSetProbe`.
    if (!probe.library) return {};
    return {v3d_DrvGfxDetectGlFound::Stage::Context, std::move(probe.renderer)};
}

v3d_DrvGfxDetectProbeFn g_probe = &FindOpenGl;

}  // namespace

bool v3d_DrvGfxDetectIsSoftwareRenderer(std::string_view renderer) {
    if (renderer == "GDI Generic") return true;
    for (std::string_view mesa : {"llvmpipe", "softpipe", "swrast"}) {
        // Mesa names may go on with further details, so a prefix is enough: "llvmpipe (LLVM)"
        // matches. "GDI Generic" above has to match in full.
        if (renderer.starts_with(mesa)) return true;
    }
    return false;
}

void v3d_DrvGfxDetectSetProbe(v3d_DrvGfxDetectProbeFn probe) {
    // g_probe is never null, so the call through it needs no check.
    g_probe = probe != nullptr ? probe : &FindOpenGl;
}

bool v3d_DrvGfxDetectProbeOpenGl(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) {
    const v3d_DrvGfxDetectGlFound found = g_probe();
    switch (found.stage) {
        case v3d_DrvGfxDetectGlFound::Stage::NoLibrary:
            v3d_UtilMsgInfo(handler, kDrvGfxDetectNoOpenGlDll, info);
            return false;
        case v3d_DrvGfxDetectGlFound::Stage::NoEntryPoints:
            v3d_UtilMsgInfo(handler, kDrvGfxDetectInvalidOpenGlDll, info);
            return false;
        case v3d_DrvGfxDetectGlFound::Stage::Context: break;
    }
    v3d_UtilMsgInfo(handler, kDrvGfxDetectFoundRenderer, info, found.renderer);
    // An empty name means the context gave no renderer. It is tested before the software check,
    // which would answer false for it and let it pass as hardware.
    if (found.renderer.empty()) {
        v3d_UtilMsgInfo(handler, kDrvGfxDetectCannotInit, info);
        return false;
    }
    if (v3d_DrvGfxDetectIsSoftwareRenderer(found.renderer)) {
        v3d_UtilMsgInfo(handler, kDrvGfxDetectSoftFound, info);
        return false;
    }
    v3d_UtilMsgInfo(handler, kDrvGfxDetectHwFound, info);
    return true;
}
