/// The location model block and the game's own models over it: the models, shaders and textures of the
/// current location that the location set-up loads from its bundle (location_bundle.h; layout in
/// docs/bundle_format.md), answering the engine's model interfaces (eng/interf/model.h).
///
/// `LocationModelBlock` is the block read into native tables: per model file its name and models, per
/// model its name, scale, bound, bones, materials, map extents and sub-meshes, each sub-mesh one
/// variant of the geometry with its arrays. The interleaved vertex buffers the sub-meshes name are
/// split into the record's streams as the block is read, each stream under a change stamp of the block,
/// so the renderer uploads it once. A block whose counts, offsets, element types, layout or material
/// numbers or buffer demand do not fit the file is refused whole, with the reason.
///
/// `ModelDef` and `ModelInst` refer to one model of a block and hold the block (and through it the
/// buffers it took its data from) by counted reference: releasing the process-wide block, as a reload
/// of the location does, leaves every definition made before intact.
///
///     if (v3d_CUtilPtr<ModelDef> def = ModelDef::Find("art/room.smr", "wall")) model = state->NewModelFromDef({},
///     def.Get());
///
/// Names are compared on their first 64 characters (model names) or 128 (file names). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/interf/model.h"
#include "eng/interf/model_mesh.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

namespace world {

/// One vertex buffer of a bundle: the bytes as the file gives them.
class LocationVertexBuffer final : public v3d_CUtilPtrBase {
public:
    std::vector<std::uint8_t> bytes;
};

struct LocationInt4 {
    std::int32_t v[4] = {};
};

/// One variant of a model's geometry, with its arrays in the engine's record form.
struct LocationSubMesh {
    using Vec2 = v3d_CUtilVec2<float>;
    using Vec3 = v3d_CUtilVec3<float>;
    using Vec4 = v3d_CUtilVec4<float>;

    struct Layer {
        std::vector<Vec2> coords;
        std::vector<std::int32_t> texIndexPerFamily;
        /// Whether the coordinates are the block's own rather than the vertex buffer's.
        bool inBlock = false;
    };

    v3d_EngModelUsage flags = v3d_EngModelUsage::None;
    int vertexCount = 0;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint16_t> boneIndices;
    std::vector<std::uint16_t> packetVertexCounts;
    std::vector<std::uint16_t> packetIndexCounts;
    std::vector<std::uint16_t> packetBoneIndexCounts;
    bool seal[2] = {};
    std::vector<std::int32_t> familyVertexCounts;
    std::vector<std::int32_t> familyIndexCounts;
    std::vector<std::int32_t> familyBoneIndexCounts;
    std::vector<std::int32_t> familyPacketCounts;

    /// The block's own positions, which collision, traces and the spatial tree read.
    std::vector<Vec3> positions;
    /// From the vertex buffers; the positions when the layout has none.
    std::vector<Vec3> points;
    bool pointsInBuffer = false;
    std::vector<Vec3> normals;
    std::vector<Vec3> tangentsU;
    std::vector<Vec3> tangentsV;
    std::vector<Vec4> colours;
    std::vector<Vec4> boneWeights;
    std::vector<LocationInt4> boneSubscripts;
    std::vector<Layer> layers;
    Layer mapLayer;

    int coincidenceClassCount = 0;
    std::vector<std::int32_t> coincidenceClasses;
    int smoothingGroupCount = 0;
    std::vector<std::int32_t> smoothingCodes;
    std::vector<std::int32_t> edgeValues;
    std::vector<std::int32_t> borderValues;
    std::vector<v3d_CEngModelBspRec> bspRecs;
    std::vector<std::uint32_t> treeWords;

    /// The buffers the vertex data came from, and the layout number (-1 without buffers).
    std::vector<v3d_CUtilPtr<LocationVertexBuffer>> buffers;
    int layout = -1;

    /// The nine change stamps of the record's placeholders: the variant, indices, positions, the three
    /// optional arrays, the buffer streams (keyed by element slot), the texture layers (keyed by layer)
    /// and one kept free.
    std::array<v3d_CUtilPtr<v3d_CUtilPtrBase>, 9> stamps;

    /// The layers as records hand them out; made when the block is read.
    std::vector<v3d_CEngModelTexLayer> layerRecords;
    v3d_CEngModelTexLayer mapLayerRecord;
};

struct LocationModel {
    std::string name;
    float scale = 1;
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    std::vector<std::string> boneNames;
    std::vector<v3d_CUtilTranslQuat<float>> boneRefTransforms;
    /// Per material: its entry of the block's names.
    std::vector<int> materials;
    std::vector<v3d_CUtilVec2<float>> mapExts;
    std::vector<LocationSubMesh> subMeshes;
};

struct LocationModelFile {
    std::string name;
    std::vector<LocationModel> models;
};

/// A vertex layout: 16 element types (-1 absent, 0 to 3 one to four floats, 4 a packed colour) and
/// whether the elements go to two streams as texture coordinates.
struct LocationVertexLayout {
    std::array<int, 16> types{};
    bool twoStreams = false;
};

class LocationModelBlock final : public v3d_CUtilPtrBase {
public:
    /// Bytes of one layout record.
    static constexpr int kLayoutSize = 72;
    /// Characters of a model file name and of a model name that count.
    static constexpr int kFileNameLen = 128;
    static constexpr int kModelNameLen = 64;
    static constexpr int kBoneNameLen = 40;

    /// Reads the block. buffers are the bundle's vertex buffers, handed out in walking order; names
    /// are the bundle's names, which material numbers select. Null with the reason on a damaged block.
    static v3d_CUtilPtr<LocationModelBlock> Read(std::span<const std::uint8_t> block,
                                                 std::span<const v3d_CUtilPtr<LocationVertexBuffer>> buffers,
                                                 std::span<const v3d_CUtilStr> names, std::string& error);

    const std::vector<LocationModelFile>& GetFiles() const noexcept { return m_files; }
    const std::vector<LocationVertexLayout>& GetLayouts() const noexcept { return m_layouts; }
    const std::vector<v3d_CUtilStr>& GetNames() const noexcept { return m_names; }
    /// The buffers the sub-meshes took, of the V the file gave.
    int GetBuffersUsed() const noexcept { return m_buffersUsed; }
    /// The model of that file and name, or null.
    const LocationModel* Find(std::string_view fileName, std::string_view modelName) const;

private:
    std::vector<LocationModelFile> m_files;
    std::vector<LocationVertexLayout> m_layouts;
    std::vector<v3d_CUtilStr> m_names;
    int m_buffersUsed = 0;
};

/// The current location's block; null while none is loaded.
v3d_CUtilPtr<LocationModelBlock> LocationModel_GetBlock() noexcept;
void LocationModel_SetBlock(v3d_CUtilPtr<LocationModelBlock> block) noexcept;

class ModelDef final : public v3d_CEngModelDef {
public:
    ModelDef(v3d_CUtilPtr<LocationModelBlock> block, const LocationModel& model) noexcept
        : m_block(std::move(block)), m_model(&model) {}

    /// A new definition on the model of that file and name in the current block; null without a block
    /// or when it lacks the model.
    static v3d_CUtilPtr<ModelDef> Find(std::string_view fileName, std::string_view modelName);

    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return v3d_CUtilStr(m_model->name); }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return static_cast<int>(m_model->boneNames.size()); }
    v3d_CUtilStr GetBoneName(bool final, int index) override;
    v3d_CUtilStr GetName() override { return v3d_CUtilStr(m_model->name); }
    /// One slot per material, named by the entry of the bundle's names it selects.
    int GetTexCount(bool) override { return static_cast<int>(m_model->materials.size()); }
    v3d_CUtilStr GetTexName(bool final, int index) override;
    int GetMapExtCount(bool) override { return static_cast<int>(m_model->mapExts.size()); }
    v3d_CUtilVec2<float> GetMapExt(bool final, int index) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                  std::span<const v3d_CUtilTranslQuat<float>> transforms, bool final) override;
    v3d_EngModelMethod GetMethodMask(bool final) override;
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override;
    /// The first sub-mesh serving collision; 0 without one.
    int AddCollisionShape(v3d_CEngPhysWorld& physics) override;
    /// The block's arrays stay: other definitions share them.
    void AllowSourceRelease() override {}

    const LocationModel& GetModel() const noexcept { return *m_model; }
    const v3d_CUtilPtr<LocationModelBlock>& GetBlock() const noexcept { return m_block; }

private:
    v3d_CUtilPtr<LocationModelBlock> m_block;
    const LocationModel* m_model;
};

class ModelInst final : public v3d_CEngModelInst {
public:
    explicit ModelInst(ModelDef& def) noexcept : m_def(&def) {}

    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    /// The first sub-mesh serving the purpose; collision and traces of one with a spatial tree answer
    /// the gathered triangles of the nodes the query meets.
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) override;
    /// Every sub-mesh that paints or casts the simple shadow.
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes, v3d_CUtilMemStack& mem) override;

private:
    v3d_CUtilPtr<ModelDef> m_def;
};

}  // namespace world
