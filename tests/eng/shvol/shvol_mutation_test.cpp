// Damaged model files under the shadow volumes: whatever the standard model loads from a mutated file
// is built into volumes, seal and box records and drawn through the stencil passes to a recording
// driver that reads every index and point it is given, without a crash or a read outside the arrays.
#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "eng/model/model_fixture.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_scene.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

/// A closed cube and an open box, each with seal flags and coincidence classes.
std::string SourceText() {
    std::string text =
        BoxSource("cube", {-1, -1, 0}, {1, 1, 2}) + "usage 5\n" + BoxSource("open", {-1, -1, -1}, {1, 1, 1});
    // The open box loses its top (the last two faces written for +z are 4 5 7 and 4 7 6).
    const std::size_t top = text.rfind("f 4 5 7\nf 4 7 6\n");
    text.erase(top, std::string("f 4 5 7\nf 4 7 6\n").size());
    std::vector<std::uint8_t> built = BuiltModel(text, true);
    std::string file(built.begin(), built.end());
    for (std::size_t at = file.find("vertex_count"); at != std::string::npos; at = file.find(" vertex_count", at + 1)) {
        const std::size_t line = file.find('\n', at) + 1;
        file.insert(line, "seal 1 0\ncoincide_idx_array 0 1 2 3 4 5 6 7\n");
    }
    return file;
}

std::vector<std::uint8_t> BinaryOf(const std::string& text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "m", "m");
    in->Write(int(text.size()), text.data());
    in->SetPos(0);
    const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
    return ModelBuilder_Store(tree.Get(), false);
}

/// Reads every index of the record and every point an index names.
void ReadAll(const v3d_CDrvGfxDrawRec* rec) {
    if (rec == nullptr) return;
    volatile float sink = 0;
    for (int i = rec->indexRange.first; i < rec->indexRange.first + rec->indexRange.count; ++i) {
        const std::uint32_t index = rec->indices.At(i);
        ASSERT_LT(int(index), rec->vertexArrayLength) << "index " << i;
        for (const v3d_CDrvGfxStream& s : rec->streams) {
            if (s.data != nullptr)
                sink = sink + static_cast<const float*>(s.data)[std::size_t(index) * std::size_t(s.stride) / 4];
        }
    }
}

/// Answers the number of volumes built.
int DrawAll(v3d_CUtilMsgHandler* handler, v3d_CUtilMemStack& mem, const v3d_CEngModelMesh* mesh,
            v3d_CEngRenderJobCtx& jobCtx) {
    if (mesh == nullptr) return 0;
    int volumes = 0;
    for (const bool backface : {false, true}) {
        const v3d_CEngShVolVolume* volume =
            ShVol_BuildEdgeVolume(handler, nullptr, 1, mem, mesh, {3, 2, 9}, 0.1f, 5, false, backface);
        volumes += volume != nullptr ? 1 : 0;
        ShVol_DrawMarkDepthFail(jobCtx, ShVol_MeshPaint("m", mem, 0, volume), 0);
    }
    ShVol_DrawColourRegion(jobCtx, ShVol_MeshPaint("m", mem, 0, mesh), 0);
    ShVol_DrawMarkProg(jobCtx, ShVol_SealPaint("m", mem, 0, mesh), 0, {{1, 2, 3}, 5, 0, !mesh->seal[1], false});
    const Vec3& h = mesh->boundHalfExtents;
    ShVol_DrawUnmark(jobCtx,
                     ShVol_BoxVolumePaint("m", mem,
                                          ShVol_BuildBoxVolume(mem, mesh->boundCentre, {h.x, 0, 0}, {0, h.y, 0},
                                                               {0, 0, h.z}, {3, 2, 9}, 5)),
                     0);
    return volumes;
}

/// Answers the number of volumes built of the file's two models.
int LoadAndDraw(std::span<const std::uint8_t> bytes, MsgRecorder& rec) {
    const v3d_CUtilPtr<MemResMgr> resMgr = new MemResMgr;
    resMgr->Put("m.smr", {bytes.begin(), bytes.end()});
    const v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    factory->SetEnv(env, "mutant");
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    gfx->onPaint = [](const v3d_CDrvGfxDrawRec* r, int) { ReadAll(r); };
    v3d_CEngViewRec view;
    view.stencilFunc = 7;
    v3d_CEngRenderJobCtx jobCtx;
    jobCtx.gfx = gfx.Get();
    jobCtx.view = &view;
    v3d_CUtilMemStackStd mem;
    const v3d_CUtilMemStackFrame frame(mem);
    ShVol_ResetReports();
    int volumes = 0;
    for (const char* name : {"m.smr#cube", "m.smr#open"}) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "mutant", "", name, nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelDef*>(made.Get());
        if (def == nullptr) continue;
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
        for (const auto purpose : {v3d_EngModelPurpose::Paint, v3d_EngModelPurpose::Shadow,
                                   v3d_EngModelPurpose::ShadowPrecise, v3d_EngModelPurpose::SimpleShadow}) {
            v3d_CEngModelQuery query;
            query.purpose = purpose;
            query.final = true;
            volumes += DrawAll(rec.Handler(), mem, inst->Query(mem, query), jobCtx);
        }
    }
    return volumes;
}

TEST(ShadowMutationTest, DamagedModelFilesAreBuiltAndDrawnWithoutReadingOutsideTheirArrays) {
    const std::string text = SourceText();
    const std::vector<std::uint8_t> textImage(text.begin(), text.end());
    const std::vector<std::uint8_t> binaryImage = BinaryOf(text);
    ASSERT_FALSE(binaryImage.empty());
    for (const auto* image : {&textImage, &binaryImage}) {
        // Intact: the cube's paint and shadow meshes and the open box's paint mesh, each both ways.
        MsgRecorder intact;
        EXPECT_EQ(LoadAndDraw(*image, intact), 6);
        EXPECT_EQ(intact.ErrorCount(), 0) << intact.LastCode().View();
        const MutationReport report = RunMutations(*image, 23, 600, [](std::span<const std::uint8_t> bytes) {
            MsgRecorder rec;
            LoadAndDraw(bytes, rec);
        });
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
        EXPECT_GT(report.returned, 0) << report.Summary();
    }
}

}  // namespace
