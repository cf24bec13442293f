#include "drv/d3d/dx_call.h"

#include <string>

#include "util/base/number_text.h"

using namespace platform::gpu;

namespace {

// The source name that every report of a device call gives as its place.
constexpr std::string_view kSource = "drv/imp/directx/d3d/drv_d3d_eng";

struct ResultName {
    HRESULT code;
    std::string_view name;
};

constexpr ResultName kResultNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
};

v3d_CUtilStr Place(std::string_view call, int line) {
    std::string text(kSource);
    text += '|';
    text += std::to_string(line);
    text += ": ";
    text += call;
    return v3d_CUtilStr(std::string_view(text));
}

v3d_CUtilStr HexDigits(HRESULT result) {
    return v3d_UtilIntToStr(result, 8, v3d_UtilNumFlag::ZeroPad | v3d_UtilNumFlag::Hex);
}

}  // namespace

std::string_view v3d_DrvD3dResultName(HRESULT result) {
    for (const ResultName& entry : kResultNames)
        if (entry.code == result) return entry.name;
    return "UNKNOWN";
}

v3d_CUtilStr v3d_DrvD3dResultHex(HRESULT result) {
    return v3d_CUtilStr("0x") + HexDigits(result);
}

void v3d_DrvD3dTraceCallBegin(const v3d_CDrvD3dTrace& trace, std::string_view call, int line) {
    v3d_UtilMsgInfo(trace.handler, kDrvD3dCallBegin, Place(call, line));
}

void v3d_DrvD3dTraceCatch(const v3d_CDrvD3dTrace& trace, std::string_view call, int line, std::string_view what) {
    if (trace.handler == nullptr) return;
    v3d_UtilMsgError(trace.handler, v3d_CDrvDxError(kDrvD3dCatch, Place(call, line), what));
}

void v3d_DrvD3dTraceCallEndResult(const v3d_CDrvD3dTrace& trace, std::string_view call, int line, HRESULT result) {
    v3d_UtilMsgInfo(trace.handler, kDrvD3dCallEndResult, Place(call, line), v3d_DrvD3dResultHex(result),
                    v3d_DrvD3dResultName(result));
}

void v3d_DrvD3dTraceCallEnd(const v3d_CDrvD3dTrace& trace, std::string_view call, int line) {
    v3d_UtilMsgInfo(trace.handler, kDrvD3dCallEnd, Place(call, line));
}

void v3d_DrvD3dTraceError(const v3d_CDrvD3dTrace& trace, std::string_view call, int line, HRESULT result) {
    if (SUCCEEDED(result) || trace.handler == nullptr) return;
    v3d_CDrvDxError error(v3d_CUtilStr(kDrvD3dError.code) + HexDigits(result), kDrvD3dError.text);
    error.AddArg(Place(call, line));
    error.AddArg(v3d_DrvD3dResultHex(result));
    error.AddArg(v3d_DrvD3dResultName(result));
    v3d_UtilMsgError(trace.handler, error);
}
