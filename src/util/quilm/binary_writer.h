/// The sequential writer of the Quilm binary form (util/quilm/binary_format.h), in the calling
/// contract of util/quilm/seq.h.
///
/// Counts precede the values they count, so the writer collects everything in memory, with counts
/// that are patched when a field or chunk closes, and writes the target only in `Finish`, front to
/// back in large blocks, never seeking. The writer holds the target; it closes it only in
/// `FinishAndClose`. A writer destroyed without `Finish` leaves the target untouched; `Finish` works
/// once, and later calls do nothing.
///
/// Failure: misuse ("writeusage" with a reason token such as "int_after_str") is reported and the
/// call has no effect, so the output stays well-formed; a field name that the format does not allow
/// is reported and written all the same; a float that is not finite is reported and written as 0.0.
/// A target that is not open, or closes during `Finish`, is reported once as "stream_invalid" and
/// receives nothing more. Reports are errors to the handler, thrown without one.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/quilm/seq.h"
#include "util/stream/stream.h"

/// Where the open chunk and field keep their counts in the collected form, and how many values of
/// each kind (ints, floats, strings, chunks) the field holds so far.
struct v3d_CUtilQlmBinaryWriteSeqFrame {
    std::size_t chunkCountPos = 0;
    int chunkFieldCount = 0;
    std::size_t fieldCountsPos = 0;
    int counts[4] = {};
};

class v3d_CUtilQlmBinaryWriteSeq final : public v3d_CUtilQlmSeqWrite {
public:
    /// The target may be null: then `Finish` writes nothing.
    v3d_CUtilQlmBinaryWriteSeq(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* target);
    ~v3d_CUtilQlmBinaryWriteSeq() override;

    /// Names and strings are written up to their first zero byte.
    void BeginField(const v3d_CUtilStr& name) override;
    void BeginField(const char* name) override;
    void EndField() override;
    void SetFieldSource(const v3d_CUtilQlmField*) override {}
    void WriteInt(int value) override;
    void WriteFloat(float value) override;
    void WriteStr(const v3d_CUtilStr& value) override;
    void BeginChunk() override;
    void EndChunk() override;
    /// Closes whatever is open without reports, then writes the whole stream to the target.
    void Finish() override;
    void FinishAndClose() override;

private:
    void Begin(std::string_view name, const v3d_CUtilStr* held);
    void PutStrRef(std::string_view text, const v3d_CUtilStr* held);
    void Put(const void* bytes, std::size_t n);
    void PutU32(std::uint32_t value);
    void PatchU32(std::size_t pos, std::uint32_t value) noexcept;
    bool Usage(bool misused, const char* reason);
    void Convert();

    v3d_CUtilPtr<v3d_CUtilStream> m_target;
    // The collected form: the binary layout with every count and int as a 4-byte machine-order word,
    // and a new string as the index of its held string in place of its bytes.
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_work;
    bool m_inField = false;
    bool m_finished = false;
    std::vector<v3d_CUtilQlmBinaryWriteSeqFrame, v3d_CUtilMemAllocator<v3d_CUtilQlmBinaryWriteSeqFrame>> m_frames;
    v3d_CUtilQlmBinaryWriteSeqFrame m_cur;
    // Each string once, by its text; the views point into the held strings' blocks.
    std::vector<v3d_CUtilStr, v3d_CUtilMemAllocator<v3d_CUtilStr>> m_strings;
    std::unordered_map<std::string_view, int, std::hash<std::string_view>, std::equal_to<>,
                       v3d_CUtilMemAllocator<std::pair<const std::string_view, int>>>
        m_strIndex;
};
