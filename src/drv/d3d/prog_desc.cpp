/*
 * Turns a program's description chunk into a list of variants, each with its versions, source
 * text, defines and constant layouts. Defines and layouts given at the top level are read first
 * into a common variant, and every variant starts as a copy of it. Part files come through the
 * resource manager, and their watchers go to the change store when there is one. Layouts are
 * checked against the register file as they are read, so blocks that do not fit are reported and
 * left out, while the rest of the description is still used.
 */
#include "drv/d3d/prog_desc.h"

#include <algorithm>
#include <climits>
#include <string>

#include "comp/core/res_mgr.h"
#include "drv/d3d/dx_call.h"
#include "drv/d3d/prog_ctx.h"
#include "util/cont/notify.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

namespace {

using Track = v3d_DrvD3dProgTrack;

constexpr v3d_UtilMsgDef kBeyondRegisters{
    "drv_imp/directx/drv_d3d_prog.register",
    "[0:]Direct3D: \"[1]\" needs registers [2] to [3], but the program part has [4]."};

struct TrackName {
    const char* name;
    Track item;
    /// Registers the block takes; 0: as many as its count field says.
    int size;
};

// The texmatrix rows count up from TexMatrix0, so the enumeration must keep eight consecutive
// items there. ReadLayout walks this table twice, once to read the registers and once to check
// them.
constexpr TrackName kTracks[] = {
    {"params", Track::Params, 1},
    {"worldviewproj", Track::WorldViewProj, 4},
    {"worldview", Track::WorldView, 4},
    {"worldview_it", Track::WorldViewIt, 4},
    {"proj", Track::Proj, 4},
    {"texmatrix0", Track(int(Track::TexMatrix0) + 0), 4},
    {"texmatrix1", Track(int(Track::TexMatrix0) + 1), 4},
    {"texmatrix2", Track(int(Track::TexMatrix0) + 2), 4},
    {"texmatrix3", Track(int(Track::TexMatrix0) + 3), 4},
    {"texmatrix4", Track(int(Track::TexMatrix0) + 4), 4},
    {"texmatrix5", Track(int(Track::TexMatrix0) + 5), 4},
    {"texmatrix6", Track(int(Track::TexMatrix0) + 6), 4},
    {"texmatrix7", Track(int(Track::TexMatrix0) + 7), 4},
    {"eye", Track::Eye, 1},
    {"material", Track::Material, 4},
    {"material_color", Track::MaterialColor, 1},
    {"fog", Track::Fog, 1},
    {"lights", Track::Lights, 0},
    {"bones", Track::Bones, 0},
};

/// A tracked block that the layout does not name.
constexpr int kUnplaced = INT_MIN;

/// Drops a block that does not fit the register file, with a report at the chunk; a block at a negative
/// register fits nowhere. An unnamed block becomes -1 without a report.
void CheckFits(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const char* name, int& reg, int size,
               int registers) {
    // The sentinel keeps a missing key apart from a written -1: the first is normal and silent,
    // the second is reported below.
    if (reg == kUnplaced) {
        reg = -1;
        return;
    }
    if (reg < 0) {
        v3d_UtilMsgError(handler, v3d_CDrvDxError(kBeyondRegisters, info, name, reg, reg, registers));
        reg = -1;
        return;
    }
    // The sum is made in 64 bits because a register near INT_MAX would overflow an int. Of 256
    // registers, a block of 4 at 252 ends at 255 and fits; at 254 it ends at 257 and is dropped. A
    // block of size 0 still needs its first register to exist.
    const long long last = (long long)reg + std::max(size, 1) - 1;
    if (last < registers) return;
    v3d_UtilMsgError(handler, v3d_CDrvDxError(kBeyondRegisters, info, name, reg,
                                              int(std::min<long long>(last, INT_MAX)), registers));
    // SendChanged ignores a negative start, so -1 marks a block that is not sent.
    reg = -1;
}

v3d_CDrvD3dProgLayout ReadLayout(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk, bool vertex) {
    v3d_CDrvD3dProgLayout layout;
    // A null chunk gives the default layout without any report.
    if (chunk == nullptr) return layout;
    v3d_CUtilQlmExtract ex(handler, chunk);
    for (const TrackName& t : kTracks) {
        int& reg = layout.reg[std::size_t(t.item)];
        // Bones belong to the vertex part. For a pixel part the key is not asked for, and the
        // block is marked unplaced so that the check below turns it into -1.
        if (t.item == Track::Bones && !vertex)
            reg = kUnplaced;
        else
            ex.Get(t.name, reg, kUnplaced);
    }
    ex.Get("light_count", layout.lightCount, 8);
    if (vertex) ex.Get("bone_count", layout.boneCount, 0);
    v3d_CUtilQlmChunkArray fixed;
    ex.Get("const", fixed);
    // All keys have to be asked for before this call, so a new one belongs above it.
    ex.Finish();
    const int registers = vertex ? kDrvD3dVertexConstCount : kDrvD3dPixelConstCount;
    const v3d_CUtilStr info = v3d_UtilQlmGetInfo(chunk);
    // Both counts are limited before block sizes are worked out from them. At three registers a
    // bone, a vertex part holds at most 256 / 3 = 85 bones.
    layout.lightCount = std::clamp(layout.lightCount, 0, 8);
    layout.boneCount = std::clamp(layout.boneCount, 0, registers / 3);
    for (const TrackName& t : kTracks) {
        int size = t.size;
        // One register, then two for each light: 8 lights take 17 registers.
        if (t.item == Track::Lights) size = 1 + 2 * layout.lightCount;
        // 85 bones take 255 registers, so such a palette fits only at register 0 or 1.
        if (t.item == Track::Bones) size = 3 * layout.boneCount;
        CheckFits(handler, info, t.name, layout.reg[std::size_t(t.item)], size, registers);
    }
    for (const v3d_CUtilQlmChunkPtr& entry : fixed) {
        v3d_CDrvD3dProgLayout::Fixed value;
        // The default of -1 is not the unplaced sentinel, so an entry without a register is
        // reported by CheckFits and then left out.
        v3d_CUtilQlmExtract(handler, entry).Require("reg", value.reg, -1).Require("value", value.value).Finish();
        const v3d_CUtilStr at = v3d_UtilQlmGetInfo(entry.Get());
        CheckFits(handler, at, "const", value.reg, 1, registers);
        if (value.reg >= 0) layout.fixed.push_back(value);
    }
    return layout;
}

/// The whole stream as text.
v3d_CUtilStr ReadAll(v3d_CUtilStream& stream) {
    const std::int64_t size = stream.GetRemain();
    // An empty stream, or one too long for the int that ReadPartial takes, gives an empty text.
    if (size <= 0 || size > INT_MAX) return {};
    std::string text(std::size_t(size), '\0');
    // The string is cut to the count actually read, so a short read leaves no zero bytes at the
    // end.
    text.resize(std::size_t(stream.ReadPartial(int(size), text.data())));
    return v3d_CUtilStr(std::string_view(text));
}

v3d_CUtilStr ReadPartFile(v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                          v3d_CUtilNotifyStore* changes) {
    if (resMgr == nullptr || name.IsEmpty()) return {};
    v3d_CUtilPtr<v3d_CUtilNotifyEntry> watcher = new v3d_CUtilNotifyEntry;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = true;
    resMgr->GetResource(stream, final, watcher.Get(), info, name, true, v3d_DrvResGenerosity::WantFinal);
    // The watcher is stored before the stream is looked at, so a file that could not be opened is
    // still handed to the change store.
    if (changes != nullptr) changes->Store(watcher.Get());
    return stream != nullptr ? ReadAll(*stream) : v3d_CUtilStr();
}

/// The lines of the text field, each ended by a line feed, then the part file.
v3d_CUtilStr PartText(const v3d_CUtilArray<v3d_CUtilStr>& lines, const v3d_CUtilStr& file) {
    // Lines "a" and "b" with a file "c" give a, b and c on three lines, with no line feed added
    // after the file. With neither lines nor file the text is empty.
    std::string text;
    for (const v3d_CUtilStr& line : lines) {
        text += line.View();
        text += '\n';
    }
    text += file.View();
    return v3d_CUtilStr(std::string_view(text));
}

v3d_CDrvD3dProgVariant ReadVariant(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, v3d_CUtilQlmChunk* chunk,
                                   const v3d_CDrvD3dProgVariant& common, v3d_CUtilNotifyStore* changes) {
    // Starting from the copy is what lets a variant inherit; the keys read below then add to it or
    // replace parts of it.
    v3d_CDrvD3dProgVariant v = common;
    v.info = v3d_UtilQlmGetInfo(chunk);
    v3d_CUtilArray<v3d_CUtilStr> vertexLines;
    v3d_CUtilArray<v3d_CUtilStr> pixelLines;
    v3d_CUtilArray<v3d_CUtilStr> defines;
    v3d_CUtilStr vertexFile;
    v3d_CUtilStr pixelFile;
    v3d_CUtilQlmChunkPtr vertexConsts;
    v3d_CUtilQlmChunkPtr pixelConsts;
    v3d_CUtilQlmExtract(handler, chunk)
        .Get("vertprog", v.vertVersion)
        .Get("pixprog", v.pixVersion)
        .Get("effects", v.effects, -1)
        .Get("vertex", vertexLines)
        .Get("vertex_res", vertexFile)
        .Get("pixel", pixelLines)
        .Get("pixel_res", pixelFile)
        .Get("defines", defines)
        .Get("vertex_consts", vertexConsts)
        .Get("pixel_consts", pixelConsts)
        .Finish();
    v.vertexText = PartText(vertexLines, ReadPartFile(resMgr, v.info, vertexFile, changes));
    v.pixelText = PartText(pixelLines, ReadPartFile(resMgr, v.info, pixelFile, changes));
    // The variant's own defines follow the common ones instead of replacing them.
    for (const v3d_CUtilStr& define : defines) v.defines.push_back(define);
    // A layout is replaced whole, not merged: a variant that has its own chunk and names only
    // "proj" there loses the other blocks of the common layout.
    if (vertexConsts != nullptr) v.vertexConsts = ReadLayout(handler, vertexConsts.Get(), true);
    if (pixelConsts != nullptr) v.pixelConsts = ReadLayout(handler, pixelConsts.Get(), false);
    return v;
}

}  // namespace

v3d_CDrvD3dProgDesc v3d_DrvD3dReadProgDesc(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                           v3d_CUtilQlmChunk* chunk, v3d_CUtilNotifyStore* changes) {
    v3d_CDrvD3dProgDesc desc;
    if (chunk == nullptr) return desc;
    v3d_CUtilQlmChunkArray variants;
    v3d_CUtilArray<v3d_CUtilStr> defines;
    v3d_CUtilQlmChunkPtr vertexConsts;
    v3d_CUtilQlmChunkPtr pixelConsts;
    v3d_CUtilQlmExtract(handler, chunk)
        .Get("variants", variants)
        .Get("defines", defines)
        .Get("vertex_consts", vertexConsts)
        .Get("pixel_consts", pixelConsts)
        .Get("vertex_flag", desc.vertexFlag, -1)
        .Finish();
    // This has to be complete before the loop below, as each variant copies it. Chunks missing at
    // the top level are null and give default layouts.
    v3d_CDrvD3dProgVariant common;
    for (const v3d_CUtilStr& define : defines) common.defines.push_back(define);
    common.vertexConsts = ReadLayout(handler, vertexConsts.Get(), true);
    common.pixelConsts = ReadLayout(handler, pixelConsts.Get(), false);
    for (const v3d_CUtilQlmChunkPtr& variant : variants) {
        // Null entries are skipped and the others keep their order in the description.
        if (variant != nullptr) desc.variants.push_back(ReadVariant(handler, resMgr, variant.Get(), common, changes));
    }
    return desc;
}
