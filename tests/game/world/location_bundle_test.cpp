// The location model bundle read from its file: truncated, mutated and hand-damaged bundles are refused
// with the reason and leave no model block, loading through the resource manager reports and keeps the
// textures it names, and definitions outlive the process-wide block and buffers they came from.
#include <bit>
#include <cstring>

#include "game/world/bundle_fixture.h"
#include "game/world/extern_child.h"
#include "game/world/location_model.h"
#include "game/world/locations_fixture.h"
#include "support/mutation.h"
#include "util/mem/mem_stack.h"
#include "util/stream/byte_order.h"

namespace {

/// Where the model block starts in a bundle.
std::size_t BlockStart(const std::vector<std::uint8_t>& b) {
    // The offset is rebuilt from the lengths stored in the bundle. Its first word is the size of
    // the name area, the buffer count follows that area, and each buffer has an 8-byte header
    // whose second word is its data length. With 20 name bytes and one buffer of 100 bytes, the
    // count is at 24, the buffer header at 28 and the block at 28 + 8 + 100 = 136. Nothing is
    // bounds-checked, so pass an intact bundle.
    std::size_t at = 4 + v3d_UtilDecodeU32LE(b.data());
    const std::uint32_t buffers = v3d_UtilDecodeU32LE(b.data() + at);
    at += 4;
    for (std::uint32_t i = 0; i < buffers; ++i) at += 8 + v3d_UtilDecodeU32LE(b.data() + at + 4);
    return at;
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return v3d_UtilDecodeU32LE(b.data() + at);
}
void SetWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    v3d_UtilEncodeU32LE(b.data() + at, v);
}

class LocationBundleTest : public LocationsTest {
protected:
    // The block and the buffers are process-wide, so a case that left them set would hand them to
    // the next one. This body runs before the base destructor, so the resource manager is still
    // attached to the environment while they are released.
    ~LocationBundleTest() override {
        world::LocationModel_SetBlock(nullptr);
        world::LocationBundle_ReleaseBuffers();
    }
    bool Load(const char* name) { return world::LocationBundle_Load(env.Get(), state.Get(), world.Get(), name); }
};

TEST_F(LocationBundleTest, TruncatedAndMutatedBundlesAreRefusedOrReadSafely) {
    const BundleBuild built = BundleOf({{"room.smr", kRoom}, {"lamp.smr", kLamp}});
    ASSERT_EQ(built.error, "");
    v3d_CUtilMemStackStd mem;
    // Refusal and acceptance are told apart by the exception. A refused bundle must give a reason
    // and no block, then throws so that the report can count it. An accepted one is walked in full
    // and returns normally.
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        world::LocationBundleContent content;
        std::string error;
        if (!world::LocationBundle_Read(bytes, content, error)) {
            EXPECT_FALSE(error.empty());
            EXPECT_FALSE(content.block);
            throw v3d_CUtilMsg("refused", "refused");
        }
        // An accepted bundle may lack a block: one that ends right after its buffers is valid, as
        // the loading test below shows with "head.bundle".
        if (!content.block) return;
        // Whatever is accepted answers every query within its arrays.
        for (const world::LocationModelFile& file : content.block->GetFiles()) {
            for (const world::LocationModel& model : file.models) {
                const v3d_CUtilMemStackFrame frame(mem);
                const v3d_CUtilPtr<world::ModelDef> def = new world::ModelDef(content.block, model);
                // The loop runs one step past both ends on purpose. With two textures it asks for
                // -1, 0, 1 and 2, so the name lookup has to cope with a number outside its range
                // on either side.
                for (int i = -1; i <= def->GetTexCount(true); ++i) def->GetTexName(true, i);
                const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
                v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
                inst->EnumMeshes(meshes, mem);
                v3d_CEngModelQuery q;
                q.purpose = v3d_EngModelPurpose::Collision;
                q.queryTransf.At(0, 0) = q.queryTransf.At(1, 1) = q.queryTransf.At(2, 2) = q.queryTransf.At(3, 3) =
                    0.1f;
                q.queryExtents = {1, 1, 1};
                inst->Query(mem, q);
            }
        }
    };
    const MutationReport mutated = RunMutations(built.bytes, 23, 2000, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // More than a quarter of the mutations have to be refused. Without this bound the test would
    // also pass if the reader accepted nearly everything.
    EXPECT_GT(mutated.thrown, mutated.cases / 4) << mutated.Summary();
    const MutationReport cut = RunTruncations(built.bytes, read);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

TEST_F(LocationBundleTest, EveryNumberOfTheBlockIsCheckedAgainstTheFile) {
    const BundleBuild built = BundleOf({{"room.smr", kRoom}});
    // The offsets below follow the block's own links, so the damaged words are found wherever the
    // builder placed the records. Links inside the block count from the block's start, not from
    // the start of the file, hence the added "block" at each step.
    const std::size_t block = BlockStart(built.bytes);
    const std::size_t entry = block + Word(built.bytes, block + 12);
    const std::size_t model = block + Word(built.bytes, entry + 132);
    const std::size_t sub = block + Word(built.bytes, model + 88);
    // This one stays relative to the block, unlike the three positions above, because the cases
    // also write it as a value: the sub-mesh's word at 80 holds a block-relative link to a layout.
    // Where it serves as a position, "block" is added in the case itself.
    const std::size_t table = Word(built.bytes, block + 8);
    const struct {
        std::size_t at;
        std::uint32_t value;
        const char* why;
    } cases[] = {
        {block + 0, 1000000, "model file count"},
        {block + 4, 7, "layout table"},
        {block + table + 4, 9, "element type"},
        {sub + 80, std::uint32_t(table + 36), "layout number"},
        {sub + 80, std::uint32_t(table + 72), "layout number"},
        {sub + 72, 2, "more vertex buffers than the file holds"},
        {sub + 200, 7, "vertex stride"},
        {sub + 200, 72, "layout"},
        {sub + 100, 40, "index count"},
        {sub + 100, 39, "family or packet counts"},
        {sub + 104, 0xFFFFFF0, "indices"},
        {model + 68, 0x7FFFFFFF, "material count"},
        {model + 84, 0x7FFFFFFF, "sub-mesh count"},
        {entry + 132, 0, "model record"},
        {sub + 256, 0xFFFFFFF0, "tree words"},
    };
    // Each case damages one word of a fresh copy, so cases do not add up. Comparing the exact
    // reason proves that the intended check refused the bundle and not an earlier one that
    // happened to fail too. A reordering of the reader's checks can therefore change the expected
    // texts.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = built.bytes;
        SetWord(bytes, c.at, c.value);
        world::LocationBundleContent content;
        std::string error;
        EXPECT_FALSE(world::LocationBundle_Read(bytes, content, error)) << c.why;
        EXPECT_EQ(error, c.why);
    }
    // A material number beyond the names.
    std::vector<std::uint8_t> bytes = built.bytes;
    // The word at 72 of the model links to its list of material numbers, and the first number in
    // that list is overwritten.
    SetWord(bytes, block + Word(bytes, model + 72), 2);
    world::LocationBundleContent content;
    std::string error;
    EXPECT_FALSE(world::LocationBundle_Read(bytes, content, error));
    EXPECT_EQ(error, "material number");
    // A buffer shorter than the vertices its sub-mesh reads.
    bytes = built.bytes;
    // The first buffer's header comes after the name length, the names and the buffer count, which
    // gives 4 + names + 4. The length is the header's second word, hence the further 4 in the next
    // line.
    const std::size_t buffer0 = 4 + Word(bytes, 0) + 4;
    // Taking one byte off the length also moves everything that follows, because the block is
    // located by adding up the buffer lengths. Several checks could catch that, so only the
    // refusal is expected and no particular reason.
    SetWord(bytes, buffer0 + 4, Word(bytes, buffer0 + 4) - 1);
    EXPECT_FALSE(world::LocationBundle_Read(bytes, content, error));
}

TEST_F(LocationBundleTest, ABundleWithoutNamesStillLoadsItsBuffersAndBlock) {
    // The model is a single triangle without any material, so the bundle has no texture to name
    // while its buffer and its block are still present.
    const char* const plain = "model bare\nusage 0x1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n";
    const BundleBuild built = BundleOf({{"bare.smr", plain}});
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(built.bytes, content, error)) << error;
    EXPECT_TRUE(content.names.empty());
    EXPECT_EQ(content.buffers.size(), 1u);
    ASSERT_TRUE(content.block);
    EXPECT_NE(content.block->Find("bare.smr", "bare"), nullptr);
}

TEST_F(LocationBundleTest, LoadingReportsAndKeepsTheNamedTexturesAndAnEmptyRestKeepsTheBlock) {
    const BundleBuild built = BundleOf({{"room.smr", kRoom}}, "tex/");
    files->files["good.bundle"] = built.bytes;
    ASSERT_TRUE(Load("good.bundle"));
    // Holding a reference keeps this block alive, so the later comparison of addresses cannot be
    // fooled by a new block allocated in the same place.
    const v3d_CUtilPtr<world::LocationModelBlock> block = world::LocationModel_GetBlock();
    ASSERT_TRUE(block);
    EXPECT_EQ(world::LocationBundle_GetResourceCount(), 2);
    EXPECT_EQ(world::LocationBundle_GetNames()[0], "tex/stone.dds");
    EXPECT_EQ(world::LocationBundle_GetBuffers().size(), 1u);

    // Names and buffers only: the block stays as it was.
    std::vector<std::uint8_t> head(built.bytes.begin(), built.bytes.begin() + std::ptrdiff_t(BlockStart(built.bytes)));
    files->files["head.bundle"] = head;
    // A bundle without a block counts as a success and must not clear the current one, unlike the
    // damaged and the absent file further down.
    EXPECT_TRUE(Load("head.bundle"));
    EXPECT_EQ(world::LocationModel_GetBlock().Get(), block.Get());
    EXPECT_TRUE(rec.errors.empty());

    std::vector<std::uint8_t> bad = built.bytes;
    // Three bytes are missing at the end, inside the block, while names and buffers are still
    // whole. The load must fail as a whole and drop the block of the earlier success, so that no
    // stale models stay findable.
    bad.resize(bad.size() - 3);
    files->files["bad.bundle"] = bad;
    EXPECT_FALSE(Load("bad.bundle"));
    EXPECT_FALSE(world::LocationModel_GetBlock());
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "vorak_ext/mod/engobj/locationinit.bundle_damaged");
    rec.errors.clear();

    // The good bundle is loaded again so that there is a block, a name list and resources for the
    // failing load to clear. Otherwise the expectations after it would hold trivially.
    ASSERT_TRUE(Load("good.bundle"));
    EXPECT_FALSE(Load("none.bundle"));
    EXPECT_FALSE(world::LocationModel_GetBlock());
    EXPECT_EQ(world::LocationBundle_GetResourceCount(), 0);
    EXPECT_TRUE(world::LocationBundle_GetNames().empty());
    rec.errors.clear();
}

TEST_F(LocationBundleTest, DefinitionsOutliveTheReleasedBlockAndBuffers) {
    files->files["room.bundle"] = BundleOf({{"room.smr", kRoom}}).bytes;
    ASSERT_TRUE(Load("room.bundle"));
    v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find("room.smr", "room");
    ASSERT_TRUE(def);
    const v3d_CUtilPtr<v3d_CEngModel> model = state->NewModelFromDef({}, def.Get());
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    // From here on the test itself holds no reference to the definition. The model and the
    // instance have to keep alive what they need of it, including the data behind the block and
    // the buffers.
    def = nullptr;

    // The location's tear-down and the reload of the next location release the process-wide ones.
    world::LocationBundle_ReleaseBuffers();
    world::LocationModel_SetBlock(nullptr);
    // The lookup goes through the process-wide block, so it finds nothing now, although the
    // definition's data is still in use by the two objects above.
    EXPECT_FALSE(world::ModelDef::Find("room.smr", "room"));
    v3d_CUtilMemStackStd mem;
    const v3d_CUtilMemStackFrame frame(mem);
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
    inst->EnumMeshes(meshes, mem);
    ASSERT_EQ(meshes.GetCount(), 1);
    EXPECT_EQ(meshes[0]->vertexCount, 12);  // the floor family repeats its corners
    EXPECT_EQ(meshes[0]->points.data[0].x, -4.0f);
    EXPECT_EQ(model->GetTexName(0), "stone.dds");
}

}  // namespace
