/*
 * Turns a sequential Quilm stream into model objects, with counts and vertex indices checked as
 * the fields go by. Control runs from v3d_EngModelStdReadResource through a temporary ModelReader
 * down the nesting of the stream: models, variants, layers. Each level loops over its fields,
 * opening one, acting on its name and closing it. The stream is read once in order, so a field
 * that depends on another must come after it, and a VariantSeen per variant remembers what has
 * come. A broken rule throws through Fail, and a model enters the map after its whole chunk has
 * been read.
 */
#include "eng/model/model_read.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "util/base/msg.h"
#include "util/quilm/format_top.h"

namespace {

using Data = v3d_CEngModelStdModelData;
using Variant = v3d_CEngModelStdModelData::CVariant;
using Layer = v3d_CEngModelStdModelData::CLayer;
using Ints = v3d_EngModelStdArray<int>;
using Floats = v3d_EngModelStdArray<float>;

constexpr v3d_UtilMsgDef kIllegalFormat{"eng/model/std/eng_model_std.format",
                                        "[0:]Model \"[1]\" has an illegal format concerning \"[2]\"."};
constexpr v3d_UtilMsgDef kWrongFormat{"eng/posgen/std/eng_posgen_std_ModelDef.format",
                                      "[0:]Found format \"[2]\" instead of \"[1]\"."};
constexpr v3d_UtilMsgDef kNoFormat{"eng/posgen/std/eng_posgen_std_ModelDef.no_format", "[0:]No format \"[1]\" found."};
// Reported under the key of a missing object (model_res.cpp); the texts tell them apart.
constexpr v3d_UtilMsgDef kDefinedTwice{"eng/posgen/std/eng_posgen_std.name_not_found",
                                       "[0:]Object \"[2]\" defined multiple times in \"[1]\"."};

// Largest value an unsigned 16-bit entry can hold. Packet counts and vertex indices above it are
// refused before the cast, which would turn 65536 into 0.
constexpr int kMaxShort = 0xFFFF;

/// a * b * c when it fits an int (every count is one), else -1; all three are at least 0.
std::int64_t ProductOrMinusOne(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The first product is checked before it is multiplied again. With 65536 frames and 65536
    // vertices ab is 4294967296 and the answer is -1; with 2 frames, 100 vertices and width 3 the
    // answer is 600.
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    const std::int64_t ab = a * b;  // both below 2^31
    if (ab > kMax) return -1;
    const std::int64_t abc = ab * c;  // c is at most 7
    return abc > kMax ? -1 : abc;
}

// Adds in 64 bits so that large counts cannot wrap round to the expected total: 2147483647 +
// 2147483647 + 2 is 4294967296, which 32 bits would hold as 0. An empty array gives 0 and so
// matches a total of 0.
std::int64_t Sum(const auto& values) {
    std::int64_t sum = 0;
    for (const auto v : values) sum += v;
    return sum;
}

/// What the rules of a variant's fields ask about the fields read before.
struct VariantSeen {
    // A flag is set when its field has been met, even if the field held no values; the size of the
    // array alone could not show that. Depending on the flag, it refuses a second copy of a field,
    // refuses a dependent field that comes too early, or tells StampVariant what to stamp.
    bool vertexCount = false;
    bool indices = false;
    bool boneIndices = false;
    bool packetVertexCounts = false;
    bool familyVertexCounts = false;
    bool keys = false;
    bool texLayers = false;
    bool boneWeights = false;
    bool boneSubscripts = false;
    // Set by whichever bsp field comes first; the later one then leaves the record count as it is.
    bool bspSized = false;
};

class ModelReader {
public:
    ModelReader(v3d_CUtilQlmSeqRead& reader, const v3d_CEngModelStdSource& source) : m_reader(reader), m_src(source) {}

    void ReadTop(v3d_EngModelStdDataMap& models) {
        v3d_UtilQlmReadFormatTop(m_reader, m_src.handler, m_src.info, v3d_EngModelStdFormat, {kWrongFormat, kNoFormat},
                                 [&] { ReadData(models); });
    }

private:
    // Nothing in ModelReader catches the exception, so one broken rule also ends the reading of
    // the models that follow. Because it never returns, callers can rely on the checked condition
    // in the next statement without an else.
    [[noreturn]] void Fail(const char* label) const {
        v3d_UtilMsgThrow(kIllegalFormat, m_src.info, m_src.resName, label);
    }

    // Takes all integers left in the current field, so a check with GetRemainInt has to come
    // before the call. An empty field gives an empty array.
    Ints ReadInts() {
        Ints values(static_cast<std::size_t>(m_reader.GetRemainInt()));
        m_reader.ReadIntArray(values.data(), static_cast<int>(values.size()));
        return values;
    }
    /// The first n floats of the field; the caller has checked that it holds them.
    Floats ReadFloats(std::int64_t n) {
        Floats values(static_cast<std::size_t>(n));
        m_reader.ReadFloatArray(values.data(), static_cast<int>(n));
        return values;
    }
    // Fills an array of float records from the flat stream. kWidth is the number of floats in V,
    // so three transforms of 7 floats take 21. The byte copy relies on V being nothing but
    // consecutive floats; padding or a member of another type would shift the values after it.
    template <class V>
    void ReadPacked(v3d_EngModelStdArray<V>& out, std::int64_t entries) {
        constexpr std::size_t kWidth = sizeof(V) / sizeof(float);
        const Floats values = ReadFloats(entries * std::int64_t(kWidth));
        out.resize(static_cast<std::size_t>(entries));
        // Without entries data() may be null, which memcpy must not be given even for zero bytes.
        if (entries > 0) std::memcpy(static_cast<void*>(out.data()), values.data(), values.size() * sizeof(float));
    }
    // Four integers make one entry, so entry 2 takes values 8 to 11. The caller has checked that
    // the field holds enough of them.
    void ReadInt4s(v3d_EngModelStdArray<v3d_CEngModelStdInt4>& out, int entries) {
        Ints values(static_cast<std::size_t>(entries) * 4);
        m_reader.ReadIntArray(values.data(), static_cast<int>(values.size()));
        out.resize(static_cast<std::size_t>(entries));
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (int k = 0; k < 4; ++k) out[i].v[k] = values[4 * i + k];
        }
    }
    v3d_EngModelStdArray<v3d_CUtilStr> ReadStrs() {
        v3d_EngModelStdArray<v3d_CUtilStr> values;
        // The remaining count is taken once, before the reads reduce it.
        for (int n = m_reader.GetRemainStr(); n > 0; --n) values.push_back(m_reader.ReadStr());
        return values;
    }
    /// Each value must lie in 0..65535.
    v3d_EngModelStdArray<std::uint16_t> ReadShorts(const char* label) {
        const Ints values = ReadInts();
        v3d_EngModelStdArray<std::uint16_t> out;
        out.reserve(values.size());
        for (const int v : values) {
            if (v < 0 || v > kMaxShort) Fail(label);
            out.push_back(static_cast<std::uint16_t>(v));
        }
        return out;
    }

    void ReadData(v3d_EngModelStdDataMap& models) {
        while (m_reader.HasRemainField()) {
            if (m_reader.BeginField() == "model_array") {
                for (int n = m_reader.GetRemainChunk(); n > 0; --n) {
                    m_reader.BeginChunk();
                    v3d_CUtilPtr<Data> data = ReadModel();
                    m_reader.EndChunk();
                    // The model's chunk is closed by now, so one that throws while being read does
                    // not get this far. try_emplace leaves an existing entry alone and says so
                    // through fresh; the assignment below is what makes the later object win.
                    auto [at, fresh] = models.try_emplace(data->name, data);
                    if (!fresh) {
                        at->second = data;
                        v3d_UtilMsgError(m_src.handler, kDefinedTwice, m_src.info, m_src.resName, data->name);
                    }
                }
            }
            // Reached for other field names too, whose values are passed over unread.
            m_reader.EndField();
        }
    }

    // Field order matters in two places: the bone names must come before the rest transforms and
    // before the variants. The flags enforce this and also refuse a second copy of the arrays they
    // stand for, while name, bound and subdiv_param may repeat, the last one winning.
    v3d_CUtilPtr<Data> ReadModel() {
        v3d_CUtilPtr<Data> data = new Data;
        data->resName = m_src.resName;
        data->info = m_src.info;
        bool boneNames = false;
        bool boneTransfs = false;
        bool texNames = false;
        bool mapExts = false;
        bool variants = false;
        while (m_reader.HasRemainField()) {
            const v3d_CUtilStr field = m_reader.BeginField();
            if (field == "name") {
                data->name = m_reader.ReadStr();
            } else if (field == "bound") {
                float b[6];
                for (float& v : b) v = m_reader.ReadFloat();
                data->boundCentre = {b[0], b[1], b[2]};
                data->boundHalfExtents = {b[3], b[4], b[5]};
            } else if (field == "subdiv_param") {
                // The integer after the parameters is a flag: any nonzero value sets
                // forcePrecision.
                for (int& v : data->subdivParams) v = m_reader.ReadInt();
                data->forcePrecision = m_reader.ReadInt() != 0;
            } else if (field == "bone_name_array") {
                if (boneNames || variants) Fail("bone_name_array");
                boneNames = true;
                data->boneNames = ReadStrs();
            } else if (field == "bone_full_transf_array") {
                const int bones = data->GetBoneCount();
                // A transform is 7 floats, so 3 bones need 21. The division rounds down, so up to
                // 6 floats beyond that are accepted and not read.
                if (!boneNames || boneTransfs || m_reader.GetRemainFloat() / 7 != bones) Fail("bone_full_transf_array");
                boneTransfs = true;
                ReadPacked(data->boneRestTransforms, bones);
            } else if (field == "tex_name_array") {
                if (texNames) Fail("tex_name_array");
                texNames = true;
                data->texNames = ReadStrs();
            } else if (field == "map_ext_array") {
                if (mapExts) Fail("map_name_array");
                mapExts = true;
                ReadPacked(data->mapExts, m_reader.GetRemainFloat() / 2);
            } else if (field == "variant_array") {
                if (variants) Fail("variant_array");
                variants = true;
                for (int n = m_reader.GetRemainChunk(); n > 0; --n) {
                    m_reader.BeginChunk();
                    data->variants.emplace_back();
                    // The reference stays valid during the call because ReadVariant adds nothing
                    // to data->variants.
                    ReadVariant(data->variants.back());
                    m_reader.EndChunk();
                }
            }
            m_reader.EndField();
        }
        // MethodsOf looks at the usage masks of the variants, so it has to wait until the last
        // field has been read.
        data->methods = MethodsOf(*data);
        data->RefreshRecords();
        return data;
    }

    // Merges the usages of all variants: one with Collision and another with Trace give a model
    // with both methods. Usage bits outside the table add nothing, and a model without variants
    // gets None.
    static v3d_EngModelMethod MethodsOf(const Data& data) {
        using U = v3d_EngModelUsage;
        using M = v3d_EngModelMethod;
        constexpr struct {
            U usage;
            M method;
        } kMap[] = {{U::Collision, M::Collision},
                    {U::Trace, M::Trace},
                    {U::PointTest, M::PointTest},
                    {U::Reserved7, M::Reserved7}};
        M methods = M::None;
        for (const Variant& v : data.variants) {
            for (const auto& m : kMap) {
                if ((v.usageMask & m.usage) != U::None) methods = methods | m.method;
            }
        }
        return methods;
    }

    // The two stamps taken first are there even if the variant has no fields. StampVariant has to
    // run after the last field, because it needs the final flags and the frame count, and
    // key_array may come late.
    void ReadVariant(Variant& v) {
        v.variantStamp = v3d_EngModelStdNewStamp();
        v.indexStamp = v3d_EngModelStdNewStamp();
        VariantSeen seen;
        while (m_reader.HasRemainField()) {
            const v3d_CUtilStr field = m_reader.BeginField();
            ReadVariantField(field, v, seen);
            m_reader.EndField();
        }
        StampVariant(v, seen);
    }

    // Tries the groups of fields in turn. A helper returns true once it has recognised the name,
    // and the chain of && stops there, so no later helper looks at a field whose values are
    // already used up. A name put into two groups would be handled by the earlier one alone.
    void ReadVariantField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "usage_mask") {
            v.usageMask = v3d_EngModelUsage(static_cast<std::uint32_t>(m_reader.ReadInt()));
        } else if (field == "main_prec") {
            v.mainPrec = m_reader.ReadFloat();
        } else if (field == "next_prec") {
            v.nextPrec = m_reader.ReadFloat();
        } else if (field == "vertex_count") {
            // A second count is refused because indices, counts and streams may already have been
            // checked against the first.
            if (seen.vertexCount) Fail("variant.vertex_count");
            seen.vertexCount = true;
            v.vertexCount = m_reader.ReadInt();
            // Zero passes; a later idx_array must then be empty, since any index would fail its
            // range check.
            if (v.vertexCount < 0) Fail("variant.vertex_count");
        } else if (field == "seal") {
            v.seal[0] = m_reader.ReadInt() != 0;
            v.seal[1] = m_reader.ReadInt() != 0;
        } else if (!ReadIndexField(field, v, seen) && !ReadCountField(field, v, seen) &&
                   !ReadStreamField(field, v, seen)) {
            ReadAuxField(field, v, seen);  // unknown fields are skipped
        }
    }

    bool ReadIndexField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "idx_array") {
            if (!seen.vertexCount) Fail("variant.idx_array.vertex_count");
            if (seen.indices) Fail("variant.idx_array.idx_count");
            seen.indices = true;
            const Ints values = ReadInts();
            v.indices.reserve(values.size());
            for (const int i : values) {
                // Both upper limits are needed: with 70000 vertices, index 65536 addresses a
                // vertex but does not fit 16 bits.
                if (i < 0 || i >= v.vertexCount || i > kMaxShort) Fail("variant.idx_count_array.idx_out_of_range");
                v.indices.push_back(static_cast<std::uint16_t>(i));
            }
            v.indexStamp = v3d_EngModelStdNewStamp();
        } else if (field == "bone_idx_array") {
            if (seen.boneIndices) Fail("variant.bone_idx_array.bone_idx_ct");
            seen.boneIndices = true;
            // Stored as 16 bits unchecked: the skinning and the paint passes guard the values.
            for (const int i : ReadInts()) v.boneIndices.push_back(static_cast<std::uint16_t>(i));
        } else {
            return false;
        }
        return true;
    }

    // The parts must add up to the whole: with 10 vertices, packet vertex counts of 4, 3, 3 pass
    // and 4, 3, 2 fail. packet_vertex_count_array and family_vertex_count_array have to precede
    // the other count arrays of their kind, because their lengths fix the number of packets and
    // families.
    bool ReadCountField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "packet_vertex_count_array") {
            if (seen.packetVertexCounts) Fail("packet_vertex_count_array.packet_count");
            if (!seen.vertexCount) Fail("packet_vertex_count_array.vertex_count");
            seen.packetVertexCounts = true;
            v.packetVertexCounts = ReadShorts("packet_vertex_count_array.value");
            if (Sum(v.packetVertexCounts) != v.vertexCount) Fail("packet_vertex_count_array.sum");
        } else if (field == "packet_idx_count_array") {
            // The flag goes along with the total because a size of 0 alone could not tell a
            // missing idx_array from an empty one.
            ReadPacketCounts(v.packetIndexCounts, v, seen, seen.indices, std::int64_t(v.indices.size()),
                             {"packet_idx_count_array.packet_count", "packet_idx_count_array.idx_count",
                              "packet_idx_count_array.value", "packet_idx_count_array.sum"});
        } else if (field == "packet_bone_idx_count_array") {
            ReadPacketCounts(v.packetBoneIndexCounts, v, seen, seen.boneIndices, std::int64_t(v.boneIndices.size()),
                             {"packet_bone_idx_array.packet_count", "packet_bone_idx_array.bone_idx_count",
                              "packet_bone_idx_array.value", "packet_bone_idx_array.sum"});
        } else if (field == "family_vertex_count_array") {
            if (seen.familyVertexCounts) Fail("family_vertex_count_array.family_count");
            if (!seen.vertexCount) Fail("family_vertex_count_array.vertex_count");
            seen.familyVertexCounts = true;
            v.familyVertexCounts = ReadNonNegative("family_vertex_count_array");
            if (Sum(v.familyVertexCounts) != v.vertexCount) Fail("family_vertex_count_array.sum");
        } else if (field == "family_idx_count_array") {
            ReadFamilyCounts(v.familyIndexCounts, v, seen, seen.indices, std::int64_t(v.indices.size()),
                             {"family_idx_count_array.family_count", "family_idx_count_array.idx_count",
                              "family_idx_count_array", "family_idx_count_array.idx_count"});
        } else if (field == "family_bone_idx_count_array") {
            ReadFamilyCounts(v.familyBoneIndexCounts, v, seen, seen.boneIndices, std::int64_t(v.boneIndices.size()),
                             {"family_bone_idx_count_array.family_count", "family_bone_idx_count_array.bone_idx_count",
                              "family_bone_idx_count_array", "family_bone_idx_count_array.bone_idx_count"});
        } else if (field == "family_packet_count_array") {
            // No flag is asked for the packets, so the label for a missing array is not used. If
            // packet_vertex_count_array has not been read, the total is 0 and any count above zero
            // fails on the sum.
            ReadFamilyCounts(v.familyPacketCounts, v, seen, true, std::int64_t(v.packetVertexCounts.size()),
                             {"family_packet_count_array.family_count", "", "family_packet_count_array",
                              "family_packet_count_array.sum"});
        } else {
            return false;
        }
        return true;
    }

    /// The labels of a per-packet or per-family count array: count mismatch, missing array it counts,
    /// bad value, wrong sum.
    struct CountLabels {
        const char* count;
        const char* missing;
        const char* value;
        const char* sum;
    };

    // Checks in stages so that the label tells the cause: the number of packets, the presence of
    // the counted array, the range of the values, then their sum. The first test must come before
    // ReadShorts, which uses up the integers that GetRemainInt counts.
    void ReadPacketCounts(v3d_EngModelStdArray<std::uint16_t>& out, const Variant& v, const VariantSeen& seen,
                          bool counted, std::int64_t total, const CountLabels& labels) {
        if (!seen.packetVertexCounts || m_reader.GetRemainInt() != int(v.packetVertexCounts.size())) Fail(labels.count);
        if (!counted) Fail(labels.missing);
        out = ReadShorts(labels.value);
        if (Sum(out) != total) Fail(labels.sum);
    }

    // Same stages as ReadPacketCounts, but the counts stay in 32 bits, so a family may hold more
    // than 65535 entries.
    void ReadFamilyCounts(v3d_EngModelStdArray<std::int32_t>& out, const Variant& v, const VariantSeen& seen,
                          bool counted, std::int64_t total, const CountLabels& labels) {
        if (!seen.familyVertexCounts || m_reader.GetRemainInt() != int(v.familyVertexCounts.size())) Fail(labels.count);
        if (!counted) Fail(labels.missing);
        out = ReadNonNegative(labels.value);
        if (Sum(out) != total) Fail(labels.sum);
    }

    // Negative values are refused one by one, since the sum alone would let 12 and -2 pass for a
    // total of 10.
    v3d_EngModelStdArray<std::int32_t> ReadNonNegative(const char* label) {
        v3d_EngModelStdArray<std::int32_t> out;
        for (const int value : ReadInts()) {
            if (value < 0) Fail(label);
            out.push_back(value);
        }
        return out;
    }

    /// A float stream of width values per vertex and frame; the label names the field.
    template <class V>
    void ReadFrameStream(v3d_EngModelStdArray<V>& out, const Variant& v, const VariantSeen& seen, const char* label) {
        constexpr int kWidth = int(sizeof(V) / sizeof(float));
        // For a type of 3 floats, 2 frames and 100 vertices, expected is 600 and the array gets
        // 200 entries. The match is exact, so a surplus float fails too. The test for a negative
        // result keeps an overflowing product away from the allocation in ReadPacked.
        const std::int64_t expected = ProductOrMinusOne(v.GetFrameCount(), v.vertexCount, kWidth);
        if (!seen.vertexCount || !seen.keys || expected < 0 || m_reader.GetRemainFloat() != expected) Fail(label);
        ReadPacked(out, expected / kWidth);
    }

    bool ReadStreamField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "key_array") {
            // A second key_array could change the frame count under streams already sized by the
            // first.
            if (seen.keys) Fail("key_array.frame_count");
            seen.keys = true;
            v.keys = ReadFloats(m_reader.GetRemainFloat());
        } else if (field == "point_array") {
            ReadFrameStream(v.points, v, seen, "point_array.value_count");
        } else if (field == "normal_array") {
            ReadFrameStream(v.normals, v, seen, "normal_array.value_count");
        } else if (field == "tangentu_array") {
            ReadFrameStream(v.tangentsU, v, seen, "tangentu_array.value_count");
        } else if (field == "tangentv_array") {
            ReadFrameStream(v.tangentsV, v, seen, "tangentv_array.value_count");
        } else if (field == "color_array") {
            ReadFrameStream(v.colours, v, seen, "color_array.value_count");
        } else if (field == "boneseal_point_array_0") {
            ReadFrameStream(v.bonesealPoints[0], v, seen, "boneseal_point_array_0.value_count");
        } else if (field == "boneseal_point_array_1") {
            ReadFrameStream(v.bonesealPoints[1], v, seen, "boneseal_point_array_1.value_count");
        } else if (field == "boneseal_point_array_2") {
            ReadFrameStream(v.bonesealPoints[2], v, seen, "boneseal_point_array_2.value_count");
        } else if (field == "bone_weight_array") {
            // Four weights per vertex: 50 vertices need 200 floats. As with the rest transforms
            // the division rounds down, here letting up to 3 extra floats through.
            if (!seen.vertexCount || m_reader.GetRemainFloat() / 4 != v.vertexCount)
                Fail("bone_weight_array.value_count");
            seen.boneWeights = true;
            ReadPacked(v.boneWeights, v.vertexCount);
        } else if (field == "bone_subscr_array") {
            ReadVertexInt4s(v.boneSubscripts, v, seen, "bone_subscr_array.value_count");
            seen.boneSubscripts = true;
        } else if (field == "boneseal_index_array_0") {
            ReadVertexInt4s(v.bonesealIndices[0], v, seen, "boneseal_index_array_0.value_count");
        } else if (field == "boneseal_index_array_1") {
            ReadVertexInt4s(v.bonesealIndices[1], v, seen, "boneseal_index_array_1.value_count");
        } else if (field == "tex_layer_array") {
            if (seen.texLayers) Fail("tex_layer_array.tex_layer_count");
            // ReadLayer compares with the frame, vertex and family counts without asking whether
            // they have been read, so that order is enforced here, before a layer chunk is opened.
            if (!seen.keys) Fail("tex_layer_array.frame_count");
            if (!seen.vertexCount) Fail("tex_layer_array.vertex_count");
            if (!seen.familyVertexCounts) Fail("tex_layer_array.family_count");
            seen.texLayers = true;
            for (int n = m_reader.GetRemainChunk(); n > 0; --n) {
                v.texLayers.emplace_back();
                ReadLayer(v.texLayers.back(), v);
            }
        } else if (field == "map_layer") {
            if (!seen.keys) Fail("map_layer_array.frame_count");
            if (!seen.vertexCount) Fail("map_layer_array.vertex_count");
            if (!seen.familyVertexCounts) Fail("map_layer_array.family_count");
            // Cleared first, so that a repeated field, even one without a chunk, leaves nothing of
            // an earlier layer behind.
            v.mapLayer = {};
            if (m_reader.GetRemainChunk() > 0) ReadLayer(v.mapLayer, v);
        } else {
            return false;
        }
        return true;
    }

    void ReadVertexInt4s(v3d_EngModelStdArray<v3d_CEngModelStdInt4>& out, const Variant& v, const VariantSeen& seen,
                         const char* label) {
        if (!seen.vertexCount || m_reader.GetRemainInt() / 4 != v.vertexCount) Fail(label);
        ReadInt4s(out, v.vertexCount);
    }

    // Opens and closes the chunk itself, so its callers just count chunks. Neither field is
    // required, and an absent one leaves its array untouched. The variant is taken as const: a
    // layer depends on its counts but changes nothing outside itself.
    void ReadLayer(Layer& layer, const Variant& v) {
        m_reader.BeginChunk();
        while (m_reader.HasRemainField()) {
            const v3d_CUtilStr field = m_reader.BeginField();
            if (field == "tex_idx_array") {
                // One texture index per family, so 3 families need exactly 3 values.
                if (m_reader.GetRemainInt() != int(v.familyVertexCounts.size())) Fail("variant.layer.tex_idx_count");
                const Ints values = ReadInts();
                layer.texIndexPerFamily.assign(values.begin(), values.end());
            } else if (field == "coord_array") {
                // One coordinate pair per vertex and frame: 2 frames of 50 vertices give 100
                // entries from 200 floats. The last factor is 1 because the division by 2 below
                // already accounts for the width of a pair.
                const std::int64_t entries = ProductOrMinusOne(v.GetFrameCount(), v.vertexCount, 1);
                if (entries < 0 || m_reader.GetRemainFloat() / 2 != entries) Fail("variant.layer.coord_count");
                ReadPacked(layer.coords, entries);
            }
            m_reader.EndField();
        }
        m_reader.EndChunk();
    }

    // Names not found here go on to ReadStoredField, the end of the chain. ReadVariantField
    // ignores the result, so an unknown name passes without a report.
    bool ReadAuxField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "red_array") {
            if (!seen.vertexCount || m_reader.GetRemainInt() != v.vertexCount) Fail("red_array.vertex_count");
            v.reductionTargets = ReadInts32();
            for (const int target : v.reductionTargets) {
                // A target is itself a vertex index of this variant: with 8 vertices, 0 to 7 pass,
                // and a vertex may name itself.
                if (target < 0 || target >= v.vertexCount) Fail("red_array.red");
            }
        } else if (field == "coincide_idx_array") {
            if (!seen.vertexCount || m_reader.GetRemainInt() != v.vertexCount) Fail("coincide_code_array.vertex_count");
            ReadCoincidence(v);
        } else if (field == "smooth_code_array") {
            if (!seen.vertexCount || m_reader.GetRemainInt() != v.vertexCount) Fail("same_code_array.vertex_count");
            v.smoothingCodes = ReadInts32();
            int groups = 0;
            // The shift drops the lowest bit, so codes 4 and 5 both belong to group 2 and a
            // highest code of 5 makes 3 groups. Unused group numbers below the highest are counted
            // as well.
            for (const int code : v.smoothingCodes) groups = std::max(groups, (code >> 1) + 1);
            v.smoothingGroupCount = groups;
        } else if (field == "edge_array") {
            // One value per entry of idx_array, which therefore has to come first.
            if (!seen.indices || m_reader.GetRemainInt() != int(v.indices.size())) Fail("edge_array.idx_count");
            v.edgeValues = ReadInts32();
        } else if (field == "border_array") {
            if (m_reader.GetRemainInt() % 2 != 0) Fail("border_array.count");
            v.borderValues = ReadInts32();
        } else if (field == "layout_array") {
            // The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF.
            for (const int word : ReadInts()) v.layoutWords.push_back(static_cast<std::uint32_t>(word));
        } else {
            return ReadStoredField(field, v, seen);
        }
        return true;
    }

    v3d_EngModelStdArray<std::int32_t> ReadInts32() {
        const Ints values = ReadInts();
        return {values.begin(), values.end()};
    }

    // The class count is the highest class plus one, not the number of distinct classes: 0, 2, 2,
    // 5 gives 6, so any class in the list can index an array of that size.
    void ReadCoincidence(Variant& v) {
        v.coincidenceClasses = ReadInts32();
        int classes = 0;
        for (const int c : v.coincidenceClasses) {
            if (c < 0 || c > kMaxShort) {
                // The shrink sizes its accumulators by the classes: such a list serves no one.
                v.coincidenceClasses.clear();
                // The count is reset with the list so that the two agree. Returning instead of
                // calling Fail keeps the rest of the variant.
                v.coincidenceClassCount = 0;
                return;
            }
            classes = std::max(classes, c + 1);
        }
        v.coincidenceClassCount = classes;
    }

    /// The collision tree and the partition records, kept as stored for their readers.
    bool ReadStoredField(const v3d_CUtilStr& field, Variant& v, VariantSeen& seen) {
        if (field == "aabb_scale_and_offset") {
            for (float& value : v.aabbScaleAndOffset) value = m_reader.ReadFloat();
            v.hasAabbScaleAndOffset = true;
        } else if (field == "aabb_nodes") {
            const Ints values = ReadInts();
            // Keeps whole groups of four words: of 10 integers the first 8 stay.
            v.aabbNodeWords.assign(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 4 * 4));
        } else if (field == "aabb_vertices") {
            ReadPacked(v.aabbVertices, m_reader.GetRemainFloat() / 3);
        } else if (field == "aabb_indices") {
            v.aabbIndices = ReadInts32();
        } else if (field == "bsp_array_int") {
            const Ints values = ReadInts();
            // Six integers make a record: two are kept in full and four are cut to their low 16
            // bits, so 65535 is stored as -1.
            const std::size_t n = SizeBsp(v, seen, values.size() / 6);
            for (std::size_t r = 0; r < n; ++r) {
                v3d_CEngModelBspRec& rec = v.bspRecs[r];
                rec.ints[0] = values[6 * r];
                rec.ints[1] = values[6 * r + 1];
                for (int k = 0; k < 4; ++k) rec.shorts[k] = static_cast<std::int16_t>(values[6 * r + 2 + k]);
            }
        } else if (field == "bsp_array_float") {
            const Floats values = ReadFloats(m_reader.GetRemainFloat());
            // Four floats make a record. The loop is bounded by n rather than by the length of
            // this field, which may exceed the number of records already set.
            const std::size_t n = SizeBsp(v, seen, values.size() / 4);
            for (std::size_t r = 0; r < n; ++r) {
                for (int k = 0; k < 4; ++k) v.bspRecs[r].floats[k] = values[4 * r + k];
            }
        } else {
            return false;
        }
        return true;
    }

    /// The first of the two bsp fields sets the record count; the records either fills are the first
    /// ones both have.
    static std::size_t SizeBsp(Variant& v, VariantSeen& seen, std::size_t records) {
        // If 18 integers come first there are 3 records; 8 floats after them fill the floats of
        // the first two, and 16 floats stop at the third. If the float field comes first, it sets
        // the count instead.
        if (!seen.bspSized) {
            seen.bspSized = true;
            v.bspRecs.resize(records);
        }
        return std::min(records, v.bspRecs.size());
    }

    // Works on the finished variant. A stream passed over here keeps the stamp it had, as do bone
    // weights and subscripts whose field did not come.
    static void StampVariant(Variant& v, const VariantSeen& seen) {
        if (seen.boneWeights) v.boneWeightStamp = v3d_EngModelStdNewStamp();
        if (seen.boneSubscripts) v.boneSubscriptStamp = v3d_EngModelStdNewStamp();
        // With several key frames the vector streams are chosen or blended per query, never uploaded
        // as they lie.
        if (v.GetFrameCount() == 1) {
            for (v3d_EngModelStdStamp* stamp : {&v.pointStamp, &v.normalStamp, &v.tangentUStamp, &v.tangentVStamp}) {
                *stamp = v3d_EngModelStdNewStamp();
            }
            for (v3d_EngModelStdStamp& stamp : v.bonesealPointStamps) stamp = v3d_EngModelStdNewStamp();
            for (v3d_EngModelStdStamp& stamp : v.bonesealIndexStamps) stamp = v3d_EngModelStdNewStamp();
        }
        // Colours and texture coordinates get a stamp whatever the number of frames, unlike the
        // vector streams above, and even if their field was absent.
        v.colourStamp = v3d_EngModelStdNewStamp();
        for (Layer& layer : v.texLayers) layer.coordStamp = v3d_EngModelStdNewStamp();
        v.mapLayer.coordStamp = v3d_EngModelStdNewStamp();
    }

    // Both members are references, so the reader and the source must outlive this object. The
    // reader also carries the position in the stream: the methods act on whichever field or chunk
    // is open when they are called.
    v3d_CUtilQlmSeqRead& m_reader;
    const v3d_CEngModelStdSource& m_src;
};

}  // namespace

void v3d_EngModelStdReadResource(v3d_CUtilQlmSeqRead& reader, const v3d_CEngModelStdSource& source,
                                 v3d_EngModelStdDataMap& models) {
    // The temporary lives to the end of this statement, which covers the whole load, so no state
    // passes from one resource to the next.
    ModelReader(reader, source).ReadTop(models);
}
