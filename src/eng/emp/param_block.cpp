/*
 * Edits a byte block and finds the runs in which it differs from an older one; sums of offset and
 * length are taken in 64 bits, so they cannot overflow before they are compared with a size.
 */
#include "eng/emp/param_block.h"

#include <algorithm>
#include <cstring>
#include <limits>

void EngEmp_ParamBlock_Resize(EngEmp_ParamBlock& block, int n) {
    block.bytes.resize(static_cast<std::size_t>(std::max(n, 0)));
}

void EngEmp_ParamBlock_Write(EngEmp_ParamBlock& block, int offset, std::span<const std::byte> data) {
    if (offset < 0 || data.empty()) return;
    const std::int64_t end = std::int64_t{offset} + static_cast<std::int64_t>(data.size());
    if (end > std::numeric_limits<int>::max()) v3d_UtilMemHookTable.OutOfMem();
    // Grows only: a write inside the block leaves its size and the bytes around it alone.
    if (block.GetSize() < end) block.bytes.resize(static_cast<std::size_t>(end));
    std::memcpy(block.bytes.data() + offset, data.data(), data.size());
}

void EngEmp_ParamBlock_Read(const EngEmp_ParamBlock& block, int offset, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::int64_t at = std::int64_t{offset} + static_cast<std::int64_t>(i);
        out[i] = at >= 0 && at < block.GetSize() ? block.bytes[static_cast<std::size_t>(at)] : 0;
    }
}

bool EngEmp_ParamBlock_Equals(const EngEmp_ParamBlock& block, const EngEmp_ParamBlock& other) {
    return block.bytes == other.bytes;
}

bool EngEmp_ParamBlock_NextDiff(const EngEmp_ParamBlock& block, int& start, int& length, const EngEmp_ParamBlock& older,
                                int gap) {
    const int size = block.GetSize();
    // The size test comes first and keeps the index inside older, which may be the shorter block.
    const auto differs = [&](int i) { return i >= older.GetSize() || block.bytes[i] != older.bytes[i]; };
    // Feeding the last start and length back in continues behind that run; 0 and 0 begin at the
    // front.
    const std::int64_t from = std::int64_t{start} + length;
    if (from >= size) return false;
    int pos = static_cast<int>(std::max<std::int64_t>(from, 0));
    while (pos < size && !differs(pos)) ++pos;
    if (pos >= size) return false;
    const int first = pos;
    int end = pos + 1;
    int equalRun = 0;
    for (++pos; pos < size; ++pos) {
        if (differs(pos)) {
            equalRun = 0;
            // Short equal stretches are bridged. With gap 2 and differences at 3, 5 and 9, the
            // equal byte 4 is included, the third equal byte at 8 ends the run, and the result is
            // start 3, length 3.
            end = pos + 1;
        } else if (++equalRun > gap) {
            break;
        }
    }
    start = first;
    length = end - first;
    return true;
}
