// An object-tree file as the game's tree loader ("mod_engobj_zantor.loadtree") builds it in the
// positioned world of the game's location tests: the input is the tree resource (Quilm, text or
// binary). What the loader makes of it must hold together:
// - the records end with the root, and both selections start on it;
// - a node has an instance only with a model;
// - "select_pos" and "select_inst" pick the first record of a name (on its first 64 characters), and
//   "get_posobj" answers that record's position; the process-wide look-up finds the same record;
// - turning the selected position keeps its translation bit for bit;
// - the end of the tree unlists it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "game/world/load_tree.h"
#include "game/world/locations_fixture.h"

namespace {

constexpr const char* kSeed = R"(format "vorak3d_std_inst_3x0"
data { root { name "root" transl 0. 1. 0. quat 0. 0. 0. 1.
  child_array { name "door" transl 1. 0. 0. quat 0. 0. 0.70710678 0.70710678 posgen "swing" model "door" }
              { name "door" transl 2. 0. 0. child_array { name "knob" transl 0. 0.5 0. } { } }
              { transl 3. 0. 0. } } }
)";

bool SameName(std::string_view a, std::string_view b) {
    return a.substr(0, world::LoadTree::kNameLen) == b.substr(0, world::LoadTree::kNameLen);
}

bool SameBits(const v3d_EngVec3f& a, const v3d_EngVec3f& b) {
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

class TreeWorld final : public LocationsTest {
public:
    void TestBody() override {}

    void Run(std::span<const std::uint8_t> bytes) {
        rec.errors.clear();
        const std::string file = "t" + std::to_string(++m_count) + ".tre";
        files->files[file] = {bytes.begin(), bytes.end()};
        v3d_FrmActorPtr actor;
        try {
            actor = Make("mod_engobj_zantor.loadtree", "name \"tree_xx\" state \"world\" tree \"" + file + "\"");
        } catch (const v3d_CUtilMsg&) {
            files->files.erase(file);
            return;
        }
        files->files.erase(file);
        auto* tree = dynamic_cast<world::LoadTree*>(actor.Get());
        if (tree == nullptr) std::abort();
        Check(*tree);
        actor->DoneActor();
        if (world::LoadTree::GetListedCount() != 0) std::abort();
    }

private:
    static void Check(world::LoadTree& tree) {
        const auto& nodes = tree.GetNodes();
        const int count = nodes.GetCount();
        if (count == 0) return;
        if (tree.GetSelectedPos() != count - 1 || tree.GetSelectedInst() != count - 1) std::abort();
        for (int i = 0; i < count; ++i)
            if (nodes[i].inst && !nodes[i].model) std::abort();
        for (int i = 0; i < count; ++i) {
            const std::string name = nodes[i].name;
            int first = 0;
            while (!SameName(nodes[first].name, name)) ++first;
            tree.callStr("fuzz", nullptr, "select_inst", v3d_CUtilStr(std::string_view(name)));
            if (tree.GetSelectedInst() != first) std::abort();
            if (tree.objCall("fuzz", nullptr, "get_instobj").Get() != nodes[first].inst.Get()) std::abort();
            tree.callStr("fuzz", nullptr, "select_pos", v3d_CUtilStr(std::string_view(name)));
            if (tree.GetSelectedPos() != first) std::abort();
            if (tree.objCall("fuzz", nullptr, "get_posobj").Get() != nodes[first].pos.Get()) std::abort();
            if (world::LoadTree::FindNode("tree_xx", name) != &nodes[first]) std::abort();
            if (v3d_CEngPos* pos = nodes[first].pos.Get()) {
                const v3d_EngVec3f before = pos->GetTransf().t;
                tree.callQuatf("fuzz", nullptr, "update_transf_quat_only", {0, 0, 1, 0});
                if (!SameBits(pos->GetTransf().t, before)) std::abort();
            }
        }
    }

    int m_count = 0;
};

}  // namespace

/// One world for every input: each tree ends before the next.
TreeWorld& World() {
    static TreeWorld& world = *new TreeWorld;
    return world;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzWriteSeeds([](const auto& put) { put("door.tre", FuzzTextBytes(kSeed)); });
    // Built here, so that no input's time limit pays for it.
    (void)World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World().Run(FuzzBytes(data, size));
    return 0;
}
