/*
 * Reads a binary Quilm stream strictly forward, one field or sub-chunk at a time, without building
 * a tree. The constructor checks the header and takes the root's field count; after that
 * BeginField and EndField bracket a field, and BeginChunk and EndChunk bracket a sub-chunk inside
 * it. One current chunk state, one current field state and a stack of outer chunk states record
 * the place, and the skipping code moves through the same states as the public calls. Inside a
 * field the values lie as ints, floats, strings, sub-chunks, so asking for a later kind discards
 * what is left of the earlier ones. Strings enter a shared table even when skipped. Finish hands
 * unread bytes back to the stream.
 */
#include "util/quilm/binary_reader.h"

#include <bit>

#include "util/quilm/binary_format.h"
#include "util/quilm/tree.h"
#include "util/stream/byte_order.h"

namespace {

constexpr v3d_UtilMsgDef kMissingHeader{"util/quilm/util_qlm_binary.missing_header",
                                        "[0:]Stream \"[1]\" has no valid binary quilm file header. "};
constexpr v3d_UtilMsgDef kWrongVersion{
    "util/quilm/util_qlm_binary.wrong_version",
    "[0:]Binary quilm stream \"[1]\" has version \"[3]\" instead of version \"[2]\"."};
constexpr v3d_UtilMsgDef kCorrupt{"util/quilm/util_qlm_binary.corrupt", "[0:]Binary quilm stream \"[1]\" is corrupt."};
// This message and the other "not open", "not closed" and "no more" ones go through Usage, whose
// only argument is the stream name, so argument 0 is that name here and not the info text.
constexpr v3d_UtilMsgDef kFieldNotClosed{"util/quilm/util_qlm_binary.field_not_closed", "[0:]Field not closed."};
constexpr v3d_UtilMsgDef kFieldNotOpen{"util/quilm/util_qlm_binary.field_not_open", "[0:]Field not open."};
constexpr v3d_UtilMsgDef kNoMoreField{"util/quilm/util_qlm_binary.no_more_field", "[0:]No more field."};
// "[:0]", unlike its neighbours, is this message's known form: keep it.
constexpr v3d_UtilMsgDef kNoMoreInt{"util/quilm/util_qlm_binary.no_more_int", "[:0]No more integer value."};
constexpr v3d_UtilMsgDef kNoMoreFloat{"util/quilm/util_qlm_binary.no_more_float", "[0:]No more float value."};
constexpr v3d_UtilMsgDef kNoMoreStr{"util/quilm/util_qlm_binary.no_more_str", "[0:]No more string value."};
constexpr v3d_UtilMsgDef kNoMoreChunk{"util/quilm/util_qlm_binary.no_more_chunk", "[0:]No more chunk."};
constexpr v3d_UtilMsgDef kCloseChunk{"util/quilm/util_qlm_binary.close_chunk",
                                     "Binary quilm stream \"[0]\" read usage error: No chunk to close."};
constexpr v3d_UtilMsgDef kFinishInChunk{"util/quilm/util_qlm_binary.finish_in_chunk",
                                        "Binary quilm stream \"[0]\" read usage error: Finish within a chunk."};

// The fewest bytes a value of each kind takes: a compact int, a float, a string reference, a chunk's
// field count.
constexpr std::int64_t kIntBytes = 1;
// Floats have a fixed size, so this is exact as well as the least; DropFloats relies on that to
// pass over them unread.
constexpr std::int64_t kFloatBytes = 4;
constexpr std::int64_t kStrBytes = 1;
// An empty chunk is a single byte, the field count 0.
constexpr std::int64_t kChunkBytes = 1;
constexpr std::int64_t kFieldBytes = 1;

// Keeps the bit pattern: the bytes 3F 80 00 00 give 1.0.
float FloatFromBE(const std::uint8_t* bytes) noexcept {
    return std::bit_cast<float>(v3d_UtilDecodeU32BE(bytes));
}

}  // namespace

v3d_CUtilQlmBinarySeqRead::v3d_CUtilQlmBinarySeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                     v3d_CUtilStream* stream, bool keepPositions, bool tagConsumed)
    : v3d_CUtilQlmSeqRead(handler, info),
      m_stream(stream),
      m_streamName(v3d_UtilStreamGetName(stream)),
      m_keepPositions(keepPositions),
      m_in(stream) {
    // A null stream is not reported: no header is read, and the input counts as ended from the
    // start.
    if (stream != nullptr) ReadHeader(tagConsumed);
}

// Does not call Finish, so a reader dropped without it leaves the stream wherever the read-ahead
// stopped.
v3d_CUtilQlmBinarySeqRead::~v3d_CUtilQlmBinarySeqRead() = default;

// Reports.

void v3d_CUtilQlmBinarySeqRead::Fail(const v3d_UtilMsgDef& def) {
    // Set before the report, so that the reader stays marked as failed even when reporting throws.
    m_failed = true;
    v3d_UtilQlmReportError(Handler(), def, Info(), m_streamName);
}

// Damage in one place tends to upset whatever is read after it; only the first failure is worth a
// report.
void v3d_CUtilQlmBinarySeqRead::FailOnce(const v3d_UtilMsgDef& def) {
    if (!m_failed) Fail(def);
}

void v3d_CUtilQlmBinarySeqRead::Usage(const v3d_UtilMsgDef& def) {
    m_failed = true;
    v3d_UtilMsgError(Handler(), def, m_streamName);
}

void v3d_CUtilQlmBinarySeqRead::UsageOnce(const v3d_UtilMsgDef& def) {
    if (!m_failed) Usage(def);
}

// The report comes only if nothing has failed before, but the answer is the real state, so callers
// must still return on false.
bool v3d_CUtilQlmBinarySeqRead::InField() {
    if (!m_inField) UsageOnce(kFieldNotOpen);
    return m_inField;
}

bool v3d_CUtilQlmBinarySeqRead::OutsideField() {
    if (m_inField) UsageOnce(kFieldNotClosed);
    return !m_inField;
}

// Headers and counts.

void v3d_CUtilQlmBinarySeqRead::ReadHeader(bool tagConsumed) {
    // With tagConsumed the caller has already read the tag and its zero byte, and the stream
    // stands at the version.
    if (!tagConsumed && !MatchTag()) {
        Fail(kMissingHeader);
        return;
    }
    const v3d_CUtilStr version = m_in.StrZ();
    if (version != v3d_UtilQlmBinaryVersion) {
        // Marked by hand because Fail passes only the info and the stream name, while this message
        // also needs the expected version as argument 2 and the found one as argument 3.
        m_failed = true;
        v3d_UtilQlmReportError(Handler(), kWrongVersion, Info(), m_streamName, v3d_UtilQlmBinaryVersion, version);
        return;
    }
    ReadChunkHeader();
}

bool v3d_CUtilQlmBinarySeqRead::MatchTag() {
    for (std::size_t i = 0; i < static_cast<std::size_t>(v3d_UtilQlmBinaryTagSize); ++i) {
        // The end is tested before each byte, so a stream shorter than the tag gives a missing
        // header; reading on would make the stream report a truncation of its own.
        if (!m_stream->IsOpen() || m_in.AtEnd()) return false;
        const char expected = i < v3d_UtilQlmBinaryTag.size() ? v3d_UtilQlmBinaryTag[i] : '\0';
        if (m_in.Byte() != static_cast<std::uint8_t>(expected)) return false;
    }
    return m_stream->IsOpen();
}

// Meant to run after a read, since a cut stream hands out zeros that look like valid data. The
// answer is also false when an earlier failure was the cause.
bool v3d_CUtilQlmBinarySeqRead::CheckStream() {
    if (!m_stream->IsOpen()) {
        FailOnce(v3d_UtilQlmBinaryStreamInvalid);
    } else if (m_in.HitEnd()) {
        // The stream has reported the cut itself.
        FailOnce(kCorrupt);
    }
    return !m_failed;
}

// The 0 can stand in for the refused count, so that nothing is read for it.
int v3d_CUtilQlmBinarySeqRead::RefuseCount() {
    FailOnce(kCorrupt);
    return 0;
}

void v3d_CUtilQlmBinarySeqRead::ReadChunkHeader() {
    m_chunk.fieldsRead = 0;
    const std::int32_t count = m_in.Compact();
    if (count < 0) FailOnce(kCorrupt);
    CheckStream();
    m_chunk.fieldCount = TakeCount(count, kFieldBytes);
}

// A distance of 0 announces a new string, which joins the table; a positive one counts back from
// the table's end. With 5 strings in the table, 1 names the latest (index 4), 5 the first (index
// 0), and 6 gives index -1 and is corrupt. A negative distance would point past the end.
v3d_CUtilStr v3d_CUtilQlmBinarySeqRead::ReadStrRef() {
    const std::int32_t d = m_in.Compact();
    if (d == 0) return m_strings.emplace_back(m_in.StrZ());
    const auto index = static_cast<std::int64_t>(m_strings.size()) - d;
    if (d < 0 || index < 0) {
        FailOnce(kCorrupt);
        return {};
    }
    return m_strings[static_cast<std::size_t>(index)];
}

// Moving between fields and chunks.

void v3d_CUtilQlmBinarySeqRead::EnterField() {
    Spend(kFieldBytes);
    m_inField = true;
    m_field = {};
}

void v3d_CUtilQlmBinarySeqRead::LeaveField() {
    ++m_chunk.fieldsRead;
    m_inField = false;
}

// The saved chunk state includes the open field's sub-chunk counters, which is how LeaveChunk can
// return into the middle of that field.
void v3d_CUtilQlmBinarySeqRead::EnterChunk() {
    Spend(kChunkBytes);
    m_levels.push_back(m_chunk);
    m_inField = false;
    m_field = {};
    m_chunk = {};
    // Tested after the push, so the level exists even when refused and a matching EndChunk still
    // has something to pop.
    if (static_cast<int>(m_levels.size()) > v3d_UtilQlmMaxDepth) {
        // Deeper data is not read at all: the chunk is entered without fields.
        FailOnce(kCorrupt);
        return;
    }
    ReadChunkHeader();
}

// Needs a non-empty stack. The field state can be reset because the parent field's ints, floats
// and strings were all consumed or dropped before its first sub-chunk was entered.
void v3d_CUtilQlmBinarySeqRead::LeaveChunk() {
    m_chunk = m_levels.back();
    m_levels.pop_back();
    ++m_chunk.chunksRead;
    m_field = {};
    m_inField = true;
}

// Skipping, without recursion: the level stack is the only record of the nesting.

void v3d_CUtilQlmBinarySeqRead::SkipFieldRest() {
    // Must start inside a field and ends inside the same one, which the caller then leaves. For a
    // field with two empty sub-chunks the loop enters and leaves the first, then the second, and
    // returns when both are read and the stack is back at this depth.
    const std::size_t base = m_levels.size();
    for (;;) {
        if (m_inField) {
            DropInts();
            DropFloats();
            DropStrs();
            if (m_chunk.chunksRead < m_chunk.chunkCount) {
                EnterChunk();
            } else if (m_levels.size() == base) {
                return;
            } else {
                LeaveField();
            }
        } else if (m_chunk.fieldsRead < m_chunk.fieldCount) {
            EnterField();
            ReadFieldHeader();
        } else {
            LeaveChunk();
        }
    }
}

// Must start outside a field. The names and strings passed over still have to be decoded for the
// table.
void v3d_CUtilQlmBinarySeqRead::SkipChunkRest() {
    while (m_chunk.fieldsRead < m_chunk.fieldCount) {
        EnterField();
        ReadFieldHeader();
        SkipFieldRest();
        LeaveField();
    }
}

// The counts follow the kinds byte in kind order, and all are read before any is used. Example:
// kinds 0x09 has bit 0 set, one int without a stored count, and bit 3, a stored count of floats;
// strings and sub-chunks have neither bit and stay 0.
v3d_CUtilStr v3d_CUtilQlmBinarySeqRead::ReadFieldHeader() {
    v3d_CUtilStr name = ReadStrRef();
    const std::uint8_t kinds = m_in.Byte();
    std::int32_t counts[v3d_UtilQlmKindCount] = {};
    for (int kind = 0; kind < v3d_UtilQlmKindCount; ++kind) {
        const bool one = (kinds & v3d_UtilQlmKindOne(kind)) != 0;
        const bool counted = (kinds & v3d_UtilQlmKindCounted(kind)) != 0;
        if (one && counted) {
            FailOnce(kCorrupt);
        } else if (counted) {
            counts[kind] = m_in.Compact();
            if (counts[kind] < 0) FailOnce(kCorrupt);
        } else if (one) {
            counts[kind] = 1;
        }
    }
    CheckStream();
    m_field.intCount = TakeCount(counts[0], kIntBytes);
    m_field.floatCount = TakeCount(counts[1], kFloatBytes);
    m_field.strCount = TakeCount(counts[2], kStrBytes);
    // Kept with the chunk and not with the field, because the field state is wiped when a
    // sub-chunk is entered.
    m_chunk.chunkCount = TakeCount(counts[3], kChunkBytes);
    m_chunk.chunksRead = 0;
    return name;
}

// Values.

int v3d_CUtilQlmBinarySeqRead::NextInt() {
    // Stored ints are differences, added unsigned so that they wrap: with lastInt at 10, a stored
    // -3 gives 7.
    ++m_field.intsRead;
    Spend(kIntBytes);
    m_field.lastInt += static_cast<std::uint32_t>(m_in.Compact());
    return static_cast<int>(m_field.lastInt);
}

void v3d_CUtilQlmBinarySeqRead::TakeInts(int* out, int n) {
    m_field.intsRead += n;
    Spend(n * kIntBytes);
    m_field.lastInt = m_in.Deltas(out, n, m_field.lastInt);
}

void v3d_CUtilQlmBinarySeqRead::TakeFloats(float* out, int n) {
    m_field.floatsRead += n;
    Spend(n * kFloatBytes);
    m_in.FloatsBE(out, n);
}

void v3d_CUtilQlmBinarySeqRead::DropInts() {
    while (m_field.intsRead < m_field.intCount) NextInt();
}

// The multiplication is done in 64 bits, so a large count cannot overflow it.
void v3d_CUtilQlmBinarySeqRead::DropFloats() {
    const int left = m_field.floatCount - m_field.floatsRead;
    if (left <= 0) return;
    m_field.floatsRead = m_field.floatCount;
    Spend(left * kFloatBytes);
    m_in.Skip(left * kFloatBytes);
}

void v3d_CUtilQlmBinarySeqRead::DropStrs() {
    // Skipped strings still enter the table: later references count on them.
    while (m_field.strsRead < m_field.strCount) {
        ++m_field.strsRead;
        Spend(kStrBytes);
        ReadStrRef();
    }
}

// The read interface.

int v3d_CUtilQlmBinarySeqRead::GetRemainField() {
    return OutsideField() ? m_chunk.fieldCount - m_chunk.fieldsRead : 0;
}

bool v3d_CUtilQlmBinarySeqRead::HasRemainField() {
    return OutsideField() && m_chunk.fieldsRead < m_chunk.fieldCount;
}

v3d_CUtilStr v3d_CUtilQlmBinarySeqRead::BeginField() {
    // Inside a field the report is all: the next header is read from where the reader stands.
    if (m_inField) UsageOnce(kFieldNotClosed);
    if (m_chunk.fieldsRead >= m_chunk.fieldCount) {
        Usage(kNoMoreField);
        return {};
    }
    EnterField();
    return ReadFieldHeader();
}

void v3d_CUtilQlmBinarySeqRead::EndField() {
    if (!InField()) return;
    SkipFieldRest();
    LeaveField();
}

v3d_CUtilStr v3d_CUtilQlmBinarySeqRead::GetCurInfo() {
    return m_keepPositions ? m_streamName : v3d_CUtilStr();
}

int v3d_CUtilQlmBinarySeqRead::GetRemainInt() {
    return InField() ? m_field.intCount - m_field.intsRead : 0;
}

int v3d_CUtilQlmBinarySeqRead::GetRemainFloat() {
    return InField() ? m_field.floatCount - m_field.floatsRead : 0;
}

int v3d_CUtilQlmBinarySeqRead::GetRemainStr() {
    return InField() ? m_field.strCount - m_field.strsRead : 0;
}

int v3d_CUtilQlmBinarySeqRead::GetRemainChunk() {
    return InField() ? m_chunk.chunkCount - m_chunk.chunksRead : 0;
}

// Ints come first in a field, so nothing has to be dropped here; once a later kind has been read,
// none are left.
int v3d_CUtilQlmBinarySeqRead::ReadInt() {
    if (!InField()) return 0;
    if (m_field.intsRead >= m_field.intCount) {
        Usage(kNoMoreInt);
        return 0;
    }
    return NextInt();
}

// Moves past unread ints first: in a field with 3 ints, one ReadInt and then ReadFloat discards
// the other two, and GetRemainInt answers 0.
float v3d_CUtilQlmBinarySeqRead::ReadFloat() {
    if (!InField()) return 0.0f;
    DropInts();
    if (m_field.floatsRead >= m_field.floatCount) {
        Usage(kNoMoreFloat);
        return 0.0f;
    }
    ++m_field.floatsRead;
    Spend(kFloatBytes);
    std::uint8_t bytes[4];
    m_in.Bytes(bytes, 4);
    return FloatFromBE(bytes);
}

void v3d_CUtilQlmBinarySeqRead::ReadIntArray(int* out, int n) {
    if (n <= 0 || !InField()) return;
    // All or nothing: with 3 of 5 ints read, asking for 3 more is reported, out stays untouched
    // and the two remain readable. The sum is 64-bit so that a huge n cannot wrap past the test.
    if (std::int64_t{m_field.intsRead} + n > m_field.intCount) {
        Usage(kNoMoreInt);
        return;
    }
    TakeInts(out, n);
}

void v3d_CUtilQlmBinarySeqRead::ReadFloatArray(float* out, int n) {
    // An n of 0 or less returns before the ints are dropped, so it has no effect on the field.
    if (n <= 0 || !InField()) return;
    DropInts();
    if (std::int64_t{m_field.floatsRead} + n > m_field.floatCount) {
        Usage(kNoMoreFloat);
        return;
    }
    TakeFloats(out, n);
}

v3d_CUtilStr v3d_CUtilQlmBinarySeqRead::ReadStr() {
    if (!InField()) return {};
    DropInts();
    DropFloats();
    if (m_field.strsRead >= m_field.strCount) {
        Usage(kNoMoreStr);
        return {};
    }
    ++m_field.strsRead;
    Spend(kStrBytes);
    return ReadStrRef();
}

// Takes the values in stream order but leaves the field open. The sub-chunks are only counted, one
// entry each; the caller reads them with BeginChunk and EndChunk and then calls EndField.
void v3d_CUtilQlmBinarySeqRead::ReadWholeField(v3d_CUtilQlmField& field) {
    field.m_Name = BeginField();
    field.m_Info = GetCurInfo();
    // Without an open field every count reads as 0 (the reader has failed and says nothing more).
    if (!m_inField) return;
    if (const int n = m_field.intCount - m_field.intsRead; n > 0) {
        field.m_Ints.SetCount(n);
        TakeInts(field.m_Ints.GetData(), n);
    }
    if (const int n = m_field.floatCount - m_field.floatsRead; n > 0) {
        field.m_Floats.SetCount(n);
        TakeFloats(field.m_Floats.GetData(), n);
    }
    const int strCount = m_field.strCount - m_field.strsRead;
    field.m_Strs.SetCapacity(strCount);
    for (int i = 0; i < strCount; ++i) {
        ++m_field.strsRead;
        Spend(kStrBytes);
        field.m_Strs.PushBack(ReadStrRef());
    }
    field.m_Chunks.SetCount(m_chunk.chunkCount - m_chunk.chunksRead);
}

void v3d_CUtilQlmBinarySeqRead::BeginChunk() {
    if (!InField()) return;
    DropInts();
    DropFloats();
    DropStrs();
    if (m_chunk.chunksRead >= m_chunk.chunkCount) {
        Usage(kNoMoreChunk);
        return;
    }
    EnterChunk();
}

void v3d_CUtilQlmBinarySeqRead::EndChunk() {
    if (!OutsideField()) return;
    // The child's unread fields lie before the parent's next data, so they must be consumed before
    // the level is popped.
    SkipChunkRest();
    if (m_levels.empty()) {
        Usage(kCloseChunk);
        return;
    }
    LeaveChunk();
}

// Only a reader outside any field and at the root skips to the end of the data. In the two misuse
// cases nothing more is read, and the stream is set back to right behind the last byte consumed.
void v3d_CUtilQlmBinarySeqRead::Finish() {
    if (m_inField) {
        UsageOnce(kFieldNotClosed);
    } else if (!m_levels.empty()) {
        Usage(kFinishInChunk);
    } else {
        SkipChunkRest();
    }
    m_in.GiveBack();
}

void v3d_CUtilQlmBinarySeqRead::FinishAndClose() {
    // Has to come before the close, since giving bytes back seeks in the open stream.
    Finish();
    if (m_stream) m_stream->Close();
}

void v3d_UtilQlmOpenSeqReadBinary(v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& out, v3d_CUtilMsgHandler* handler,
                                  const v3d_CUtilStr& info, v3d_CUtilStream* stream, bool keepPositions,
                                  bool tagConsumed) {
    // The header is read during construction, so its errors are reported here; a refused header
    // still yields a reader in out, unless reporting throws.
    out = new v3d_CUtilQlmBinarySeqRead(handler, info, stream, keepPositions, tagConsumed);
}
