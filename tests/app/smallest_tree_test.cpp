// The smallest tree that draws, booted by the real program from its level package: the graphics
// actors, the factories, the engine state with its local image and view port, a scene of a lit box
// over a floor loaded from a tree file, a mode animating the box and a camera placed by the tree.
// The model file and the textures are made at test time; the run stores a screenshot and quits.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "model_builder.h"
#include "velmora_fixture.h"

namespace {

constexpr const char* kMain = "data/config/client/main.cdr";

/// Frames counted by a chain of ticks, each waking the next: the screenshot is asked for in frame
/// shotFrame and "quit" in frame frames; extra routes are dispatch entry bodies sent in the frame of their number.
std::string Countdown(int frames, int shotFrame, const std::multimap<int, std::string>& extra) {
    std::string entries;
    for (int k = 1; k <= frames; ++k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        entries += "{ cmds " + tick + " targets " + tick + " newcmd \"deactivate\" }\n";
        if (k < frames) {
            entries += "{ cmds " + tick + " targets \"tick_" + std::to_string(k + 1) + "\" newcmd \"activate\" }\n";
        } else {
            entries += "{ cmds " + tick + " targets \"root\" newcmd \"quit\" }\n";
        }
        if (k == shotFrame) entries += "{ cmds " + tick + " targets \"gfxeng\" newcmd \"store_next_screenshot\" }\n";
        const auto [from, to] = extra.equal_range(k);
        for (auto it = from; it != to; ++it) entries += "{ cmds " + tick + " " + it->second + " }\n";
    }
    std::string out = "{ type \"mod_core.dispatch\" param { name \"countdown\" entries\n" + entries + "} }\n";
    // A tick woken by the one listed after it runs in the next frame.
    for (int k = frames; k >= 1; --k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        out += "{ type \"mod_core.onaction\" param { name " + tick + " target \"countdown\" cmd " + tick +
               (k > 1 ? " activate_now 0" : "") + " } }\n";
    }
    return out;
}

constexpr const char* kFactories =
    "engfactory \"eng\" modelfactory \"obj\" posgenfactory \"obj\" physfactory \"\" shaderfactory \"shm\" "
    "texfactory \"tex\" wavefactory \"\"";

std::string SmallestTree(int frames, int shotFrame, const std::multimap<int, std::string>& extra = {}) {
    const std::string x = "extconfig_actor \"cfg\" ";
    return std::string(
               "scope \"root\"\nname \"root\"\ndeleg_target \"gfxeng\"\nchild_type \"mod_core.group\"\n"
               "child_param { children\n"
               "{ type \"mod_qlm.data\" param { name \"cfg\" src_actor \"root\" src_cmd \"get_config\" } }\n"
               "{ type \"mod_io.ctx\" param { name \"ctx\" src_actor \"\" src_cmd \"\" ") +
           x +
           "extconfig_entry_param \"context\" } }\n"
           "{ type \"mod_io.gfxeng\" param { name \"gfxeng\" ctx \"ctx\" " +
           x +
           "extconfig_entry_param \"gfx\" extconfig_entry_info_base \"info.gfxbase\" "
           "extconfig_entry_info_stat \"info.gfxstat\" } }\n"
           "{ type \"mod_engbase.gfxenv\" param { name \"gfxenv\" gfxeng \"gfxeng\" feature_array " +
           x +
           "extconfig_entry_gfxmodepat \"view.gfxmodepat\" extconfig_entry_texscale \"view.texscale\" "
           "extconfig_entry_texcompress \"view.texcompress\" } }\n"
           "{ type \"mod_engbase.stdtexfactory\" param { name \"tex\" bitmapparser \"\" prefix_special \"\" "
           "patexp_anim \"\" patexp_allowscale \"\" patexp_rect \"\" patexp_mipmap \"\" patexp_compress \"\" "
           "patexp_dynamic \"\" patexp_signed \"\" patexp_comp1 \"\" patexp_comp2 \"\" patexp_comp3 \"\" "
           "patexp_comp4 \"\" patexp_cube \"\" ext_cube_negx \"\" ext_cube_posx \"\" ext_cube_negy \"\" "
           "ext_cube_posy \"\" ext_cube_negz \"\" ext_cube_posz \"\" } }\n"
           "{ type \"mod_engbase.stdshaderprogfactory\" param { name \"prog\" } }\n"
           "{ type \"mod_engbase.stdgfxbatchmgr\" param { name \"batch\" } }\n"
           "{ type \"mod_engbase.stdshaderfactory\" param { name \"shf\" bitmapparser \"\" texfactory \"tex\" "
           "shaderprogfactory \"prog\" gfxbatchmgr \"batch\" } }\n"
           "{ type \"mod_engbase.shadermgr\" param { name \"shm\" shaderfactory \"shf\" } }\n"
           "{ type \"mod_engbase.stdobjfactory\" param { name \"obj\" } }\n"
           "{ type \"mod_engbase.engfactory\" param { name \"eng\" factory_type \"eng_imp.eng_factory\" } }\n"
           "{ type \"mod_engbase.statefactory\" param { name \"sf\" " +
           kFactories +
           " } }\n"
           "{ type \"mod_engbase.state\" param { name \"state_world\" statefactory_actor \"sf\" "
           "statefactory_cmd \"create_stateobj\" } }\n"
           "{ type \"mod_engbase.viewport\" param { name \"viewport_world\" target_neg_x 0.0 target_neg_y 0.0 "
           "target_neg_z 0.0 target_pos_x 1.0 target_pos_y 1.0 target_pos_z 1.0 next \"\" coupled 0 " +
           x +
           "extconfig_entry_proj \"proj_world\" extconfig_entry_param \"viewport\" renderstat \"\" proj_ortho 0 "
           "proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 proj_pos_z 100.0 } }\n"
           "{ type \"mod_engbase.viewctx\" param { name \"vc\" gfxenv \"gfxenv\" targets \"viewport_world\" } }\n"
           "{ type \"mod_engbase.localimage\" param { name \"img\" " +
           kFactories +
           " state \"state_world\" clientimage_target \"vc\" clientimage_cmd \"set_clientimageobj\" } }\n"
           "{ type \"mod_engobj.loadtree\" param { name \"scene\" state \"state_world\" tree \"s/a.tre\" "
           "model_prefix \"eng_model_std.modelfactory|$.smr#\" shader_prefix \"$.sdr#\" tex_prefix \"s/\" } }\n"
           "{ type \"mod_engobj.mode\" param { name \"m\" state \"state_world\" cyclic 1 vel 0.5 "
           "auto_play_forw 1 } }\n"
           "{ type \"mod_engobj.instanimmode\" param { inst_actor \"scene\" inst_names \"box\" anim_slot 0 "
           "mode_actor \"m\" } }\n"
           "{ type \"mod_engobj.selectpos\" param { name \"cam\" pos_actor \"scene\" pos_name \"camera\" } }\n"
           "{ type \"mod_engbase.cameractrl\" param { name \"cc\" rawtransf_src \"cam\" look_src \"\" "
           "transf_target \"viewport_world\" transf_cmd \"update_transf\" coll_size 0.0 "
           "displace_camera 0.0 0.0 0.0 follow_time 0.0 } }\n"
           "{ type \"mod_core.onaction\" param { target \"cc\" cmd \"update\" } }\n" +
           "{ type \"mod_engobj.selectpos\" param { name \"boxpos\" pos_actor \"scene\" pos_name \"box\" } }\n" +
           Countdown(frames, shotFrame, extra) +
           "{ type \"mod_core.onaction\" param { target \"viewport_world\" cmd \"paint\" } }\n"
           "{ type \"mod_core.onaction\" param { target \"gfxeng\" cmd \"end_render\" } }\n"
           "}\n";
}

/// The scene: a floor over z = 0, a box of one unit standing on it at the origin, a lamp above and in
/// front, and the camera four units in front of the box at half its height, looking along +y at it.
/// Camera space looks along its z with y down, so the camera turns a quarter about x to have world z up.
constexpr const char* kSceneTree = R"(format "vorak3d_std_inst_3x0"
data { root { name "root"
  child_array
    { name "floor" model "floor" shader "floor" }
    { name "box" model "box" shader "box" }
    { name "lamp" shader "lamp" transl 1.0 -3.0 3.0 }
    { name "camera" transl 0.0 -4.0 0.5 quat -0.70710678 0.0 0.0 0.70710678 } } }
)";

/// What basic paints with: the instance's texture lit by the lamp, over a little glow of its own.
constexpr const char* kPasses =
    "passes { key_group 2 cull_mode \"none\" use_vertex_normals 1\n"
    "    material { diffuse 1. 1. 1. emission 0.2 0.2 0.2 }\n"
    "    samplers { tex_channel_type \"eng_texchan_std.inst_tex\" tex_channel_param { }\n"
    "               filter_mode_min \"pick\" filter_mode_mag \"pick\" }\n"
    "    attr_channels { type \"eng_attrchan_std.model_coords\" param { layer 0 } } }";

std::string ShaderFile() {
    std::string file = "shaders\n";
    for (const char* name : {"floor", "box"}) {
        file += std::string("{ name \"") + name + "\" type \"eng_shader_std.shaderfactory|basic\" param { " + kPasses +
                " } }\n";
    }
    return file +
           "{ name \"lamp\" type \"eng_shader_std.shaderfactory|light\" param { basecolor 1. 1. 1. range 30. } }\n";
}

using Vec3 = v3d_CUtilVec3<float>;

ModelSourceVertex Vertex(Vec3 at, Vec3 normal, float u, float v) {
    ModelSourceVertex vertex;
    vertex.position = at;
    vertex.normal = normal;
    vertex.colour = {1, 1, 1, 1};
    vertex.coord = {u, v};
    return vertex;
}

/// Appends a quad of four corners, turned counter-clockwise as seen from the side its normal points to.
void AddQuad(ModelSourceFrame& frame, std::vector<ModelSourceTriangle>* triangles, const Vec3 (&c)[4], Vec3 normal) {
    const int first = static_cast<int>(frame.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) frame.vertices.push_back(Vertex(c[i], normal, uv[i][0], uv[i][1]));
    if (triangles == nullptr) return;
    const Vec3 e1 = c[1] - c[0];
    const Vec3 e2 = c[2] - c[0];
    const Vec3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const bool ccw = cross.x * normal.x + cross.y * normal.y + cross.z * normal.z > 0;
    const int a = first, b = first + (ccw ? 1 : 3), m = first + 2, d = first + (ccw ? 3 : 1);
    triangles->push_back({{a, b, m}, 0});
    triangles->push_back({{a, m, d}, 0});
}

/// A unit box standing on z = lift, centred over the origin, one quad of its own a face.
void AddBoxFrame(ModelSource& box, float time, float lift, bool withTriangles) {
    ModelSourceFrame frame;
    frame.time = time;
    const float lo[3] = {-0.5f, -0.5f, lift};
    const float hi[3] = {0.5f, 0.5f, lift + 1.0f};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 corners[4];
            const float us[4] = {lo[u], hi[u], hi[u], lo[u]};
            const float vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (int i = 0; i < 4; ++i) {
                float p[3];
                p[axis] = side == 0 ? lo[axis] : hi[axis];
                p[u] = us[i];
                p[v] = vs[i];
                corners[i] = {p[0], p[1], p[2]};
            }
            float n[3] = {0, 0, 0};
            n[axis] = side == 0 ? -1.0f : 1.0f;
            AddQuad(frame, withTriangles ? &box.triangles : nullptr, corners, {n[0], n[1], n[2]});
        }
    }
    box.frames.push_back(frame);
}

std::string ModelFile() {
    ModelSource floor;
    floor.name = "floor";
    floor.textures = {"floor.dds"};
    floor.hasNormals = floor.hasColours = floor.hasCoords = true;
    ModelSourceFrame flat;
    AddQuad(flat, &floor.triangles, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {0, 0, 1});
    floor.frames.push_back(flat);

    ModelSource box;
    box.name = "box";
    box.textures = {"box.dds"};
    box.hasNormals = box.hasColours = box.hasCoords = true;
    // Solid, pickable, a volume for notifications and seen by them.
    box.usage = 0x1 | 0x8 | 0x10 | 0x40 | 0x80;
    AddBoxFrame(box, 0.0f, 0.0f, true);
    AddBoxFrame(box, 1.0f, 0.05f, false);

    const std::vector<ModelSource> models = {floor, box};
    const ModelBuild build = ModelBuilder_Build(models);
    EXPECT_EQ(build.error, "");
    if (!build.chunk) return {};
    const std::vector<std::uint8_t> bytes = ModelBuilder_Store(build.chunk.Get(), false);
    return {bytes.begin(), bytes.end()};
}

void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

/// A DDS file of 4 by 4 texels of one colour, 32-bit A8R8G8B8, no mipmaps.
std::string SolidDds(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::string f = "DDS ";
    PutU32(f, 124);
    PutU32(f, 0x1007);  // caps, height, width, pixel format
    PutU32(f, 4);
    PutU32(f, 4);
    PutU32(f, 0);
    PutU32(f, 0);
    PutU32(f, 0);
    for (int i = 0; i < 11; ++i) PutU32(f, 0);
    PutU32(f, 32);
    PutU32(f, 0x41);  // RGB with alpha
    PutU32(f, 0);
    PutU32(f, 32);
    for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutU32(f, mask);
    PutU32(f, 0x1000);
    for (int i = 0; i < 4; ++i) PutU32(f, 0);
    for (int i = 0; i < 16; ++i) f += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xFF'};
    return f;
}

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows from the bottom, as stored

    /// Red, green, blue at x from the left and y from the top.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
        return {bgr[i + 2], bgr[i + 1], bgr[i]};
    }
};

/// The pixels of a 24-bit bottom-up BMP, nothing for another file.
Shot ReadShot(const std::string& path) {
    const std::string b = ReadAll(path);
    Shot shot;
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return shot;
    const auto le = [&b](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
        return v;
    };
    const int width = static_cast<std::int32_t>(le(18));
    const int height = static_cast<std::int32_t>(le(22));
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || b.size() < le(10) + stride * height) return shot;
    shot.width = width;
    shot.height = height;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = le(10) + stride * y;
        shot.bgr.insert(shot.bgr.end(), b.begin() + row, b.begin() + row + width * 3);
    }
    return shot;
}

class SmallestTreeTest : public VelmoraTest {
protected:
    SmallestTreeTest() { home.MakeDir("play/screenshot"); }

    /// Runs the tree from its level package and answers the screenshot of the frame asked for.
    Shot RunTree(const std::string& run, int frames, int shotFrame, const std::multimap<int, std::string>& extra = {}) {
        WritePack("init.pak", {{kMain, SmallestTree(frames, shotFrame, extra)},
                               {"s/a.tre", kSceneTree},
                               {"s/a.smr", ModelFile()},
                               {"s/a.sdr", ShaderFile()},
                               {"s/box.dds", SolidDds(230, 90, 30)},
                               {"s/floor.dds", SolidDds(60, 110, 200)}});
        const Ended ended = Run(run, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
        EXPECT_TRUE(CrashReports().empty());
        return ReadShot(home.Path("play/screenshot/shot0000.bmp"));
    }
};

TEST_F(SmallestTreeTest, AStateChangeShowsInTheFrameItIsMadeIn) {
    // The screenshot holds the frame presented last, the one before it is asked for: the box is
    // switched off in frame 4, after the state has advanced its clocks, and on again in frame 5, whose
    // request stores frame 4. A change that waited for the next clock step would still show the box.
    const Shot shot = RunTree("change", 8, 5,
                              {{4, "targets \"boxpos\" newcmd \"set_pos_enable_off\""},
                               {5, "targets \"boxpos\" newcmd \"set_pos_enable_on\""}});
    ASSERT_GT(shot.width, 0) << "no screenshot";
    int boxPixels = 0;
    int floorPixels = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const auto c = shot.At(x, y);
            boxPixels += c[0] > c[2] ? 1 : 0;
            floorPixels += c[2] > c[0] ? 1 : 0;
        }
    }
    EXPECT_EQ(boxPixels, 0);
    EXPECT_GT(floorPixels, shot.width * shot.height / 4);
}

TEST_F(SmallestTreeTest, BootsFromThePackWithNoErrorAndPaintsTheLitBoxOverTheFloor) {
    const Shot shot = RunTree("smallest", 8, 5);
    ASSERT_GT(shot.width, 0) << "no screenshot";
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        fs::copy_file(home.Path("play/screenshot/shot0000.bmp"), fs::path(dir) / "smalltree.bmp",
                      fs::copy_options::overwrite_existing);
    }
    // The program's own configuration: 720 by 480.
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 480);
    // The box at the centre, in its texture's hue; its glow alone gives a red of 0.2 * 230 = 46, so
    // above 60 the lamp reaches it.
    const auto centre = shot.At(shot.width / 2, shot.height / 2);
    EXPECT_GT(centre[0], 60) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_GT(centre[0], centre[1]);
    EXPECT_GT(centre[1], centre[2]);
    // The floor below it: blue over red; the clear colour above the horizon.
    const auto below = shot.At(shot.width / 2, shot.height * 15 / 16);
    EXPECT_GT(below[2], below[0]) << below[0] << " " << below[1] << " " << below[2];
    EXPECT_GT(below[2], 20);
    const auto above = shot.At(shot.width / 2, shot.height / 16);
    EXPECT_EQ(above, (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
