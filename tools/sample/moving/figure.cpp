// The sample figure: a low-poly figure of tapered boxes, each rigidly bound to one bone of the
// skeleton, painted from one texture atlas of cloth, skin, hair and a face.
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "dds_file.h"
#include "figure_skeleton.h"
#include "model_builder.h"
#include "moving.h"

namespace {

// Four cells of 16 texels a side; the two sizes must change together with the cell positions
// below.
constexpr int kAtlasTexels = 64;
constexpr int kCellTexels = 16;

// Cells of the atlas, four by four.
constexpr AtlasCell kTunic{0, 0};
constexpr AtlasCell kSleeve{1, 0};
constexpr AtlasCell kTrousers{2, 0};
constexpr AtlasCell kBoots{3, 0};
constexpr AtlasCell kSkin{0, 1};
constexpr AtlasCell kFace{1, 1};
constexpr AtlasCell kHair{2, 1};
constexpr AtlasCell kBelt{3, 1};

// One box and the single bone that all its vertices will follow.
struct Part {
    TaperedBox box;
    int bone;
};

// Bottom and top are absolute heights in skeleton space, so the centre's z stays 0. The b and t
// pairs are half widths along x and y at the lower and the upper end.
TaperedBox Tapered(float cx, float cy, float bottom, float top, float bx, float by, float tx, float ty, AtlasCell side,
                   AtlasCell front) {
    TaperedBox box;
    box.centre = {cx, cy, 0};
    box.bottom = bottom;
    box.top = top;
    box.bottomHalf[0] = bx;
    box.bottomHalf[1] = by;
    box.topHalf[0] = tx;
    box.topHalf[1] = ty;
    box.side = side;
    box.front = front;
    return box;
}

TaperedBox Straight(float cx, float cy, float bottom, float top, float hx, float hy, AtlasCell cell) {
    return Tapered(cx, cy, bottom, top, hx, hy, hx, hy, cell, cell);
}

/// The parts in skeleton space at rest; x is mirrored for the right side.
std::vector<Part> Parts() {
    // The figure faces +y, as the nose and the boots show. Limb boxes overlap at the joints, for
    // example the thigh reaches down to 0.45 and the shin up to 0.47, so that a bent joint shows
    // no gap.
    std::vector<Part> parts = {
        {Tapered(0, 0, 0.84f, 1.0f, 0.16f, 0.095f, 0.17f, 0.10f, kTrousers, kTrousers), kPelvis},
        {Straight(0, 0, 0.98f, 1.05f, 0.178f, 0.108f, kBelt), kPelvis},
        {Tapered(0, 0, 1.05f, 1.25f, 0.155f, 0.095f, 0.175f, 0.10f, kTunic, kTunic), kSpine},
        {Tapered(0, 0, 1.25f, 1.48f, 0.18f, 0.10f, 0.215f, 0.11f, kTunic, kTunic), kChest},
        {Straight(0, 0, 1.47f, 1.57f, 0.045f, 0.045f, kSkin), kHead},
        {Tapered(0, 0, 1.56f, 1.76f, 0.085f, 0.095f, 0.095f, 0.105f, kHair, kFace), kHead},
        {Tapered(0, -0.01f, 1.73f, 1.81f, 0.10f, 0.112f, 0.085f, 0.095f, kHair, kHair), kHead},
        {Straight(0, 0.11f, 1.63f, 1.68f, 0.014f, 0.02f, kSkin), kHead},
    };
    // One side's limbs; the other side mirrors them.
    const struct {
        // -1 for the left side and 1 for the right; it multiplies the distance from the middle, so
        // the left arm stands at x = -0.255.
        float x;
        int upperArm, forearm, thigh, shin;
    } sides[] = {{-1, kLeftUpperArm, kLeftForearm, kLeftThigh, kLeftShin},
                 {1, kRightUpperArm, kRightForearm, kRightThigh, kRightShin}};
    for (const auto& s : sides) {
        parts.push_back(
            {Tapered(s.x * 0.255f, 0, 1.14f, 1.47f, 0.042f, 0.045f, 0.055f, 0.058f, kSleeve, kSleeve), s.upperArm});
        parts.push_back(
            {Tapered(s.x * 0.255f, 0, 0.92f, 1.16f, 0.034f, 0.036f, 0.042f, 0.044f, kSkin, kSkin), s.forearm});
        // The hand hangs on the forearm's bone, as the boot below does on the shin's, so neither
        // can turn by itself.
        parts.push_back({Straight(s.x * 0.255f, 0.005f, 0.83f, 0.93f, 0.028f, 0.045f, kSkin), s.forearm});
        parts.push_back(
            {Tapered(s.x * 0.095f, 0, 0.45f, 0.9f, 0.06f, 0.065f, 0.08f, 0.085f, kTrousers, kTrousers), s.thigh});
        parts.push_back(
            {Tapered(s.x * 0.095f, 0, 0.1f, 0.47f, 0.05f, 0.05f, 0.06f, 0.065f, kTrousers, kTrousers), s.shin});
        parts.push_back(
            {Tapered(s.x * 0.095f, 0.035f, 0, 0.12f, 0.058f, 0.105f, 0.055f, 0.08f, kBoots, kBoots), s.shin});
    }
    return parts;
}

// Without the limits the cast would wrap: -4 would become 252, a bright speck in a dark cloth.
std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

/// A small fixed noise, the same on every run.
int Noise(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the hash is the same on every platform. Four of
    // its bits give 0..15, shifted to -8..7.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h >> 24) & 15) - 8;
}

std::vector<std::uint32_t> AtlasTexels() {
    struct Fill {
        AtlasCell cell;
        int r, g, b;
        bool weave;
    };
    const Fill fills[] = {{kTunic, 38, 96, 112, true}, {kSleeve, 30, 78, 92, true},   {kTrousers, 92, 70, 48, true},
                          {kBoots, 52, 36, 26, false}, {kSkin, 222, 172, 132, false}, {kFace, 222, 172, 132, false},
                          {kHair, 70, 44, 26, true},   {kBelt, 160, 124, 48, false}};
    // Grey stays wherever no fill reaches, here the two lower rows of cells.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(kAtlasTexels) * kAtlasTexels, Argb(255, 128, 128, 128));
    for (const Fill& fill : fills) {
        for (int y = 0; y < kCellTexels; ++y) {
            for (int x = 0; x < kCellTexels; ++x) {
                const int weave = fill.weave && ((x + y) % 4 == 0) ? -10 : 0;
                // Noise is taken at the atlas position, so that cells of equal colour still differ
                // in grain. Halved it lies in -4..3, and the same amount goes to all three
                // channels, which changes the brightness; the tunic's red of 38 thus stays within
                // 24..41 with the weave.
                const int n = Noise(x + fill.cell.column * 16, y + fill.cell.row * 16) / 2 + weave;
                int r = fill.r + n, g = fill.g + n, b = fill.b + n;
                if (fill.cell.column == kFace.column && fill.cell.row == kFace.row) {
                    // Eyes, brows and a mouth, upright as the face is seen.
                    const bool eye = y >= 6 && y <= 7 && ((x >= 3 && x <= 5) || (x >= 10 && x <= 12));
                    const bool brow = y == 4 && ((x >= 3 && x <= 5) || (x >= 10 && x <= 12));
                    const bool mouth = y == 12 && x >= 6 && x <= 9;
                    if (eye) r = 30, g = 40, b = 60;
                    if (brow) r = 70, g = 44, b = 26;
                    if (mouth) r = 160, g = 80, b = 70;
                    if (y <= 1) r = 70, g = 44, b = 26;  // the hairline
                }
                if (fill.cell.column == kBelt.column && fill.cell.row == kBelt.row && x >= 6 && x <= 9) {
                    r = 200, g = 180, b = 90;  // the buckle
                }
                // The cell's first row and column are added to the texel's own place. The face,
                // column 1 and row 1, starts at 16 * 64 + 16 = 1040.
                const std::size_t at = static_cast<std::size_t>(fill.cell.row * kCellTexels + y) * kAtlasTexels +
                                       fill.cell.column * kCellTexels + x;
                texels[at] = Argb(255, Clamp(r), Clamp(g), Clamp(b));
            }
        }
    }
    return texels;
}

/// Adds the skeleton's bone names and rest pose to the model and the rigid skin to its one variant.
void AddSkin(v3d_CUtilQlmChunk* root, const std::vector<int>& vertexBones) {
    // Expects the builder's result for a single model with a single variant, and changes that tree
    // in place.
    v3d_CUtilQlmChunk* data = root->FindField("data")->m_Chunks[0].Get();
    v3d_CUtilQlmChunk* model = data->FindField("model_array")->m_Chunks[0].Get();
    v3d_CUtilQlmChunk* variant = model->FindField("variant_array")->m_Chunks[0].Get();
    // Entry i of vertexBones belongs to stored vertex i, so the builder must keep the vertices in
    // the order they were added. A merged or added vertex, or a second packet, would put bones on
    // the wrong vertices, so the build stops here.
    if (variant->FindField("vertex_count")->m_Ints[0] != static_cast<int>(vertexBones.size()) ||
        variant->FindField("packet_vertex_count_array")->m_Ints.GetCount() != 1) {
        throw std::runtime_error("the figure's vertices were rearranged: its skin would not fit");
    }

    // The model's bone names and rest pose come before its variants.
    v3d_CUtilQlmFieldPtr variants = model->FindField("variant_array");
    // The variants field is taken out, while the local pointer holds it, and appended again after
    // the two new fields.
    for (int i = 0; i < model->m_Fields.GetCount(); ++i) {
        if (model->m_Fields[i].Get() == variants.Get()) {
            model->m_Fields.RemoveAt(i);
            break;
        }
    }
    v3d_CUtilQlmFieldPtr names = new v3d_CUtilQlmField;
    names->m_Name = "bone_name_array";
    v3d_CUtilQlmFieldPtr rest = new v3d_CUtilQlmField;
    rest->m_Name = "bone_full_transf_array";
    for (int b = 0; b < kFigureBoneCount; ++b) {
        names->m_Strs.PushBack(v3d_CUtilStr(FigureSkeleton_Bones()[static_cast<std::size_t>(b)].name));
        // Seven floats a bone: its origin in skeleton space, then the quaternion 0 0 0 1, so no
        // bone is rotated at rest. Names and transforms share the bone index as their order.
        const Vec3 at = FigureSkeleton_RestOrigin(b);
        for (const float v : {at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 1.0f}) rest->m_Floats.PushBack(v);
    }
    model->m_Fields.PushBack(names);
    model->m_Fields.PushBack(rest);
    model->m_Fields.PushBack(variants);

    // One packet with the whole skeleton as its palette; every vertex follows one bone fully.
    const auto add = [variant](const char* name) {
        // The field is put into the variant before the plain pointer is returned, so that it
        // outlives the local pointer.
        v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
        field->m_Name = name;
        variant->m_Fields.PushBack(field);
        return field.Get();
    };
    v3d_CUtilQlmField* palette = add("bone_idx_array");
    // Entry b is bone b, which lets the subscripts below be plain bone numbers. A shorter or
    // reordered palette would need them translated into palette positions.
    for (int b = 0; b < kFigureBoneCount; ++b) palette->m_Ints.PushBack(b);
    add("packet_bone_idx_count_array")->m_Ints.PushBack(kFigureBoneCount);
    add("family_bone_idx_count_array")->m_Ints.PushBack(kFigureBoneCount);
    v3d_CUtilQlmField* weights = add("bone_weight_array");
    v3d_CUtilQlmField* subscripts = add("bone_subscr_array");
    for (const int bone : vertexBones) {
        // Four influences a vertex, of which the first carries all the weight. The other three
        // name entry 0 with weight 0 and add nothing.
        for (const float w : {1.0f, 0.0f, 0.0f, 0.0f}) weights->m_Floats.PushBack(w);
        for (const int s : {bone, 0, 0, 0}) subscripts->m_Ints.PushBack(s);
    }
}

}  // namespace

// Boxes and bone list grow together, then the model is built, skinned and stored; the skin must be
// added before ModelBuilder_Store, or the file would lack it. Any failure throws and no file is
// returned.
SampleFiles SampleMoving_Figure() {
    ModelSource figure = MeshKit_Model("figure", "figure.dds", 0x1 | 0x2 | 0x4);
    std::vector<int> vertexBones;
    for (const Part& part : Parts()) {
        MeshKit_AddTaperedBox(figure, part.box);
        // Growing the list leaves earlier entries alone and gives this part's bone to just the
        // vertices its box added. If the first box adds 24 vertices, entries 0..23 get the pelvis.
        // It must therefore follow each box at once.
        vertexBones.resize(figure.frames[0].vertices.size(), part.bone);
    }
    const ModelBuild build = ModelBuilder_Build(std::vector<ModelSource>{figure});
    if (!build.chunk) throw std::runtime_error("the figure: " + build.error);
    AddSkin(build.chunk.Get(), vertexBones);

    const std::vector<std::uint32_t> atlas = AtlasTexels();
    SampleFiles files;
    files.push_back({"common", std::string(kPlayerDir) + "figure.smr", ModelBuilder_Store(build.chunk.Get(), false)});
    files.push_back(
        {"common", std::string(kPlayerDir) + "figure.dds", DdsFile_Argb(kAtlasTexels, kAtlasTexels, atlas, true, {})});
    // The skeleton file comes from the same module as the names and the rest pose in the model, so
    // a change to the bones reaches both.
    files.push_back(SampleFile_Text("common", std::string(kPlayerDir) + "figure.skl", FigureSkeleton_File()));
    return files;
}
