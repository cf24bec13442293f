/*
 * Answers the model interfaces from one lazily fetched data object. Each accessor goes through
 * GetData, which fetches when nothing is loaded or when final data is asked of a preliminary load,
 * and turns null data into a neutral value. A change of the resource arrives at DropData, which
 * clears the state and tells the observers, so the next accessor fetches again. Instances forward
 * to their definition and pass its data to the query functions.
 */
#include "eng/model/model_def.h"

#include "eng/model/model_query.h"
#include "eng/model/model_res.h"

namespace {

// Lets the accessors take any index: a negative one, one past the end or any index into an empty
// array is refused before the array is read.
template <class T>
bool InRange(const v3d_EngModelStdArray<T>& array, int index) {
    return index >= 0 && std::size_t(index) < array.size();
}

}  // namespace

// The observer is only bound to DropData here and reaches the resource with the first Fetch. It is
// declared after m_res and so destroyed before it.
v3d_CEngModelStdModelDef::v3d_CEngModelStdModelDef(v3d_CEngModelStdModelRes& res, const v3d_CUtilStr& objectName)
    : m_name(objectName), m_res(&res), m_resObserver(this, &v3d_CEngModelStdModelDef::DropData) {}

v3d_CEngModelStdModelDef::~v3d_CEngModelStdModelDef() {
    // Runs while m_name and m_res are still alive, so that the resource does not keep an entry for
    // a dead definition.
    m_res->ForgetDef(m_name);
}

v3d_CEngModelStdModelData* v3d_CEngModelStdModelDef::GetData(bool final) {
    // A final load satisfies later calls of both kinds, while a preliminary one is replaced at the
    // first call with final set. m_final changes only through the Fetch call.
    if (!m_fetched || (final && !m_final)) {
        m_res->Fetch(m_data, m_final, m_resObserver, m_name, final);
        // Set after Fetch returns, so a fetch that throws is tried again at the next call. It is
        // also set when the data came back null, which spares a repeated search for a missing
        // object.
        m_fetched = true;
    }
    return m_data.Get();
}

v3d_CEngModelStdModelData* v3d_CEngModelStdModelDef::GetDataAsIs() {
    return m_fetched ? m_data.Get() : GetData(false);
}

void v3d_CEngModelStdModelDef::DropData() {
    // The state is cleared before the observers run, so one that queries the definition from its
    // callback causes a new fetch instead of reading old data. m_final may stay as it is, since
    // m_fetched alone forces the fetch.
    m_fetched = false;
    m_data = nullptr;
    m_observers.NotifyAll();
}

void v3d_CEngModelStdModelDef::AddNotify(v3d_CUtilNotify& observer) {
    m_observers.Attach(&observer);
}

v3d_CUtilStr v3d_CEngModelStdModelDef::GetAuxText(bool final) {
    // The result is not used, but the call loads the data like the other accessors and can throw
    // the same format error.
    GetData(final);
    return {};
}

int v3d_CEngModelStdModelDef::GetAuxCount(bool final) {
    return GetData(final) != nullptr ? 1 : 0;
}

v3d_CUtilStr v3d_CEngModelStdModelDef::GetAuxName(bool final, int /*index*/) {
    GetData(final);
    return {};
}

float v3d_CEngModelStdModelDef::GetAuxValue(bool final, int /*index*/) {
    GetData(final);
    return 0;
}

int v3d_CEngModelStdModelDef::GetBoneCount(bool final) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr ? data->GetBoneCount() : 0;
}

v3d_CUtilStr v3d_CEngModelStdModelDef::GetBoneName(bool final, int index) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr && InRange(data->boneNames, index) ? data->boneNames[std::size_t(index)] : v3d_CUtilStr();
}

int v3d_CEngModelStdModelDef::GetTexCount(bool final) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr ? static_cast<int>(data->texNames.size()) : 0;
}

v3d_CUtilStr v3d_CEngModelStdModelDef::GetTexName(bool final, int index) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr && InRange(data->texNames, index) ? data->texNames[std::size_t(index)] : v3d_CUtilStr();
}

int v3d_CEngModelStdModelDef::GetMapExtCount(bool final) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr ? static_cast<int>(data->mapExts.size()) : 0;
}

v3d_CUtilVec2<float> v3d_CEngModelStdModelDef::GetMapExt(bool final, int index) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr && InRange(data->mapExts, index) ? data->mapExts[std::size_t(index)]
                                                            : v3d_CUtilVec2<float>();
}

void v3d_CEngModelStdModelDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                        std::span<const v3d_CUtilTranslQuat<float>> /*transforms*/, bool final) {
    // The bound is the stored one of the data; the pose in the transforms does not change it.
    const v3d_CEngModelStdModelData* data = GetData(final);
    centre = data != nullptr ? data->boundCentre : v3d_CUtilVec3<float>();
    halfExtents = data != nullptr ? data->boundHalfExtents : v3d_CUtilVec3<float>();
}

v3d_EngModelMethod v3d_CEngModelStdModelDef::GetMethodMask(bool final) {
    const v3d_CEngModelStdModelData* data = GetData(final);
    return data != nullptr ? data->methods : v3d_EngModelMethod::None;
}

v3d_CUtilPtr<v3d_CEngModelInst> v3d_CEngModelStdModelDef::CreateInst() {
    return v3d_CUtilPtr<v3d_CEngModelInst>(new v3d_CEngModelStdModelInst(*this));
}

int v3d_CEngModelStdModelDef::AddCollisionShape(v3d_CEngPhysWorld& physics) {
    const v3d_CEngModelStdModelData* data = GetData(true);
    if (data == nullptr) return 0;
    for (const v3d_CEngModelStdModelData::CVariant& v : data->variants) {
        if (!v.Serves(v3d_EngModelUsage::Collision)) continue;
        // A variant without points or indices has no geometry to give.
        if (v.points.empty() || v.indices.empty()) return 0;
        // Passes vertexCount points rather than the whole array, which holds one block of that
        // size per key frame, so the shape is built from frame 0.
        return physics.CreateMeshShape(data->info, data->resName, {v.points.data(), std::size_t(v.vertexCount)},
                                       {v.indices.data(), v.indices.size()});
    }
    return 0;
}

void v3d_CEngModelStdModelDef::AllowSourceRelease() {
    // Only sets a flag on the data; arrays are freed when ReleaseSource runs on an instance
    // afterwards.
    if (v3d_CEngModelStdModelData* data = GetData(true)) data->allowSourceRelease = true;
}

void v3d_CEngModelStdModelInst::ReleaseSource() {
    if (v3d_CEngModelStdModelData* data = m_def->GetData(true)) v3d_EngModelStdReleaseSource(*data);
}

const v3d_CEngModelMesh* v3d_CEngModelStdModelInst::Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) {
    const v3d_CEngModelStdModelData* data = m_def->GetData(query.final);
    return data != nullptr ? v3d_EngModelStdQuery(mem, *data, query) : nullptr;
}

void v3d_CEngModelStdModelInst::EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes,
                                           v3d_CUtilMemStack& mem) {
    // Takes the data as it is, so listing meshes does not turn a preliminary load into a final
    // one.
    if (const v3d_CEngModelStdModelData* data = m_def->GetDataAsIs()) v3d_EngModelStdEnumMeshes(mem, *data, meshes);
}

v3d_CEngModelCollisionTree v3d_CEngModelStdModelInst::GetCollisionTree(bool final) {
    const v3d_CEngModelStdModelData* data = m_def->GetData(final);
    return data != nullptr ? v3d_EngModelStdCollisionTree(*data) : v3d_CEngModelCollisionTree();
}
