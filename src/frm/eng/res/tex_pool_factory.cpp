/*
 * Wraps the child factory's definitions, and their graphics objects, in pool objects that are
 * found again through maps of plain pointers. The links run both ways: a map points at the pool
 * object, and the pool object points back at the map's owner to remove its entry when it dies.
 * Whichever side goes first must cut the link, which is the work of the destructors here.
 */
#include "frm/eng/res/tex_pool_factory.h"

v3d_CEngFrmTexPoolFactory::v3d_CEngFrmTexPoolFactory(v3d_CEngTexFactory* child) : m_child(child) {}

v3d_CEngFrmTexPoolFactory::~v3d_CEngFrmTexPoolFactory() {
    // Definitions may outlive the factory; without this their destructors would erase from a map
    // that is gone.
    for (auto& [key, def] : m_cache) def->m_factory = nullptr;
}

void v3d_CEngFrmTexPoolFactory::SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) {}

void v3d_CEngFrmTexPoolFactory::CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) {
    // The same name under two resource bases makes two entries. The info text is not part of the
    // key, so a hit returns the definition made with the first request's info.
    Key key{std::string(resBase.View()), std::string(name.View())};
    if (const auto found = m_cache.find(key); found != m_cache.end()) {
        result = found->second;
        return;
    }
    v3d_CUtilPtr<v3d_CEngTexDef> inner = v3d_EngCreateTexDef(m_child.Get(), info, resBase, name);
    // A null or unique result is handed out unwrapped and not recorded, so the next equal request
    // asks the child again.
    if (!inner || inner->IsUnique()) {
        result = inner;
        return;
    }
    // The key's strings are copied into the definition before the next line moves the key away.
    // The local counted pointer keeps the definition alive until result takes it, as the map holds
    // no reference.
    v3d_CUtilPtr<v3d_CEngFrmTexPoolDef> def(new v3d_CEngFrmTexPoolDef(inner.Get(), this, key.first, key.second));
    m_cache.emplace(std::move(key), def.Get());
    result = def.Get();
}

// ---- definition

v3d_CEngFrmTexPoolDef::v3d_CEngFrmTexPoolDef(v3d_CEngTexDef* inner, v3d_CEngFrmTexPoolFactory* factory,
                                             std::string resBase, std::string name)
    : m_inner(inner), m_factory(factory), m_key(std::move(resBase), std::move(name)) {}

v3d_CEngFrmTexPoolDef::~v3d_CEngFrmTexPoolDef() {
    // Graphics objects can outlive their definition, so their way back to m_gfx is cut before the
    // map goes.
    for (auto& [env, gfx] : m_gfx) gfx->m_def = nullptr;
    if (m_factory != nullptr) m_factory->m_cache.erase(m_key);
}

bool v3d_CEngFrmTexPoolDef::IsUnique() {
    return m_inner && m_inner->IsUnique();
}

void v3d_CEngFrmTexPoolDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    if (const auto found = m_gfx.find(gfxEnv); found != m_gfx.end()) {
        out = found->second;
        return;
    }
    v3d_CUtilPtr<v3d_CEngTexGfx> inner = v3d_EngCreateTexGfx(m_inner.Get(), gfxEnv);
    // Checked again at this level, since a shareable definition may still produce a unique
    // graphics object, which must not enter the map.
    if (!inner || inner->IsUnique()) {
        out = inner;
        return;
    }
    v3d_CUtilPtr<v3d_CEngFrmTexPoolGfx> gfx(new v3d_CEngFrmTexPoolGfx(inner.Get(), this, gfxEnv));
    m_gfx.emplace(gfxEnv, gfx.Get());
    out = gfx.Get();
}

void v3d_CEngFrmTexPoolDef::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_inner) m_inner->GetExtent(width, height, depth);
}

float v3d_CEngFrmTexPoolDef::GetLength() {
    return m_inner ? m_inner->GetLength() : 0.0f;
}

v3d_CCompObj* v3d_CEngFrmTexPoolDef::GetAux() {
    return m_inner ? m_inner->GetAux() : nullptr;
}

// ---- graphics object

v3d_CEngFrmTexPoolGfx::v3d_CEngFrmTexPoolGfx(v3d_CEngTexGfx* inner, v3d_CEngFrmTexPoolDef* def, v3d_CEngGfxEnv* gfxEnv)
    : m_inner(inner), m_def(def), m_gfxEnv(gfxEnv) {}

v3d_CEngFrmTexPoolGfx::~v3d_CEngFrmTexPoolGfx() {
    // m_def is null when the definition died first; its map is then gone too and there is nothing
    // to erase.
    if (m_def != nullptr) m_def->m_gfx.erase(m_gfxEnv);
}

bool v3d_CEngFrmTexPoolGfx::IsUnique() {
    return m_inner && m_inner->IsUnique();
}

void v3d_CEngFrmTexPoolGfx::GetExtent(int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (m_inner) m_inner->GetExtent(width, height, depth);
}

int v3d_CEngFrmTexPoolGfx::GetFrameCount() {
    return m_inner ? m_inner->GetFrameCount() : 0;
}

int v3d_CEngFrmTexPoolGfx::GetTexId(float phase) {
    return m_inner ? m_inner->GetTexId(phase) : 0;
}
