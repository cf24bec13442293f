/*
 * Turns the bytes of a location model block into native models and serves them to the engine as
 * mesh records. Reading runs once, in block order: layouts first, then the files' models and their
 * sub-meshes, with counts, offsets and indices checked on the way. Sub-meshes claim the vertex
 * buffers in turn and split them into one array per vertex element; the texture layer records are
 * built last. Definitions look a model up in the current block, and instances answer queries with
 * records on the caller's memory stack that point into the block's arrays, so the block must
 * outlive them.
 */
#include "game/world/location_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "eng/interf/model_tree.h"
#include "eng/interf/phys_world.h"
#include "game/base/singletons.h"
#include "util/mem/mem_stack.h"
#include "util/stream/byte_order.h"

namespace world {

namespace {

using Vec2 = v3d_CUtilVec2<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Usage = v3d_EngModelUsage;
using Transf = v3d_CUtilTranslQuat<float>;

struct CurrentModelBlock {
    v3d_CUtilPtr<LocationModelBlock> block;
};

v3d_CUtilPtr<LocationModelBlock>& CurrentBlock() {
    return base::GameValue<CurrentModelBlock>().block;
}

/// Whether two names are equal on their first n characters.
bool SameName(std::string_view a, std::string_view b, std::size_t n) {
    // A name shorter than n has to match in full: with n = 4, "trees" equals "tree", but "tre"
    // does not.
    return a.substr(0, std::min(a.size(), n)) == b.substr(0, std::min(b.size(), n));
}

/// Bytes of an element of a layout by its type; 0 for an absent one.
int ElementSize(int type) {
    // Types 0 to 3 are one to four 32-bit floats and type 4 is four packed bytes. The -1 of an
    // unused slot gives 0 and so adds nothing to offsets and strides.
    static constexpr int kSizes[] = {4, 8, 12, 16, 4};
    return type >= 0 && type <= 4 ? kSizes[type] : 0;
}

/// Element slots of a single-stream layout.
enum Slot : int {
    // The values index the layout's `types`. Texture coordinates take slots 7 to 14. Slots 4, 6
    // and 15 are not split into arrays, but their bytes still count in the offsets of later slots.
    kPosition = 0,
    kBlendWeight = 1,
    kBlendIndices = 2,
    kNormal = 3,
    kColour0 = 5,
    kTexCoord0 = 7,
};

/// The block's bytes with range-checked reads; the first failure is kept as the reason.
class BlockReader {
public:
    explicit BlockReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const noexcept { return m_error == nullptr; }
    const char* Error() const noexcept { return m_error; }
    // Only the first reason is kept, because the zeros returned after a failure can cause further,
    // misleading ones. The result is false so that callers can return it directly.
    bool Fail(const char* why) {
        if (m_error == nullptr) m_error = why;
        return false;
    }

    // A failing read gives 0 instead of stopping, so a caller may read a run of fields and look at
    // `Ok()` once afterwards. Positions are 64-bit, so adding to a 32-bit offset from the block
    // cannot wrap.
    std::uint32_t U32(std::uint64_t at, const char* what) {
        if (at + 4 > m_bytes.size()) {
            Fail(what);
            return 0;
        }
        return v3d_UtilDecodeU32LE(m_bytes.data() + at);
    }
    std::int32_t I32(std::uint64_t at, const char* what) { return static_cast<std::int32_t>(U32(at, what)); }
    float F32(std::uint64_t at, const char* what) { return std::bit_cast<float>(U32(at, what)); }

    /// A count that must be neither negative nor beyond what the block could hold at one byte each.
    int Count(std::uint64_t at, const char* what) {
        const std::int32_t n = I32(at, what);
        // This bound keeps a damaged count from driving huge allocations and keeps later products
        // such as count * 28 far inside 64 bits.
        if (n < 0 || static_cast<std::uint64_t>(n) > m_bytes.size()) {
            Fail(what);
            return 0;
        }
        return n;
    }

    /// The offset at `at`, checked to hold n items of size bytes; 0 (null) only when n is 0 or the array
    /// may be absent.
    std::uint64_t Array(std::uint64_t at, std::uint64_t n, std::uint64_t size, bool optional, const char* what) {
        const std::uint32_t offset = U32(at, what);
        if (!Ok()) return 0;
        if (offset == 0) {
            if (n != 0 && !optional) Fail(what);
            return 0;
        }
        // The offset test must come first, as it keeps the unsigned subtraction from wrapping.
        // With 100 bytes and an offset of 96, one 4-byte item fits, while two need 8 bytes where 4
        // are left.
        if (offset >= m_bytes.size() || n * size > m_bytes.size() - offset) {
            Fail(what);
            return 0;
        }
        return offset;
    }

    // Does no range check; `ReadArray` calls it after `Array` has accepted the offset and size.
    // The bytes go through memcpy because the offset need not be aligned for T.
    template <class T>
    void Copy(std::uint64_t offset, std::size_t n, std::vector<T>& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.resize(n);
        if (n != 0) std::memcpy(out.data(), m_bytes.data() + offset, n * sizeof(T));
        if constexpr (std::endian::native != std::endian::little) static_assert(sizeof(T) == 0, "little-endian only");
    }

    /// Reads n items of T at the offset stored at `at`; an absent optional array stays empty.
    template <class T>
    bool ReadArray(std::uint64_t at, std::size_t n, bool optional, std::vector<T>& out, const char* what) {
        const std::uint64_t offset = Array(at, n, sizeof(T), optional, what);
        if (!Ok()) return false;
        if (offset != 0) {
            Copy(offset, n, out);
        } else {
            out.clear();
        }
        return true;
    }

    /// A zero-terminated string at the offset stored at `at`, which must end inside the block.
    std::string Str(std::uint64_t at, const char* what) {
        const std::uint32_t offset = U32(at, what);
        if (!Ok()) return {};
        if (offset == 0) return {};
        if (offset >= m_bytes.size()) {
            Fail(what);
            return {};
        }
        const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + offset);
        const void* end = std::memchr(begin, 0, m_bytes.size() - offset);
        if (end == nullptr) {
            Fail(what);
            return {};
        }
        return std::string(begin, static_cast<const char*>(end));
    }

    /// A name of at most n characters stored in place; shorter ones end at their first zero.
    std::string FixedStr(std::uint64_t at, std::size_t n, const char* what) {
        if (at + n > m_bytes.size()) {
            Fail(what);
            return {};
        }
        const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + at);
        return std::string(begin, strnlen(begin, n));
    }

    const std::uint8_t* Data() const noexcept { return m_bytes.data(); }
    std::size_t Size() const noexcept { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    const char* m_error = nullptr;
};

/// One element of a vertex as four floats, absent components (0, 0, 0, 1); a packed colour gives its
/// red, green, blue and alpha bytes (stored B, G, R, A), scaled to 0..1 unless raw.
std::array<float, 4> ReadElement(const std::uint8_t* p, int type, bool raw) {
    std::array<float, 4> v{0, 0, 0, 1};
    if (type == 4) {
        const float s = raw ? 1.0f : 1.0f / 255.0f;
        return {p[2] * s, p[1] * s, p[0] * s, p[3] * s};
    }
    // The type is also the index of the last float present: type 1 holding 0.5 and 0.25 gives
    // (0.5, 0.25, 0, 1).
    for (int k = 0; k <= type; ++k) v[std::size_t(k)] = std::bit_cast<float>(v3d_UtilDecodeU32LE(p + 4 * k));
    return v;
}

struct StreamPlan {
    int buffer = 0;
    int offset = 0;
    int type = -1;
};

// Pulls one element out of each vertex into an array of its own. There is no range check here:
// `BindBuffers` has made sure that the buffer holds the sub-mesh's data size and that the stride
// is the sum of the layout's elements. With stride 32 and offset 24, vertex 3 is read from byte
// 120.
template <class T, class F>
void Split(const LocationSubMesh& sm, const StreamPlan& plan, std::vector<T>& out, int stride, F&& convert) {
    const std::vector<std::uint8_t>& bytes = sm.buffers[std::size_t(plan.buffer)]->bytes;
    out.resize(std::size_t(sm.vertexCount));
    for (int i = 0; i < sm.vertexCount; ++i) {
        out[std::size_t(i)] = convert(bytes.data() + std::size_t(i) * std::size_t(stride) + std::size_t(plan.offset));
    }
}

/// Splits the sub-mesh's buffers into its streams by the layout.
void SplitBuffers(LocationSubMesh& sm, const LocationVertexLayout& layout, int stride) {
    if (layout.twoStreams) {
        // Both streams carry the same elements, which number the texture coordinates on across them.
        int set = 0;
        // With two elements in the layout, buffer 0 fills layers 0 and 1 and buffer 1 fills layers
        // 2 and 3. Only texture coordinates are taken from such buffers, so the points come from
        // the block's positions.
        for (int buffer = 0; buffer < 2; ++buffer) {
            int offset = 0;
            for (int slot = 0; slot < 16; ++slot) {
                const int type = layout.types[std::size_t(slot)];
                if (type < 0) continue;
                // A layer that already has coordinates from the block keeps them, and a set
                // without a layer record is passed over; both still advance the offset and the set
                // number.
                if (set < static_cast<int>(sm.layers.size()) && sm.layers[std::size_t(set)].coords.empty()) {
                    Split(sm, {buffer, offset, type}, sm.layers[std::size_t(set)].coords, stride,
                          [&](const std::uint8_t* p) {
                              const std::array<float, 4> v = ReadElement(p, type, false);
                              return Vec2{v[0], v[1]};
                          });
                }
                offset += ElementSize(type);
                ++set;
            }
        }
        return;
    }
    int offset = 0;
    for (int slot = 0; slot < 16; ++slot) {
        const int type = layout.types[std::size_t(slot)];
        if (type < 0) continue;
        const StreamPlan plan{0, offset, type};
        // The offset moves on for each present slot, including those the switch ignores, or the
        // elements behind them would be read from the wrong bytes. The plan has already taken the
        // old value.
        offset += ElementSize(type);
        const auto xyz = [&](const std::uint8_t* p) {
            const std::array<float, 4> v = ReadElement(p, type, false);
            return Vec3{v[0], v[1], v[2]};
        };
        switch (slot) {
            case kPosition:
                Split(sm, plan, sm.points, stride, xyz);
                // Remembered because `ReadSubMesh` otherwise copies the block's positions into the
                // points, and because `FullRecord` stamps the two sources differently.
                sm.pointsInBuffer = true;
                break;
            case kNormal: Split(sm, plan, sm.normals, stride, xyz); break;
            case kBlendWeight:
                Split(sm, plan, sm.boneWeights, stride, [&](const std::uint8_t* p) {
                    std::array<float, 4> v = ReadElement(p, type, false);
                    // Weights not given are 0, not the 1 of an absent w.
                    for (int k = type == 4 ? 4 : type + 1; k < 4; ++k) v[std::size_t(k)] = 0;
                    return Vec4{v[0], v[1], v[2], v[3]};
                });
                break;
            case kBlendIndices:
                Split(sm, plan, sm.boneSubscripts, stride, [&](const std::uint8_t* p) {
                    const std::array<float, 4> v = ReadElement(p, type, true);
                    LocationInt4 out;
                    for (int k = 0; k < 4; ++k) {
                        // Indices stored as floats are whole numbers of a palette; anything else is 0.
                        const float f = v[std::size_t(k)];
                        // A component the type lacks would otherwise show up as the filler: with
                        // two floats, w is 1 and would name palette entry 1.
                        const bool given = k <= type || type == 4;
                        out.v[k] = given && f >= 0 && f <= 65535 ? static_cast<std::int32_t>(f) : 0;
                    }
                    return out;
                });
                break;
            case kColour0:
                Split(sm, plan, sm.colours, stride, [&](const std::uint8_t* p) {
                    const std::array<float, 4> v = ReadElement(p, type, false);
                    return Vec4{v[0], v[1], v[2], v[3]};
                });
                break;
            default:
                if (slot >= kTexCoord0 && slot < kTexCoord0 + 8) {
                    const std::size_t layer = std::size_t(slot - kTexCoord0);
                    if (layer < sm.layers.size() && sm.layers[layer].coords.empty()) {
                        Split(sm, plan, sm.layers[layer].coords, stride, [&](const std::uint8_t* p) {
                            const std::array<float, 4> v = ReadElement(p, type, false);
                            return Vec2{v[0], v[1]};
                        });
                    }
                }
                break;
        }
    }
}

/// Bytes of one vertex of each stream of the layout.
int LayoutStride(const LocationVertexLayout& layout) {
    // Three floats of position (12), three of normal (12) and two of texture coordinates (8) give
    // 32; `BindBuffers` compares the sum with the stride stored in the sub-mesh.
    int stride = 0;
    for (int type : layout.types) stride += ElementSize(type);
    return stride;
}

// Refuses a negative part even when the total would come out right, since the parts are lengths:
// {5, -2} is no valid split of 3. An empty list fits only a total of 0.
template <class T>
bool SumIs(const std::vector<T>& values, std::int64_t total) {
    std::int64_t sum = 0;
    for (const T v : values) {
        if (v < 0) return false;
        sum += v;
    }
    return sum == total;
}

// Reads the records of one block on top of the checked reader. The calls have an order:
// `ReadLayouts`, then `SetLayouts`, then `ReadModel` for the models as they stand in the block,
// because sub-meshes take the shared vertex buffers by a running number. It keeps only views of
// the buffers, names and layouts, so the caller has to keep these alive and unmoved while reading.
class Walker {
public:
    Walker(std::span<const std::uint8_t> block, std::span<const v3d_CUtilPtr<LocationVertexBuffer>> buffers,
           std::span<const v3d_CUtilStr> names)
        : r(block), m_buffers(buffers), m_names(names) {}

    BlockReader r;

    // Notes the table's offset and count besides filling the list: sub-meshes refer to a layout by
    // its byte offset, which `BindBuffers` turns back into an index.
    bool ReadLayouts(std::vector<LocationVertexLayout>& layouts) {
        const int count = r.Count(4, "layout count");
        m_layoutTable = r.Array(8, std::uint64_t(count), LocationModelBlock::kLayoutSize, false, "layout table");
        m_layoutCount = count;
        if (!r.Ok()) return false;
        layouts.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const std::uint64_t at = m_layoutTable + std::uint64_t(i) * LocationModelBlock::kLayoutSize;
            LocationVertexLayout& layout = layouts[std::size_t(i)];
            for (int k = 0; k < 16; ++k) {
                const int type = r.I32(at + 4 + 4 * std::uint64_t(k), "layout");
                // A type above 4 would have size 0 and yet make `ReadElement` write past its four
                // floats, so it has to be refused before any vertex is decoded.
                if (type < -1 || type > 4) return r.Fail("element type");
                layout.types[std::size_t(k)] = type;
            }
            layout.twoStreams = r.I32(at + 68, "layout") != 0;
        }
        return r.Ok();
    }

    bool ReadModel(std::uint64_t at, LocationModel& m) {
        m.name = r.Str(at, "model name");
        const float scale = r.F32(at + 4, "model");
        // A scale that is not above 0 would make the tree's transforms non-finite.
        m.scale = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
        m.boundCentre = {r.F32(at + 8, "model bound"), r.F32(at + 12, "model bound"), r.F32(at + 16, "model bound")};
        m.boundHalfExtents = {r.F32(at + 20, "model bound"), r.F32(at + 24, "model bound"),
                              r.F32(at + 28, "model bound")};
        const int bones = r.Count(at + 56, "bone count");
        const std::uint64_t boneNames =
            r.Array(at + 60, std::uint64_t(bones), LocationModelBlock::kBoneNameLen, false, "bone names");
        // A transform is seven floats, 28 bytes: three of translation and then four of rotation,
        // so bone 2 starts 56 bytes into the table.
        const std::uint64_t boneRefs = r.Array(at + 64, std::uint64_t(bones), 28, false, "bone transforms");
        if (!r.Ok()) return false;
        for (int b = 0; b < bones; ++b) {
            m.boneNames.push_back(r.FixedStr(boneNames + std::uint64_t(b) * LocationModelBlock::kBoneNameLen,
                                             LocationModelBlock::kBoneNameLen, "bone names"));
            const std::uint64_t t = boneRefs + std::uint64_t(b) * 28;
            Transf tq;
            tq.t = {r.F32(t, "bone"), r.F32(t + 4, "bone"), r.F32(t + 8, "bone")};
            tq.q = {r.F32(t + 12, "bone"), r.F32(t + 16, "bone"), r.F32(t + 20, "bone"), r.F32(t + 24, "bone")};
            m.boneRefTransforms.push_back(tq);
        }
        const int materials = r.Count(at + 68, "material count");
        if (!r.ReadArray(at + 72, std::size_t(materials), false, m.materials, "materials")) return false;
        // Checked once here, so that `GetTexName` can index the block's names by a material number
        // directly.
        for (const int index : m.materials) {
            if (index < 0 || std::size_t(index) >= m_names.size()) return r.Fail("material number");
        }
        // The stored count is in single values, two to a pair: 6 gives three pairs, and an odd
        // count is refused.
        const int pairWords = r.Count(at + 76, "pair count");
        if (pairWords % 2 != 0) return r.Fail("pair count");
        if (!r.ReadArray(at + 80, std::size_t(pairWords / 2), false, m.mapExts, "pairs")) return false;
        const int subMeshes = r.Count(at + 84, "sub-mesh count");
        if (!r.Ok() || std::uint64_t(subMeshes) * 4 > r.Size()) return r.Fail("sub-mesh count");
        m.subMeshes.resize(std::size_t(subMeshes));
        for (int s = 0; s < subMeshes; ++s) {
            // The offsets of the sub-meshes follow the fixed part of the model record, so sub-mesh
            // 3 is found through the word at byte 100.
            const std::uint64_t sub = r.Array(at + 88 + 4 * std::uint64_t(s), 1, 264, false, "sub-mesh");
            if (!r.Ok() || !ReadSubMesh(sub, m.subMeshes[std::size_t(s)], static_cast<int>(m.boneNames.size())))
                return false;
        }
        return r.Ok();
    }

    /// The counts of a sub-mesh record that size its arrays.
    struct SubMeshCounts {
        int buffers = 0;
        int families = 0;
        int packets = 0;
        int boneIndices = 0;
        int indices = 0;
        int borders = 0;
        int bspRecs = 0;
        int stride = 0;
        int dataSize = 0;
        int streams = 0;
    };

    // The order of the steps matters. The header gives the vertex count that sizes the arrays.
    // Layers must be read before the buffers are split, because splitting fills only layers that
    // exist and are still empty. The points fall back to the block's positions only when the split
    // has not supplied them.
    bool ReadSubMesh(std::uint64_t at, LocationSubMesh& sm, int boneCount) {
        SubMeshCounts n;
        if (!ReadSubMeshHeader(at, sm, n)) return false;
        if (n.buffers != 0 && !BindBuffers(at, sm, n)) return false;
        if (!ReadSubMeshArrays(at, sm, n)) return false;
        if (!CheckSubMeshCounts(sm, n, boneCount)) return false;
        if (!ReadLayers(at, sm, n)) return false;
        if (!sm.buffers.empty()) SplitBuffers(sm, m_layouts->at(std::size_t(sm.layout)), n.stride);
        if (!sm.pointsInBuffer) sm.points = sm.positions;
        return r.Ok();
    }

    bool ReadSubMeshHeader(std::uint64_t at, LocationSubMesh& sm, SubMeshCounts& n) {
        // What the mesh records use of these objects is their address: it serves as an id for the
        // sub-mesh's arrays and stays distinct from other sub-meshes' ids as long as the objects
        // are held.
        for (auto& stamp : sm.stamps) stamp = new v3d_CUtilPtrBase;
        n.buffers = r.Count(at + 72, "vertex buffer count");
        sm.flags = static_cast<Usage>(r.U32(at + 84, "flags"));
        n.families = r.Count(at + 88, "family count");
        n.packets = r.Count(at + 92, "packet count");
        n.boneIndices = r.Count(at + 96, "bone index count");
        n.indices = r.Count(at + 100, "index count");
        sm.coincidenceClassCount = r.Count(at + 108, "coincidence class count");
        sm.smoothingGroupCount = r.Count(at + 116, "smoothing group count");
        const std::uint32_t seal = r.U32(at + 132, "seal");
        sm.seal[0] = (seal & 1) != 0;
        sm.seal[1] = (seal & 2) != 0;
        n.borders = r.Count(at + 140, "border count");
        n.bspRecs = r.Count(at + 148, "partition record count");
        n.stride = r.I32(at + 200, "vertex stride");
        n.dataSize = r.I32(at + 208, "vertex data size");
        if (!r.Ok()) return false;
        const int stride = n.stride, dataSize = n.dataSize;
        // Rules out a division by zero and a partial vertex. Stride 32 with 3200 bytes gives 100
        // vertices, 3210 bytes are refused, and 0 with 0 means no vertices.
        if (stride < 0 || dataSize < 0 || (stride == 0 && dataSize != 0) || (stride != 0 && dataSize % stride != 0))
            return r.Fail("vertex stride");
        sm.vertexCount = stride != 0 ? dataSize / stride : 0;
        // Indices are 16-bit, so no vertex past number 65535 could be named.
        if (sm.vertexCount > 65536) return r.Fail("vertex count");
        return true;
    }

    /// The sub-mesh's layout and its vertex buffers, taken in turn from the file's buffers.
    bool BindBuffers(std::uint64_t at, LocationSubMesh& sm, const SubMeshCounts& n) {
        const std::uint32_t layoutAt = r.U32(at + 80, "layout");
        if (!r.Ok()) return false;
        // Signed 64-bit, so that an offset before the table shows as negative rather than as a
        // huge number. A remainder means that the offset points into the middle of a layout.
        const std::int64_t rel = std::int64_t(layoutAt) - std::int64_t(m_layoutTable);
        if (layoutAt == 0 || rel < 0 || rel % LocationModelBlock::kLayoutSize != 0 ||
            rel / LocationModelBlock::kLayoutSize >= m_layoutCount)
            return r.Fail("layout number");
        sm.layout = static_cast<int>(rel / LocationModelBlock::kLayoutSize);
        const LocationVertexLayout& layout = (*m_layouts)[std::size_t(sm.layout)];
        const int needed = layout.twoStreams ? 2 : 1;
        if (n.buffers < needed || LayoutStride(layout) != n.stride) return r.Fail("layout");
        // The slots themselves are filled here: their stored words only have to be there.
        r.Array(at + 76, std::uint64_t(n.buffers), 4, false, "vertex buffer slots");
        if (!r.Ok()) return false;
        if (std::int64_t(m_nextBuffer) + n.buffers > std::int64_t(m_buffers.size()))
            return r.Fail("more vertex buffers than the file holds");
        for (int b = 0; b < n.buffers; ++b) {
            const v3d_CUtilPtr<LocationVertexBuffer>& buffer = m_buffers[std::size_t(m_nextBuffer++)];
            // Only the buffers that the layout needs are read later, so only their size is
            // checked. Further ones are still taken, which leaves the running number right for the
            // next sub-mesh.
            if (b < needed && buffer->bytes.size() < std::size_t(n.dataSize)) return r.Fail("vertex buffer size");
            sm.buffers.push_back(buffer);
        }
        return true;
    }

    // The reads may go on after a failure, because `ReadArray` allocates nothing once the reader
    // has failed, so a single check after the last one is enough. Arrays marked optional end up
    // empty when their offset is 0.
    bool ReadSubMeshArrays(std::uint64_t at, LocationSubMesh& sm, SubMeshCounts& n) {
        const auto vc = std::size_t(sm.vertexCount);
        const auto families = std::size_t(n.families);
        const auto packets = std::size_t(n.packets);
        r.ReadArray(at + 104, std::size_t(n.indices), false, sm.indices, "indices");
        r.ReadArray(at + 112, std::size_t(n.boneIndices), false, sm.boneIndices, "bone indices");
        r.ReadArray(at + 120, packets, false, sm.packetVertexCounts, "packets");
        r.ReadArray(at + 124, packets, false, sm.packetIndexCounts, "packets");
        r.ReadArray(at + 128, packets, true, sm.packetBoneIndexCounts, "packets");
        r.ReadArray(at + 136, families, false, sm.familyVertexCounts, "families");
        r.ReadArray(at + 160, families, false, sm.familyIndexCounts, "families");
        r.ReadArray(at + 168, families, true, sm.familyBoneIndexCounts, "families");
        r.ReadArray(at + 176, families, false, sm.familyPacketCounts, "families");
        r.ReadArray(at + 184, vc, true, sm.coincidenceClasses, "coincidence classes");
        r.ReadArray(at + 188, vc, true, sm.smoothingCodes, "smoothing codes");
        r.ReadArray(at + 192, std::size_t(n.indices), true, sm.edgeValues, "edge values");
        r.ReadArray(at + 196, std::size_t(n.borders) * 2, false, sm.borderValues, "borders");
        r.ReadArray(at + 204, std::size_t(n.bspRecs), false, sm.bspRecs, "partition records");
        r.ReadArray(at + 212, vc, false, sm.positions, "positions");
        r.ReadArray(at + 216, vc, true, sm.tangentsU, "tangents");
        r.ReadArray(at + 220, vc, true, sm.tangentsV, "tangents");
        r.ReadArray(at + 224, vc, true, sm.mapLayer.coords, "map coordinates");
        r.ReadArray(at + 232, families, true, sm.mapLayer.texIndexPerFamily, "map slots");
        const int words = r.Count(at + 252, "tree word count");
        r.ReadArray(at + 256, std::size_t(words), false, sm.treeWords, "tree words");
        n.streams = r.Count(at + 260, "stream record count");
        if (!r.Ok()) return false;
        if (n.indices % 3 != 0) return r.Fail("index count");
        return true;
    }

    /// The counts of families and packets must add up to what they divide, and every index name a
    /// vertex and a bone that exist.
    bool CheckSubMeshCounts(const LocationSubMesh& sm, const SubMeshCounts& n, int boneCount) {
        // With 100 vertices, packet counts of 60 and 40 pass while 60 and 30 do not; the families
        // are held to the same totals.
        if (!SumIs(sm.familyPacketCounts, n.packets) || !SumIs(sm.packetVertexCounts, sm.vertexCount) ||
            !SumIs(sm.packetIndexCounts, n.indices) || !SumIs(sm.familyVertexCounts, sm.vertexCount) ||
            !SumIs(sm.familyIndexCounts, n.indices) ||
            // Models without bones give no bone-index counts at all.
            (!sm.packetBoneIndexCounts.empty() && !SumIs(sm.packetBoneIndexCounts, n.boneIndices)) ||
            (!sm.familyBoneIndexCounts.empty() && !SumIs(sm.familyBoneIndexCounts, n.boneIndices)))
            return r.Fail("family or packet counts");
        for (const std::uint16_t i : sm.indices) {
            if (i >= sm.vertexCount) return r.Fail("index");
        }
        for (const std::uint16_t b : sm.boneIndices) {
            if (b >= boneCount) return r.Fail("bone index");
        }
        return true;
    }

    /// The texture layers of the stream records.
    bool ReadLayers(std::uint64_t at, LocationSubMesh& sm, const SubMeshCounts& n) {
        if (std::uint64_t(n.streams) * 4 > r.Size()) return r.Fail("stream record count");
        const auto vc = std::size_t(sm.vertexCount);
        sm.layers.resize(std::size_t(n.streams));
        for (int k = 0; k < n.streams; ++k) {
            const std::uint64_t rec = r.Array(at + 264 + 4 * std::uint64_t(k), 1, 16, false, "stream record");
            if (!r.Ok()) return false;
            LocationSubMesh::Layer& layer = sm.layers[std::size_t(k)];
            r.ReadArray(rec + 8, std::size_t(n.families), true, layer.texIndexPerFamily, "layer slots");
            r.ReadArray(rec + 12, vc, true, layer.coords, "layer coordinates");
            // Has to be noted before the buffers are split: afterwards a layer filled from a
            // buffer looks the same, and `MakeLayerRecords` stamps the two kinds differently.
            layer.inBlock = !layer.coords.empty();
            if (!r.Ok()) return false;
        }
        return true;
    }

    void SetLayouts(const std::vector<LocationVertexLayout>& layouts) { m_layouts = &layouts; }
    int BuffersUsed() const noexcept { return m_nextBuffer; }

private:
    std::span<const v3d_CUtilPtr<LocationVertexBuffer>> m_buffers;
    std::span<const v3d_CUtilStr> m_names;
    const std::vector<LocationVertexLayout>* m_layouts = nullptr;
    std::uint64_t m_layoutTable = 0;
    int m_layoutCount = 0;
    // Runs on across the sub-meshes of all models: if the first takes two buffers, the next starts
    // at buffer 2.
    int m_nextBuffer = 0;
};

// The records hold raw pointers into the sub-mesh's own arrays, so this runs after reading is
// finished, and nothing may resize those arrays afterwards. A copy of the sub-mesh would still
// point into the original.
void MakeLayerRecords(LocationModelBlock& block, LocationSubMesh& sm) {
    const auto id = [&](int stamp, std::uintptr_t key) {
        return v3d_CEngModelStamp{reinterpret_cast<std::uintptr_t>(sm.stamps[std::size_t(stamp)].Get()), &block, key};
    };
    for (std::size_t k = 0; k < sm.layers.size(); ++k) {
        const LocationSubMesh::Layer& layer = sm.layers[k];
        v3d_CEngModelTexLayer rec;
        if (!layer.coords.empty()) {
            // Coordinates from the block get stamp 7 and key k + 1, those from a buffer stamp 6
            // and a key counted on from the first texture slot. Layer 2 is thus stamp 7 with key 3
            // or stamp 6 with key 10, which cannot meet the lower keys that `FullRecord` gives the
            // other buffer elements.
            rec.coords.id = layer.inBlock ? id(7, k + 1) : id(6, 1 + kTexCoord0 + k);
            rec.coords.data = layer.coords.data();
        }
        rec.texIndexPerFamily = layer.texIndexPerFamily.empty() ? nullptr : layer.texIndexPerFamily.data();
        sm.layerRecords.push_back(rec);
    }
    if (!sm.mapLayer.coords.empty()) {
        sm.mapLayerRecord.coords.id = id(5, 0);
        sm.mapLayerRecord.coords.data = sm.mapLayer.coords.data();
    }
    sm.mapLayerRecord.texIndexPerFamily =
        sm.mapLayer.texIndexPerFamily.empty() ? nullptr : sm.mapLayer.texIndexPerFamily.data();
}

// An empty array leaves the stream as the new record has it. Otherwise stamp, block and key
// together identify the data, and the pointer goes straight into the sub-mesh without a copy. The
// stored and the engine's element types must agree in layout, of which only the size is tested
// here.
template <class T, class S>
void SetStream(v3d_CEngModelStream<T>& stream, const LocationModelBlock& block, const LocationSubMesh& sm,
               const std::vector<S>& array, int stamp, std::uintptr_t key) {
    static_assert(sizeof(T) == sizeof(S));
    if (array.empty()) return;
    stream.id = {reinterpret_cast<std::uintptr_t>(sm.stamps[std::size_t(stamp)].Get()), &block, key};
    stream.data = reinterpret_cast<const T*>(array.data());
}

template <class T>
std::span<const T> SpanOf(const std::vector<T>& v) {
    return {v.data(), v.size()};
}
template <class T>
const T* DataOf(const std::vector<T>& v) {
    return v.empty() ? nullptr : v.data();
}

/// The record's purpose from the sub-mesh's flags.
v3d_EngModelPurpose PurposeOf(Usage flags) {
    // The order decides when several flags are set: a sub-mesh with both Shadow and Collision is
    // reported as Shadow.
    static constexpr std::pair<Usage, v3d_EngModelPurpose> kOrder[] = {
        {Usage::Shadow, v3d_EngModelPurpose::Shadow},
        {Usage::Paint, v3d_EngModelPurpose::Paint},
        {Usage::SimpleShadow, v3d_EngModelPurpose::SimpleShadow},
        {Usage::Collision, v3d_EngModelPurpose::Collision},
        {Usage::ShadowPrecise, v3d_EngModelPurpose::ShadowPrecise},
        {Usage::Trace, v3d_EngModelPurpose::Trace},
    };
    for (const auto& [bit, purpose] : kOrder) {
        if ((flags & bit) != Usage::None) return purpose;
    }
    return v3d_EngModelPurpose::None;
}

// The record lies on the memory stack and borrows its name and arrays from the model, so it lasts
// no longer than either the stack's memory or the block. With `posed` false the pose is ignored
// and no bone transforms are set.
v3d_CEngModelMesh* FullRecord(v3d_CUtilMemStack& mem, const LocationModelBlock& block, const LocationModel& m,
                              const LocationSubMesh& sm, bool posed, std::span<const Transf> pose) {
    auto* mesh = new (mem.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh{};
    mesh->name = m.name.c_str();
    mesh->purpose = PurposeOf(sm.flags);
    mesh->variantStamp = reinterpret_cast<std::uintptr_t>(sm.stamps[0].Get());
    mesh->boundCentre = m.boundCentre;
    mesh->boundHalfExtents = m.boundHalfExtents;
    mesh->indexId = {reinterpret_cast<std::uintptr_t>(sm.stamps[1].Get()), &block, 0};
    mesh->boneCount = static_cast<int>(m.boneNames.size());
    v3d_EngModelMeshPointAtArrays(*mesh, sm);
    mesh->texNameCount = static_cast<int>(m.materials.size());
    mesh->mapExtCount = static_cast<int>(m.mapExts.size());

    // Points from a vertex buffer share stamp 6 with the other buffer elements and are told apart
    // by the key, 1 + slot. Points copied from the block's positions have stamp 2 to themselves.
    if (sm.pointsInBuffer) {
        SetStream(mesh->points, block, sm, sm.points, 6, 1 + kPosition);
    } else {
        SetStream(mesh->points, block, sm, sm.points, 2, 0);
    }
    SetStream(mesh->normals, block, sm, sm.normals, 6, 1 + kNormal);
    SetStream(mesh->tangentsU, block, sm, sm.tangentsU, 3, 0);
    SetStream(mesh->tangentsV, block, sm, sm.tangentsV, 4, 0);
    SetStream(mesh->colours, block, sm, sm.colours, 6, 1 + kColour0);
    SetStream(mesh->boneWeights, block, sm, sm.boneWeights, 6, 1 + kBlendWeight);
    SetStream(mesh->boneSubscripts, block, sm, sm.boneSubscripts, 6, 1 + kBlendIndices);

    // The pose relative to the reference transforms; fewer transforms than bones is the rest pose.
    const int bones = mesh->boneCount;
    if (bones > 0 && posed) {
        auto* out = static_cast<Transf*>(mem.Alloc(static_cast<int>(sizeof(Transf)) * bones, 16));
        // One missing transform drops the whole pose: 39 transforms for 40 bones give 40
        // identities, not a mixture.
        const bool given = pose.size() >= std::size_t(bones);
        for (int k = 0; k < bones; ++k) {
            const Transf& ref = m.boneRefTransforms[std::size_t(k)];
            if (!given) {
                out[k] = Transf::Identity();
            } else {
                // The inverse makes the result relative to the reference: a pose equal to it comes
                // out as the identity. An all-zero rotation has no inverse, so the pose is then
                // used as it is.
                out[k] = ref.q.IsZero() ? pose[std::size_t(k)] : pose[std::size_t(k)].Concat(ref.GetInverse());
            }
        }
        mesh->boneTransforms = out;
    }
    return mesh;
}

}  // namespace

// The twelve bytes at the front are the file count, the layout count and the layout table's
// offset; the file offsets follow, so file 2 is found through the word at byte 20. A failure
// returns null with a reason, so the caller does not see a half-read block.
v3d_CUtilPtr<LocationModelBlock> LocationModelBlock::Read(std::span<const std::uint8_t> bytes,
                                                          std::span<const v3d_CUtilPtr<LocationVertexBuffer>> buffers,
                                                          std::span<const v3d_CUtilStr> names, std::string& error) {
    v3d_CUtilPtr<LocationModelBlock> block = new LocationModelBlock;
    // The block keeps its own copy of the names, because `GetTexName` resolves material numbers
    // against them long after reading, when the caller's list may have gone.
    block->m_names.assign(names.begin(), names.end());
    Walker w(bytes, buffers, block->m_names);
    const auto refuse = [&](const char* fallback) {
        error = w.r.Error() != nullptr ? w.r.Error() : fallback;
        return v3d_CUtilPtr<LocationModelBlock>();
    };
    const int files = w.r.Count(0, "model file count");
    if (!w.r.Ok() || std::uint64_t(files) * 4 + 12 > bytes.size()) return refuse("model file count");
    if (!w.ReadLayouts(block->m_layouts)) return refuse("layout table");
    w.SetLayouts(block->m_layouts);
    block->m_files.resize(std::size_t(files));
    for (int f = 0; f < files; ++f) {
        const std::uint64_t entry = w.r.Array(12 + 4 * std::uint64_t(f), 1, 132, false, "file entry");
        if (!w.r.Ok()) return refuse("file entry");
        LocationModelFile& file = block->m_files[std::size_t(f)];
        file.name = w.r.FixedStr(entry, kFileNameLen, "file entry");
        const int models = w.r.Count(entry + 128, "model count");
        if (!w.r.Ok() || std::uint64_t(models) * 4 > bytes.size()) return refuse("model count");
        file.models.resize(std::size_t(models));
        for (int m = 0; m < models; ++m) {
            const std::uint64_t rec = w.r.Array(entry + 132 + 4 * std::uint64_t(m), 1, 88, false, "model record");
            if (!w.r.Ok() || !w.ReadModel(rec, file.models[std::size_t(m)])) return refuse("model record");
        }
    }
    block->m_buffersUsed = w.BuffersUsed();
    for (LocationModelFile& file : block->m_files) {
        for (LocationModel& model : file.models) {
            for (LocationSubMesh& sm : model.subMeshes) MakeLayerRecords(*block, sm);
        }
    }
    return block;
}

// A match on the file name alone does not end the search: a later file of the same name may still
// give the model. Among equal matches the first in block order wins.
const LocationModel* LocationModelBlock::Find(std::string_view fileName, std::string_view modelName) const {
    for (const LocationModelFile& file : m_files) {
        if (!SameName(file.name, fileName, kFileNameLen)) continue;
        for (const LocationModel& model : file.models) {
            if (SameName(model.name, modelName, kModelNameLen)) return &model;
        }
    }
    return nullptr;
}

v3d_CUtilPtr<LocationModelBlock> LocationModel_GetBlock() noexcept {
    return CurrentBlock();
}

void LocationModel_SetBlock(v3d_CUtilPtr<LocationModelBlock> block) noexcept {
    CurrentBlock() = std::move(block);
}

// The definition gets the block along with the model, because the model is part of the block and
// cannot outlive it. Without a block or a match the result is null.
v3d_CUtilPtr<ModelDef> ModelDef::Find(std::string_view fileName, std::string_view modelName) {
    v3d_CUtilPtr<LocationModelBlock> block = CurrentBlock();
    if (!block) return nullptr;
    const LocationModel* model = block->Find(fileName, modelName);
    if (model == nullptr) return nullptr;
    return new ModelDef(block, *model);
}

v3d_CUtilStr ModelDef::GetBoneName(bool, int index) {
    if (index < 0 || std::size_t(index) >= m_model->boneNames.size()) return {};
    return v3d_CUtilStr(m_model->boneNames[std::size_t(index)]);
}

// Goes in two steps, from the index to a material number and from there to the name. With
// materials {4, 0}, index 0 gives name 4 and index 1 gives name 0; an index out of range gives an
// empty string.
v3d_CUtilStr ModelDef::GetTexName(bool, int index) {
    if (index < 0 || std::size_t(index) >= m_model->materials.size()) return {};
    return m_block->GetNames()[std::size_t(m_model->materials[std::size_t(index)])];
}

v3d_CUtilVec2<float> ModelDef::GetMapExt(bool, int index) {
    if (index < 0 || std::size_t(index) >= m_model->mapExts.size()) return {};
    return m_model->mapExts[std::size_t(index)];
}

// The pose is not used: the box is the stored one, so bones that reach outside it do not enlarge
// it.
void ModelDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                        std::span<const v3d_CUtilTranslQuat<float>>, bool) {
    centre = m_model->boundCentre;
    halfExtents = m_model->boundHalfExtents;
}

v3d_EngModelMethod ModelDef::GetMethodMask(bool) {
    using Method = v3d_EngModelMethod;
    static constexpr std::pair<Usage, Method> kBits[] = {
        {Usage::Collision, Method::Collision},
        {Usage::Trace, Method::Trace},
        {Usage::PointTest, Method::PointTest},
        {Usage::Reserved7, Method::Reserved7},
    };
    // Joins the methods of all sub-meshes: one flagged Collision and another flagged Trace give
    // both.
    Method mask = Method::None;
    for (const LocationSubMesh& sm : m_model->subMeshes) {
        for (const auto& [usage, method] : kBits) {
            if ((sm.flags & usage) != Usage::None) mask = mask | method;
        }
    }
    return mask;
}

v3d_CUtilPtr<v3d_CEngModelInst> ModelDef::CreateInst() {
    return v3d_CUtilPtr<v3d_CEngModelInst>(new ModelInst(*this));
}

// Only the first sub-mesh flagged for collision counts: if it has no positions or indices the
// result is 0, even when a later one has some. The shape is built from the block's positions, not
// from the points of a vertex buffer.
int ModelDef::AddCollisionShape(v3d_CEngPhysWorld& physics) {
    for (const LocationSubMesh& sm : m_model->subMeshes) {
        if ((sm.flags & Usage::Collision) == Usage::None) continue;
        if (sm.positions.empty() || sm.indices.empty()) return 0;
        return physics.CreateMeshShape({}, v3d_CUtilStr(m_model->name), SpanOf(sm.positions), SpanOf(sm.indices));
    }
    return 0;
}

// The first sub-mesh that has all the flags of the purpose answers the query, so their order in
// the block matters; null means that none has them.
const v3d_CEngModelMesh* ModelInst::Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) {
    const LocationModel& m = m_def->GetModel();
    const Usage bits = v3d_EngModelUsageOf(query.purpose);
    const LocationSubMesh* sm = nullptr;
    for (const LocationSubMesh& candidate : m.subMeshes) {
        if (v3d_EngModelHasAll(candidate.flags, bits)) {
            sm = &candidate;
            break;
        }
    }
    if (sm == nullptr) return nullptr;
    // A collision or trace query on a sub-mesh with tree words is answered through the tree, with
    // the query's transform, extents and detail scale, instead of by a full record. This path does
    // not look at the bone transforms.
    if (!sm->treeWords.empty() && (bits & (Usage::Collision | Usage::Trace)) != Usage::None) {
        v3d_CEngModelTreeSource tree;
        tree.name = m.name.c_str();
        tree.boundCentre = m.boundCentre;
        tree.boundHalfExtents = m.boundHalfExtents;
        tree.layoutWords = SpanOf(sm->treeWords);
        tree.points = SpanOf(sm->positions);
        tree.indices = SpanOf(sm->indices);
        return v3d_EngModelTreeGather(mem, tree, query.queryTransf, query.queryExtents, query.detailScale);
    }
    return FullRecord(mem, *m_def->GetBlock(), m, *sm, true, query.boneTransforms);
}

// Lists the sub-meshes for paint or simple shadow in the model's order, each once even when it has
// both flags. The records are unposed, so their bone transforms stay unset.
void ModelInst::EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes, v3d_CUtilMemStack& mem) {
    const LocationModel& m = m_def->GetModel();
    for (const LocationSubMesh& sm : m.subMeshes) {
        if ((sm.flags & (Usage::Paint | Usage::SimpleShadow)) != Usage::None)
            meshes.PushBack(mem, FullRecord(mem, *m_def->GetBlock(), m, sm, false, {}));
    }
}

}  // namespace world
