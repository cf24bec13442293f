/*
 * Turns the file's nested chunks into one model data object. The entry function has
 * v3d_UtilQlmReadFormatTop check the format and call back into ReadData, which fills the bound and
 * passes the node and leaf lists through ReadArray to the reader of a single record. The field
 * loops close each field they open, known or not, before asking for the next. Indices and links
 * are stored unchecked, as the walks over them do the checking.
 */
#include "eng/model_pvs/pvs_read.h"

#include "util/base/msg.h"
#include "util/quilm/format_top.h"

namespace {

using Data = v3d_CEngModelPvsModelData;

constexpr v3d_UtilMsgDef kWrongFormat{"eng/posgen/std/eng_posgen_std_anim.format",
                                      "[0:]Found format \"[2]\" instead of '[1]'."};
constexpr v3d_UtilMsgDef kNoFormat{"eng/posgen/std/eng_posgen_std_anim.no_format", "[0:]No format \"[1]\" found."};

void ReadNode(v3d_CUtilQlmSeqRead& reader, v3d_CEngModelPvsNode& node) {
    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "plane") {
            float p[4] = {};
            reader.ReadFloatArray(p, 4);
            node.normal = {p[0], p[1], p[2]};
            node.dist = p[3];
        } else if (field == "child") {
            // A node without this field has the same pair: -1 names leaf -1 & 0x7fffffff =
            // 0x7fffffff, which is v3d_EngModelPvsNoLeaf.
            int c[2] = {-1, -1};
            reader.ReadIntArray(c, 2);
            node.front = c[0];
            node.back = c[1];
        }
        reader.EndField();
    }
}

void ReadLeaf(v3d_CUtilQlmSeqRead& reader, v3d_CEngModelPvsLeaf& leaf) {
    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "inf_visib") {
            leaf.infVisib = reader.ReadInt() != 0;
        } else if (field == "visib") {
            leaf.links.resize(std::size_t(reader.GetRemainInt()));
            reader.ReadIntArray(leaf.links.data(), static_cast<int>(leaf.links.size()));
        }
        reader.EndField();
    }
}

/// Each chunk of the field into a fresh record of its own.
template <class T, class F>
void ReadArray(v3d_CUtilQlmSeqRead& reader, v3d_EngModelPvsArray<T>& out, F readOne) {
    // The count is taken before the first chunk is opened. With assign instead of resize, a
    // repeated field keeps nothing of the earlier records.
    out.assign(std::size_t(reader.GetRemainChunk()), T{});
    for (T& item : out) {
        reader.BeginChunk();
        readOne(reader, item);
        reader.EndChunk();
    }
}

v3d_CUtilPtr<Data> ReadData(v3d_CUtilQlmSeqRead& reader) {
    v3d_CUtilPtr<Data> data = new Data;
    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "bound") {
            float b[6] = {};
            reader.ReadFloatArray(b, 6);
            data->boundCentre = {b[0], b[1], b[2]};
            data->boundHalfExtents = {b[3], b[4], b[5]};
        } else if (field == "node_array") {
            ReadArray(reader, data->nodes, ReadNode);
        } else if (field == "leaf_array") {
            ReadArray(reader, data->leaves, ReadLeaf);
        }
        reader.EndField();
    }
    // Waits for the last field, because the bound may follow the node list. Half extents 100, 60
    // and 40 give a slack of 200 * 0.0001 = 0.02.
    data->ComputeSlack();
    return data;
}

}  // namespace

v3d_CUtilPtr<v3d_CEngModelPvsModelData> v3d_EngModelPvsRead(v3d_CUtilQlmSeqRead& reader, v3d_CUtilMsgHandler* handler,
                                                            const v3d_CUtilStr& info) {
    v3d_CUtilPtr<Data> data;
    v3d_UtilQlmReadFormatTop(reader, handler, info, v3d_EngModelPvsFormat, {kWrongFormat, kNoFormat},
                             [&] { data = ReadData(reader); });
    return data;
}
