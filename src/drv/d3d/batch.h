/// A prepared batch of the Direct3D driver: a draw record's geometry copied once into device buffers,
/// drawn again and again by id. Made by `CreateBatch`, held by the engine's batch table.
///
/// The vertex buffer object holds every vertex of the record's arrays and may be shared with other
/// batches of the same static data; the index buffer object holds the record's indices as they are
/// (relative to the arrays' first vertex), its sub-draws and its palette list. A batch of a record
/// with streams that change between draws (streams without a source object) is drawn only with its
/// record, whose changing streams are copied into the vertex buffer again at every draw.
#pragma once

#include "drv/d3d/buf_obj.h"
#include "drv/interf/gfx_types.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvD3dGfxEngBatch : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dGfxEngBatch() override;

    /// Whether the batch may be drawn in place of its record: false when a stream of the record
    /// changes between draws, so that the record must be drawn from its arrays.
    bool valid = false;

    v3d_CUtilPtr<v3d_CDrvD3dVertexBufObj> vertices;
    v3d_CUtilPtr<v3d_CDrvD3dIndexBufObj> indices;
    v3d_DrvGfxPrim prim = v3d_DrvGfxPrim::Points;
    int progId = 0;
    /// Where the drawn range starts in the vertex buffer, and how many vertices it has.
    int firstVertex = 0;
    int vertexCount = 0;
    /// Where the first sub-draw's bones begin in the palette list.
    int boneStart = 0;
    v3d_CUtilStr name;
};
