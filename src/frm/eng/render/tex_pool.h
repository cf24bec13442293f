/// The texture pool: render targets and other temporary textures handed out by their exact properties
/// and size, taken back when the last reference to them goes, and handed out again for the next request
/// of the same key, so that shaders drawing into textures every frame create them once.
///
/// A pool has one side per graphics environment, whose driver creates and destroys its textures. An
/// entry is either lent (its holder is the side that lent it, and its users hold it) or free (in the
/// side's free list of its key, most recently returned last and handed out first). Textures are never
/// resized or used for another key; free ones are not limited in number.
///
/// Ownership: everything is counted. A side holds its pool and environment; a lent entry holds its
/// side, so a side lives while it has users or lent entries; the pool's index of sides holds no
/// references, and a side leaves it when it dies, destroying its free textures. Nothing reports.
/// Main thread only.
#pragma once

#include <map>

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_types.h"
#include "eng/interf/channel.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_ctx.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/mem/mem_stack.h"

class v3d_CEngTexPoolEntry : public v3d_CCompObj {
public:
    virtual int GetTexId() = 0;
    /// The environment of the side that made the entry.
    virtual v3d_CEngGfxEnv* GetGfxEnv() = 0;
    virtual v3d_DrvGfxTexProp GetProps() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetDepth() = 0;
};

using v3d_CEngTexPoolEntries = v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngTexPoolEntry>>;

class v3d_CEngTexPoolGfx : public v3d_CCompObj {
public:
    /// Appends count entries of the key to out, in order.
    virtual void TakeMany(v3d_CEngTexPoolEntries& out, v3d_DrvGfxTexProp props, int width, int height, int depth,
                          int count) = 0;
    /// An entry of exactly the key: a free one, else a new texture.
    virtual void Take(v3d_CUtilPtr<v3d_CEngTexPoolEntry>& out, v3d_DrvGfxTexProp props, int width, int height,
                      int depth) = 0;
};

class v3d_CEngTexPool : public v3d_CCompObj {
public:
    /// The side for the environment, made on the first request; null for none.
    virtual void GetGfx(v3d_CUtilPtr<v3d_CEngTexPoolGfx>& out, v3d_CEngGfxEnv* gfxEnv) = 0;
};

/// What free entries are filed under: ordered by width, then height, then depth, then properties.
struct v3d_CEngUtilStdTexPoolEntryKey {
    v3d_DrvGfxTexProp props = v3d_DrvGfxTexProp::None;
    int width = 0;
    int height = 0;
    int depth = 0;

    bool operator<(const v3d_CEngUtilStdTexPoolEntryKey& o) const noexcept;
    bool operator==(const v3d_CEngUtilStdTexPoolEntryKey& o) const noexcept = default;
};

class v3d_CEngUtilStdTexPoolGfx;

class v3d_CEngUtilStdTexPool final : public v3d_CEngTexPool {
public:
    /// The name is the one its textures are created under.
    v3d_CEngUtilStdTexPool(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name);
    ~v3d_CEngUtilStdTexPool() override;

    void GetGfx(v3d_CUtilPtr<v3d_CEngTexPoolGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }

private:
    friend class v3d_CEngUtilStdTexPoolGfx;

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_name;
    std::map<const v3d_CEngGfxEnv*, v3d_CEngUtilStdTexPoolGfx*> m_sides;
};

class v3d_CEngUtilStdTexPoolEntry;

class v3d_CEngUtilStdTexPoolGfx final : public v3d_CEngTexPoolGfx {
public:
    v3d_CEngUtilStdTexPoolGfx(v3d_CEngUtilStdTexPool* pool, v3d_CEngGfxEnv* gfxEnv);
    ~v3d_CEngUtilStdTexPoolGfx() override;

    void TakeMany(v3d_CEngTexPoolEntries& out, v3d_DrvGfxTexProp props, int width, int height, int depth,
                  int count) override;
    void Take(v3d_CUtilPtr<v3d_CEngTexPoolEntry>& out, v3d_DrvGfxTexProp props, int width, int height,
              int depth) override;
    /// Free entries of the key.
    int GetFreeCount(const v3d_CEngUtilStdTexPoolEntryKey& key) const;

private:
    friend class v3d_CEngUtilStdTexPoolEntry;

    void TakeBack(v3d_CEngUtilStdTexPoolEntry* entry);

    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> m_pool;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    std::map<v3d_CEngUtilStdTexPoolEntryKey, v3d_CUtilArray<v3d_CUtilPtr<v3d_CEngUtilStdTexPoolEntry>>> m_free;
};

class v3d_CEngUtilStdTexPoolEntry final : public v3d_CEngTexPoolEntry {
public:
    /// Creates the texture through the environment's driver, under the name.
    v3d_CEngUtilStdTexPoolEntry(v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name,
                                const v3d_CEngUtilStdTexPoolEntryKey& key);
    /// Destroys the texture.
    ~v3d_CEngUtilStdTexPoolEntry() override;

    /// A lent entry goes back to its side; a free one (its side's list is being dropped) dies.
    void Destroy() override;
    int GetTexId() override { return m_texId; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return m_gfxEnv.Get(); }
    v3d_DrvGfxTexProp GetProps() override { return m_key.props; }
    int GetWidth() override { return m_key.width; }
    int GetHeight() override { return m_key.height; }
    int GetDepth() override { return m_key.depth; }
    const v3d_CEngUtilStdTexPoolEntryKey& GetKey() const noexcept { return m_key; }

private:
    friend class v3d_CEngUtilStdTexPoolGfx;

    v3d_CUtilPtr<v3d_CEngUtilStdTexPoolGfx> m_holder;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CEngUtilStdTexPoolEntryKey m_key;
    int m_texId = 0;
};

/// A texture channel that always gives one texture: its binding holds the id as default texture (0 for
/// an empty channel, which lets the pass bind the job context's default). Its owner may hand it another
/// texture (a render target made again at a new size); passes read the id when they bind.
class v3d_CEngUtilGivenTexChanGfx final : public v3d_CEngTexChanGfx {
public:
    explicit v3d_CEngUtilGivenTexChanGfx(int texId = 0) noexcept : m_texId(texId) {}

    int GetNeeds() override { return 0; }
    int GetFixedTexId() override { return m_texId; }
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob* job) override;
    void SetTexId(int texId) noexcept { m_texId = texId; }

private:
    int m_texId;
};

/// Keeps a reference to the entry until the render of the frame ends, when the render context releases
/// every entry kept. Null entries are ignored.
void EngUtil_FrameKeepTex(v3d_CEngRenderFrame& frame, v3d_CUtilMemStack& stack, v3d_CEngTexPoolEntry* entry);
/// Releases the entries the frame keeps.
void EngUtil_FrameReleaseTex(v3d_CEngRenderFrame& frame, v3d_CUtilMemStack& stack);
