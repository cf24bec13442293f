// A shader file's entries as the game's shader factory ("eng_shader_zantor.shaderfactory") makes them:
// the input is a shader file (Quilm, text or binary) whose "shaders" chunks name a type and its
// parameter chunk, as the engine hands them over. Each entry is made twice over the recording driver;
// what the factory makes of it must hold together:
// - a type it does not list gives nothing and one report;
// - the same chunk makes the same definition: both or neither, with the same render-method bits and
//   the same bound (bit for bit) for an instance without a model;
// - a definition's graphics side and its instance can be made, and made again.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "game/shader/shader_fixture.h"
#include "util/quilm/load_store.h"

namespace {

constexpr std::string_view kModule = "eng_shader_zantor.shaderfactory|";

constexpr const char* kSeed = R"(shaders
  { name "wall" type "eng_shader_zantor.shaderfactory|basic" param {
      passes { method_mask 1 key_group 2 samplers attr_channels } { method_mask 2 key_group 6 samplers attr_channels } } }
  { name "glass" type "eng_shader_zantor.shaderfactory|rect" param { } }
  { name "smoke" type "eng_shader_zantor.shaderfactory|partic" param { } }
  { name "lens" type "eng_shader_zantor.shaderfactory|optics_tex_size" param { } }
  { name "shade" type "eng_shader_zantor.shaderfactory|shvol_simple" param { } }
  { name "blur" type "eng_shader_zantor.shaderfactory|fullscreen" param { } }
  { name "sea" type "eng_shader_zantor.shaderfactory|underwater" param { } }
  { name "odd" type "eng_shader_zantor.shaderfactory|Basic" param { } }
)";

bool SameBits(const v3d_CUtilVec3<float>& a, const v3d_CUtilVec3<float>& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class Shaders final : public ShaderFixture {
public:
    void TestBody() override {}

    void Entry(std::string_view type, const v3d_CUtilQlmChunk* param) {
        bool listed = false;
        for (const std::string_view name : factory->GetTypeNames()) listed = listed || name == type;
        const std::size_t before = msgs.errors.size();
        v3d_CUtilPtr<v3d_CEngShaderDef> first, second;
        try {
            factory->CreateDef(first, "fuzz.sdr|1,1", "", v3d_CUtilStr(type), nullptr, param);
        } catch (const v3d_CUtilMsg&) {
            first = nullptr;
        }
        if (!listed) {
            if (first || msgs.errors.size() != before + 1) std::abort();
            return;
        }
        try {
            factory->CreateDef(second, "fuzz.sdr|1,1", "", v3d_CUtilStr(type), nullptr, param);
        } catch (const v3d_CUtilMsg&) {
            second = nullptr;
        }
        if (static_cast<bool>(first) != static_cast<bool>(second)) std::abort();
        if (!first) return;
        if (first->GetMethodMask({}, nullptr, true) != second->GetMethodMask({}, nullptr, true)) std::abort();
        v3d_CUtilVec3<float> c1{}, h1{}, c2{}, h2{};
        first->GetBound(c1, h1, {}, nullptr, true);
        second->GetBound(c2, h2, {}, nullptr, true);
        if (!SameBits(c1, c2) || !SameBits(h1, h2)) std::abort();
        for (int round = 0; round < 2; ++round) {
            v3d_CUtilPtr<v3d_CEngShaderInst> inst = Inst(first.Get());
            (void)inst;
        }
        gfxs.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzWriteSeeds([](const auto& put) { put("game.sdr", FuzzTextBytes(kSeed)); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    v3d_CUtilQlmChunkPtr root;
    try {
        root = v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz.sdr", stream.Get(), true);
    } catch (const v3d_CUtilMsg&) {
        return 0;
    }
    if (!root) return 0;
    const v3d_CUtilQlmField* shaders = root->FindField("shaders");
    if (shaders == nullptr) return 0;
    Shaders fixture;
    for (int i = 0; i < shaders->m_Chunks.GetCount() && i < 32; ++i) {
        const v3d_CUtilQlmChunk* entry = shaders->m_Chunks.GetAt(i);
        const v3d_CUtilQlmField* type = entry->FindField("type");
        if (type == nullptr || type->m_Strs.GetCount() == 0) continue;
        std::string_view name = type->m_Strs.GetAt(0).View();
        if (name.substr(0, kModule.size()) != kModule) continue;
        name.remove_prefix(kModule.size());
        const v3d_CUtilQlmField* param = entry->FindField("param");
        const v3d_CUtilQlmChunkPtr empty = QlmChunk_New();
        fixture.Entry(name,
                      param != nullptr && param->m_Chunks.GetCount() > 0 ? param->m_Chunks.GetAt(0) : empty.Get());
    }
    return 0;
}
