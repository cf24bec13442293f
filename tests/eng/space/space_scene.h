// A small scene for the tests of the spatial registries, the scene queries and the collision queries:
// it stands in for the store, the simulation, the definition managers and the dependency tracker
// (`v3d_CEngSpaceSource`), sends the commands that concern space to the real kind stage and registries,
// and answers the query interface over the real scene queries.
//
// Models are test models with a triangle mesh of their own, optionally skinned; shaders are test shaders
// with a fixed bound and method mask. Positions have one world transform (or several, for a skeleton)
// set directly, as the simulation would compute them. Everything is header-only, in an anonymous
// namespace, so that each test program gets its own copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

#include "eng/interf/access_int.h"
#include "eng/interf/emp_values.h"
#include "eng/interf/model.h"
#include "eng/interf/shader.h"
#include "eng/space/inst_kind_mgr.h"
#include "eng/space/scene_access.h"
#include "eng/space/space_box.h"
#include "eng/space/space_inst.h"
#include "eng/space/space_sound.h"
#include "util/cont/notify.h"
#include "util/mem/mem_stack.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Transf = v3d_CUtilTranslQuat<float>;

/// The geometry a test model hands out, in model space.
struct TestMesh {
    std::vector<Vec3> points;
    // Indices have 16 bits, so a mesh can hold at most 65536 points. Beyond that the cast in
    // AddTriangle would wrap and refer to earlier points.
    std::vector<std::uint16_t> indices;
    /// Per draw group: its index count and the material index of texture layer 0 (none when empty).
    std::vector<std::int32_t> groupIndexCounts;
    // When filled, this needs one entry per draw group, because the query passes on the bare
    // pointer without a length. A mesh without group counts is one group and needs one entry.
    std::vector<std::int32_t> groupMaterials;
    // Skinning: empty weights mean an unskinned mesh.
    int boneCount = 0;
    std::vector<v3d_CUtilVec4<float>> weights;
    /// Four bone slots per vertex, or empty.
    std::vector<std::int32_t> slots;
    std::vector<std::uint16_t> boneIndices;
    std::vector<std::uint16_t> packetVertexCounts;
    std::vector<std::uint16_t> packetBoneIndexCounts;

    /// Adds a triangle, its corners in order.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
        for (const Vec3& p : {a, b, c}) {
            // The size before the push is the index of the point about to be added. Corners are
            // not shared between triangles, so a box of six quads has 36 points and 36 indices.
            indices.push_back(static_cast<std::uint16_t>(points.size()));
            points.push_back(p);
        }
    }
    /// Adds a quad a, b, c, d (counter-clockwise seen from its front) as two triangles.
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        // The quad is split along the diagonal from a to c. Both halves keep the turning sense of
        // the quad, so they face the same way.
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }
    /// A closed box from lo to hi with faces turned outwards.
    static TestMesh Box(const Vec3& lo, const Vec3& hi) {
        TestMesh m;
        // The bits of the index choose the side: bit 0 for x, bit 1 for y, bit 2 for z. So c[5] is
        // (hi.x, lo.y, hi.z).
        const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
        // The corner order decides which way a face looks. Here the first edge runs along +y and
        // the diagonal along +x and +y, and their cross product points to -z, out of the box.
        m.AddQuad(c[0], c[2], c[3], c[1]);  // -z
        m.AddQuad(c[4], c[5], c[7], c[6]);  // +z
        m.AddQuad(c[0], c[1], c[5], c[4]);  // -y
        m.AddQuad(c[2], c[6], c[7], c[3]);  // +y
        m.AddQuad(c[0], c[4], c[6], c[2]);  // -x
        m.AddQuad(c[1], c[3], c[7], c[5]);  // +x
        return m;
    }
    void Bound(Vec3& centre, Vec3& half) const {
        // The search starts at the first point and not at zero, which would stretch the bound of a
        // distant mesh to the origin. An empty mesh ends with zero centre and extents, which the
        // registries take as having no bound.
        Vec3 lo = points.empty() ? Vec3{} : points[0];
        Vec3 hi = lo;
        for (const Vec3& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        centre = (lo + hi) * 0.5f;
        half = (hi - lo) * 0.5f;
    }
};

/// A bound test that judges every box hidden, for a visibility cell that is closed.
class HideAllTest final : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle, const Vec3&, const Vec3&) override { return false; }
    bool TestOrientedBox(v3d_EngTreeHandle, const Vec3&, const v3d_CUtilQuat<float>&, const Vec3&) override {
        return false;
    }
};

// Instance and definition refer to each other, so the definition is declared first and the
// instance methods that read its fields are defined after its full class.
class TestModelDef;

// An instance has no geometry or state of its own beyond its observers. It reads everything from
// the definition that created it, so it goes on using that one even after the scene's model id is
// given another definition.
class TestModelInst final : public v3d_CEngModelInst {
public:
    explicit TestModelInst(TestModelDef& def) : m_def(&def) {}

    void AddNotify(v3d_CUtilNotify& observer) override { m_notify.Attach(&observer); }
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) override;
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
    bool IsPointVisible(v3d_CUtilMemStack&, bool, const Vec3&) override;
    v3d_CEngBoundTest* CreateBoundTest(v3d_CUtilMemStack& mem, bool, const Vec3&,
                                       const v3d_CUtilMat4x4<float>&) override;

private:
    v3d_CUtilPtr<TestModelDef> m_def;
    v3d_CUtilNotifyMgr m_notify;
};

class TestModelDef final : public v3d_CEngModelDef {
public:
    explicit TestModelDef(TestMesh mesh = {},
                          v3d_EngModelMethod methods = v3d_EngModelMethod::Collision | v3d_EngModelMethod::Trace)
        : m_mesh(std::move(mesh)), m_methods(methods) {
        // The bound is worked out once, here, and then kept. GetBound and the query hand out the
        // stored values, not ones derived from the current mesh.
        m_mesh.Bound(m_centre, m_half);
    }

    void AddNotify(v3d_CUtilNotify& observer) override { m_notify.Attach(&observer); }
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return m_mesh.boneCount; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(Vec3& centre, Vec3& halfExtents, std::span<const Transf>, bool) override {
        // The count lets a test see how many placements a series of changes cost. The bone
        // transforms are ignored, so a skinned model reports the same bound in every pose.
        ++boundCount;
        centre = m_centre;
        halfExtents = m_half;
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return m_methods; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override {
        return v3d_CUtilPtr<v3d_CEngModelInst>(new TestModelInst(*this));
    }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    /// A changed model: a new bound, told to the observers.
    void SetBound(const Vec3& centre, const Vec3& half) {
        // The new bound need not match the triangles, which stay as they are. That allows a test
        // to move or empty the bound alone.
        m_centre = centre;
        m_half = half;
        // Observers may read the bound back as soon as they are told, so both values are stored
        // before this call.
        m_notify.NotifyAll();
    }
    const TestMesh& GetMesh() const noexcept { return m_mesh; }
    const Vec3& GetCentre() const noexcept { return m_centre; }
    const Vec3& GetHalf() const noexcept { return m_half; }
    // Editing the mesh neither recomputes the bound nor tells the observers. A test that needs
    // either calls SetBound afterwards.
    TestMesh& EditMesh() noexcept { return m_mesh; }

    // How the last query asked, for tests of what the queries pass on.
    v3d_CEngModelQuery lastQuery;
    // A copy of the transforms, so that a test can still look at them after the memory the query
    // used has been given back.
    std::vector<Transf> lastBones;
    int queryCount = 0;
    // Both counters run for the life of the definition. A test that wants the cost of one step
    // sets them to 0 first, as the burst test does.
    int boundCount = 0;
    // A visibility-cell model: whether points are free, and whether it hides everything from a viewer.
    bool pointsVisible = true;
    bool hidesAll = false;

private:
    TestMesh m_mesh;
    v3d_EngModelMethod m_methods;
    Vec3 m_centre;
    Vec3 m_half;
    v3d_CUtilNotifyMgr m_notify;
};

// The answer is a small mesh header on the caller's stack whose arrays point straight into the
// definition's mesh. It is valid while the stack frame is open and the mesh is not edited. The
// query's values do not change which geometry comes back, apart from the bone transforms.
inline const v3d_CEngModelMesh* TestModelInst::Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) {
    TestModelDef& def = *m_def;
    def.lastQuery = query;
    def.lastBones.assign(query.boneTransforms.begin(), query.boneTransforms.end());
    ++def.queryCount;
    const TestMesh& src = def.GetMesh();
    auto* mesh = new (mem.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundCentre = def.GetCentre();
    mesh->boundHalfExtents = def.GetHalf();
    mesh->vertexCount = static_cast<int>(src.points.size());
    mesh->points.data = src.points.empty() ? nullptr : src.points.data();
    mesh->indices = src.indices;
    if (src.groupIndexCounts.empty()) {
        // Without groups of its own, the mesh is one draw group.
        auto* count = mem.AllocItems<std::int32_t>(1);
        *count = static_cast<std::int32_t>(src.indices.size());
        // The single count covers all indices, for example 36 for a box. It lies on the same stack
        // as the mesh header, so the two go away together.
        mesh->familyIndexCounts = {count, 1};
    } else {
        mesh->familyIndexCounts = src.groupIndexCounts;
    }
    // Without materials no texture layer is set at all, so readers of the mesh have to cope with
    // an empty layer list.
    if (!src.groupMaterials.empty()) {
        auto* layer = new (mem.AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
        layer->texIndexPerFamily = src.groupMaterials.data();
        mesh->texLayers = {layer, 1};
    }
    if (!src.weights.empty()) {
        mesh->boneCount = src.boneCount;
        mesh->boneWeights.data = src.weights.data();
        // The flat list is read as rows of four, so the slots of vertex 2 are entries 8 to 11. It
        // must hold four entries for each point, or be empty, in which case the pointer is null.
        mesh->boneSubscripts.data =
            src.slots.empty() ? nullptr : reinterpret_cast<const std::int32_t(*)[4]>(src.slots.data());
        mesh->boneIndices = src.boneIndices;
        mesh->packetVertexCounts = src.packetVertexCounts;
        mesh->packetBoneIndexCounts = src.packetBoneIndexCounts;
        auto* bones = mem.AllocItems<Transf>(src.boneCount);
        for (int b = 0; b < src.boneCount; ++b) {
            // The test is the same for every bone, so the query's transforms are used all together
            // or not at all. With three bones and two transforms given, all three bones get the
            // identity.
            bones[b] = static_cast<int>(query.boneTransforms.size()) >= src.boneCount ? query.boneTransforms[b]
                                                                                      : Transf::Identity();
        }
        mesh->boneTransforms = bones;
    }
    return mesh;
}

inline bool TestModelInst::IsPointVisible(v3d_CUtilMemStack&, bool, const Vec3&) {
    return m_def->pointsVisible;
}

inline v3d_CEngBoundTest* TestModelInst::CreateBoundTest(v3d_CUtilMemStack& mem, bool, const Vec3&,
                                                         const v3d_CUtilMat4x4<float>&) {
    // Null means that the cell offers no test and hides nothing. The test object is built on the
    // caller's stack and lives as long as that memory.
    return m_def->hidesAll ? new (mem.AllocItems<HideAllTest>(1)) HideAllTest : nullptr;
}

// The bound is fixed and takes no account of the model passed in. Zero half extents make the
// registry fall back to the model's bound, while the method bits join those of the model.
class TestShaderDef final : public v3d_CEngShaderDef {
public:
    TestShaderDef(const Vec3& centre, const Vec3& half, std::uint32_t methods)
        : m_centre(centre), m_half(half), m_methods(methods) {}

    void AddNotify(v3d_CUtilNotify* notice) override { m_notify.Attach(notice); }
    void GetBound(Vec3& centre, Vec3& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {
        centre = m_centre;
        halfExtents = m_half;
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* model, bool final) override {
        // Shader and model bits are merged, for example 0x100000 | 0x3 = 0x100003. Without a model
        // the shader's own bits stand alone.
        return m_methods | (model != nullptr ? static_cast<std::uint32_t>(model->GetMethodMask(final)) : 0u);
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}

    void SetMethods(std::uint32_t methods) {
        // The mask is stored before the observers are told, since they may ask for it again during
        // the call.
        m_methods = methods;
        m_notify.NotifyAll();
    }

private:
    Vec3 m_centre;
    Vec3 m_half;
    std::uint32_t m_methods;
    v3d_CUtilNotifyMgr m_notify;
};

// The macro below returns this for every result type. The compile-time branch leaves the body
// empty for void, where R{} could not be returned; other types get their zero or empty value.
template <class R>
inline R SceneNothing() {
    if constexpr (!std::is_void_v<R>) return R{};
}

// The macro writes this name directly before a parenthesised argument list, which makes a call. It
// marks the parameters as used whatever their number, including none.
template <class... A>
inline void SceneUnused(const A&...) {}

/// The query interface with every operation answering nothing, for the scene to override.
class NullAccess : public v3d_CEngAccessInt {
public:
#define SPACE_SCENE_NULL_QUERY(name, R, params, args) \
    R name params override {                          \
        SceneUnused args;                             \
        return SceneNothing<R>();                     \
    }
    // The list in the interface header drives this, so a query added there gets an empty answer
    // here without further work, and SpaceScene overrides those it can answer.
    V3D_ENG_ACCESS_QUERIES(SPACE_SCENE_NULL_QUERY)
#undef SPACE_SCENE_NULL_QUERY
};

// Each setter first changes the scene's own record and then passes the command to the stages
// concerned. The stages read details back through the source interface, so the record must be
// current by then. Query calls go to the scene access, with the scene's stack and data flag filled
// in.
class SpaceScene final : public v3d_CEngSpaceSource, public NullAccess {
public:
    explicit SpaceScene(bool finalData = true)
        : m_kinds(*this, false),
          m_insts(*this, m_kinds, finalData),
          m_boxes(*this),
          m_sounds(*this),
          m_access(*this, &m_kinds, &m_insts, &m_boxes, &m_sounds),
          m_finalData(finalData) {}

    // Set-up, as the handles and the simulation would change the scene.

    void SetPos(int id, const Transf& world) {
        Pos& p = m_pos[id];
        // Any earlier transforms are replaced, so a position that held a skeleton has exactly one
        // transform afterwards.
        p.all.assign(1, world);
        p.notify.NotifyAll();
    }
    /// A position with several world transforms (a skeleton), the first of which places instances.
    void SetPosTransforms(int id, std::vector<Transf> all) {
        Pos& p = m_pos[id];
        // An empty list has the same effect as RemovePos: the position exists but has no
        // transform.
        p.all = std::move(all);
        p.notify.NotifyAll();
    }
    void RemovePos(int id) {
        // The entry stays in the map and only its transforms go. Erasing it would also lose the
        // attached observers, and a later SetPos could no longer reach them.
        m_pos[id].all.clear();
        m_pos[id].notify.NotifyAll();
    }
    // Nobody is told of a replacement, and existing instances keep the model instance they have.
    // Models are therefore set before the instances that name them.
    void SetModel(int id, v3d_CUtilPtr<TestModelDef> model) { m_models[id] = std::move(model); }
    void SetShader(int id, v3d_CUtilPtr<TestShaderDef> shader) { m_shaders[id] = std::move(shader); }
    void SetModePhase(int id, float phase) { m_modePhases[id] = phase; }

    void CreateInst(int id) {
        // Any earlier record under the id is overwritten, but the child list of its former parent
        // is not touched. An instance that has a parent should be destroyed before its id is used
        // again.
        m_inst[id] = Inst{};
        // Of the two stages the kind stage hears a change first, because the instance registry was
        // built to read kinds from it.
        m_kinds.CreateInst(id, {}, {});
        m_insts.CreateInst(id, {}, {});
    }
    /// An instance of kind base `kind` with a model, at a position.
    void AddInst(int id, int posId, int modelId, int kind = 0, int shaderId = 0) {
        // The record must exist before the setters run, since they look it up with at(), which
        // throws for an unknown id. A new instance has no parent; SetInstParent adds one later.
        CreateInst(id);
        SetInstKindBase(id, kind);
        SetInstModel(id, modelId);
        // Id 0 stands for no shader, so no shader command is sent and the instance keeps the
        // model's bound and methods.
        if (shaderId != 0) SetInstShader(id, shaderId);
        SetInstPos(id, posId);
    }
    void DestroyInst(int id) {
        // The parent id is read from the record, so this has to come before the record is erased.
        // For an instance without a parent it searches list 0, where no instance is entered, and
        // changes nothing.
        std::erase(Children(m_inst.at(id).data.parentId), id);
        m_inst.erase(id);
        m_kinds.DestroyInst(id);
        m_insts.DestroyInst(id);
    }
    void SetInstPos(int id, int posId) {
        m_inst.at(id).data.posId = posId;
        m_insts.SetInstPos(id, posId);
    }
    void SetInstParent(int id, int parentId) {
        // Leaving the old list before joining the new one means that naming the same parent twice
        // does not enter the child twice. Parent 0 means none and gets no entry.
        std::erase(Children(m_inst.at(id).data.parentId), id);
        if (parentId != 0) Children(parentId).push_back(id);
        m_inst.at(id).data.parentId = parentId;
        m_insts.SetInstParent(id, parentId);
    }
    void SetInstKindBase(int id, int bits) {
        m_inst.at(id).data.kindBase = bits;
        m_kinds.SetInstKindBase(id, bits);
        m_insts.SetInstKindBase(id, bits);
    }
    void SetInstModel(int id, int modelId) {
        Inst& inst = m_inst.at(id);
        inst.data.modelId = modelId;
        auto model = m_models.find(modelId);
        // The model instance is made once, at this moment. An unknown model id leaves it null, and
        // setting the same id again makes a new one.
        inst.modelInst = model != m_models.end() ? model->second->CreateInst() : nullptr;
        m_kinds.SetInstModel(id, modelId);
        m_insts.SetInstModel(id, modelId);
    }
    void SetInstShader(int id, int shaderId) {
        m_inst.at(id).data.shaderId = shaderId;
        m_kinds.SetInstShader(id, shaderId);
        m_insts.SetInstShader(id, shaderId);
    }
    // Group and ilk are told to no stage, because they do not affect placement or kind. Queries
    // read them from the record when they need them, and the same goes for the animation below.
    void SetInstGroup(int id, int group) { m_inst.at(id).data.group = group; }
    void SetInstIlkInt(int id, int ilk) { m_inst.at(id).data.ilkInt = ilk; }
    void SetInstAnim(int id, std::vector<int> modes, std::vector<int> positions) {
        Inst& inst = m_inst.at(id);
        inst.animModes = std::move(modes);
        inst.animPositions = std::move(positions);
    }
    void SetInstParams(int id, std::vector<std::uint8_t> bytes) {
        m_inst.at(id).params = std::move(bytes);
        // The kind stage receives just the size. The bytes themselves stay in the record, and
        // GetInst hands them out.
        m_kinds.SetInstParamSize(id, static_cast<int>(m_inst.at(id).params.size()));
    }

    void AddBox(int id, int posId, const Vec3& center, const Vec3& half, int ilk = 0) {
        // The ilk is kept in the record alone and no command carries it to the registry, which
        // gets the position and bounds.
        m_box[id] = {posId, ilk, center, half};
        m_boxes.CreateBox(id, {}, {});
        m_boxes.SetBoxPos(id, posId);
        m_boxes.SetBoxBounds(id, center, half);
    }
    void SetBoxBounds(int id, const Vec3& center, const Vec3& half) {
        m_box.at(id).center = center;
        m_box.at(id).halfExtents = half;
        m_boxes.SetBoxBounds(id, center, half);
    }
    void DestroyBox(int id) {
        m_box.erase(id);
        m_boxes.DestroyBox(id);
    }

    void AddSound(int id, int posId, float range) {
        // The sound starts without an end time. PlaySound sets one, and needs the record made
        // here.
        m_sound[id] = {posId, range, v3d_EngEmpNoTime};
        m_sounds.CreateSound(id, {}, {});
        m_sounds.SetSoundPos(id, posId);
        m_sounds.SetSoundRangeSizeVolume(id, range, 0, 1);
    }
    /// Plays for remaining seconds from now; the largest float never ends.
    void PlaySound(int id, float remaining) {
        // The record holds an absolute end time, while the registry is told the seconds that
        // remain. Played for 2.5 seconds at time 2, a sound ends at 4.5. An endless sound gets the
        // marker for no time instead of a sum.
        m_sound.at(id).endTime = remaining == v3d_EngEmpEndless ? v3d_EngEmpNoTime : m_time + remaining;
        m_sounds.PlaySound(id, 0, remaining);
    }
    void AdvanceSimTime(float dt) {
        // The clock moves before the stages are told, so a stage that asks GetSimTime during its
        // advance sees the new time.
        m_time += dt;
        m_kinds.AdvanceSimTime(dt);
        m_insts.AdvanceSimTime(dt);
        m_boxes.AdvanceSimTime(dt);
        m_sounds.AdvanceSimTime(dt);
    }
    void Reset() {
        // Instances, boxes, sounds and the clock are cleared. Positions, models, shaders and mode
        // phases survive, so a test can fill the scene again without defining them anew.
        m_inst.clear();
        m_children.clear();
        m_box.clear();
        m_sound.clear();
        m_time = 0;
        m_kinds.Reset();
        m_insts.Reset();
        m_boxes.Reset();
        m_sounds.Reset();
    }

    v3d_CEngEmpInstKindMgr& Kinds() noexcept { return m_kinds; }
    v3d_CEngEmpSpaceInst& Insts() noexcept { return m_insts; }
    v3d_CEngEmpSpaceBox& Boxes() noexcept { return m_boxes; }
    v3d_CEngEmpSpaceSound& Sounds() noexcept { return m_sounds; }
    v3d_CEngEmpAccess& Access() noexcept { return m_access; }
    // This is the stack that the scene's own queries allocate from, so a caller that opens a frame
    // on it also bounds the life of their results.
    v3d_CUtilMemStackStd& Stack() noexcept { return m_stack; }

    // v3d_CEngSpaceSource

    double GetSimTime() override { return m_time; }
    bool GetInst(int id, v3d_CEngSpaceInstData& out) override {
        auto it = m_inst.find(id);
        if (it == m_inst.end()) return false;
        out = it->second.data;
        // The parts of variable length are kept beside the fixed data and attached here, so the
        // setters need to change just the vectors. For an unknown id the output is left as it was.
        out.params = it->second.params;
        out.animModes = it->second.animModes;
        out.animPositions = it->second.animPositions;
        return true;
    }
    bool GetBox(int id, v3d_CEngSpaceBoxData& out) override {
        auto it = m_box.find(id);
        if (it == m_box.end()) return false;
        out = it->second;
        return true;
    }
    bool GetSound(int id, v3d_CEngSpaceSoundData& out) override {
        auto it = m_sound.find(id);
        if (it == m_sound.end()) return false;
        out = it->second;
        return true;
    }
    v3d_EngTranslQuatf GetPosTotalTransf(int posId) override {
        auto it = m_pos.find(posId);
        // A position that was never set and one that was removed answer alike, with the default
        // transform, which the registries treat as having no transform.
        return it == m_pos.end() || it->second.all.empty() ? Transf{} : it->second.all[0];
    }
    void GetPosTotalTransfArray(int posId, v3d_CUtilMemStack& stack,
                                v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) override {
        auto it = m_pos.find(posId);
        if (it == m_pos.end()) return;
        // The transforms are appended, so whatever the array already holds is kept. An unknown or
        // removed position adds nothing.
        for (const Transf& t : it->second.all) out.PushBack(stack, t);
    }
    // An unknown id gets an empty entry here. That way an instance can watch a position that has
    // no transform yet and is told when SetPos first gives it one.
    void AddPosNotify(int posId, v3d_CUtilNotify& observer) override { m_pos[posId].notify.Attach(&observer); }
    float GetModePhase(int modeId) override {
        auto it = m_modePhases.find(modeId);
        return it == m_modePhases.end() ? 0.0f : it->second;
    }
    v3d_CEngModelDef* GetModelDef(int modelId) override {
        auto it = m_models.find(modelId);
        return it == m_models.end() ? nullptr : it->second.Get();
    }
    v3d_CEngShaderDef* GetShaderDef(int shaderId) override {
        auto it = m_shaders.find(shaderId);
        return it == m_shaders.end() ? nullptr : it->second.Get();
    }
    v3d_CEngModelInst* GetInstModelInst(int instId) override {
        auto it = m_inst.find(instId);
        return it == m_inst.end() ? nullptr : it->second.modelInst.Get();
    }
    void VisitInstChildren(int instId, v3d_CEngSpaceIdVisitor& visitor) override {
        // Indexed by id, as the dependency tracker keeps it.
        if (instId < 0 || instId >= static_cast<int>(m_children.size())) return;
        // Direct children alone are visited. The loop runs over the live list, so a visitor must
        // not create, destroy or re-parent instances from inside the call.
        for (const int id : m_children[static_cast<std::size_t>(instId)]) visitor.Visit(id);
    }

    // v3d_CEngAccessInt: what the collision queries and the picks read, and the scene queries.

    v3d_CUtilMemStack* GetMemStack() override { return &m_stack; }
    // An unknown id answers 0 here and in the lookups below. The check comes first because at()
    // would throw.
    int GetInstIlkInt(int id) override { return m_inst.count(id) != 0 ? m_inst.at(id).data.ilkInt : 0; }
    int GetInstGroup(int id) override { return m_inst.count(id) != 0 ? m_inst.at(id).data.group : 0; }
    int GetInstPos(int id) override { return m_inst.count(id) != 0 ? m_inst.at(id).data.posId : 0; }
    // Taken from the kind stage and not from the record, which holds just the base bits without
    // the methods of model and shader.
    int GetInstKind(int id) override { return static_cast<int>(m_kinds.GetKind(id)); }
    int GetBoxIlkInt(int id) override { return m_box.count(id) != 0 ? m_box.at(id).ilkInt : 0; }
    int GetBoxPos(int id) override { return m_box.count(id) != 0 ? m_box.at(id).posId : 0; }
    void GetBoxBounds(int id, Vec3& center, Vec3& halfExtents) override {
        center = m_box.count(id) != 0 ? m_box.at(id).center : Vec3{};
        halfExtents = m_box.count(id) != 0 ? m_box.at(id).halfExtents : Vec3{};
    }
    v3d_CEngEmpInstPose* GetInstModelPose(int id) override {
        // The pose is built on the scene's stack, so callers must be done with it before they
        // close the frame around the call.
        return m_access.GetInstModelPose(m_stack, m_finalData, id);
    }
    const v3d_CEngModelMesh* QueryInstModel(const v3d_CEngEmpInstPose* pose, int purpose, const v3d_EngMat4x4f& q,
                                            const Vec3& extent, const Vec3& detail) override {
        return m_access.QueryInstModel(m_stack, m_finalData, pose, purpose, q, extent, detail);
    }
    const v3d_CEngModelMesh* SkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom) override {
        // Unlike its neighbours, this uses the stack passed in by the caller, and the result lives
        // as long as that stack's frame.
        return v3d_CEngEmpAccess::SkinGeometry(stack, geom);
    }
    const v3d_CEngModelMesh* QueryInstGeom(int id, bool unskinned, int purpose, const v3d_EngMat4x4f& q,
                                           const Vec3& extent, const Vec3& detail) override {
        return m_access.QueryInstGeom(m_stack, m_finalData, id, unskinned, purpose, q, extent, detail);
    }
    void GetInstVisibTest(int id, const Vec3& viewer, v3d_CUtilMemStackArray<v3d_CEngBoundTest*>& out) override {
        m_access.GetInstVisibTest(m_stack, m_finalData, id, viewer, out);
    }
    // No stack is passed for the enumerations, as the job was given one when it was built.
    void EnumInsts(v3d_CEngEnumJob& job, int kindMask) override { m_access.EnumInsts(job, kindMask); }
    void EnumBoxes(v3d_CEngEnumJob& job, int kindMask) override { m_access.EnumBoxes(job, kindMask); }
    void EnumSounds(v3d_CEngEnumJob& job, int kindMask) override { m_access.EnumSounds(job, kindMask); }
    int FindInstsAtPoint(v3d_CUtilMemStackArray<int>& ids, const Vec3& point, float minSize, int kindMask) override {
        return m_access.FindInstsAtPoint(ids, m_stack, m_finalData, point, minSize, kindMask);
    }
    int TraceScene(v3d_CEngEmpTraceResult& result, bool anyHit, int kindMask, const v3d_EngMat4x4f& clip,
                   const Vec3& clipExtents, const Vec3& axisExtents, int groupMask, int excludedPos1, int excludedPos2,
                   const Vec3& start, const Vec3& end) override {
        return m_access.TraceScene(result, m_stack, m_finalData, anyHit, kindMask, clip, clipExtents, axisExtents,
                                   groupMask, excludedPos1, excludedPos2, start, end);
    }
    bool TestPoint(const Vec3& point) override { return m_access.TestPoint(m_stack, m_finalData, point); }

private:
    std::vector<int>& Children(int id) {
        // The vector grows on demand so that id is a valid index. Growing can move all lists, so a
        // returned reference must be used before the next call. Ids must not be negative.
        if (static_cast<int>(m_children.size()) <= id) m_children.resize(static_cast<std::size_t>(id) + 1);
        return m_children[static_cast<std::size_t>(id)];
    }

    // The observers live next to the transforms, in a map whose elements stay where they are when
    // others are added. A notifier therefore keeps its address for as long as its position has an
    // entry.
    struct Pos {
        std::vector<Transf> all;
        v3d_CUtilNotifyMgr notify;
    };
    struct Inst {
        v3d_CEngSpaceInstData data;
        std::vector<std::uint8_t> params;
        std::vector<int> animModes;
        std::vector<int> animPositions;
        v3d_CUtilPtr<v3d_CEngModelInst> modelInst;
    };

    // The definitions and positions outlive the stages that observe them.
    std::unordered_map<int, Pos> m_pos;
    std::map<int, v3d_CUtilPtr<TestModelDef>> m_models;
    std::map<int, v3d_CUtilPtr<TestShaderDef>> m_shaders;
    std::map<int, float> m_modePhases;
    std::unordered_map<int, Inst> m_inst;
    std::vector<std::vector<int>> m_children;
    std::map<int, v3d_CEngSpaceBoxData> m_box;
    std::map<int, v3d_CEngSpaceSoundData> m_sound;
    double m_time = 0;
    // Declared before the stages and the scene access, so it is built before them and destroyed
    // after them.
    v3d_CUtilMemStackStd m_stack;
    v3d_CEngEmpInstKindMgr m_kinds;
    v3d_CEngEmpSpaceInst m_insts;
    v3d_CEngEmpSpaceBox m_boxes;
    v3d_CEngEmpSpaceSound m_sounds;
    // Declared after the stages it points to, so it is the first of them to be destroyed.
    v3d_CEngEmpAccess m_access;
    // This is initialised last of all members, which is why the constructor passes its parameter
    // to the instance registry and not this field.
    bool m_finalData;
};

}  // namespace
