/// The render statistics of a view port: counters that the render enumeration and the shader jobs add
/// to during a render and that the statistics actor prints and clears. Owned (counted) by the view
/// port's statistics actor; views borrow it. Plain counters, no failure.
#pragma once

#include <cstdint>

#include "comp/core/comp_obj.h"

class v3d_CEngRenderStat : public v3d_CCompObj {
public:
    /// The counters in their stored order, each counting up from 0. Draw groups ("fam") come before
    /// vertices ("vtx"), although the report prints vertices first; add each to its own name. The
    /// eighth counts indices, which the report shows divided by 3 as triangles ("tri").
    struct Counters {
        std::int64_t visct = 0;
        std::int64_t visavail = 0;
        std::int64_t visfail = 0;
        std::int64_t visexamine = 0;
        std::int64_t inst = 0;
        std::int64_t fam = 0;
        std::int64_t vtx = 0;
        std::int64_t indices = 0;
        /// Lights found by light collection, and other effects.
        std::int64_t effect = 0;
    };

    Counters counters;

    void Clear() { counters = Counters(); }
};
