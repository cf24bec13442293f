/// The element copies that interleave a draw record's vertex streams into device vertices, and the
/// reading of a record's sub-draw tables into one vertex, index, primitive and palette count per
/// sub-draw.
///
/// The copies walk source and destination by their own strides and trust both pointers for `count`
/// elements: the caller hands over locked device memory or its own temporary memory and the record's
/// arrays. Colours are packed as the device's 32-bit colour, alpha in the top byte, each float times
/// 255 and rounded; only the low 8 bits of each product are kept, so values outside 0..1 wrap.
/// Nothing here allocates or keeps state.
#pragma once

#include <cstdint>

#include "drv/interf/gfx_draw_rec.h"

void v3d_DrvD3dCopyVert2f(void* dst, int dstStride, const void* src, int count, int srcStride);
void v3d_DrvD3dCopyVert3f(void* dst, int dstStride, const void* src, int count, int srcStride);
void v3d_DrvD3dCopyVert4f(void* dst, int dstStride, const void* src, int count, int srcStride);
/// Red, green, blue floats; alpha 255.
void v3d_DrvD3dColor3fToD3dColor(void* dst, int dstStride, const void* src, int count, int srcStride);
/// Red, green, blue, alpha floats.
void v3d_DrvD3dColor4fToD3dColor(void* dst, int dstStride, const void* src, int count, int srcStride);
/// Four 32-bit integers to four bytes, each the low byte of its integer, in order.
void v3d_DrvD3dInt4ToUbyte4(void* dst, int dstStride, const void* src, int count, int srcStride);
/// One 32-bit word per element, unchanged.
void v3d_DrvD3dCopyVert1u(void* dst, int dstStride, const void* src, int count, int srcStride);
/// The same three floats into every vertex.
void v3d_DrvD3dFillVert3f(void* dst, const float (&value)[3], int dstStride, int count);

/// One colour as the copies pack it.
std::uint32_t v3d_DrvD3dPackColor(float r, float g, float b, float a);

/// Reads up to `count` sub-draws from sub-draw `first` on into the outputs, each of room for `count`
/// entries, and answers how many it wrote.
///
/// With both the vertex-count and the index-count tables present (16- or 32-bit), the entries come
/// from them, as far as the tables reach (`subDrawTableLength`); primitive counts follow from the
/// record's primitive type. Without them, a record with vertices and indices is one sub-draw. Palette
/// counts come from the third table when it and `paletteCounts` exist; a record with a palette list
/// but without that table gives its one sub-draw the whole list. Nothing is written for a null record,
/// a count below 1, a missing one of the first three outputs, or a record whose palette flag is set
/// while `paletteCounts` is null.
int v3d_DrvD3dGetSubDraws(int* vertexCounts, int* indexCounts, int* primCounts, int* paletteCounts, int count,
                          int first, const v3d_CDrvGfxDrawRec* rec);
