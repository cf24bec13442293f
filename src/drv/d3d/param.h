/// The Direct3D driver's settings, read from the "param" chunk of its configuration entry.
///
/// Every key is optional: a missing key leaves the value 0, false or empty. Keys the driver does not
/// know are left alone, as the same chunk carries settings of other drivers; a key of the wrong kind
/// is reported by the extractor to the handler and keeps the default. A plain value.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"

class v3d_CUtilQlmChunk;

struct v3d_CDrvD3dParam {
    bool logDxCalls = false;                 // "log_dx_calls": trace every device call
    bool refDriver = false;                  // "ref_driver": the reference device
    bool fakedFullscreen = false;            // "faked_fullscreen": full screen asked for, a window given
    bool trippleBuffering = false;           // "tripple_buffering": two back buffers
    bool forceSwVertexBuf = false;           // "force_sw_vertexbuf"
    bool forceHwVertexBuf = false;           // "force_hw_vertexbuf"
    bool pureDevice = false;                 // "pure_device"
    bool disableFpuPreserve = false;         // "disable_fpu_preserve"
    bool alphakeyWorkaround = false;         // "alphakey_workaround": alpha references scaled by 253
    bool noDynamicVertexBuf = false;         // "no_dynamic_vertexbuf": batches of static data only
    bool useDrawIndexedPrimitiveUp = false;  // "use_draw_indexed_primitive_up": draws from memory
    bool noVisibTest = false;                // "no_visibtest": no occlusion queries
    bool shaderDebug = false;                // "shader_debug"
    bool preloadResources = false;           // "preload_resources"
    int minLbTexWidth = 0;                   // "min_lb_tex_width": base-2 logarithm of the smallest width
    int minLbTexHeight = 0;                  // "min_lb_tex_height"
    int minLbVolTexExt = 0;                  // "min_lb_vol_tex_ext"
    int minBatchObjVertexCount = 0;          // "min_batchobj_vertex_count"
    v3d_CUtilStr reqVertShadVer;             // "req_vert_shad_ver": such as "1x1"; empty requires nothing

    /// The settings of the chunk; all defaults for a null chunk.
    static v3d_CDrvD3dParam Read(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk);
};
