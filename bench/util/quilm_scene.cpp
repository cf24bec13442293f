/*
 * Builds a pseudo-random tree of textures, materials, meshes and nodes and renders it as Quilm
 * text, JSON and Quilm binary. MakeQlmScene adds groups to a SceneBuilder until their text is long
 * enough, then takes the tree and hands it to the two text writers and the library's binary store.
 * The seed is fixed and the draws come in a fixed order, so the scene depends on the requested
 * size alone; adding, removing or reordering a draw changes what follows it. The functions that
 * count, copy and compare trees recurse over the same fields and chunks, so that a benchmark can
 * check what it loaded.
 */
#include "quilm_scene.h"

#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/base/ptr.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace bench {
namespace {

// The generator needs no quality, only the same numbers on every machine and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // The shifts and xors would keep a state of 0 at 0 for good, so the seed must not be 0. The
    // product wraps modulo 2 to the 64th, and its upper half is the result.
    std::uint32_t Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1DULL) >> 32);
    }
    // Both ends are included, and high must not be below low. Range(6, 10) takes the remainder by
    // 5, which is 0 to 4, and so gives 6 to 10.
    int Range(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1)); }
    /// A multiple of 1 / scale between -limit and limit, so the text needs no more than six digits.
    float Fixed(int limit, int scale) {
        // Fixed(1, 1000) draws a whole number from -1000 to 1000, so 437 becomes 0.437. Six
        // significant digits survive the way through a float and back, which lets the text forms
        // reproduce the value. The product of limit and scale must stay small enough for that, and
        // for an int.
        return static_cast<float>(static_cast<double>(Range(-limit * scale, limit * scale)) / scale);
    }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Next() % N];
    }

private:
    std::uint64_t m_state;
};

constexpr std::array<std::string_view, 6> kShaders = {"shaders/standard", "shaders/foliage", "shaders/water",
                                                      "shaders/skin",     "shaders/terrain", "shaders/glass"};
constexpr std::array<std::string_view, 8> kTags = {"static",  "collide", "shadow",       "lod",
                                                   "navmesh", "trigger", "destructible", "audio"};
constexpr std::array<std::string_view, 4> kScripts = {"scripts/door", "scripts/lamp", "scripts/pickup",
                                                      "scripts/ambient"};
constexpr std::array<std::string_view, 3> kOnInit = {"self.play(\"idle\")", "self.set_light(\"warm\", 0.8)",
                                                     "world.register(self, \"pickups\")"};

// The chunk's array holds pointers to fields, so the returned reference stays valid when more
// fields are added and the array grows. SceneBuilder relies on this for the four fields it fills
// group by group. Names are not checked for duplicates.
v3d_CUtilQlmField& AddField(v3d_CUtilQlmChunk& chunk, std::string_view name) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = v3d_CUtilStr(name);
    v3d_CUtilQlmField& added = *field;
    chunk.m_Fields.PushBack(std::move(field));
    return added;
}

void AddInts(v3d_CUtilQlmChunk& chunk, std::string_view name, std::initializer_list<int> values) {
    v3d_CUtilQlmField& field = AddField(chunk, name);
    for (int v : values) field.m_Ints.PushBack(v);
}

class SceneBuilder {
public:
    // The four list fields are made once, up front, and the groups append to them, so the textures
    // of all groups end up under a single "texture" field, and likewise for the others.
    SceneBuilder() : m_root(QlmChunk_New()), m_random(0x5eed5ce4e5ULL) {
        AddField(*m_root, "scene_name").m_Strs.PushBack("levels/harbour_district");
        AddField(*m_root, "format_version").m_Ints.PushBack(3);
        AddField(*m_root, "author").m_Strs.PushBack("level design \"harbour\" team");
        m_textures = &AddField(*m_root, "texture");
        m_materials = &AddField(*m_root, "material");
        m_meshes = &AddField(*m_root, "mesh");
        m_nodes = &AddField(*m_root, "node");
    }

    // Leaves the builder without a tree, so it is called once, after the last AddGroup.
    v3d_CUtilQlmChunkPtr TakeRoot() { return std::move(m_root); }

    /// One cluster of objects, as a level places them: its textures, materials, mesh and nodes.
    /// Answers the new chunks so their size can be counted.
    std::vector<v3d_CUtilQlmChunk*> AddGroup(int group) {
        // Holds top-level chunks only. The child nodes lie inside the one node added here, so the
        // text of that node already includes them. The pointers do not own: the tree does.
        std::vector<v3d_CUtilQlmChunk*> added;
        const std::string prefix = std::to_string(group);
        for (int k = 0; k < 2; ++k) added.push_back(AddTexture(prefix + "_" + std::to_string(k), k));
        // The count is handed on to the nodes, so that they name only materials this group has.
        // Group 7 with one material has "mat_7_0" and no "mat_7_1".
        const int materialCount = m_random.Range(1, 2);
        for (int k = 0; k < materialCount; ++k) added.push_back(AddMaterial(prefix, k));
        added.push_back(AddMesh(prefix));
        added.push_back(AddNode(*m_nodes, prefix, "0", materialCount, 0));
        return added;
    }

private:
    v3d_CUtilQlmChunk* NewChunk(v3d_CUtilQlmField& field) {
        v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        // Taken before the move below empties the owning pointer. The chunk itself does not move
        // when the array grows.
        v3d_CUtilQlmChunk* made = chunk.Get();
        field.m_Chunks.PushBack(std::move(chunk));
        return made;
    }

    // The arguments after the name are count, limit and scale: 4, 1, 1000 makes four floats
    // between -1 and 1 in steps of 0.001.
    void AddFloats(v3d_CUtilQlmChunk& chunk, std::string_view name, int count, int limit, int scale) {
        v3d_CUtilQlmField& field = AddField(chunk, name);
        field.m_Floats.SetCapacity(count);
        for (int i = 0; i < count; ++i) field.m_Floats.PushBack(m_random.Fixed(limit, scale));
    }

    v3d_CUtilQlmChunk* AddTexture(const std::string& id, int kind) {
        v3d_CUtilQlmChunk* texture = NewChunk(*m_textures);
        AddField(*texture, "name").m_Strs.PushBack(v3d_CUtilStr("tex_" + id));
        AddField(*texture, "path")
            .m_Strs.PushBack(v3d_CUtilStr("textures/harbour/tex_" + id + (kind == 0 ? "_diffuse.dds" : "_normal.dds")));
        v3d_CUtilQlmField& size = AddField(*texture, "size");
        // Gives 128, 256, 512 or 1024. It is drawn once and stored twice, so textures are square.
        const int side = 128 << m_random.Range(0, 3);
        size.m_Ints.PushBack(side);
        size.m_Ints.PushBack(side);
        AddInts(*texture, "mips", {m_random.Range(6, 10)});
        AddInts(*texture, "flags", {m_random.Range(0, 15)});
        return texture;
    }

    v3d_CUtilQlmChunk* AddMaterial(const std::string& group, int k) {
        v3d_CUtilQlmChunk* material = NewChunk(*m_materials);
        AddField(*material, "name").m_Strs.PushBack(v3d_CUtilStr("mat_" + group + "_" + std::to_string(k)));
        AddField(*material, "shader").m_Strs.PushBack(v3d_CUtilStr(m_random.Pick(kShaders)));
        AddFloats(*material, "diffuse", 4, 1, 1000);
        AddFloats(*material, "specular", 4, 1, 1000);
        AddFloats(*material, "shininess", 1, 128, 10);
        // These names must match the ones AddTexture builds from the ids that AddGroup passes.
        v3d_CUtilQlmField& textures = AddField(*material, "textures");
        textures.m_Strs.PushBack(v3d_CUtilStr("tex_" + group + "_0"));
        textures.m_Strs.PushBack(v3d_CUtilStr("tex_" + group + "_1"));
        v3d_CUtilQlmChunk* params = NewChunk(AddField(*material, "params"));
        AddFloats(*params, "roughness", 1, 1, 1000);
        AddFloats(*params, "metallic", 1, 1, 1000);
        AddFloats(*params, "uv_scale", 2, 8, 100);
        return material;
    }

    v3d_CUtilQlmChunk* AddMesh(const std::string& group) {
        v3d_CUtilQlmChunk* mesh = NewChunk(*m_meshes);
        const int vertices = m_random.Range(150, 350);
        // The number of triangles in a closed mesh with the topology of a sphere: 150 vertices
        // give 296 triangles and so 888 indices. The indices themselves are random, so only the
        // amount of data is lifelike, not the surface.
        const int triangles = 2 * vertices - 4;
        AddField(*mesh, "name").m_Strs.PushBack(v3d_CUtilStr("mesh_" + group));
        AddInts(*mesh, "vertex_count", {vertices});
        AddFloats(*mesh, "positions", 3 * vertices, 100, 1000);
        AddFloats(*mesh, "normals", 3 * vertices, 1, 10000);
        AddFloats(*mesh, "uvs", 2 * vertices, 4, 10000);
        v3d_CUtilQlmField& indices = AddField(*mesh, "indices");
        indices.m_Ints.SetCapacity(3 * triangles);
        // The upper end is vertices - 1 because Range includes it; each index names an existing
        // vertex.
        for (int i = 0; i < 3 * triangles; ++i) indices.m_Ints.PushBack(m_random.Range(0, vertices - 1));
        AddFloats(*mesh, "bounds", 6, 100, 1000);
        v3d_CUtilQlmField& lods = AddField(*mesh, "lod");
        for (int level = 0; level < 2; ++level) {
            v3d_CUtilQlmChunk* lod = NewChunk(lods);
            AddField(*lod, "distance").m_Floats.PushBack(static_cast<float>(25 * (level + 1)));
            AddInts(*lod, "first", {0});
            // The product is formed before the shift. For 888 indices the two levels get 888 and
            // 444; the half stays a multiple of three, since it equals 3 * vertices - 6.
            AddInts(*lod, "count", {3 * triangles >> level});
        }
        return mesh;
    }

    // A node has three children down to the third level, so one group places thirteen nodes.
    v3d_CUtilQlmChunk* AddNode(v3d_CUtilQlmField& holder, const std::string& group, const std::string& path,
                               int materialCount, int depth) {
        v3d_CUtilQlmChunk* node = NewChunk(holder);
        AddField(*node, "name").m_Strs.PushBack(v3d_CUtilStr("node_" + group + "_" + path));
        // Nodes on the last level get a mesh without a draw, and about one in four of the others
        // does. The short circuit decides how many numbers are drawn, so swapping the two
        // conditions would change the rest of the scene.
        if (depth == 2 || m_random.Range(0, 3) == 0) {
            AddField(*node, "mesh").m_Strs.PushBack(v3d_CUtilStr("mesh_" + group));
            AddField(*node, "material")
                .m_Strs.PushBack(
                    v3d_CUtilStr("mat_" + group + "_" + std::to_string(m_random.Range(0, materialCount - 1))));
        }
        // Two ranges share this one field, which AddFloats cannot do, as it makes a new field per
        // call.
        v3d_CUtilQlmField& transform = AddField(*node, "transform");
        for (int i = 0; i < 3; ++i) transform.m_Floats.PushBack(m_random.Fixed(500, 100));
        for (int i = 0; i < 4; ++i) transform.m_Floats.PushBack(m_random.Fixed(1, 10000));
        AddFloats(*node, "scale", 3, 4, 100);
        AddInts(*node, "flags", {m_random.Range(0, 255)});
        AddInts(*node, "layer", {m_random.Range(0, 7)});
        v3d_CUtilQlmField& tags = AddField(*node, "tags");
        const int tagCount = m_random.Range(1, 3);
        // The picks are independent, so a node can carry the same tag twice.
        for (int i = 0; i < tagCount; ++i) tags.m_Strs.PushBack(v3d_CUtilStr(m_random.Pick(kTags)));
        if (m_random.Range(0, 3) == 0) {
            v3d_CUtilQlmChunk* script = NewChunk(AddField(*node, "script"));
            AddField(*script, "class").m_Strs.PushBack(v3d_CUtilStr(m_random.Pick(kScripts)));
            AddField(*script, "on_init").m_Strs.PushBack(v3d_CUtilStr(m_random.Pick(kOnInit)));
            AddFloats(*script, "radius", 1, 20, 100);
        }
        if (depth < 2) {
            // Nodes on the last level get no "child" field at all, because a field without values
            // would make JsonWriter throw. The paths grow with the depth: "0", then "0.2", then
            // "0.2.1".
            v3d_CUtilQlmField& children = AddField(*node, "child");
            for (int i = 0; i < 3; ++i)
                AddNode(children, group, path + "." + std::to_string(i), materialCount, depth + 1);
        }
        return node;
    }

    v3d_CUtilQlmChunkPtr m_root;
    Random m_random;
    // Pointers into the tree that m_root owns; they do not keep the fields alive.
    v3d_CUtilQlmField* m_textures;
    v3d_CUtilQlmField* m_materials;
    v3d_CUtilQlmField* m_meshes;
    v3d_CUtilQlmField* m_nodes;
};

// Both texts print floats alike (six significant digits at most) and differ only in how they mark a
// whole number as a float.
std::string_view FloatText(float value, std::array<char, 32>& buffer, std::string_view wholeSuffix) {
    // The number may use 24 of the 32 characters, which leaves room for the suffix added below.
    // The returned view points into the buffer, so it must be used or copied before the next
    // number is written there.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + 24, value, std::chars_format::general, 6);
    if (error != std::errc()) throw std::logic_error("float text");
    char* last = end;
    // 25 becomes "25." in Quilm text and "25.0" in JSON, while 0.437 has its point already.
    // Without the mark a reader would take the value for an integer.
    if (std::string_view(buffer.data(), end).find_first_of(".e") == std::string_view::npos) {
        std::memcpy(last, wholeSuffix.data(), wholeSuffix.size());
        last += wholeSuffix.size();
    }
    return {buffer.data(), static_cast<std::size_t>(last - buffer.data())};
}

std::string_view IntText(int value, std::array<char, 32>& buffer) {
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) throw std::logic_error("int text");
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// Quotes, backslashes and control characters escaped the way both text forms read them; the scene
// holds nothing else that needs it.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: bytes from 128 up, as in UTF-8 text,
                // would be negative, and so below 32, without it.
                if (static_cast<unsigned char>(c) < 32) throw std::logic_error("control character in a scene text");
                out += c;
        }
    }
    out += '"';
}

/// Lines, indentation and the wrapping of value lists, shared by both text forms.
class TextOut {
public:
    // Keeps a reference, so the string must outlive the writer. It should be empty at the start,
    // because the column of the first line is counted from offset 0.
    TextOut(std::string& out, std::string_view lineEnd) : m_out(out), m_lineEnd(lineEnd) {}

    void NewLine(int indent) {
        m_out += m_lineEnd;
        // Recorded after the line end and before the indentation, so that the indentation counts
        // towards the column.
        m_lineStart = m_out.size();
        m_indent = indent;
        m_out.append(static_cast<std::size_t>(indent), ' ');
    }
    /// The column the next character gets, counted from 1.
    int Column() const { return 1 + static_cast<int>(m_out.size() - m_lineStart); }
    int Indent() const { return m_indent; }
    std::string& Out() { return m_out; }

private:
    std::string& m_out;
    std::string_view m_lineEnd;
    std::size_t m_lineStart = 0;
    int m_indent = 0;
};

constexpr int kLineWidth = 80;
// A line with at most this many columns past its indentation is not wrapped, even beyond
// kLineWidth. Otherwise deeply nested lists would put a single number on each line.
constexpr int kShortLine = 20;
constexpr int kStep = 4;

class QlmTextWriter {
public:
    explicit QlmTextWriter(std::string& out) : m_text(out, "\r\n") {}

    void WriteStream(const v3d_CUtilQlmChunk& root) {
        // No line end follows, because each field starts its own line.
        m_text.Out() += "# Automatically generated Vorak 3D Quilm 1x0 Text Stream. Format: ascii.";
        WriteFields(root, 0);
        m_text.NewLine(0);
        m_text.Out() += '$';
    }

    // The braces stand at the indentation of the field that holds the chunk. The text begins with
    // a line end, so its length does not depend on what was written before it.
    void WriteSubChunk(const v3d_CUtilQlmChunk& chunk, int indent) {
        m_text.NewLine(indent);
        m_text.Out() += '{';
        WriteFields(chunk, indent + kStep);
        m_text.NewLine(indent);
        m_text.Out() += '}';
    }

private:
    void WriteFields(const v3d_CUtilQlmChunk& chunk, int indent) {
        // Each level of the recursion has its own buffer, and WriteNumber copies the text out
        // before the next value overwrites it.
        std::array<char, 32> buffer{};
        for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
            if (!field) continue;
            m_text.NewLine(indent);
            m_text.Out() += field->m_Name.View();
            for (int v : field->m_Ints) WriteNumber(IntText(v, buffer), indent);
            for (float v : field->m_Floats) WriteNumber(FloatText(v, buffer, "."), indent);
            // Strings stay on the line whatever its width; only numbers wrap.
            for (const v3d_CUtilStr& s : field->m_Strs) {
                m_text.Out() += ' ';
                AppendQuoted(m_text.Out(), s.View());
            }
            for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) {
                if (sub) WriteSubChunk(*sub, indent);
            }
        }
    }

    void WriteNumber(std::string_view text, int indent) {
        // The column after the number, counting the space before it. At column 74, five characters
        // give 80 and stay on the line; at column 75 they give 81 and wrap, unless the line is
        // still short.
        const int end = m_text.Column() + 1 + static_cast<int>(text.size());
        if (end <= kLineWidth || end - m_text.Indent() <= kShortLine) {
            m_text.Out() += ' ';
        } else {
            // The line end separates the values here, so no space is written.
            m_text.NewLine(indent + kStep);
        }
        m_text.Out() += text;
    }

    TextOut m_text;
};

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_text(out, "\n") {}

    void WriteObject(const v3d_CUtilQlmChunk& chunk, int indent) {
        m_text.Out() += '{';
        bool first = true;
        for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
            if (!field) continue;
            // The comma depends on what was written and not on the position, since null fields are
            // skipped. A chunk without fields comes out as "{}".
            if (!first) m_text.Out() += ',';
            first = false;
            m_text.NewLine(indent + kStep);
            AppendQuoted(m_text.Out(), field->m_Name.View());
            m_text.Out() += ": ";
            WriteValue(*field, indent + kStep);
        }
        if (!first) m_text.NewLine(indent);
        m_text.Out() += '}';
    }

private:
    void WriteValue(const v3d_CUtilQlmField& field, int indent) {
        const int kinds = (field.m_Ints.IsEmpty() ? 0 : 1) + (field.m_Floats.IsEmpty() ? 0 : 1) +
                          (field.m_Strs.IsEmpty() ? 0 : 1) + (field.m_Chunks.IsEmpty() ? 0 : 1);
        // A JSON member has one value, so a field that is empty or mixes kinds cannot be written.
        // MakeQlmScene meets this by adding at least one group, which fills the four list fields.
        if (kinds != 1) throw std::logic_error("a field for JSON needs values of exactly one kind");
        std::array<char, 32> buffer{};
        if (!field.m_Chunks.IsEmpty()) {
            WriteChunks(field, indent);
            return;
        }
        // The items are made first because wrapping needs the length of each before it is written.
        // Each string is also a copy, so the buffer can be used again.
        std::vector<std::string> items;
        for (int v : field.m_Ints) items.emplace_back(IntText(v, buffer));
        for (float v : field.m_Floats) items.emplace_back(FloatText(v, buffer, ".0"));
        for (const v3d_CUtilStr& s : field.m_Strs) {
            items.emplace_back();
            AppendQuoted(items.back(), s.View());
        }
        // A single value stands without brackets: one int 5 is written as 5, not [5]. The
        // benchmarks' item counts are the same either way, as arrays add nothing to them.
        if (items.size() == 1) {
            m_text.Out() += items.front();
            return;
        }
        m_text.Out() += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                m_text.Out() += ',';
                // The comma is already out, and the test keeps column 80 free for the next one. At
                // column 74, five characters fill columns 75 to 79.
                if (m_text.Column() + 1 + static_cast<int>(items[i].size()) > kLineWidth) {
                    m_text.NewLine(indent + kStep);
                } else {
                    m_text.Out() += ' ';
                }
            }
            m_text.Out() += items[i];
        }
        m_text.Out() += ']';
    }

    void WriteChunks(const v3d_CUtilQlmField& field, int indent) {
        if (field.m_Chunks.GetCount() == 1) {
            WriteObject(*field.m_Chunks.GetAt(0), indent);
            return;
        }
        m_text.Out() += '[';
        bool first = true;
        // Chunks must not be null here; SceneBuilder adds only chunks that it has made.
        for (const v3d_CUtilQlmChunkPtr& sub : field.m_Chunks) {
            if (!first) m_text.Out() += ',';
            first = false;
            m_text.NewLine(indent + kStep);
            WriteObject(*sub, indent + kStep);
        }
        m_text.NewLine(indent);
        m_text.Out() += ']';
    }

    TextOut m_text;
};

// Measures at indentation 0, which is where WriteStream puts the chunks of the root's fields, so
// the size is the one the chunk has in the finished text.
std::size_t SubChunkTextSize(const v3d_CUtilQlmChunk& chunk) {
    std::string text;
    QlmTextWriter(text).WriteSubChunk(chunk, 0);
    return text.size();
}

}  // namespace

QlmScene MakeQlmScene(std::size_t textBytes) {
    SceneBuilder builder;
    std::size_t estimate = 0;
    // Only the new chunks are measured, as writing the whole tree for each group would take ever
    // longer. The estimate omits the header, the root's own field lines and the closing mark, so
    // the finished text is longer than textBytes. Group 0 is built even when textBytes is 0.
    for (int group = 0; group == 0 || estimate < textBytes; ++group) {
        for (const v3d_CUtilQlmChunk* chunk : builder.AddGroup(group)) estimate += SubChunkTextSize(*chunk);
    }
    QlmScene scene;
    scene.tree = builder.TakeRoot();
    scene.quilmText = QlmTextOf(*scene.tree);
    scene.json = JsonOf(*scene.tree);
    v3d_CUtilPtr<v3d_CUtilMemStream> binary(new v3d_CUtilMemStream(nullptr, {}, "scene.qlb"));
    v3d_UtilQlmStoreChunk(nullptr, {}, binary.Get(), false, v3d_UtilQlmFormatBinary, scene.tree.Get());
    const auto bytes = binary->GetData();
    // Copies the bytes, because the stream that holds them goes away with this function.
    scene.quilmBinary.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return scene;
}

std::string QlmTextOf(const v3d_CUtilQlmChunk& root) {
    std::string text;
    QlmTextWriter(text).WriteStream(root);
    return text;
}

std::string JsonOf(const v3d_CUtilQlmChunk& root) {
    std::string text;
    JsonWriter(text).WriteObject(root, 0);
    text += '\n';
    return text;
}

// A chunk counts one and so does each value, while fields and lists count nothing, to agree with
// the counts taken from the JSON parsers' objects, arrays and values. A root with three ints and a
// chunk holding one string gives 1 + 3 + (1 + 1) = 6.
std::int64_t CountQlmItems(const v3d_CUtilQlmChunk& root) {
    std::int64_t count = 1;
    for (const v3d_CUtilQlmFieldPtr& field : root.m_Fields) {
        if (!field) continue;
        count += field->m_Ints.GetCount() + field->m_Floats.GetCount() + field->m_Strs.GetCount();
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) {
            if (sub) count += CountQlmItems(*sub);
        }
    }
    return count;
}

v3d_CUtilQlmChunkPtr CopyQlmTree(const v3d_CUtilQlmChunk& root) {
    v3d_CUtilQlmChunkPtr copy = QlmChunk_New();
    // Sets the room aside at once, since the number of fields is known. Null fields and chunks are
    // left out of the copy, so fewer entries may follow.
    copy->m_Fields.SetCapacity(root.m_Fields.GetCount());
    for (const v3d_CUtilQlmFieldPtr& field : root.m_Fields) {
        if (!field) continue;
        v3d_CUtilQlmFieldPtr made(new v3d_CUtilQlmField);
        made->m_Name = field->m_Name;
        made->m_Ints = field->m_Ints;
        made->m_Floats = field->m_Floats;
        made->m_Strs = field->m_Strs;
        made->m_Chunks.SetCapacity(field->m_Chunks.GetCount());
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) {
            if (sub) made->m_Chunks.PushBack(CopyQlmTree(*sub));
        }
        copy->m_Fields.PushBack(std::move(made));
    }
    return copy;
}

bool SameQlmTree(const v3d_CUtilQlmChunk& a, const v3d_CUtilQlmChunk& b) {
    // Null fields are dropped from both sides before comparing, as the text writer drops them too.
    // The remaining fields must come in the same order.
    auto present = [](const v3d_CUtilQlmChunk& chunk) {
        std::vector<const v3d_CUtilQlmField*> fields;
        for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
            if (field) fields.push_back(field.Get());
        }
        return fields;
    };
    const auto fieldsA = present(a);
    const auto fieldsB = present(b);
    if (fieldsA.size() != fieldsB.size()) return false;
    for (std::size_t i = 0; i < fieldsA.size(); ++i) {
        const v3d_CUtilQlmField& x = *fieldsA[i];
        const v3d_CUtilQlmField& y = *fieldsB[i];
        if (x.m_Name != y.m_Name || !(x.m_Ints == y.m_Ints) || !(x.m_Floats == y.m_Floats) || !(x.m_Strs == y.m_Strs))
            return false;
        if (x.m_Chunks.GetCount() != y.m_Chunks.GetCount()) return false;
        for (int j = 0; j < x.m_Chunks.GetCount(); ++j) {
            const v3d_CUtilQlmChunk* cx = x.m_Chunks.GetAt(j);
            const v3d_CUtilQlmChunk* cy = y.m_Chunks.GetAt(j);
            // Unlike null fields, null chunks count: they must stand at the same positions in both
            // trees.
            if ((cx == nullptr) != (cy == nullptr)) return false;
            if (cx != nullptr && !SameQlmTree(*cx, *cy)) return false;
        }
    }
    return true;
}

}  // namespace bench
