/// The description of a shader program of the Direct3D driver, read from the Quilm chunk that
/// `CreateProg` is given: variants of GLSL vertex and pixel parts, each with the program versions it
/// needs, its predefines and the constant registers where the driver puts what it tracks. The format
/// is described for data authors in docs/shader_programs.md.
///
/// Reading reports through the handler as the field extractor does (wrong kinds, unknown fields, at
/// their positions); a missing part file is reported by the resource manager. What could be read is
/// kept, so a damaged variant is left without its part and does not build. Plain values.
#pragma once

#include <array>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CDrvResMgr;
class v3d_CUtilNotifyStore;
class v3d_CUtilQlmChunk;

/// What the driver tracks into constant registers, by the keyword of a constants chunk.
enum class v3d_DrvD3dProgTrack : int {
    Params,         // "params": the `SetProgParam` vectors, as many as are set
    WorldViewProj,  // "worldviewproj": 4 rows of projection times world-view
    WorldView,      // "worldview": 4 rows
    WorldViewIt,    // "worldview_it": 4 rows of the inverse transpose, for normals
    Proj,           // "proj": 4 rows
    TexMatrix0,     // "texmatrix0" to "texmatrix7": 4 rows each
    TexMatrix7 = TexMatrix0 + 7,
    Eye,            // "eye": (x, y, z, 1) of `SetEyeValues`
    Material,       // "material": ambient, diffuse, specular, emission
    MaterialColor,  // "material_color"
    Fog,            // "fog": (red, green, blue, density), density 0 while fog is off
    Lights,         // "lights": (count, 0, 0, 0), then 2 registers per light
    Bones,          // "bones": 3 rows per palette entry; vertex part only
    Count
};

/// Where each tracked value goes: a register, or -1 for none.
struct v3d_CDrvD3dProgLayout {
    struct Fixed {
        int reg = 0;
        v3d_CUtilVec4<float> value;
    };

    std::array<int, int(v3d_DrvD3dProgTrack::Count)> reg;
    /// Lights the "lights" block holds; 8 unless said.
    int lightCount = 8;
    /// Palette entries the "bones" block holds.
    int boneCount = 0;
    /// "const": registers of fixed values.
    std::vector<Fixed> fixed;

    v3d_CDrvD3dProgLayout() { reg.fill(-1); }
    int Reg(v3d_DrvD3dProgTrack item) const { return reg[std::size_t(item)]; }
};

struct v3d_CDrvD3dProgVariant {
    /// Where the variant stands, for reports.
    v3d_CUtilStr info;
    /// Versions needed, as "2x0"; empty: "1x1" for a part that is there.
    v3d_CUtilStr vertVersion;
    v3d_CUtilStr pixVersion;
    /// The lowest effects level (0 to 2) the variant is for; -1 for every level.
    int effects = -1;
    /// GLSL of each part; empty: the part is absent.
    v3d_CUtilStr vertexText;
    v3d_CUtilStr pixelText;
    /// "NAME" or "NAME=VALUE": the program's own, then the variant's.
    std::vector<v3d_CUtilStr> defines;
    v3d_CDrvD3dProgLayout vertexConsts;
    v3d_CDrvD3dProgLayout pixelConsts;
};

struct v3d_CDrvD3dProgDesc {
    std::vector<v3d_CDrvD3dProgVariant> variants;
    /// "vertex_flag"; -1 when not given: 1 for a vertex part that holds bones, else 0.
    int vertexFlag = -1;
};

/// The description of the chunk. Part files ("vertex_res", "pixel_res") come through the resource
/// manager and are added to the change store.
v3d_CDrvD3dProgDesc v3d_DrvD3dReadProgDesc(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                           v3d_CUtilQlmChunk* chunk, v3d_CUtilNotifyStore* changes);
