/// An instance's parameter block: a plain, growable block of bytes that shaders read, kept by the
/// store, read by the query interface and diffed by the change delta.
///
/// A plain value that owns its bytes (from the memory hooks). The size is never negative and never
/// beyond what an int counts; a write that would pass that end is out of memory. Reads outside the
/// block see zero bytes. Nothing else fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/mem/hooks.h"

struct EngEmp_ParamBlock {
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> bytes;

    int GetSize() const noexcept { return static_cast<int>(bytes.size()); }
    std::span<const std::uint8_t> View() const noexcept { return bytes; }
};

/// The first min(old size, n) bytes stay, new bytes are 0; n below 0 counts as 0.
void EngEmp_ParamBlock_Resize(EngEmp_ParamBlock& block, int n);
/// Copies data in at offset, growing the block to offset + the data's size when shorter; nothing for
/// a negative offset or empty data.
void EngEmp_ParamBlock_Write(EngEmp_ParamBlock& block, int offset, std::span<const std::byte> data);
/// Fills out with the bytes from offset on; those outside the block (before 0 or from the size on)
/// read as 0.
void EngEmp_ParamBlock_Read(const EngEmp_ParamBlock& block, int offset, std::span<std::uint8_t> out);
/// Same size and the same bytes.
bool EngEmp_ParamBlock_Equals(const EngEmp_ParamBlock& block, const EngEmp_ParamBlock& other);
/// The next run of bytes in which block differs from older, searched from start + length on: false
/// when the search reaches block's end first. A byte past older's end always differs. A run ends at
/// block's end or before gap + 1 equal bytes in a row; on true, start and length describe it.
bool EngEmp_ParamBlock_NextDiff(const EngEmp_ParamBlock& block, int& start, int& length, const EngEmp_ParamBlock& older,
                                int gap);
