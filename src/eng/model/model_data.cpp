/*
 * Makes change stamps and rebuilds the layer records through which a variant lends out its texture
 * arrays.
 */
#include "eng/model/model_data.h"

v3d_EngModelStdStamp v3d_EngModelStdNewStamp() {
    return v3d_EngModelStdStamp(new v3d_CUtilPtrBase);
}

namespace {

v3d_CEngModelTexLayer RecordOf(const v3d_CEngModelStdModelData& data, const v3d_CEngModelStdModelData::CLayer& layer) {
    v3d_CEngModelTexLayer record;
    if (!layer.coords.empty()) {
        record.coords.id = data.IdOf(layer.coordStamp);
        record.coords.data = layer.coords.data();
    }
    if (!layer.texIndexPerFamily.empty()) record.texIndexPerFamily = layer.texIndexPerFamily.data();
    return record;
}

}  // namespace

// The records hold raw pointers into the layer arrays, so this must run again after an array is
// resized or emptied. Clearing first keeps a second run from doubling the list.
void v3d_CEngModelStdModelData::RefreshRecords() {
    for (CVariant& variant : variants) {
        variant.layerRecords.clear();
        for (const CLayer& layer : variant.texLayers) variant.layerRecords.push_back(RecordOf(*this, layer));
        variant.mapLayerRecord = RecordOf(*this, variant.mapLayer);
    }
}
