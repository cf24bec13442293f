// The smallest tree that draws, as the real program boots it from its level package: the graphics
// actors, the factories, the engine state with its local image and view port, a scene of a lit box
// over a floor loaded from a tree file, a mode animating the box and a camera placed by the tree. The
// model file and the textures are made at run time. Shared by the tests and the benchmarks that run it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model_builder.h"

namespace smallest_tree {

inline constexpr const char* kFactories =
    "engfactory \"eng\" modelfactory \"obj\" posgenfactory \"obj\" physfactory \"\" shaderfactory \"shm\" "
    "texfactory \"tex\" wavefactory \"\"";

/// The root file of the smallest tree; middle holds children stepped after the scene's clocks and the
/// camera and before the view port paints and the frame is presented.
inline std::string SmallestTreeRoot(const std::string& middle) {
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
           middle +
           "{ type \"mod_core.onaction\" param { target \"viewport_world\" cmd \"paint\" } }\n"
           "{ type \"mod_core.onaction\" param { target \"gfxeng\" cmd \"end_render\" } }\n"
           "}\n";
}

/// The scene: a floor over z = 0, a box of one unit standing on it at the origin, a lamp above and in
/// front, and the camera four units in front of the box at half its height, looking along +y at it.
/// Camera space looks along its z with y down, so the camera turns a quarter about x to have world z up.
inline constexpr const char* kSceneTree = R"(format "vorak3d_std_inst_3x0"
data { root { name "root"
  child_array
    { name "floor" model "floor" shader "floor" }
    { name "box" model "box" shader "box" }
    { name "lamp" shader "lamp" transl 1.0 -3.0 3.0 }
    { name "camera" transl 0.0 -4.0 0.5 quat -0.70710678 0.0 0.0 0.70710678 } } }
)";

/// What basic paints with: the instance's texture lit by the lamp, over a little glow of its own.
inline constexpr const char* kPasses =
    "passes { key_group 2 cull_mode \"none\" use_vertex_normals 1\n"
    "    material { diffuse 1. 1. 1. emission 0.2 0.2 0.2 }\n"
    "    samplers { tex_channel_type \"eng_texchan_std.inst_tex\" tex_channel_param { }\n"
    "               filter_mode_min \"pick\" filter_mode_mag \"pick\" }\n"
    "    attr_channels { type \"eng_attrchan_std.model_coords\" param { layer 0 } } }";

inline std::string ShaderFile() {
    std::string file = "shaders\n";
    for (const char* name : {"floor", "box"}) {
        file += std::string("{ name \"") + name + "\" type \"eng_shader_std.shaderfactory|basic\" param { " + kPasses +
                " } }\n";
    }
    return file +
           "{ name \"lamp\" type \"eng_shader_std.shaderfactory|light\" param { basecolor 1. 1. 1. range 30. } }\n";
}

using Vec3 = v3d_CUtilVec3<float>;

inline ModelSourceVertex Vertex(Vec3 at, Vec3 normal, float u, float v) {
    ModelSourceVertex vertex;
    vertex.position = at;
    vertex.normal = normal;
    vertex.colour = {1, 1, 1, 1};
    vertex.coord = {u, v};
    return vertex;
}

/// Appends a quad of four corners, turned counter-clockwise as seen from the side its normal points to.
inline void AddQuad(ModelSourceFrame& frame, std::vector<ModelSourceTriangle>* triangles, const Vec3 (&c)[4],
                    Vec3 normal) {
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
inline void AddBoxFrame(ModelSource& box, float time, float lift, bool withTriangles) {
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

inline std::string ModelFile() {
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
    if (!build.error.empty() || !build.chunk) return {};
    const std::vector<std::uint8_t> bytes = ModelBuilder_Store(build.chunk.Get(), false);
    return {bytes.begin(), bytes.end()};
}

inline void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

/// A DDS file of 4 by 4 texels of one colour, 32-bit A8R8G8B8, no mipmaps.
inline std::string SolidDds(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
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

/// The files of its level package, the root file given.
inline std::map<std::string, std::string> PackFiles(const std::string& rootFile) {
    return {{"data/config/client/main.cdr", rootFile},
            {"s/a.tre", kSceneTree},
            {"s/a.smr", ModelFile()},
            {"s/a.sdr", ShaderFile()},
            {"s/box.dds", SolidDds(230, 90, 30)},
            {"s/floor.dds", SolidDds(60, 110, 200)}};
}

}  // namespace smallest_tree
