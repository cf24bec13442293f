/*
 * Builds the binary form in two passes. The write calls append machine-order words to a work
 * buffer, where a count starts as a zero word and is patched when its field or chunk closes.
 * `Finish` closes what is still open and starts the conversion, which walks the buffer once from
 * the front and hands compact numbers, big-endian floats and string bytes to the target in blocks.
 * The conversion finds its way by the counts alone, so the order in which words are appended and
 * the order in which they are read back must change together.
 */
#include "util/quilm/binary_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "util/quilm/binary_format.h"
#include "util/quilm/tree.h"
#include "util/stream/byte_order.h"

namespace {

constexpr v3d_UtilMsgDef kWriteUsage{"util/quilm/util_qlm_binaryseq.writeusage",
                                     "[0:]Qlm sequential write interface usage error \"[1]\"."};
constexpr v3d_UtilMsgDef kIllegalFieldName{"util/quilm/util_qlm_binary.illegal_field_name",
                                           "[0:]Writing binary quilm stream \"[1]\": Illegal field name \"[2]\"."};

// These index the four counts of a field. The same order holds for the values in the buffer and in
// the output, which is why the write calls refuse a value whose kind comes before one already
// written.
constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kStr = 2;
constexpr int kChunk = 3;

// A float with all of these bits set is an infinity or a NaN: infinity is 0x7F800000, while the
// largest finite float, 0x7F7FFFFF, has the lowest of them clear.
constexpr std::uint32_t kExponentBits = 0x7F800000u;

// The target receives the stream in blocks of about this size.
constexpr std::size_t kOutBlock = 64 * 1024;

// The binary form as it is produced, handed to the target block by block while the target is open.
// The block is filled by plain copies: a standard vector over the engine's allocator would copy its
// bytes one at a time.
class Output {
public:
    Output(v3d_CUtilStream& target, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info)
        : m_target(target), m_handler(handler), m_info(info) {
        m_buf.resize(kOutBlock);
    }

    bool Ok() const noexcept { return m_ok; }

    // Needs room for one byte on entry, which holds because each method that fills the block
    // flushes it as soon as it is full.
    void Byte(std::uint8_t b) {
        m_buf[m_used++] = b;
        if (m_used == kOutBlock) Flush();
    }
    void Bytes(const std::uint8_t* p, std::size_t n) {
        if (n <= kOutBlock - m_used) {
            std::memcpy(m_buf.data() + m_used, p, n);
            m_used += n;
            if (m_used == kOutBlock) Flush();
            return;
        }
        // A long run (a long string) goes to the target as it lies, behind what is buffered.
        Flush();
        Hand(p, n);
    }
    void Compact(std::int32_t value) {
        // The encoder writes straight into the block, so its longest form must fit beforehand,
        // even if the value turns out short.
        if (kOutBlock - m_used < v3d_UtilQlmCompactMaxSize) Flush();
        m_used += static_cast<std::size_t>(v3d_UtilQlmEncodeCompact(m_buf.data() + m_used, value));
        if (m_used == kOutBlock) Flush();
    }

    /// Hands the block on; a target that is no longer open is reported once and gets nothing more.
    void Flush() {
        Hand(m_buf.data(), m_used);
        // Emptied even if the target got nothing, so that later writes still find room.
        m_used = 0;
    }

private:
    void Hand(const std::uint8_t* p, std::size_t n) {
        // Checked for an empty run too, which lets `Convert` test the target by a flush before it
        // has produced anything.
        if (m_ok && !m_target.IsOpen()) {
            m_ok = false;
            v3d_UtilQlmReportError(m_handler, v3d_UtilQlmBinaryStreamInvalid, m_info, m_target.GetName());
        }
        if (m_ok && n > 0) m_target.WriteBytes(std::as_bytes(std::span(p, n)));
    }

    v3d_CUtilStream& m_target;
    v3d_CUtilMsgHandler* m_handler;
    const v3d_CUtilStr& m_info;
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_buf;
    std::size_t m_used = 0;
    bool m_ok = true;
};

// Reads the collected form front to back.
class WorkReader {
public:
    WorkReader(const std::uint8_t* p, const v3d_CUtilStr* strings) : m_p(p), m_strings(strings) {}

    std::uint32_t U32() noexcept {
        std::uint32_t v;
        // Copied out, since reading a byte buffer through a word pointer would break the aliasing
        // rules.
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }
    /// Converts one string reference: a new string (d = 0) is written as its bytes and a zero byte,
    /// from the held string whose index follows d in the collected form.
    void StrRef(Output& out) {
        const std::uint32_t d = U32();
        out.Compact(static_cast<std::int32_t>(d));
        // Only a new string has a second word, its index; reading one after a back-reference would
        // shift everything that follows.
        if (d != 0) return;
        const std::string_view text = m_strings[U32()].View();
        out.Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        out.Byte(0);
    }
    void Floats(Output& out, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t be[4];
            // The word holds the float's bits: 1.0 is 0x3F800000 and goes out as 3F 80 00 00.
            v3d_UtilEncodeU32BE(be, U32());
            out.Bytes(be, 4);
        }
    }

private:
    const std::uint8_t* m_p;
    const v3d_CUtilStr* m_strings;
};

}  // namespace

v3d_CUtilQlmBinaryWriteSeq::v3d_CUtilQlmBinaryWriteSeq(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                       v3d_CUtilStream* target)
    : v3d_CUtilQlmSeqWrite(handler, info), m_target(target) {
    // The root has no `BeginChunk`: its field count is the first word of the buffer and is patched
    // in `Finish`.
    m_cur.chunkCountPos = m_work.size();
    PutU32(0);
}

v3d_CUtilQlmBinaryWriteSeq::~v3d_CUtilQlmBinaryWriteSeq() = default;

// Gives back the condition it was given, so that callers can chain checks with || and only the
// first one that applies is reported.
bool v3d_CUtilQlmBinaryWriteSeq::Usage(bool misused, const char* reason) {
    if (misused) v3d_UtilQlmReportError(Handler(), kWriteUsage, Info(), reason);
    return misused;
}

void v3d_CUtilQlmBinaryWriteSeq::Put(const void* bytes, std::size_t n) {
    // Grown and filled by plain copies: a standard vector over the engine's allocator would copy its
    // bytes one at a time, on every growth too.
    const std::size_t size = m_work.size();
    if (m_work.capacity() - size < n) {
        decltype(m_work) grown;
        // Doubling keeps many small appends cheap: with capacity 64, size 62 and 4 more bytes, 128
        // are reserved and 66 used. The sum wins when doubling is not enough, as from a capacity
        // of 0.
        grown.reserve(std::max(2 * m_work.capacity(), size + n));
        grown.resize(size + n);
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (size > 0) std::memcpy(grown.data(), m_work.data(), size);
        m_work.swap(grown);
    } else {
        m_work.resize(size + n);
    }
    if (n > 0) std::memcpy(m_work.data() + size, bytes, n);
}

void v3d_CUtilQlmBinaryWriteSeq::PutU32(std::uint32_t value) {
    Put(&value, 4);
}

// Places to patch are kept as offsets and not as pointers, because the buffer moves when it grows.
void v3d_CUtilQlmBinaryWriteSeq::PatchU32(std::size_t pos, std::uint32_t value) noexcept {
    std::memcpy(m_work.data() + pos, &value, 4);
}

// Appends a reference counted back from the end of the string table: with 5 strings held, a repeat
// of the one at index 3 gives 5 - 3 = 2 and the newest gives 1. So 0 is free to mark a new string,
// whose index follows.
void v3d_CUtilQlmBinaryWriteSeq::PutStrRef(std::string_view text, const v3d_CUtilStr* held) {
    const int n = static_cast<int>(m_strings.size());
    if (const auto found = m_strIndex.find(text); found != m_strIndex.end()) {
        PutU32(static_cast<std::uint32_t>(n - found->second));
        return;
    }
    // The text stays in the held string, which `Convert` writes: a long one is not copied twice.
    const v3d_CUtilStr& kept = m_strings.emplace_back(held != nullptr ? *held : v3d_CUtilStr(text));
    // The key views the held string and not the caller's text, which may be gone after this call.
    // n was taken before the append and is thus the new string's index.
    m_strIndex.emplace(kept.View(), n);
    PutU32(0);
    PutU32(static_cast<std::uint32_t>(n));
}

void v3d_CUtilQlmBinaryWriteSeq::BeginField(const v3d_CUtilStr& name) {
    const std::string_view text(name.GetChars());
    // The caller's string can be held as it is only if no zero byte cuts it: for "ab", a zero byte
    // and "c" the text has 2 bytes and the view 4, so a new string of the 2 bytes is made.
    Begin(text, text.size() == name.View().size() ? &name : nullptr);
}

void v3d_CUtilQlmBinaryWriteSeq::BeginField(const char* name) {
    // A null name becomes an empty one and goes through the same name check.
    Begin(name != nullptr ? std::string_view(name) : std::string_view(), nullptr);
}

void v3d_CUtilQlmBinaryWriteSeq::Begin(std::string_view name, const v3d_CUtilStr* held) {
    if (Usage(m_inField, "in_field")) return;
    if (!v3d_UtilQlmIsValidName(name))
        v3d_UtilQlmReportError(Handler(), kIllegalFieldName, Info(), v3d_UtilStreamGetName(m_target), name);
    PutStrRef(name, held);
    m_cur.fieldCountsPos = m_work.size();
    // Four zero words keep the place of the counts until `EndField`, and the running counts start
    // again with the field.
    for (int& count : m_cur.counts) {
        count = 0;
        PutU32(0);
    }
    ++m_cur.chunkFieldCount;
    m_inField = true;
}

void v3d_CUtilQlmBinaryWriteSeq::EndField() {
    if (Usage(!m_inField, "not_in_field")) return;
    // A field with two ints and one string ends with the words 2, 0, 1, 0 behind its name.
    for (int kind = 0; kind < 4; ++kind)
        PatchU32(m_cur.fieldCountsPos + 4 * static_cast<std::size_t>(kind),
                 static_cast<std::uint32_t>(m_cur.counts[kind]));
    m_inField = false;
}

void v3d_CUtilQlmBinaryWriteSeq::WriteInt(int value) {
    const int* counts = m_cur.counts;
    if (Usage(!m_inField, "not_in_field") || Usage(counts[kFloat] > 0, "int_after_float") ||
        Usage(counts[kStr] > 0, "int_after_str") || Usage(counts[kChunk] > 0, "int_after_chunk"))
        return;
    ++m_cur.counts[kInt];
    // Stored as the plain value; the differences between neighbours are formed in `Convert`.
    PutU32(static_cast<std::uint32_t>(value));
}

void v3d_CUtilQlmBinaryWriteSeq::WriteFloat(float value) {
    const int* counts = m_cur.counts;
    if (Usage(!m_inField, "not_in_field") || Usage(counts[kStr] > 0, "float_after_str") ||
        Usage(counts[kChunk] > 0, "float_after_chunk"))
        return;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if ((bits & kExponentBits) == kExponentBits) {
        v3d_UtilQlmReportError(Handler(), v3d_UtilQlmBinaryFloatNotFinite, Info());
        bits = std::bit_cast<std::uint32_t>(0.0f);
    }
    // Counted only after the check, so a report that throws leaves the field as it was.
    ++m_cur.counts[kFloat];
    PutU32(bits);
}

void v3d_CUtilQlmBinaryWriteSeq::WriteStr(const v3d_CUtilStr& value) {
    if (Usage(!m_inField, "not_in_field") || Usage(m_cur.counts[kChunk] > 0, "str_after_chunk")) return;
    ++m_cur.counts[kStr];
    const std::string_view text(value.GetChars());
    PutStrRef(text, text.size() == value.View().size() ? &value : nullptr);
}

void v3d_CUtilQlmBinaryWriteSeq::BeginChunk() {
    if (Usage(!m_inField, "not_in_field")) return;
    // The frame keeps the enclosing chunk's and field's counts while the sub-chunk uses `m_cur`;
    // the old field counts left in `m_cur` are reset by the next `Begin`.
    m_frames.push_back(m_cur);
    m_cur.chunkCountPos = m_work.size();
    m_cur.chunkFieldCount = 0;
    PutU32(0);
    m_inField = false;
}

void v3d_CUtilQlmBinaryWriteSeq::EndChunk() {
    if (Usage(m_inField, "in_field") || Usage(m_frames.empty(), "no_chunk_to_close")) return;
    // Patched before the frame is restored, while `m_cur` still describes the chunk being closed.
    PatchU32(m_cur.chunkCountPos, static_cast<std::uint32_t>(m_cur.chunkFieldCount));
    m_cur = m_frames.back();
    m_frames.pop_back();
    // The count belongs to the enclosing field, which is open again from here on.
    ++m_cur.counts[kChunk];
    m_inField = true;
}

void v3d_CUtilQlmBinaryWriteSeq::Finish() {
    if (m_finished) return;
    // Set before the work, so that a call after a report has thrown does nothing either.
    m_finished = true;
    if (m_inField) EndField();
    // Each frame is a chunk inside an open field: `EndChunk` reopens that field and `EndField`
    // closes it. After the last one `m_cur` is the root again.
    while (!m_frames.empty()) {
        EndChunk();
        EndField();
    }
    PatchU32(m_cur.chunkCountPos, static_cast<std::uint32_t>(m_cur.chunkFieldCount));
    if (m_target) Convert();
}

void v3d_CUtilQlmBinaryWriteSeq::FinishAndClose() {
    Finish();
    if (m_target) m_target->Close();
}

void v3d_CUtilQlmBinaryWriteSeq::Convert() {
    Output out(*m_target, Handler(), Info());
    out.Flush();  // a target that is closed already gets nothing, not even the header
    if (!out.Ok()) return;
    for (std::string_view text : {v3d_UtilQlmBinaryTag, v3d_UtilQlmBinaryVersion}) {
        out.Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        out.Byte(0);
    }

    // Per open chunk: its fields still to convert, and the sub-chunks still to convert of the field
    // whose values were converted last.
    struct Level {
        std::uint32_t fieldsLeft;
        std::uint32_t chunksLeft;
    };
    // An explicit stack in place of recursion, so deep nesting does not use up the call stack.
    std::vector<Level, v3d_CUtilMemAllocator<Level>> levels;
    WorkReader work(m_work.data(), m_strings.data());
    const std::uint32_t rootCount = work.U32();
    out.Compact(static_cast<std::int32_t>(rootCount));
    levels.push_back({rootCount, 0});
    while (!levels.empty() && out.Ok()) {
        Level& level = levels.back();
        if (level.chunksLeft > 0) {
            // Counted down before the push below, which may move the levels and leave this
            // reference dangling.
            --level.chunksLeft;
            const std::uint32_t count = work.U32();
            out.Compact(static_cast<std::int32_t>(count));
            levels.push_back({count, 0});
            continue;
        }
        if (level.fieldsLeft == 0) {
            levels.pop_back();
            continue;
        }
        --level.fieldsLeft;
        work.StrRef(out);
        std::uint32_t counts[4];
        std::uint8_t kinds = 0;
        // Counts of 3, 0, 1, 0 set the counted bit for ints and the single bit for strings, and
        // only the 3 is written behind the kinds byte.
        for (int kind = 0; kind < 4; ++kind) {
            counts[kind] = work.U32();
            if (counts[kind] == 1) kinds |= v3d_UtilQlmKindOne(kind);
            if (counts[kind] > 1) kinds |= v3d_UtilQlmKindCounted(kind);
        }
        out.Byte(kinds);
        for (int kind = 0; kind < 4; ++kind)
            if (counts[kind] > 1) out.Compact(static_cast<std::int32_t>(counts[kind]));
        std::uint32_t previous = 0;
        for (std::uint32_t i = 0; i < counts[kInt]; ++i) {
            const std::uint32_t value = work.U32();
            // Ints go out as differences: 100, 101, 99 become 100, 1, -2. The subtraction is
            // unsigned, so distant values wrap around instead of overflowing.
            out.Compact(static_cast<std::int32_t>(value - previous));
            previous = value;
        }
        work.Floats(out, counts[kFloat]);
        for (std::uint32_t i = 0; i < counts[kStr]; ++i) work.StrRef(out);
        level.chunksLeft = counts[kChunk];
    }
    out.Flush();
}
