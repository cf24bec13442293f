// What the special shader tests share: a shader environment whose factory makes this module's types
// and a plain paint shader ("test|paint") for their children, channels "test.jobtex" and
// "test.jobattr" that hand a pass the texture and coordinates a wrapping shader pushed onto the job,
// a resource manager in memory with a bitmap reader of a trivial format, and a scene over the real
// engine state and render context in which instances get their shader instances from the module's
// definitions. Header only, in an anonymous namespace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/bitmap_parser.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/tex.h"
#include "eng/special/shader_factory.h"
#include "eng/support/still_tex.h"
#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_scene.h"
#include "frm/eng/render/tex_pool.h"
#include "frm/eng/res/res_files.h"
#include "util/stream/stream.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// ---- channels that read what a wrapping shader pushed onto the job

class JobTexChanGfx final : public v3d_CEngTexChanGfx {
public:
    explicit JobTexChanGfx(int index) : m_index(index) {}
    int GetNeeds() override { return 0; }
    int GetFixedTexId() override { return 0; }
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob* job) override {
        // With no job, or an index at or past the end of the pushed channels, out keeps whatever
        // the caller put in it. With two channels pushed, index 2 already stops here. There is no
        // check for a negative index.
        if (job == nullptr || m_index >= job->params.texChannels.GetCount()) return;
        // An entry within the list may itself be null, which also leaves out as it was.
        if (v3d_CEngTexChanGfx* given = job->params.texChannels[m_index]) given->GetBinding(out, job);
    }

private:
    int m_index;
};

// Passes both the texture matrix and the vertex stream on to the same pushed channel, so the
// coordinates and their transform come from one source. Where Given finds nothing, neither output
// is written.
class JobAttrChanGfx final : public v3d_CEngAttrChanGfx {
public:
    explicit JobAttrChanGfx(int index) : m_index(index) {}
    int GetNeeds() override { return 0; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob* job) override {
        if (v3d_CEngAttrChanGfx* given = Given(job)) given->GetTexMatrix(out, job);
    }
    void GetStream(int vertexCount, v3d_CDrvGfxStream& out, v3d_CEngRenderJob* job,
                   const v3d_CEngModelMesh* model) override {
        if (v3d_CEngAttrChanGfx* given = Given(job)) given->GetStream(vertexCount, out, job, model);
    }

private:
    // Folds three cases into one null result: no job, an index past the pushed channels, and an
    // entry that is null. Both callers test the result before using it.
    v3d_CEngAttrChanGfx* Given(v3d_CEngRenderJob* job) const {
        return job != nullptr && m_index < job->params.attrChannels.GetCount() ? job->params.attrChannels[m_index]
                                                                               : nullptr;
    }
    int m_index;
};

// One definition serves both channel kinds. Def is the definition interface to implement, GfxBase
// the interface its CreateGfx hands out, and Gfx the concrete class, which must be constructible
// from the index alone.
template <class Gfx, class Def, class GfxBase>
class JobChanDef final : public Def {
public:
    // Has to run before CreateGfx, which copies the index into the graphics side; a channel made
    // earlier would read entry 0.
    void Init(v3d_CEngShaderEnv*, const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CUtilQlmChunk* params) override {
        m_index = v3d_CUtilQlmExtract(nullptr, params).ExtractInt("index", false, 0);
    }
    void CreateGfx(v3d_CUtilPtr<GfxBase>& out, v3d_CEngGfxEnv*) override { out = new Gfx(m_index); }

private:
    int m_index = 0;
};

// SpecialEnv registers this factory under the name "test", which is where the prefix in
// "test.jobtex" comes from; the type names compared here arrive without it.
class JobChanFactory final : public v3d_CCompFactory {
public:
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                      const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) override {
        // A build key that does not match ends the call with null before the type name is looked
        // at.
        if (!v3d_CompCheckVersion(handler, info, typeName, buildKey, v3d_CompBuildKey)) return nullptr;
        if (typeName == "jobtex") return new JobChanDef<JobTexChanGfx, v3d_CEngTexChanDef, v3d_CEngTexChanGfx>;
        if (typeName == "jobattr") return new JobChanDef<JobAttrChanGfx, v3d_CEngAttrChanDef, v3d_CEngAttrChanGfx>;
        v3d_CompReportUnknownType(handler, info, typeName);
        return nullptr;
    }
};

// ---- a plain paint shader for the children

/// The job transforms the test paint shader drew with, in order.
inline std::vector<v3d_CUtilTranslQuat<float>>& PaintedTransforms() {
    // Outlives each scene, so a test must clear it before it counts entries, as the fixture's
    // constructor does. Because the function sits in an anonymous namespace, each source that
    // includes this header has a list of its own.
    static std::vector<v3d_CUtilTranslQuat<float>> transforms;
    return transforms;
}

// Plays two roles: the instance the scene holds and the job that performs its passes. CreateJob
// returns the instance itself, so nothing that belongs to a single render may be kept in members;
// Perform takes all of that from the pass entry's job.
class TestPaintInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    TestPaintInst(v3d_CEngUtilPaintVariantGfx* gfx, const std::vector<v3d_CUtilVec4<float>>& vectors)
        : m_variant(new v3d_CEngUtilPaintVariantInst(gfx)), m_vectors(vectors) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    // The batches belong to the geometry of the former model instance, so a change of model drops
    // them.
    void SetModelInst(v3d_CEngModelInst*) override { m_variant->ClearBatches(); }
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        // The vectors live on the render context's memory stack. Without a context or a stack the
        // job is still returned, only with no vectors added.
        if (job != nullptr && job->jobCtx != nullptr && job->jobCtx->memStack != nullptr) {
            // Appends in the order of the definition's text, since whoever reads the job's vectors
            // finds them by position.
            for (const v3d_CUtilVec4<float>& v : m_vectors) job->params.vectors.PushBack(*job->jobCtx->memStack, v);
        }
        return this;
    }

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override {
        // Compares for equality and does not test a bit, so a method value with further bits set
        // beside PaintMain enlists nothing.
        if (method != static_cast<std::uint32_t>(v3d_EngKind::PaintMain)) return;
        // Handing over this as the job is what brings the enlisted passes back to Perform below.
        m_variant->EnlistPasses(list, job, this, selector, EngUtil_JobOrderValue(*job));
    }
    // Runs once per enlisted pass, so an instance with two passes adds two entries to
    // PaintedTransforms and raises performed by two.
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        v3d_CEngRenderJob& job = *entry.job;
        // The pose query and the camera setup come before SetupPass, which is given the job's
        // plain geometry and draws under that camera.
        EngUtil_JobEnsurePoseQuery(job);
        EngUtil_JobSetupCamera(job);
        // Records the transform the job holds at draw time, so a change made to it by a wrapping
        // shader shows up here, where the instance's own placement would not reveal it.
        PaintedTransforms().push_back(job.transf);
        ++performed;
        // The low 16 bits of the sort key are the index of the pass within the variant: a key of
        // 0x00020003 sets up pass 3.
        return m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, job.plainGeom, value);
    }

    // Counts passes performed by this instance over its whole life; nothing resets it between
    // renders.
    int performed = 0;

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
    std::vector<v3d_CUtilVec4<float>> m_vectors;
};

// Sits between definition and instance: it holds the variant's graphics side that its instances
// draw through, and gives each of them the parameter vectors.
class TestPaintGfx final : public v3d_CEngShaderGfx {
public:
    TestPaintGfx(v3d_CEngUtilPaintVariantGfx* variant, const std::vector<v3d_CUtilVec4<float>>& vectors)
        : m_variant(variant), m_vectors(vectors) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override {
        result = new TestPaintInst(m_variant.Get(), m_vectors);
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
    std::vector<v3d_CUtilVec4<float>> m_vectors;
};

// Reads all its parameters in the constructor; the graphics sides and instances made later work
// from m_variant and m_vectors and never go back to the text.
class TestPaintDef final : public v3d_CEngShaderDef {
public:
    TestPaintDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params) {
        v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
        v3d_CUtilQlmChunkArray passes;
        fields.ExtractChunkArray(passes, "passes", true);
        // The parameter vectors its jobs carry, four floats each (as a light's job pushes them).
        v3d_CUtilArray<float> values;
        fields.ExtractFloatArray(values, "vectors", false);
        // Closes the extraction, so it has to follow the last field read.
        fields.Finish();
        // Takes whole groups of four and drops a remainder: ten floats give two vectors. The glow
        // tests pass 0 0 20 1 1 0.5 0 0, which becomes (0, 0, 20, 1) and (1, 0.5, 0, 0).
        for (int i = 0; i + 4 <= values.GetCount(); i += 4)
            m_vectors.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
        m_variant = new v3d_CEngUtilPaintVariantDef(env, info, passes);
    }
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(Vec3& centre, Vec3& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef* modelDef,
                  bool finalData) override {
        // Zeroed first, so that without a model the caller gets an empty bound at the origin and
        // not the values it passed in.
        centre = {};
        halfExtents = {};
        if (modelDef != nullptr) modelDef->GetBound(centre, halfExtents, {}, finalData);
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) override {
        // PaintMain is in the mask whatever the model answers. A CoordModelDef adds None, which
        // leaves PaintMain alone.
        return static_cast<std::uint32_t>(v3d_EngKind::PaintMain) |
               (modelDef != nullptr ? static_cast<std::uint32_t>(modelDef->GetMethodMask(finalData)) : 0u);
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override {
        result = new TestPaintGfx(new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variant.Get()), m_vectors);
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variant;
    std::vector<v3d_CUtilVec4<float>> m_vectors;
};

// ---- the environment

/// Types "eng_shader_special|<type>" through the module's factory, "test|paint" as above.
class SceneShaders final : public v3d_CEngShaderFactory {
public:
    // Runs inside the environment's constructor, and passes the environment on to the module's
    // factory before any definition can be asked of it.
    explicit SceneShaders(v3d_CEngShaderEnv* env) : m_env(env) { m_special->SetEnv(env, "scene"); }

    // Does nothing, because the environment was fixed at construction.
    void SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) override {}
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk* params) override {
        // Cleared up front, so an unknown type leaves null and not a definition from an earlier
        // call.
        result = nullptr;
        const std::string_view name = typeName.View();
        // The test definition's extractor takes a chunk that is not const, while this interface
        // passes a const one.
        auto* chunk = const_cast<v3d_CUtilQlmChunk*>(params);
        if (name == "test|paint") {
            result = new TestPaintDef(m_env, info, chunk);
        } else if (name.starts_with("eng_shader_special|")) {
            // The prefix is 19 characters long, so "eng_shader_special|glow" reaches the module as
            // "glow". An unknown name behind the prefix is therefore the module's to report, and
            // its message shows the short name.
            m_special->CreateDef(result, info, resBase, v3d_CUtilStr(name.substr(19)), nullptr, params);
        } else {
            v3d_EngReportUnknownShader(m_env->GetMsgHandler(), info, typeName);
        }
    }

private:
    // Borrowed: the environment holds this factory.
    v3d_CEngShaderEnv* m_env;
    v3d_CUtilPtr<v3d_CEngShaderSpecialShaderFactory> m_special = new v3d_CEngShaderSpecialShaderFactory;
};

/// A bitmap of width (byte 0) by height (byte 1) pixels, then four bytes per pixel.
class TinyBitmapParser final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilStream& stream,
                                             const v3d_CUtilStr&) override {
        std::uint8_t size[2] = {};
        // A stream shorter than two bytes, or a width or height of zero, gives no bitmap. One byte
        // per side limits the size to 255 by 255.
        if (stream.ReadPartial(2, size) != 2 || size[0] == 0 || size[1] == 0) return nullptr;
        v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(size[0], size[1]);
        for (std::uint32_t& pixel : bitmap->GetPixels()) {
            // The four bytes go into the pixel in stream order. A 2 by 1 table needs 2 + 2 x 4 =
            // 10 bytes; one byte fewer gives null and never a partly filled bitmap, while bytes
            // after the last pixel are not read.
            if (stream.ReadPartial(4, &pixel) != 4) return nullptr;
        }
        return bitmap;
    }
};

class FixedTexFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                      const v3d_CUtilStr&) override {
        // Ignores the names asked for: each definition is built from the texId set at the time of
        // the call, so set it before the shader that needs the texture is made.
        result = new StillTexDef(texId);
    }

    int texId = 0;
};

class SpecialEnv final : public v3d_CEngShaderEnv {
public:
    explicit SpecialEnv(v3d_CUtilMsgHandler* handler) : m_handler(handler) {
        // Makes the two job channels reachable by name through GetFactoryDisp, before the shader
        // factory exists to ask for them.
        m_disp->Register(handler, "test", "test", m_chans.Get());
        // Made in the body because the factory takes this environment: by now m_handler and
        // m_disp, declared further down, are constructed too.
        shaders = new SceneShaders(this);
    }
    /// The factory holds the environment: a scene drops it to end the cycle.
    void Drop() { shaders = nullptr; }

    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler.Get(); }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return m_disp.Get(); }
    // The services answered with null here are ones the shaders under test have to manage without.
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return nullptr; }
    v3d_CDrvResMgr* GetResMgr() override { return files.Get(); }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return texPool.Get(); }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return bitmaps.Get(); }
    v3d_CEngTexFactory* GetTexFactory() override { return texFactory.Get(); }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return nullptr; }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return nullptr; }
    v3d_CCompObj* GetNameScope() override { return nullptr; }
    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                         const v3d_CUtilStr& typeName, v3d_CUtilQlmChunk* params) override {
        // Must not be called after Drop, which leaves shaders null.
        shaders->CreateDef(result, info, "", typeName, nullptr, params);
    }

    v3d_CUtilPtr<ResFiles> files = new ResFiles;
    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> texPool = new v3d_CEngUtilStdTexPool(nullptr, "pool");
    v3d_CUtilPtr<TinyBitmapParser> bitmaps = new TinyBitmapParser;
    /// None until a test sets one.
    v3d_CUtilPtr<FixedTexFactory> texFactory;
    v3d_CUtilPtr<SceneShaders> shaders;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_disp = new v3d_CCompFactoryDisp;
    v3d_CUtilPtr<JobChanFactory> m_chans = new JobChanFactory;
};

// ---- a model with normals and texture coordinates

struct CoordMesh {
    // Points, normals and coords run in parallel, one entry of each per vertex, and indices refer
    // to positions in them. Whoever fills the arrays directly must keep the three at equal length.
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    std::vector<v3d_CUtilVec2<float>> coords;
    std::vector<std::uint16_t> indices;

    /// A triangle with one normal and one texture coordinate at all three corners.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal, v3d_CUtilVec2<float> uv) {
        for (const Vec3& p : {a, b, c}) {
            // Taken before the point is added, so it is the position the point is about to get.
            // Corners are not shared between triangles: the second triangle gets 3, 4 and 5.
            // Sixteen bits cover 65536 points, or 21845 triangles.
            indices.push_back(static_cast<std::uint16_t>(points.size()));
            points.push_back(p);
            normals.push_back(normal);
            coords.push_back(uv);
        }
    }
};

// Declared ahead because CoordModelInst keeps a pointer to it; Query, which reads its members, is
// defined only once the class is complete.
class CoordModelDef;

class CoordModelInst final : public v3d_CEngModelInst {
public:
    explicit CoordModelInst(CoordModelDef& def) : m_def(&def) {}
    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) override;
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}

private:
    // Borrowed, so the definition must outlive its instances.
    CoordModelDef* m_def;
};

class CoordModelDef final : public v3d_CEngModelDef {
public:
    // The bound is taken as given and not worked out from the mesh, so a test must pass one that
    // fits, or can choose one that does not.
    explicit CoordModelDef(CoordMesh mesh, const Vec3& centre, const Vec3& half)
        : mesh(std::move(mesh)), centre(centre), half(half) {}

    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    // Answers the same box for any pose.
    void GetBound(Vec3& c, Vec3& h, std::span<const v3d_CUtilTranslQuat<float>>, bool) override {
        c = centre;
        h = half;
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override { return new CoordModelInst(*this); }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    // Query hands out pointers into these arrays, so they must not be resized while a mesh record
    // from a render is still in use.
    CoordMesh mesh;
    Vec3 centre;
    Vec3 half;
    /// Answer a record without points, as after the source arrays were released.
    bool withoutPoints = false;
};

// Builds a fresh record on the caller's memory stack for each call, whatever the query asks. Only
// the small structures are allocated there; points, normals and coordinates point into the
// definition's own arrays.
inline const v3d_CEngModelMesh* CoordModelInst::Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery&) {
    const CoordMesh& src = m_def->mesh;
    // The stack gives raw memory, so the structure is constructed in place to get its default
    // values before the fields are set.
    auto* layer = new (mem.AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
    layer->coords.data = src.coords.data();
    auto* counts = mem.AllocItems<std::int32_t>(1);
    *counts = static_cast<std::int32_t>(src.indices.size());
    auto* mesh = new (mem.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundCentre = m_def->centre;
    mesh->boundHalfExtents = m_def->half;
    mesh->vertexCount = static_cast<int>(src.points.size());
    // Only the points go missing: vertex count, normals and indices stay filled, so a shader has
    // to check this pointer itself and cannot infer it from the count.
    mesh->points.data = m_def->withoutPoints ? nullptr : src.points.data();
    mesh->normals.data = src.normals.data();
    mesh->indices = src.indices;
    // One family that spans all indices; ten triangles make a count of 30.
    mesh->familyIndexCounts = {counts, 1};
    mesh->texLayers = {layer, 1};
    return mesh;
}

// ---- the scene

/// A quad in the plane z = 0 from (-hx, -hy) to (hx, hy), facing -z (towards a camera on that side).
inline TestMesh FacingQuad(float hx, float hy) {
    TestMesh m;
    // The corner order sets the facing. For FacingQuad(1, 1) the first edge (0, 2, 0) crossed with
    // the diagonal (2, 2, 0) gives (0, 0, -4), towards -z; the reverse order would turn the quad
    // away.
    m.AddQuad({-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0});
    return m;
}

struct SpecialScene {
    SpecialScene(v3d_CDrvGfxEng* gfx, MsgRecorder& msgs)
        : msgs(msgs), env(new SpecialEnv(msgs.Handler())), scene(gfx, msgs.Handler()) {
        ctx = new v3d_CEngUtilStdRenderCtx(msgs.Handler(), "main");
        // The context works on the scene's access object, the same one whose shader list
        // AddWithModel fills, which is how a render finds the instances added here.
        ctx->SetViewCtx(scene.access.Get());
        ctx->SetEnabled(true);
    }
    ~SpecialScene() {
        // Released while the scene, whose view context it was given, is still whole; members are
        // destroyed only after this body.
        ctx = nullptr;
        env->Drop();
    }

    /// A definition of the type ("eng_shader_special|partic") from the parameter text.
    v3d_CUtilPtr<v3d_CEngShaderDef> Def(std::string_view type, std::string_view params) {
        // Held in a local so that the parsed text lives until the definition has been made.
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(params);
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        // The fixed place "test.sdr|1,1" is what messages about this definition name, so tests can
        // compare whole error lines. An unknown type returns null.
        env->CreateShaderDef(def, "test.sdr|1,1", v3d_CUtilStr(type), chunk.Get());
        return def;
    }

    /// An instance of the model under the definition at the world transform; its id. Its shader
    /// instance comes from the definition's graphics side on the scene's environment.
    int Add(const std::string& name, const v3d_CUtilTranslQuat<float>& at, v3d_CEngShaderDef* def,
            const TestMesh& mesh) {
        // The list holds the model definition for the life of the scene. AddWithModel does not do
        // this for the definition it is given, so its callers add theirs to models themselves.
        models.push_back(new TestModelDef(mesh));
        return AddWithModel(name, at, def, models.back().Get());
    }
    int AddWithModel(const std::string& name, const v3d_CUtilTranslQuat<float>& at, v3d_CEngShaderDef* def,
                     v3d_CEngModelDef* modelDef) {
        v3d_CUtilPtr<v3d_CEngModel> model = scene.state->NewModelFromDef("scene", modelDef);
        modelHandles.push_back(model);
        scene.shaderHandles.push_back(scene.state->NewShaderFromDef("scene", def));
        // The id comes first, since the shader instance below is both created with it and stored
        // under it.
        const int id = scene.AddInst(name, at, scene.shaderHandles.back().Get());
        scene.Inst(id).SetModel(model.Get());
        v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
        // Uses the graphics environment of the render scene, not the shader environment env, and
        // passes no store for change notices. The definition must not be null.
        def->CreateGfx(gfx, nullptr, scene.env.Get());
        v3d_CUtilPtr<v3d_CEngShaderInst> inst;
        if (gfx) gfx->CreateInst(inst, id);
        // The list is indexed by instance id and only grows: id 3 with one entry present resizes
        // it to four, leaving empty entries at 1 and 2.
        if (static_cast<int>(scene.access->shaders.size()) <= id) scene.access->shaders.resize(id + 1);
        // Stored even when no graphics side was made; the entry is then null.
        scene.access->shaders[id] = inst;
        // Keeps the graphics side alive along with the instance made from it.
        gfxs.push_back(gfx);
        return id;
    }

    /// As the view port renders: a copy of the view, the size brought up to date, one framed render.
    void Render(const v3d_CEngViewRec& view, std::uint32_t selector = 1, v3d_CEngRenderBegin* begin = nullptr) {
        ctx->SetView(view);
        ctx->UpdateSize();
        // Copied after UpdateSize, so the render sees the updated size; the caller's view is left
        // untouched.
        const v3d_CEngViewRec copy = ctx->GetView();
        // With the default selector of 1, a rect whose passes have method_mask 1 and 2 paints only
        // the first.
        ctx->RenderFramed(&copy, selector, begin);
    }

    // A reference, so the recorder must outlive the scene; the fixture declares it first for that.
    MsgRecorder& msgs;
    v3d_CUtilPtr<SpecialEnv> env;
    // Declared before the context and the lists below, so it is destroyed after them, and the
    // handles they hold are released while the engine state still exists.
    RenderScene scene;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> ctx;
    std::vector<v3d_CUtilPtr<v3d_CEngModelDef>> models;
    std::vector<v3d_CUtilPtr<v3d_CEngModel>> modelHandles;
    std::vector<v3d_CUtilPtr<v3d_CEngShaderGfx>> gfxs;
};

/// A rotation of angle radians about the axis.
inline v3d_CUtilQuat<float> Turn(const Vec3& axis, float angle) {
    // Turn({0, 1, 0}, 3.14159265f) is half a turn about y, which takes a point at x = 3.5 to x =
    // -3.5.
    return v3d_CUtilQuat<float>::FromAxisAngle(axis, angle);
}

}  // namespace
