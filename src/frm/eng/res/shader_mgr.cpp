/*
 * Hands out proxies for shaders kept in resource files and points them at new shaders when a file
 * changes. CreateDef splits the requested name, finds or loads the resource and finds or makes the
 * definition proxy; graphics and instance proxies are then made from their parent. A change runs
 * downwards: Load refills the sorted item list and notifies, each definition proxy looks up its
 * shader again, and its own notification makes the graphics proxies and then the instances
 * reconnect. A level must set its inner object before it notifies, since the level below reads it
 * through GetInner.
 */
#include "frm/eng/res/shader_mgr.h"

#include "eng/interf/model.h"
#include "util/cont/heap_sort.h"
#include "util/quilm/extract.h"
#include "util/quilm/load_store.h"

// ---- factory

v3d_CEngFrmShaderMgrFactory::v3d_CEngFrmShaderMgrFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                         v3d_CEngShaderFactory* childFactory)
    : m_handler(handler), m_resMgr(resMgr), m_child(childFactory) {}

// Resources can outlive the factory, because proxies hold them. Clearing the back pointer keeps
// their destructors from erasing in an index that is gone.
v3d_CEngFrmShaderMgrFactory::~v3d_CEngFrmShaderMgrFactory() {
    for (auto& [path, res] : m_index) res->m_factory = nullptr;
}

void v3d_CEngFrmShaderMgrFactory::SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) {}

void v3d_CEngFrmShaderMgrFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                            const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                            v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) {
    result = nullptr;
    if (typeName.IsEmpty()) return;
    // The last '#' divides the name, so "a#b#c" gives the path "a#b" and the shader "c". Without
    // one, dagger is -1: the path is resBase alone and the whole name is the shader.
    const int dagger = typeName.FindCharRev('#');
    if (dagger < 0) v3d_UtilMsgError(m_handler, kNoDagger, info, typeName);
    const v3d_CUtilStr path = resBase + typeName.GetLeft(dagger < 0 ? 0 : dagger);
    const v3d_CUtilStr shader = typeName.GetSubFrom(dagger + 1);
    if (path.IsEmpty() || shader.IsEmpty()) return;

    v3d_CUtilPtr<v3d_CEngFrmShaderMgrRes> res;
    if (const auto found = m_index.find(path.View()); found != m_index.end()) {
        res = found->second;
    } else {
        res = new v3d_CEngFrmShaderMgrRes(m_handler.Get(), m_resMgr.Get(), m_child.Get(), path, info);
        // The index entry and the back pointer are set before Load. If a report in Load throws,
        // the destructor of res then takes the uncounted entry out again.
        m_index.emplace(std::string(path.View()), res.Get());
        res->m_factory = this;
        res->Load();
    }

    // A proxy that still lives is shared, and it keeps the info of the request that made it; later
    // reports name that position.
    if (const auto found = res->m_defs.find(shader.View()); found != res->m_defs.end()) {
        result = found->second;
        return;
    }
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrDef> def(new v3d_CEngFrmShaderMgrDef(info, res.Get(), resBase, shader));
    // Indexed before Connect for the same reason as the resource: if the lookup throws, the
    // destructor removes the entry.
    res->m_defs.emplace(std::string(shader.View()), def.Get());
    def->Connect();
    result = def.Get();
}

// ---- resource

v3d_CEngFrmShaderMgrRes::v3d_CEngFrmShaderMgrRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                 v3d_CEngShaderFactory* child, const v3d_CUtilStr& path,
                                                 const v3d_CUtilStr& info)
    : m_handler(handler),
      m_resMgr(resMgr),
      m_child(child),
      m_path(path),
      m_info(info),
      m_fileObserver(this, &v3d_CEngFrmShaderMgrRes::Load) {}

v3d_CEngFrmShaderMgrRes::~v3d_CEngFrmShaderMgrRes() {
    if (m_factory != nullptr) m_factory->m_index.erase(std::string(m_path.View()));
}

void v3d_CEngFrmShaderMgrRes::Load() {
    // Shaders in use survive this, since each definition proxy holds its inner definition counted
    // until it reconnects.
    m_items.clear();
    // Without a resource manager this stays false, and Find then reports nothing.
    m_final = false;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (m_resMgr)
        m_resMgr->GetResource(stream, m_final, &m_fileObserver, m_info, m_path, true,
                              v3d_DrvResGenerosity::AllowMissing);
    if (stream) ReadShaders(stream.Get());

    // Lookups are binary searches, so even a partly read list is sorted before anybody is told.
    v3d_UtilHeapSort(m_items, [](const v3d_CEngFrmShaderMgrItem& a, const v3d_CEngFrmShaderMgrItem& b) {
        return a.name.View() < b.name.View();
    });
    // Going from the back, an erase at j + 1 moves only entries already checked. With a, b, b, b
    // the pass drops index 3 at j = 2 and index 2 at j = 1, leaving a, b. Lists of zero or one
    // item start below 0 and skip the loop.
    for (int j = static_cast<int>(m_items.size()) - 2; j >= 0; --j) {
        const auto at = static_cast<std::size_t>(j);
        if (m_items[at].name.View() != m_items[at + 1].name.View()) continue;
        v3d_UtilMsgError(m_handler, kTwice, m_items[at].source, m_items[at + 1].source, m_items[at].name);
        v3d_UtilMsgError(m_handler, kTwiceSic, m_items[at + 1].source, m_items[at].source, m_items[at].name);
        m_items.erase(m_items.begin() + j + 1);
    }
    // Told last, and also after a failed read, because the proxies search m_items at once when
    // they are told.
    m_changes.NotifyAll();
}

namespace {

// Accepts null, so callers can pass a field that may be absent without testing it first.
bool IsField(const v3d_CUtilQlmField* field, std::string_view name) {
    return field != nullptr && field->m_Name == name;
}

}  // namespace

void v3d_CEngFrmShaderMgrRes::ReadShaders(v3d_CUtilStream* stream) {
    const v3d_CUtilQlmChunkPtr top = v3d_UtilQlmLoadChunk(m_handler.Get(), m_info, stream, true);
    v3d_CUtilQlmExtract extract;
    extract.Assign(m_handler.Get(), top);
    const v3d_CUtilQlmField* shaders = top ? top->m_Fields.GetAt(0) : nullptr;
    if (!IsField(shaders, "shaders")) {
        v3d_UtilMsgError(m_handler, kNoShaders, "", m_path);
        return;
    }
    m_items.reserve(static_cast<std::size_t>(shaders->m_Chunks.GetCount()));
    for (const v3d_CUtilQlmChunkPtr& chunk : shaders->m_Chunks) {
        const v3d_CUtilQlmField* name = chunk ? chunk->m_Fields.GetAt(0) : nullptr;
        const v3d_CUtilQlmField* type = chunk ? chunk->m_Fields.GetAt(1) : nullptr;
        const v3d_CUtilQlmField* param = chunk ? chunk->m_Fields.GetAt(2) : nullptr;
        // The order of the tests matters: IsField rules out null before m_Strs or m_Chunks is
        // read. The fields are matched by position, so a chunk with "type" before "name" is
        // refused even though it has all three.
        const bool wellFormed = chunk && chunk->m_Fields.GetCount() == 3 && IsField(name, "name") &&
                                !name->m_Strs.IsEmpty() && IsField(type, "type") && !type->m_Strs.IsEmpty() &&
                                IsField(param, "param") && param->m_Chunks.GetAt(0) != nullptr;
        if (!wellFormed) {
            v3d_UtilMsgError(m_handler, kMalformed, "", m_path);
            return;
        }
        v3d_CEngFrmShaderMgrItem item;
        item.name = name->m_Strs.GetData()[0];
        item.source = chunk->m_Info;
        // The type field's position: what the type's factory reports (an unknown type, bad parameters)
        // names the line of the file that asked for it.
        item.def = v3d_EngCreateShaderDef(m_child.Get(), type->m_Info, "", type->m_Strs.GetData()[0], m_child.Get(),
                                          param->m_Chunks.GetAt(0));
        m_items.push_back(std::move(item));
    }
}

// The binary search relies on Load having sorted the items by the same string_view order and
// removed duplicates. A miss in a resource that is not final yet stays silent.
v3d_CEngShaderDef* v3d_CEngFrmShaderMgrRes::Find(const v3d_CUtilStr& name, const v3d_CUtilStr& info) {
    const auto found = std::lower_bound(
        m_items.begin(), m_items.end(), name.View(),
        [](const v3d_CEngFrmShaderMgrItem& item, std::string_view key) { return item.name.View() < key; });
    if (found != m_items.end() && found->name.View() == name.View()) return found->def.Get();
    if (m_final) v3d_UtilMsgError(m_handler, kNotFound, info, name, m_path);
    return nullptr;
}

// ---- definition proxy

v3d_CEngFrmShaderMgrDef::v3d_CEngFrmShaderMgrDef(const v3d_CUtilStr& info, v3d_CEngFrmShaderMgrRes* res,
                                                 const v3d_CUtilStr& resBase, const v3d_CUtilStr& name)
    : m_res(res),
      m_info(info),
      m_resBase(resBase),
      m_name(name),
      m_resObserver(this, &v3d_CEngFrmShaderMgrDef::Connect),
      m_innerObserver(this, &v3d_CEngFrmShaderMgrDef::OnInnerChanged) {}

// The body runs while m_res is still held, so the index it erases from exists. The observers leave
// first, so that no notification reaches a proxy that is being destroyed.
v3d_CEngFrmShaderMgrDef::~v3d_CEngFrmShaderMgrDef() {
    m_resObserver.Detach();
    m_innerObserver.Detach();
    m_res->m_defs.erase(std::string(m_name.View()));
}

void v3d_CEngFrmShaderMgrDef::Connect() {
    m_inner = m_res->Find(m_name, m_info);
    // Attached on each run, so that the proxy is told of the next load too.
    m_res->m_changes.Attach(&m_resObserver);
    // The observer may still be attached to the former inner definition, whose changes no longer
    // matter here.
    m_innerObserver.Detach();
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

// The inner definition is still the same object, so no lookup is needed: the proxy subscribes
// again and passes the change on.
void v3d_CEngFrmShaderMgrDef::OnInnerChanged() {
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

void v3d_CEngFrmShaderMgrDef::AddNotify(v3d_CUtilNotify* notice) {
    m_changes.Attach(notice);
}

// Without a shader the model's own bound stands in, asked with an empty parameter block. With
// neither, the box is a single point at the origin.
void v3d_CEngFrmShaderMgrDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                       v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    if (m_inner) {
        m_inner->GetBound(centre, halfExtents, params, modelDef, finalData);
    } else if (modelDef != nullptr) {
        modelDef->GetBound(centre, halfExtents, {}, finalData);
    } else {
        centre = {0, 0, 0};
        halfExtents = {0, 0, 0};
    }
}

std::uint32_t v3d_CEngFrmShaderMgrDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                     bool finalData) {
    return m_inner ? m_inner->GetMethodMask(params, modelDef, finalData) : 0;
}

// There is one graphics proxy for each environment while it lives. The store argument is not used;
// callers learn of changes through the proxy's AddNotify. The environment is kept as a bare
// pointer and passed on at each reconnect, so it must stay valid as long as the proxy.
void v3d_CEngFrmShaderMgrDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*,
                                        v3d_CEngGfxEnv* gfxEnv) {
    if (const auto found = m_gfx.find(gfxEnv); found != m_gfx.end()) {
        result = found->second;
        return;
    }
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrGfx> gfx(new v3d_CEngFrmShaderMgrGfx(this, gfxEnv));
    m_gfx.emplace(gfxEnv, gfx.Get());
    gfx->Connect();
    result = gfx.Get();
}

// ---- graphics proxy

v3d_CEngFrmShaderMgrGfx::v3d_CEngFrmShaderMgrGfx(v3d_CEngFrmShaderMgrDef* def, v3d_CEngGfxEnv* gfxEnv)
    : m_def(def),
      m_gfxEnv(gfxEnv),
      m_defObserver(this, &v3d_CEngFrmShaderMgrGfx::Connect),
      m_innerObserver(this, &v3d_CEngFrmShaderMgrGfx::OnInnerChanged),
      m_store(this, &v3d_CEngFrmShaderMgrGfx::Connect) {}

v3d_CEngFrmShaderMgrGfx::~v3d_CEngFrmShaderMgrGfx() {
    m_defObserver.Detach();
    m_innerObserver.Detach();
    m_store.Clear();
    m_def->m_gfx.erase(m_gfxEnv);
}

void v3d_CEngFrmShaderMgrGfx::Connect() {
    m_inner = nullptr;
    // Cleared before CreateGfx, which fills the store anew; clearing it afterwards would drop the
    // new dependencies. A change reported through the store runs Connect again and so builds a new
    // inner object.
    m_store.Clear();
    if (v3d_CEngShaderDef* inner = m_def->GetInner()) inner->CreateGfx(m_inner, &m_store, m_gfxEnv);
    m_def->AddNotify(&m_defObserver);
    m_innerObserver.Detach();
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

void v3d_CEngFrmShaderMgrGfx::OnInnerChanged() {
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

void v3d_CEngFrmShaderMgrGfx::AddNotify(v3d_CUtilNotify* notice) {
    m_changes.Attach(notice);
}

bool v3d_CEngFrmShaderMgrGfx::IsValid() {
    return m_inner && m_inner->IsValid();
}

// The constructor only binds the observers, so Connect has to run before the instance can forward
// anything.
void v3d_CEngFrmShaderMgrGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrInst> inst(new v3d_CEngFrmShaderMgrInst(this, instId));
    inst->Connect();
    result = inst.Get();
}

// ---- instance proxy

v3d_CEngFrmShaderMgrInst::v3d_CEngFrmShaderMgrInst(v3d_CEngFrmShaderMgrGfx* gfx, int instId)
    : m_gfx(gfx),
      m_instId(instId),
      m_gfxObserver(this, &v3d_CEngFrmShaderMgrInst::Connect),
      m_innerObserver(this, &v3d_CEngFrmShaderMgrInst::OnInnerChanged) {}

void v3d_CEngFrmShaderMgrInst::Connect() {
    m_inner = nullptr;
    // The same m_instId goes to each new inner instance, so the id given by the caller holds
    // across shader changes.
    if (v3d_CEngShaderGfx* inner = m_gfx->GetInner()) inner->CreateInst(m_inner, m_instId);
    m_gfx->AddNotify(&m_gfxObserver);
    m_innerObserver.Detach();
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

void v3d_CEngFrmShaderMgrInst::OnInnerChanged() {
    if (m_inner) m_inner->AddNotify(&m_innerObserver);
    m_changes.NotifyAll();
}

void v3d_CEngFrmShaderMgrInst::AddNotify(v3d_CUtilNotify* notice) {
    m_changes.Attach(notice);
}

// This and the next three calls are dropped while there is no inner instance; they are not stored
// for a later one.
void v3d_CEngFrmShaderMgrInst::Restart() {
    if (m_inner) m_inner->Restart();
}

void v3d_CEngFrmShaderMgrInst::SetModelInst(v3d_CEngModelInst* modelInst) {
    if (m_inner) m_inner->SetModelInst(modelInst);
}

void v3d_CEngFrmShaderMgrInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (m_inner) m_inner->SetQueryResult(job);
}

void v3d_CEngFrmShaderMgrInst::UpdateIdle(v3d_CEngRenderJob* job) {
    if (m_inner) m_inner->UpdateIdle(job);
}

bool v3d_CEngFrmShaderMgrInst::NeedsModelData() {
    // Until a shader says otherwise, model data counts as needed.
    return m_inner ? m_inner->NeedsModelData() : true;
}

v3d_CEngShaderJob* v3d_CEngFrmShaderMgrInst::CreateJob(v3d_CEngRenderJob* job) {
    // Callers must accept null, which means that there is nothing to draw.
    return m_inner ? m_inner->CreateJob(job) : nullptr;
}
