/// The OpenGL probe of the graphics-driver detection: whether OpenGL runs on a hardware renderer.
///
/// The probe itself answers what it found (a library, its entry points, a renderer name); reading
/// that answer, reporting each outcome as information and deciding is `v3d_DrvGfxDetectProbeOpenGl`.
/// The probe is one process-wide function: the platform's, which makes a hidden window with an OpenGL
/// context and reads its renderer (without a display it finds no library), unless a test sets another.
/// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvGfxDetectNoOpenGlDll{"drv_imp/gfxdetect/drv_gfxdetect.no_opengl_dll",
                                                         "[0:]No valid OpenGL driver DLL found. "};
inline constexpr v3d_UtilMsgDef kDrvGfxDetectInvalidOpenGlDll{"drv_imp/gfxdetect/drv_gfxdetect.invalid_opengl_dll",
                                                              "[0:]OpenGL DLL is invalid. "};
// The renderer found and the failure to start OpenGL share one key; the texts tell them apart.
inline constexpr v3d_UtilMsgDef kDrvGfxDetectFoundRenderer{"drv_imp/gfxdetect/drv_gfxdetect.cannot_init_opengl",
                                                           "[0:]Found OpenGL renderer \"[1]\"."};
inline constexpr v3d_UtilMsgDef kDrvGfxDetectCannotInit{"drv_imp/gfxdetect/drv_gfxdetect.cannot_init_opengl",
                                                        "[0:]Cannot initialize OpenGL."};
inline constexpr v3d_UtilMsgDef kDrvGfxDetectSoftFound{"drv_imp/gfxdetect/drv_gfxdetect.opengl_soft_found",
                                                       "[0:]Software OpenGL renderer found. "};
inline constexpr v3d_UtilMsgDef kDrvGfxDetectHwFound{"drv_imp/gfxdetect/drv_gfxdetect.opengl_hw_found",
                                                     "[0:]Hardware OpenGL renderer found. "};

/// Whether the renderer name is one of the system's software renderers: "GDI Generic", or a name that
/// begins with one of Mesa's ("llvmpipe", "softpipe", "swrast"), which stand in for it here.
bool v3d_DrvGfxDetectIsSoftwareRenderer(std::string_view renderer);

struct v3d_DrvGfxDetectGlFound {
    enum class Stage {
        NoLibrary,      // no OpenGL library could be loaded
        NoEntryPoints,  // the library lacks the calls to make a context and read its renderer
        Context,        // a context was tried; renderer is its name, empty when it gave none
    };
    Stage stage = Stage::NoLibrary;
    std::string renderer;
};

using v3d_DrvGfxDetectProbeFn = v3d_DrvGfxDetectGlFound (*)();

/// Replaces the process's probe; null restores the platform's.
void v3d_DrvGfxDetectSetProbe(v3d_DrvGfxDetectProbeFn probe);

/// Runs the probe and reports its outcome to the handler (information only, info as argument 0):
/// true only for a renderer that has a name and is not the system's software renderer.
bool v3d_DrvGfxDetectProbeOpenGl(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info);
