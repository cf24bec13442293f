/// The drawing statistics a driver keeps for `GetInfo`: the driver adds to them while it draws, the
/// graphics actor prints and zeroes them once a frame. Each pair counts everything and the costly part.
#pragma once

#include <cstdint>

struct v3d_CDrvGfxStatPair {
    std::int64_t total = 0;
    std::int64_t costly = 0;
};

struct v3d_CDrvGfxStats {
    v3d_CDrvGfxStatPair batches;
    v3d_CDrvGfxStatPair vertices;
    v3d_CDrvGfxStatPair primitives;
    v3d_CDrvGfxStatPair packets;
    v3d_CDrvGfxStatPair buffers;

    void Clear() { *this = {}; }
};
