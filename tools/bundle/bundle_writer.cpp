/*
 * Packs standard models into one binary bundle, reads such models from resource bytes, and writes
 * the result to disk. Build reserves a header in one growing block and adds each file's entry and
 * models to it; meanwhile texture names, vertex layouts and vertex buffers collect in the Writer.
 * The layout table follows once all layouts are known, and the sub-meshes' references to it are
 * then filled in. The output is the name block, the vertex buffers and last the block. Failures
 * come back as text, and an empty text means success.
 */
#include "bundle_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <map>

#include "util/base/msg.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

using Data = v3d_CEngModelStdModelData;
using Variant = Data::CVariant;

/// A block under construction: 32-bit little-endian words, offsets from its start.
class Block {
public:
    // Rounds the size up to a multiple of 4 and fills with zeros, so later offsets stay aligned
    // and unset fields read as 0. On an empty block Reserve(5) answers 0 and grows it to 8 bytes.
    // Growth may move the storage, which is why callers keep offsets and not pointers.
    std::uint32_t Reserve(std::size_t bytes) {
        const auto at = static_cast<std::uint32_t>(m_bytes.size());
        m_bytes.resize(m_bytes.size() + ((bytes + 3) & ~std::size_t(3)), 0);
        return at;
    }
    // Overwrites four bytes that must already be reserved, lowest byte first whatever the host's
    // order.
    void Put(std::uint32_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) m_bytes[at + std::uint32_t(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    // Keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF.
    void PutI(std::uint32_t at, std::int64_t v) { Put(at, static_cast<std::uint32_t>(v)); }
    void PutF(std::uint32_t at, float v) { Put(at, std::bit_cast<std::uint32_t>(v)); }
    /// Appends the array and answers its offset; 0 for an empty one.
    template <class T>
    std::uint32_t Array(const T* data, std::size_t n) {
        // Zero can stand for an absent array because Build reserves the header first, so no array
        // ever starts at offset 0.
        if (n == 0 || data == nullptr) return 0;
        const std::uint32_t at = Reserve(n * sizeof(T));
        // Elements are copied as they lie in memory, so the layout of T becomes the layout in the
        // bundle.
        std::memcpy(m_bytes.data() + at, data, n * sizeof(T));
        return at;
    }
    template <class V>
    std::uint32_t Array(const V& v) {
        return Array(v.data(), v.size());
    }
    std::uint32_t Str(const std::string& s) {
        // The extra byte stays 0 from Reserve and ends the string.
        const std::uint32_t at = Reserve(s.size() + 1);
        std::memcpy(m_bytes.data() + at, s.data(), s.size());
        return at;
    }
    // Fills a fixed field without adding a terminator; the caller makes sure the text fits.
    // Shorter text is followed by the zeros from Reserve.
    void Chars(std::uint32_t at, const std::string& s) { std::memcpy(m_bytes.data() + at, s.data(), s.size()); }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void PutFloat(std::vector<std::uint8_t>& out, float v) {
    Put32(out, std::bit_cast<std::uint32_t>(v));
}

/// A colour channel as a byte; what is not a number is 0.
std::uint8_t Byte(float v) {
    // The comparisons are negated so that a NaN, for which both are false, ends here as 0 and
    // never reaches the cast. A value of 0.5 gives 127.5 + 0.5 = 128.
    if (!(v > 0.0f)) return 0;
    if (!(v < 1.0f)) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

/// What the bundle's reader needs of a variant that the standard model may leave out; empty when the
/// variant has all of it. Arrays the reader takes as absent (0) may be missing; a count array that an
/// array it divides needs, the positions of its vertices and counts that the block cannot hold may not.
std::string MissingForBundle(const Variant& v) {
    // A negative count is taken as 0, so the size comparisons below do not wrap.
    const auto vc = std::size_t(std::max(v.vertexCount, 0));
    const std::size_t families = v.familyVertexCounts.size();
    const std::size_t packets = v.packetVertexCounts.size();
    if (vc > 65536) return "more than 65536 vertices";
    // More points than vertices are accepted, as the array may hold further frames; only the first
    // vertexCount are used.
    if (v.points.size() < vc) return "no \"point_array\" for its vertices";
    if (vc > 0 && families == 0) return "no family vertex counts for its vertices";
    if (vc > 0 && packets == 0) return "no packet vertex counts for its vertices";
    // From here on the arrays must match in length even when there are no vertices.
    if (v.familyIndexCounts.size() != families) return "no family index counts";
    if (v.familyPacketCounts.size() != families) return "no family packet counts";
    if (v.packetIndexCounts.size() != packets) return "no packet index counts";
    // These counts may be missing altogether, but a partly filled array is refused.
    if (!v.familyBoneIndexCounts.empty() && v.familyBoneIndexCounts.size() != families)
        return "family bone-index counts that do not match its families";
    if (!v.packetBoneIndexCounts.empty() && v.packetBoneIndexCounts.size() != packets)
        return "packet bone-index counts that do not match its packets";
    return {};
}

/// The element types of a variant's layout, by slot; -1 absent.
std::array<int, 16> LayoutOf(const Variant& v) {
    std::array<int, 16> t;
    // The numbers set below are indexes into kSizes in StrideOf. Slots 4, 6 and 15 are never set
    // and stay -1.
    t.fill(-1);
    t[0] = 2;
    if (!v.boneWeights.empty()) t[1] = 3;
    if (!v.boneSubscripts.empty()) t[2] = 4;
    if (!v.normals.empty()) t[3] = 2;
    if (!v.colours.empty()) t[5] = 4;
    // Only the first eight layers get a slot, 7 to 14; SubMesh stores the coordinates of later
    // ones in the block.
    for (std::size_t k = 0; k < std::min<std::size_t>(8, v.texLayers.size()); ++k) {
        if (!v.texLayers[k].coords.empty()) t[7 + k] = 1;
    }
    return t;
}

int StrideOf(const std::array<int, 16>& t) {
    // Bytes per element type. These must agree with what Interleave appends: position, normal and
    // one coordinate set make 12 + 12 + 8 = 32.
    static constexpr int kSizes[] = {4, 8, 12, 16, 4};
    int s = 0;
    for (int type : t) s += type >= 0 ? kSizes[type] : 0;
    return s;
}

/// The interleaved vertices of frame 0 by the layout.
std::vector<std::uint8_t> Interleave(const Variant& v, const std::array<int, 16>& t) {
    std::vector<std::uint8_t> out;
    const auto n = std::size_t(v.vertexCount);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = v.points[i];
        PutFloat(out, p.x);
        PutFloat(out, p.y);
        PutFloat(out, p.z);
        // Optional parts follow in slot order, and their widths must add up to StrideOf(t), or the
        // later vertices would be read from the wrong place.
        if (t[1] >= 0) {
            const auto& w = v.boneWeights[i];
            for (float f : {w.x, w.y, w.z, w.w}) PutFloat(out, f);
        }
        if (t[2] >= 0) {
            const auto& s = v.boneSubscripts[i].v;
            // Packed as a colour: bytes B, G, R, A carry subscripts 2, 1, 0, 3.
            for (int k : {2, 1, 0, 3}) out.push_back(static_cast<std::uint8_t>(s[k]));
        }
        if (t[3] >= 0) {
            const auto& nn = v.normals[i];
            PutFloat(out, nn.x);
            PutFloat(out, nn.y);
            PutFloat(out, nn.z);
        }
        if (t[5] >= 0) {
            const auto& c = v.colours[i];
            // Same byte order as the subscripts above: z, y, x, w, so that x lands in the third
            // byte.
            for (float f : {c.z, c.y, c.x, c.w}) out.push_back(Byte(f));
        }
        for (std::size_t k = 0; k < 8; ++k) {
            if (t[7 + k] < 0) continue;
            const auto& uv = v.texLayers[k].coords[i];
            PutFloat(out, uv.x);
            PutFloat(out, uv.y);
        }
    }
    return out;
}

// State of one build. Model and SubMesh append to the block and add to the shared name, layout and
// buffer lists, whose order decides the indexes stored in the block.
struct Writer {
    Block block;
    std::vector<std::string> names;
    std::map<std::string, int> nameIndex;
    std::vector<std::array<int, 16>> layouts;
    std::vector<std::uint32_t> layoutFixups;  // sub-mesh offset fields waiting for the table
    // Runs in step with layoutFixups: entry i is the layout index for the field at
    // layoutFixups[i].
    std::vector<int> layoutOfFixup;
    std::vector<std::vector<std::uint8_t>> buffers;
    // Set while models are being added; work goes on, and Build looks at it once all are done.
    std::string error;

    int NameOf(const std::string& name) {
        // The size is taken before the push, so a new name gets the next index. Adding a, b, a
        // answers 0, 1, 0 and stores two names.
        const auto [it, added] = nameIndex.emplace(name, static_cast<int>(names.size()));
        if (added) names.push_back(name);
        return it->second;
    }

    int LayoutIndex(const std::array<int, 16>& t) {
        // Equal layouts share one table entry, so many sub-meshes may refer to the same index.
        const auto it = std::find(layouts.begin(), layouts.end(), t);
        if (it != layouts.end()) return static_cast<int>(it - layouts.begin());
        layouts.push_back(t);
        return static_cast<int>(layouts.size()) - 1;
    }

    template <class T>
    std::uint32_t Frame0(const std::vector<T, v3d_CUtilMemAllocator<T>>& a, int vertexCount) {
        // The array may hold several frames one after another; only the first vertexCount
        // elements, frame 0, are stored. A non-empty array must have at least that many.
        return a.empty() ? 0 : block.Array(a.data(), std::size_t(vertexCount));
    }

    std::uint32_t SubMesh(const Data& d, const Variant& v) {
        const std::size_t layers = v.texLayers.size();
        // A fixed part of 264 bytes, then one offset per texture layer. Fields not written below
        // keep the 0 from Reserve.
        const std::uint32_t at = block.Reserve(264 + 4 * layers);
        const bool painted = v.vertexCount > 0 && !v.points.empty();
        const std::array<int, 16> layout = LayoutOf(v);
        // Without a vertex buffer the stride is that of a bare position, three floats.
        const int stride = painted ? StrideOf(layout) : 12;
        for (const auto& s : v.boneSubscripts) {
            // Interleave packs each subscript into one byte, so a value outside 0 to 255 could not
            // be stored.
            for (int k = 0; k < 4; ++k) {
                if (s.v[k] < 0 || s.v[k] > 255)
                    error = "model \"" + std::string(d.name.View()) + "\": bone subscript above 255";
            }
        }
        // An error found earlier is kept, as its message is the more specific one.
        if (const std::string missing = MissingForBundle(v); !missing.empty() && error.empty())
            error = "model \"" + std::string(d.name.View()) + "\" cannot be bundled: a variant has " + missing;
        if (painted) {
            block.Put(at + 72, 1);
            block.Put(at + 76, block.Reserve(4));
            // The table's offset is not known until all models are in, so the field's place is
            // noted and Build fills it in.
            layoutFixups.push_back(at + 80);
            layoutOfFixup.push_back(LayoutIndex(layout));
            // Buffers are written in this order, one per painted sub-mesh.
            buffers.push_back(Interleave(v, layout));
        }
        block.Put(at + 84, static_cast<std::uint32_t>(v.usageMask));
        block.PutI(at + 88, std::int64_t(v.familyVertexCounts.size()));
        block.PutI(at + 92, std::int64_t(v.packetVertexCounts.size()));
        block.PutI(at + 96, std::int64_t(v.boneIndices.size()));
        block.PutI(at + 100, std::int64_t(v.indices.size()));
        // The inner call finishes before Put touches the bytes, so the block may grow here; at
        // stays right because it is an offset. The lines below rely on the same.
        block.Put(at + 104, block.Array(v.indices));
        block.PutI(at + 108, v.coincidenceClassCount);
        block.Put(at + 112, block.Array(v.boneIndices));
        block.PutI(at + 116, v.smoothingGroupCount);
        block.Put(at + 120, block.Array(v.packetVertexCounts));
        block.Put(at + 124, block.Array(v.packetIndexCounts));
        block.Put(at + 128, block.Array(v.packetBoneIndexCounts));
        // Two flags in one word: both set gives 3.
        block.Put(at + 132, (v.seal[0] ? 1u : 0u) | (v.seal[1] ? 2u : 0u));
        block.Put(at + 136, block.Array(v.familyVertexCounts));
        // Stored as a number of pairs, so 10 values count as 5.
        block.PutI(at + 140, std::int64_t(v.borderValues.size() / 2));
        block.PutI(at + 148, std::int64_t(v.bspRecs.size()));
        block.Put(at + 160, block.Array(v.familyIndexCounts));
        block.Put(at + 168, block.Array(v.familyBoneIndexCounts));
        block.Put(at + 176, block.Array(v.familyPacketCounts));
        block.Put(at + 184, block.Array(v.coincidenceClasses));
        block.Put(at + 188, block.Array(v.smoothingCodes));
        block.Put(at + 192, block.Array(v.edgeValues));
        block.Put(at + 196, block.Array(v.borderValues));
        block.PutI(at + 200, stride);
        block.Put(at + 204, block.Array(v.bspRecs));
        // The product is formed in 64 bits: 100 vertices with a stride of 32 give 3200 bytes.
        block.PutI(at + 208, std::int64_t(v.vertexCount) * stride);
        // Positions are stored here besides the interleaved buffer, so both must come from the
        // same frame.
        block.Put(at + 212, Frame0(v.points, v.vertexCount));
        block.Put(at + 216, Frame0(v.tangentsU, v.vertexCount));
        block.Put(at + 220, Frame0(v.tangentsV, v.vertexCount));
        block.Put(at + 224, Frame0(v.mapLayer.coords, v.vertexCount));
        block.Put(at + 232, block.Array(v.mapLayer.texIndexPerFamily));
        block.PutI(at + 252, std::int64_t(v.layoutWords.size()));
        block.Put(at + 256, block.Array(v.layoutWords));
        block.PutI(at + 260, std::int64_t(layers));
        for (std::size_t k = 0; k < layers; ++k) {
            const auto& layer = v.texLayers[k];
            const std::uint32_t rec = block.Reserve(16);
            block.Put(rec + 8, block.Array(layer.texIndexPerFamily));
            // Layers past the buffer's eight coordinate sets keep theirs in the block.
            if (k >= 8 || !painted) block.Put(rec + 12, Frame0(layer.coords, v.vertexCount));
            // The layer offsets start right behind the fixed part, where Reserve made room for
            // them.
            block.Put(at + 264 + 4 * std::uint32_t(k), rec);
        }
        return at;
    }

    std::uint32_t Model(const Data& d, const std::string& texPrefix) {
        const std::size_t subs = d.variants.size();
        // A fixed part of 88 bytes followed by one offset per sub-mesh.
        const std::uint32_t at = block.Reserve(88 + 4 * subs);
        block.Put(at, block.Str(std::string(d.name.View())));
        block.PutF(at + 4, 1.0f);
        const float bound[6] = {d.boundCentre.x,      d.boundCentre.y,      d.boundCentre.z,
                                d.boundHalfExtents.x, d.boundHalfExtents.y, d.boundHalfExtents.z};
        for (int k = 0; k < 6; ++k) block.PutF(at + 8 + 4 * std::uint32_t(k), bound[k]);
        const std::size_t bones = d.boneNames.size();
        block.PutI(at + 56, std::int64_t(bones));
        if (bones != 0) {
            // Two parallel tables, one row per bone: 40 bytes of name and 28 bytes for seven
            // floats.
            const std::uint32_t names40 = block.Reserve(40 * bones);
            const std::uint32_t refs = block.Reserve(28 * bones);
            for (std::size_t b = 0; b < bones; ++b) {
                const std::string bone(d.boneNames[b].View());
                if (bone.size() > 40) error = "bone name \"" + bone + "\" longer than 40 characters";
                // A name of exactly 40 characters fills its row without a terminator. A longer one
                // is cut, so that it does not run into the next row, and the error set above makes
                // the build fail.
                block.Chars(names40 + 40 * std::uint32_t(b), bone.substr(0, 40));
                // Bones past the end of the rest transforms keep a row of zeros.
                if (b < d.boneRestTransforms.size()) {
                    const auto& t = d.boneRestTransforms[b];
                    // Translation first, then the quaternion with w last.
                    const float f[7] = {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w};
                    for (int k = 0; k < 7; ++k) block.PutF(refs + 28 * std::uint32_t(b) + 4 * std::uint32_t(k), f[k]);
                }
            }
            block.Put(at + 60, names40);
            block.Put(at + 64, refs);
        }
        std::vector<std::int32_t> materials;
        // The model stores indexes into the bundle-wide name list, so models that use the same
        // prefixed name share one entry.
        for (const v3d_CUtilStr& tex : d.texNames) materials.push_back(NameOf(texPrefix + std::string(tex.View())));
        block.PutI(at + 68, std::int64_t(materials.size()));
        block.Put(at + 72, block.Array(materials));
        // Each element counts as two.
        block.PutI(at + 76, std::int64_t(d.mapExts.size()) * 2);
        block.Put(at + 80, block.Array(d.mapExts));
        block.PutI(at + 84, std::int64_t(subs));
        for (std::size_t s = 0; s < subs; ++s) block.Put(at + 88 + 4 * std::uint32_t(s), SubMesh(d, d.variants[s]));
        return at;
    }
};

}  // namespace

BundleBuild BundleWriter_Build(const std::vector<BundleFileIn>& files, const std::string& texPrefix) {
    Writer w;
    // Must be the first reservation, as offset 0 is what other fields use for absent. The file
    // count is at 0, the layout count at 4, the table's offset at 8, and the entry offsets start
    // at 12.
    const std::uint32_t header = w.block.Reserve(12 + 4 * files.size());
    w.block.PutI(header, std::int64_t(files.size()));
    for (std::size_t f = 0; f < files.size(); ++f) {
        const BundleFileIn& file = files[f];
        // A name of 128 characters is allowed and fills its field without a terminator.
        if (file.name.size() > 128) return {{}, "file name \"" + file.name + "\" longer than 128 characters"};
        const std::uint32_t entry = w.block.Reserve(132 + 4 * file.models.size());
        w.block.Chars(entry, file.name);
        w.block.PutI(entry + 128, std::int64_t(file.models.size()));
        std::uint32_t k = 0;
        for (const auto& [name, data] : file.models) {
            // The map's key is only checked for length; the name that gets stored is the one
            // inside the model data.
            if (name.GetLength() > 64)
                return {{}, "model name \"" + std::string(name.View()) + "\" longer than 64 characters"};
            w.block.Put(entry + 132 + 4 * k++, w.Model(*data, texPrefix));
        }
        w.block.Put(header + 12 + 4 * std::uint32_t(f), entry);
    }
    // Checked before anything is assembled, so a failed build returns no bytes.
    if (!w.error.empty()) return {{}, w.error};
    // The layout table, then the sub-meshes' references into it.
    const std::uint32_t table = w.block.Reserve(72 * std::max<std::size_t>(1, w.layouts.size()));
    w.block.PutI(header + 4, std::int64_t(w.layouts.size()));
    w.block.Put(header + 8, table);
    for (std::size_t i = 0; i < w.layouts.size(); ++i) {
        for (int k = 0; k < 16; ++k)
            w.block.PutI(table + 72 * std::uint32_t(i) + 4 + 4 * std::uint32_t(k), w.layouts[i][std::size_t(k)]);
    }
    // A sub-mesh with layout 2 gets the table's offset plus 144.
    for (std::size_t i = 0; i < w.layoutFixups.size(); ++i)
        w.block.Put(w.layoutFixups[i], table + 72 * std::uint32_t(w.layoutOfFixup[i]));

    BundleBuild out;
    std::vector<std::uint8_t> nameBlock;
    Put32(nameBlock, static_cast<std::uint32_t>(w.names.size()));
    for (const std::string& name : w.names) {
        // The length is stored in one byte, so 255 is the most it can express. A name ab is
        // written as 2, a, b, 0.
        if (name.size() > 255) return {{}, "texture name \"" + name + "\" longer than 255 characters"};
        nameBlock.push_back(static_cast<std::uint8_t>(name.size()));
        nameBlock.insert(nameBlock.end(), name.begin(), name.end());
        nameBlock.push_back(0);
    }
    // The name block is built separately because its size has to stand before it.
    Put32(out.bytes, static_cast<std::uint32_t>(nameBlock.size()));
    out.bytes.insert(out.bytes.end(), nameBlock.begin(), nameBlock.end());
    Put32(out.bytes, static_cast<std::uint32_t>(w.buffers.size()));
    for (const std::vector<std::uint8_t>& buffer : w.buffers) {
        Put32(out.bytes, 0);
        Put32(out.bytes, static_cast<std::uint32_t>(buffer.size()));
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.end());
    }
    // Offsets inside the block count from the block's own start, not from the start of the output.
    out.bytes.insert(out.bytes.end(), w.block.Bytes().begin(), w.block.Bytes().end());
    return out;
}

// Reads the models of one resource into the caller's map and answers an empty text on success. The
// readers get no handler, so a v3d_CUtilMsg they throw is caught here and becomes text led by the
// resource's name.
std::string BundleWriter_ReadModels(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                    v3d_EngModelStdDataMap& models) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "bundle", v3d_CUtilStr(name));
    if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
    // Writing left the position at the end, and the reader has to start at the first byte.
    stream->SetPos(0);
    try {
        const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader = v3d_UtilQlmOpenSeqRead(nullptr, "bundle", stream.Get(), false);
        v3d_EngModelStdReadResource(*reader, {nullptr, "bundle", v3d_CUtilStr(name)}, models);
    } catch (const v3d_CUtilMsg& msg) {
        return name + ": " + std::string(msg.FormatText().View());
    }
    // Entries the caller's map already held count here too, so an empty map should be passed to
    // detect a resource without models.
    return models.empty() ? name + ": no models" : std::string();
}

std::string BundleWriter_WriteFile(const std::filesystem::path& out, std::span<const std::uint8_t> bytes) {
    // Opening already empties an existing file, so its earlier content is gone even if the write
    // fails.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot write \"" + out.string() + "\"";
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the test must come after it to notice a
    // failure in the last bytes.
    file.close();
    if (file) return {};
    std::error_code ignored;
    // A half-written file is removed, but only a regular one, so a device given as output stays.
    // Errors of the removal are dropped in favour of the message below.
    if (std::filesystem::is_regular_file(out, ignored)) std::filesystem::remove(out, ignored);
    return "cannot write \"" + out.string() + "\" whole";
}
