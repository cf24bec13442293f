/*
 * Turns a generosity value into constant text that the caller must not free.
 */
#include "comp/core/res_mgr.h"

const char* v3d_DrvResGenerosityName(v3d_DrvResGenerosity generosity) noexcept {
    switch (generosity) {
        case v3d_DrvResGenerosity::WantFinal: return "WantFinal";
        case v3d_DrvResGenerosity::AllowMissing: return "AllowMissing";
        case v3d_DrvResGenerosity::AllowPartial: return "AllowPartial";
    }
    // Reached by a value such as 3, so the result is never null.
    return "";
}
