/// A prepared batch of the Direct3D driver: a draw record's geometry copied once into device buffers,
/// drawn again and again by id. Made by `CreateBatch`, held by the engine's batch table; the buffers
/// and the draw data are added by the drawing operations.
#pragma once

#include "util/base/ptr.h"

class v3d_CDrvD3dGfxEngBatch : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dGfxEngBatch() override;

    /// Whether the batch may be drawn in place of its record: false when a stream of the record
    /// changes between draws, so that the record must be drawn from its arrays.
    bool valid = false;
};
