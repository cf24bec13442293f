/*
 * Copies the driver's keys from a configuration chunk into a plain settings value, one key to one
 * member.
 */
#include "drv/d3d/param.h"

#include "util/quilm/extract.h"

// The key strings must stay as configurations spell them, the double p of "tripple_buffering"
// included; a changed string would no longer match and the member would silently keep its default.
// Members start from their initialisers in the struct, so a new setting needs one there as well as
// a line in this chain.
v3d_CDrvD3dParam v3d_CDrvD3dParam::Read(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk) {
    v3d_CDrvD3dParam p;
    // No `Finish`: the chunk is shared with settings that are not the driver's.
    v3d_CUtilQlmExtract(handler, chunk)
        .Get("log_dx_calls", p.logDxCalls)
        .Get("ref_driver", p.refDriver)
        .Get("faked_fullscreen", p.fakedFullscreen)
        .Get("tripple_buffering", p.trippleBuffering)
        .Get("force_sw_vertexbuf", p.forceSwVertexBuf)
        .Get("force_hw_vertexbuf", p.forceHwVertexBuf)
        .Get("pure_device", p.pureDevice)
        .Get("disable_fpu_preserve", p.disableFpuPreserve)
        .Get("alphakey_workaround", p.alphakeyWorkaround)
        .Get("no_dynamic_vertexbuf", p.noDynamicVertexBuf)
        .Get("use_draw_indexed_primitive_up", p.useDrawIndexedPrimitiveUp)
        .Get("no_visibtest", p.noVisibTest)
        .Get("shader_debug", p.shaderDebug)
        .Get("preload_resources", p.preloadResources)
        .Get("min_lb_tex_width", p.minLbTexWidth)
        .Get("min_lb_tex_height", p.minLbTexHeight)
        .Get("min_lb_vol_tex_ext", p.minLbVolTexExt)
        .Get("min_batchobj_vertex_count", p.minBatchObjVertexCount)
        .Get("req_vert_shad_ver", p.reqVertShadVer);
    return p;
}
