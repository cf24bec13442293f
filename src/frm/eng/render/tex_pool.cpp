/*
 * Lends textures by exact key and files them again when their last reference goes. GetGfx finds or
 * makes the side of an environment, Take on that side reuses a free entry or creates one, and the
 * entry's Destroy brings it back through TakeBack. The entry's m_holder tells the two states
 * apart: set while lent, null while free. The frame functions at the end hold entries by
 * hand-counted references until the frame is released.
 */
#include "frm/eng/render/tex_pool.h"

#include <tuple>
#include <utility>

#include "drv/interf/gfx_eng.h"

bool v3d_CEngUtilStdTexPoolEntryKey::operator<(const v3d_CEngUtilStdTexPoolEntryKey& o) const noexcept {
    return std::tuple(width, height, depth, static_cast<std::int32_t>(props)) <
           std::tuple(o.width, o.height, o.depth, static_cast<std::int32_t>(o.props));
}

v3d_CEngUtilStdTexPool::v3d_CEngUtilStdTexPool(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name)
    : m_handler(handler), m_name(name) {}

v3d_CEngUtilStdTexPool::~v3d_CEngUtilStdTexPool() = default;

void v3d_CEngUtilStdTexPool::GetGfx(v3d_CUtilPtr<v3d_CEngTexPoolGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    // Clearing out may delete the side it held, which then removes itself from m_sides before the
    // search below.
    out = nullptr;
    if (gfxEnv == nullptr) return;
    if (const auto found = m_sides.find(gfxEnv); found != m_sides.end()) {
        out = found->second;
        return;
    }
    auto* side = new v3d_CEngUtilStdTexPoolGfx(this, gfxEnv);
    // The index stores a plain pointer; the counted reference is the one given to out.
    m_sides.emplace(gfxEnv, side);
    out = side;
}

v3d_CEngUtilStdTexPoolGfx::v3d_CEngUtilStdTexPoolGfx(v3d_CEngUtilStdTexPool* pool, v3d_CEngGfxEnv* gfxEnv)
    : m_pool(pool), m_gfxEnv(gfxEnv) {}

v3d_CEngUtilStdTexPoolGfx::~v3d_CEngUtilStdTexPoolGfx() {
    // The pool and the environment are still held by this side's members here, so the index exists
    // and the key is still the address it was filed under.
    m_pool->m_sides.erase(m_gfxEnv.Get());
    // The free entries have no holder: dropping the lists deletes them and their textures.
    m_free.clear();
}

void v3d_CEngUtilStdTexPoolGfx::TakeMany(v3d_CEngTexPoolEntries& out, v3d_DrvGfxTexProp props, int width, int height,
                                         int depth, int count) {
    for (int i = 0; i < count; ++i) {
        v3d_CUtilPtr<v3d_CEngTexPoolEntry> entry;
        Take(entry, props, width, height, depth);
        out.PushBack(std::move(entry));
    }
}

void v3d_CEngUtilStdTexPoolGfx::Take(v3d_CUtilPtr<v3d_CEngTexPoolEntry>& out, v3d_DrvGfxTexProp props, int width,
                                     int height, int depth) {
    const v3d_CEngUtilStdTexPoolEntryKey key{props, width, height, depth};
    // A key stays in the map after its last free entry is taken, so a list that is found can still
    // be empty.
    if (const auto found = m_free.find(key); found != m_free.end() && !found->second.IsEmpty()) {
        // This reference must exist before RemoveAt: a free entry has no holder, so losing its
        // only reference would delete it and its texture.
        v3d_CUtilPtr<v3d_CEngUtilStdTexPoolEntry> entry = found->second.GetLast();
        found->second.RemoveAt(found->second.GetCount() - 1);
        // Marks the entry as lent and keeps this side alive until it returns. The texture isn't
        // cleared here.
        entry->m_holder = this;
        out = entry.Get();
        return;
    }
    auto* entry = new v3d_CEngUtilStdTexPoolEntry(m_gfxEnv.Get(), m_pool->GetName(), key);
    entry->m_holder = this;
    out = entry;
}

int v3d_CEngUtilStdTexPoolGfx::GetFreeCount(const v3d_CEngUtilStdTexPoolEntryKey& key) const {
    const auto found = m_free.find(key);
    return found != m_free.end() ? found->second.GetCount() : 0;
}

void v3d_CEngUtilStdTexPoolGfx::TakeBack(v3d_CEngUtilStdTexPoolEntry* entry) {
    // The first return of a key creates its list; the new counted reference is what keeps the
    // entry alive while free.
    m_free[entry->GetKey()].PushBack(v3d_CUtilPtr<v3d_CEngUtilStdTexPoolEntry>(entry));
}

v3d_CEngUtilStdTexPoolEntry::v3d_CEngUtilStdTexPoolEntry(v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name,
                                                         const v3d_CEngUtilStdTexPoolEntryKey& key)
    : m_gfxEnv(gfxEnv), m_key(key) {
    // Without a driver the id stays 0, and the entry is still lent and filed like any other.
    if (m_gfxEnv->gfxEng != nullptr)
        m_texId = m_gfxEnv->gfxEng->CreateTex(name, key.props, key.width, key.height, key.depth);
}

v3d_CEngUtilStdTexPoolEntry::~v3d_CEngUtilStdTexPoolEntry() {
    if (m_texId > 0 && m_gfxEnv->gfxEng != nullptr) m_gfxEnv->gfxEng->DestroyTex(m_texId);
}

void v3d_CEngUtilStdTexPoolEntry::Destroy() {
    if (m_holder == nullptr) {
        v3d_CEngTexPoolEntry::Destroy();
        return;
    }
    // The side's list takes the entry back to life; dropping the last hold on the side may then
    // delete the side, its lists and this entry with them, so nothing here is touched afterwards.
    v3d_CUtilPtr<v3d_CEngUtilStdTexPoolGfx> holder = std::move(m_holder);
    // m_holder has to be empty by now, so that the entry counts as free and is really deleted once
    // its list is dropped.
    holder->TakeBack(this);
}

void v3d_CEngUtilGivenTexChanGfx::GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob*) {
    out = {};
    out.defaultTexId = m_texId;
}

void EngUtil_FrameKeepTex(v3d_CEngRenderFrame& frame, v3d_CUtilMemStack& stack, v3d_CEngTexPoolEntry* entry) {
    if (entry == nullptr) return;
    // The frame's list holds plain pointers, so the reference is counted by hand and given back in
    // EngUtil_FrameReleaseTex. An entry kept twice is counted and released twice.
    entry->AddRef();
    frame.pooledTextures.PushBack(stack, entry);
}

void EngUtil_FrameReleaseTex(v3d_CEngRenderFrame& frame, v3d_CUtilMemStack& stack) {
    // Last taken, first returned: the next render's takes then get the same textures in the same order.
    for (int i = frame.pooledTextures.GetCount(); i-- > 0;) {
        v3d_CEngTexPoolEntry* entry = frame.pooledTextures[i];
        // The entry leaves the list before its release, which may file it as free or delete it.
        // For A and B of one key, kept in that order, B returns first and A last, so the next Take
        // gets A.
        frame.pooledTextures.Resize(stack, i);
        entry->Release();
    }
}
