/*
 * Arranges each source model's triangles into families and packets, then writes the mesh and the
 * arrays derived from it into a Quilm chunk tree. ModelBuilder_Build hands each model to AddModel,
 * where the Arranger must fill a FileMesh first, because the vertex arrays, links and trees that
 * AddVariant writes are all laid out in its vertex order. Errors travel up as text, with an empty
 * string for success, and the first one ends the build without a chunk. ModelBuilder_Convert puts
 * this between reading the text form and storing the bytes.
 */
#include "model_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "eng/model/model_read.h"
#include "mesh_links.h"
#include "mesh_trees.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// Indices are 16 bits wide and number the vertices of the whole mesh, so 0 to 65535 is their full
// range.
constexpr std::size_t kMaxVertices = 0x10000;
constexpr std::size_t kMaxPacketCount = 0xFFFF;

// The chunk's list keeps the field alive once the local pointer is gone, so the returned raw
// pointer is good only while the chunk holds the field.
v3d_CUtilQlmField* AddField(v3d_CUtilQlmChunk* chunk, const char* name) {
    v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
    field->m_Name = name;
    chunk->m_Fields.PushBack(field);
    return field.Get();
}

// Values are stored as int: an unsigned word above 0x7FFFFFFF keeps its bits and reads as
// negative, so 0xFFFFFFFF is stored as -1.
template <class T>
void AddInts(v3d_CUtilQlmChunk* chunk, const char* name, const std::vector<T>& values) {
    v3d_CUtilQlmField* field = AddField(chunk, name);
    for (const T v : values) field->m_Ints.PushBack(static_cast<int>(v));
}

void AddFloats(v3d_CUtilQlmChunk* chunk, const char* name, const std::vector<float>& values) {
    AddField(chunk, name)->m_Floats.AppendRange(values);
}

/// The mesh as the file stores it: families in slot order, each a row of packets, each packet with its
/// own run of vertices and indices below the 16-bit packet counts.
struct FileMesh {
    /// Per file vertex, the source vertex it repeats.
    std::vector<int> sources;
    // These count from the mesh's first vertex, not from the packet's.
    std::vector<std::uint16_t> indices;
    // Runs parallel to packetIndexCounts. No starts are stored: a packet begins at the sum of the
    // counts before it.
    std::vector<int> packetVertexCounts;
    std::vector<int> packetIndexCounts;
    // One entry per family, in the same order as the three count lists below.
    std::vector<int> familySlots;
    std::vector<int> familyVertexCounts;
    std::vector<int> familyIndexCounts;
    std::vector<int> familyPacketCounts;
};

// Fills a FileMesh in one pass over the triangles. m_fileVertexOf maps a source vertex to its file
// vertex within the open packet, with -1 for one the packet does not hold yet. It is sized from
// frame 0, so the model needs at least one frame, and triangle corners must be below that frame's
// vertex count.
class Arranger {
public:
    Arranger(const ModelSource& model, FileMesh& mesh)
        : m_model(model), m_mesh(mesh), m_fileVertexOf(model.frames[0].vertices.size(), -1) {}

    std::string Run() {
        if (m_model.triangles.empty()) return "model \"" + m_model.name + "\" has no triangles";
        // The map walks the slots in ascending order and each list keeps the source order, so the
        // result is repeatable. Triangles in slots 2, 0, 2 give a family for slot 0 with one
        // triangle, then one for slot 2 with two.
        std::map<int, std::vector<const ModelSourceTriangle*>> bySlot;
        for (const ModelSourceTriangle& tri : m_model.triangles) bySlot[tri.slot].push_back(&tri);
        for (const auto& [slot, triangles] : bySlot) {
            const std::size_t firstVertex = m_mesh.sources.size();
            const std::size_t firstPacket = m_mesh.packetVertexCounts.size();
            // A family opens its own packet, so no packet spans two slots, and a vertex used by
            // two slots is stored for both.
            StartPacket();
            for (const ModelSourceTriangle* tri : triangles) {
                // Tested before anything is added. An empty packet has room for any single
                // triangle, so one new packet is enough.
                if (!Fits(*tri)) {
                    EndPacket();
                    StartPacket();
                }
                for (const int c : tri->corners) m_mesh.indices.push_back(FileVertex(c));
                // FileVertex has already narrowed the number to 16 bits, and vertex 65536 would
                // wrap to index 0. The size is 65537 by then, so the run ends here with an error
                // and AddModel drops the mesh.
                if (m_mesh.sources.size() > kMaxVertices) {
                    return "model \"" + m_model.name + "\" needs more than 65536 vertices";
                }
            }
            EndPacket();
            m_mesh.familySlots.push_back(slot);
            m_mesh.familyVertexCounts.push_back(static_cast<int>(m_mesh.sources.size() - firstVertex));
            m_mesh.familyIndexCounts.push_back(static_cast<int>(3 * triangles.size()));
            m_mesh.familyPacketCounts.push_back(static_cast<int>(m_mesh.packetVertexCounts.size() - firstPacket));
        }
        return {};
    }

private:
    void StartPacket() {
        // Forgetting the earlier vertices gives the packet a run of its own: a source vertex met
        // again is appended anew.
        std::fill(m_fileVertexOf.begin(), m_fileVertexOf.end(), -1);
        m_packetFirstVertex = m_mesh.sources.size();
        m_packetFirstIndex = m_mesh.indices.size();
    }
    void EndPacket() {
        // The counts are what was appended since StartPacket, so the two calls go in pairs with
        // the packet's triangles between them.
        m_mesh.packetVertexCounts.push_back(static_cast<int>(m_mesh.sources.size() - m_packetFirstVertex));
        m_mesh.packetIndexCounts.push_back(static_cast<int>(m_mesh.indices.size() - m_packetFirstIndex));
    }
    /// Whether the triangle still fits the packet's 16-bit counts.
    bool Fits(const ModelSourceTriangle& tri) const {
        // The vertices the triangle would add, a repeated corner counted once: corners 7, 7, 9
        // with none of them in the packet give 2.
        std::size_t fresh = 0;
        for (int k = 0; k < 3; ++k) {
            const int c = tri.corners[k];
            const bool repeated = (k > 0 && tri.corners[0] == c) || (k > 1 && tri.corners[1] == c);
            if (m_fileVertexOf[std::size_t(c)] < 0 && !repeated) ++fresh;
        }
        // The limits are inclusive: 21,845 triangles make exactly 65,535 indices and fill a
        // packet, and the next triangle opens another.
        return m_mesh.indices.size() - m_packetFirstIndex + 3 <= kMaxPacketCount &&
               m_mesh.sources.size() - m_packetFirstVertex + fresh <= kMaxPacketCount;
    }
    std::uint16_t FileVertex(int source) {
        // Held by reference, so numbering a new vertex also records it for the packet's later
        // triangles.
        int& fileVertex = m_fileVertexOf[std::size_t(source)];
        if (fileVertex < 0) {
            fileVertex = static_cast<int>(m_mesh.sources.size());
            m_mesh.sources.push_back(source);
        }
        return static_cast<std::uint16_t>(fileVertex);
    }

    const ModelSource& m_model;
    FileMesh& m_mesh;
    std::vector<int> m_fileVertexOf;
    std::size_t m_packetFirstVertex = 0;
    std::size_t m_packetFirstIndex = 0;
};

void BoundOf(const ModelSource& model, Vec3& centre, Vec3& half) {
    if (model.hasBound) {
        centre = model.boundCentre;
        half = model.boundHalfExtents;
        return;
    }
    // Starting from a real position means frame 0 must have a vertex. With x running from -1 to 3
    // over the frames, the centre's x is 1 and the half extent's is 2.
    Vec3 lo = model.frames[0].vertices[0].position;
    Vec3 hi = lo;
    for (const ModelSourceFrame& frame : model.frames) {
        for (const ModelSourceVertex& v : frame.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
    }
    centre = (lo + hi) * 0.5f;
    half = (hi - lo) * 0.5f;
}

/// Every frame's values of one vertex part, frame after frame, in file vertex order.
template <class Part>
std::vector<float> FrameValues(const ModelSource& model, const FileMesh& mesh, Part part) {
    // The part callback appends one vertex's numbers: two frames of five file vertices with three
    // numbers each give 30 floats. The source numbers index every frame alike, so the frames must
    // have equal vertex counts.
    std::vector<float> values;
    for (const ModelSourceFrame& frame : model.frames) {
        for (const int source : mesh.sources) part(frame.vertices[std::size_t(source)], values);
    }
    return values;
}

std::vector<Vec3> FramePoints(const ModelSource& model, const FileMesh& mesh) {
    // Frame 0 in file vertex order, so that mesh.indices can be used on these points directly.
    std::vector<Vec3> points;
    for (const int source : mesh.sources) points.push_back(model.frames[0].vertices[std::size_t(source)].position);
    return points;
}

// On an error the variant is left partly filled, and AddModel returns without attaching it to
// anything.
std::string AddVariant(const ModelSource& model, const FileMesh& mesh, const Vec3& centre, const Vec3& half,
                       v3d_CUtilQlmChunk* variant) {
    AddInts(variant, "usage_mask", std::vector<std::uint32_t>{model.usage});
    AddInts(variant, "vertex_count", std::vector<std::size_t>{mesh.sources.size()});
    AddInts(variant, "idx_array", mesh.indices);
    AddInts(variant, "packet_vertex_count_array", mesh.packetVertexCounts);
    AddInts(variant, "packet_idx_count_array", mesh.packetIndexCounts);
    AddInts(variant, "family_vertex_count_array", mesh.familyVertexCounts);
    AddInts(variant, "family_idx_count_array", mesh.familyIndexCounts);
    AddInts(variant, "family_packet_count_array", mesh.familyPacketCounts);

    std::vector<float> keys;
    for (const ModelSourceFrame& frame : model.frames) keys.push_back(frame.time);
    AddFloats(variant, "key_array", keys);
    AddFloats(variant, "point_array", FrameValues(model, mesh, [](const ModelSourceVertex& v, std::vector<float>& out) {
                  out.insert(out.end(), {v.position.x, v.position.y, v.position.z});
              }));
    if (model.hasNormals) {
        AddFloats(variant, "normal_array",
                  FrameValues(model, mesh, [](const ModelSourceVertex& v, std::vector<float>& out) {
                      out.insert(out.end(), {v.normal.x, v.normal.y, v.normal.z});
                  }));
    }
    if (model.hasColours) {
        AddFloats(variant, "color_array",
                  FrameValues(model, mesh, [](const ModelSourceVertex& v, std::vector<float>& out) {
                      out.insert(out.end(), {v.colour.x, v.colour.y, v.colour.z, v.colour.w});
                  }));
    }
    if (model.hasCoords) {
        v3d_CUtilQlmChunkPtr layer = QlmChunk_New();
        // One slot per family, in family order. The coordinates next to it are per vertex and per
        // frame, like the positions.
        AddInts(layer.Get(), "tex_idx_array", mesh.familySlots);
        AddFloats(layer.Get(), "coord_array",
                  FrameValues(model, mesh, [](const ModelSourceVertex& v, std::vector<float>& out) {
                      out.insert(out.end(), {v.coord.x, v.coord.y});
                  }));
        AddField(variant, "tex_layer_array")->m_Chunks.PushBack(layer);
    }

    const std::vector<Vec3> points = FramePoints(model, mesh);
    // Packets repeat shared vertices, so two triangles may name a common edge by different
    // numbers. The positions passed along are still equal there.
    const MeshLinks links = MeshLinks_Build(points, mesh.indices);
    AddInts(variant, "edge_array", links.edgeValues);
    if (!links.borderValues.empty()) AddInts(variant, "border_array", links.borderValues);
    // With trees off the variant is complete here, and the layout and "aabb_" fields are left out
    // altogether.
    if (!model.trees) return {};

    std::vector<std::uint32_t> layout;
    if (std::string error = MeshTree_Layout(points, mesh.indices, centre, half, layout); !error.empty()) {
        return "model \"" + model.name + "\": " + error;
    }
    AddInts(variant, "layout_array", layout);
    const MeshCollisionTree tree = MeshTree_Collision(points, mesh.indices);
    AddFloats(variant, "aabb_scale_and_offset",
              std::vector<float>(std::begin(tree.scaleAndOffset), std::end(tree.scaleAndOffset)));
    AddInts(variant, "aabb_nodes", tree.nodeWords);
    std::vector<float> vertices;
    // The frame-0 points once more, in file vertex order, which is what the entries of
    // tree.indices refer to.
    for (const Vec3& p : points) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    AddFloats(variant, "aabb_vertices", vertices);
    AddInts(variant, "aabb_indices", tree.indices);
    return {};
}

// The chunk joins modelArray in the last step, so a model that fails leaves nothing in the array.
std::string AddModel(const ModelSource& model, v3d_CUtilQlmField* modelArray) {
    FileMesh mesh;
    if (std::string error = Arranger(model, mesh).Run(); !error.empty()) return error;
    Vec3 centre;
    Vec3 half;
    BoundOf(model, centre, half);

    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    AddField(chunk.Get(), "name")->m_Strs.PushBack(v3d_CUtilStr(model.name));
    AddFloats(chunk.Get(), "bound", {centre.x, centre.y, centre.z, half.x, half.y, half.z});
    if (!model.textures.empty()) {
        v3d_CUtilQlmField* names = AddField(chunk.Get(), "tex_name_array");
        for (const std::string& name : model.textures) names->m_Strs.PushBack(v3d_CUtilStr(name));
    }
    v3d_CUtilQlmChunkPtr variant = QlmChunk_New();
    if (std::string error = AddVariant(model, mesh, centre, half, variant.Get()); !error.empty()) return error;
    AddField(chunk.Get(), "variant_array")->m_Chunks.PushBack(variant);
    modelArray->m_Chunks.PushBack(chunk);
    return {};
}

}  // namespace

ModelBuild ModelBuilder_Build(std::span<const ModelSource> models) {
    ModelBuild build;
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    AddField(root.Get(), "format")->m_Strs.PushBack(v3d_EngModelStdFormat);
    v3d_CUtilQlmChunkPtr data = QlmChunk_New();
    v3d_CUtilQlmField* modelArray = AddField(data.Get(), "model_array");
    for (const ModelSource& model : models) {
        // The first failure returns before build.chunk is set, so the caller gets either a chunk
        // or an error, not both.
        build.error = AddModel(model, modelArray);
        if (!build.error.empty()) return build;
    }
    AddField(root.Get(), "data")->m_Chunks.PushBack(data);
    build.chunk = root;
    return build;
}

std::vector<std::uint8_t> ModelBuilder_Store(v3d_CUtilQlmChunk* chunk, bool text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "model", "model");
    constexpr int kAscii = 1;
    v3d_UtilQlmStoreChunk(nullptr, "model", stream.Get(), false, text ? kAscii : v3d_UtilQlmFormatBinary, chunk);
    // This is a view of the stream's data, so the bytes are copied into the result before the
    // stream is released.
    const std::span<const std::uint8_t> bytes = stream->GetData();
    return {bytes.begin(), bytes.end()};
}

std::string ModelBuilder_Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool text) {
    std::ifstream input(in, std::ios::binary);
    if (!input) return "cannot read " + in.string();
    std::ostringstream source;
    source << input.rdbuf();
    const ModelSourceParse parse = ModelSource_Parse(source.str());
    if (!parse.error.empty()) return in.string() + ": " + parse.error;
    const ModelBuild build = ModelBuilder_Build(parse.models);
    if (!build.error.empty()) return in.string() + ": " + build.error;
    const std::vector<std::uint8_t> bytes = ModelBuilder_Store(build.chunk.Get(), text);
    // Opened, and thereby truncated, only after parsing and building have succeeded: bad input
    // leaves an existing output file as it was.
    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails at
    // the very end.
    output.close();
    if (!output) return "cannot write " + out.string();
    return {};
}
